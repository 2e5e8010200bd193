#pragma once

#include "canvas/clipboard/ArtboardClipboard.h"
#include "canvas/clipboard/ClipboardConversion.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

class QMimeData;
class UndoCoordinator;
class VXArtboard;

// Copies the selected artboards to the clipboard under "app.glimmet.artboards.v2" with
// the images they show, and pastes such a copy as new artboards to the right of the
// document's, with their language variants and, queued for translation, one in each other
// language of the document: one "Paste" step. Version 1 copies are pasted as plain
// artboards without a step. Variants copied without their base paste nothing and say why.
class ArtboardClipboardEdits
{
public:
    // What a paste imported: attachment keys to document assets and to files.
    struct ImportedAttachments {
        ClipboardConversion::AssetNames assetNames;
        ClipboardConversion::FileURLs fileURLs;
    };

    explicit ArtboardClipboardEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // In the document's order; an empty selection leaves the clipboard as it is.
    void copySelectedArtboards(QMimeData &pasteboard);
    // Why nothing was pasted, none when artboards were added. Clipboard data from outside
    // that is not a payload changes nothing.
    std::optional<QString> pasteArtboards(const QMimeData &pasteboard);

    [[nodiscard]] ArtboardClipboard::Payload makeClipboardPayload(
        const std::vector<std::shared_ptr<VXArtboard>> &artboards) const;
    void pasteLegacyArtboards(const std::vector<ArtboardClipboard::ClipboardArtboard> &records,
        const ClipboardConversion::Attachments &files);
    void insertPastedArtboards(const std::vector<ArtboardClipboard::ClipboardArtboard> &records,
        const ClipboardConversion::Attachments &files);
    // Each attachment into the document's assets, else into a file; a failure shows the
    // image-processing alert and leaves its key out.
    ImportedAttachments importPastedAttachments(
        const ClipboardConversion::Attachments &files, bool lowercaseExtensions);

private:
    // The marks of the translations the user wrote by hand, and of those the variant was made
    // without asking for, onto the pasted variant's blocks.
    void keepHandWrittenTranslations(const ArtboardClipboard::ClipboardArtboard &record, const VXArtboard &variant,
        const ClipboardConversion::IdMaps &idMaps);
    // The x shift that puts the leftmost record 0.08 right of the rightmost base artboard.
    [[nodiscard]] float placementOffset(const std::vector<const ArtboardClipboard::ClipboardArtboard *> &bases) const;

    UndoCoordinator &m_coordinator;
};
