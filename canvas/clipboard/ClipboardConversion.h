#pragma once

#include "canvas/clipboard/ArtboardClipboard.h"
#include "model/core/ImageRef.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXTextBlock.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class VXArtboard;
class VXModelInstance;

// Artboards and devices to clipboard records and back. Copying gathers the bytes of every
// image file the objects show into one attachments map, each file once; pasting gives
// blocks and devices new identifiers and points their images at the files the paste
// imported. Nothing here registers an undo step or fails: an image that cannot be read
// or was not imported is left out.
class ClipboardConversion
{
public:
    // Copy: the attachment key already given to an image file.
    using ImageKeys = QHash<QUrl, QString>;
    // The payload's image bytes by attachment key.
    using Attachments = QMap<QString, QByteArray>;
    // Paste: attachment key to the document asset, or to the file, holding its bytes.
    using AssetNames = QHash<QString, QString>;
    using FileURLs = QHash<QString, QUrl>;
    // Paste: copied text block and device identifiers to their pasted counterparts, one
    // pair per pasted base artboard, shared with its variants.
    struct IdMaps {
        QHash<QUuid, QUuid> textBlockIDs;
        QHash<QUuid, QUuid> modelIDs;
    };
    // The file of a document asset by name, when the document can tell.
    using AssetResolver = std::function<std::optional<QUrl>(const QString &)>;

    explicit ClipboardConversion(AssetResolver documentAssetResolver = {})
        : m_resolver(std::move(documentAssetResolver))
    {
    }

    // Copy direction.
    [[nodiscard]] std::optional<QString> attachImageFile(
        const QUrl &url, ImageKeys &imageKeys, Attachments &attachments) const;
    [[nodiscard]] std::optional<ArtboardClipboard::ImagePayload> makeImagePayload(
        const ImageRef &ref, ImageKeys &imageKeys, Attachments &attachments) const;
    [[nodiscard]] ArtboardClipboard::ClipboardArtboard makeClipboardArtboard(
        const VXArtboard &artboard, ImageKeys &imageKeys, Attachments &attachments) const;
    [[nodiscard]] ArtboardClipboard::Background makeClipboardBackground(
        const VXArtboard &artboard, ImageKeys &imageKeys, Attachments &attachments) const;
    [[nodiscard]] static ArtboardClipboard::TextBlock makeClipboardTextBlock(const VXTextBlock &block);
    [[nodiscard]] ArtboardClipboard::Model makeClipboardModel(
        const VXModelInstance &device, ImageKeys &imageKeys, Attachments &attachments) const;

    // Paste direction. The target is a new base artboard or a pasted base's variant.
    static void applyClipboardArtboard(const ArtboardClipboard::ClipboardArtboard &record, VXArtboard &artboard,
        IdMaps &idMaps, const AssetNames &assetNames, const FileURLs &fileURLs);
    [[nodiscard]] static VXTextBlock makeTextBlock(const ArtboardClipboard::TextBlock &record, const QUuid &id);
    // An image that did not survive the paste is an empty file reference.
    [[nodiscard]] static ImageRef makeImageRef(const std::optional<ArtboardClipboard::ImagePayload> &payload,
        const AssetNames &assetNames, const FileURLs &fileURLs);
    [[nodiscard]] static VXArtboardBackgroundStyle makeBackgroundStyle(
        const ArtboardClipboard::Background &record, const AssetNames &assetNames, const FileURLs &fileURLs);
    // A new device; without a source model it is its own.
    [[nodiscard]] static std::shared_ptr<VXModelInstance> makeModelInstance(
        const ArtboardClipboard::Model &record, const std::optional<QUuid> &sourceModelID, const FileURLs &fileURLs);

private:
    AssetResolver m_resolver;
};
