#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class VXArtboard;
class VXCanvasViewModel;

// The document's list of artboards: creating, duplicating, deleting and forgetting them.
class ArtboardOperations
{
public:
    explicit ArtboardOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    std::shared_ptr<VXArtboard> createArtboard(const std::optional<QString> &sizePresetID,
        const std::optional<QString> &assetPurpose, const std::optional<QUuid> &anchorArtboardID);
    void duplicateArtboard(const QUuid &artboardID);
    void deleteArtboards(const QList<QUuid> &artboardIDs);
    // An artboard left the document: stop awaiting it, unregister its board, drop its
    // image and its propagation.
    void forgetArtboard(const QUuid &artboardID);

private:
    VXCanvasViewModel &m_viewModel;
};
