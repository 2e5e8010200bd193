#pragma once

#include <QList>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;
struct CanvasContextAction;

// One image or shape block of an artboard: its context menu, duplicating it, copying it
// to another artboard, deleting it and giving it a new picture, each through the view
// model's coordinator.
class ImageBlockOperations
{
public:
    explicit ImageBlockOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    static constexpr qint64 imageMaxPixels = 4096;

    // Empty when the artboard or block is missing.
    [[nodiscard]] std::vector<CanvasContextAction> contextMenuActions(
        const QUuid &blockID, const QUuid &artboardID) const;
    // The copy's id, made the active block; none when the artboard or block is missing.
    std::optional<QUuid> duplicateImageBlock(const QUuid &blockID, const QUuid &artboardID);
    void copyImageBlock(const QUuid &blockID, const QUuid &sourceArtboardID, const QUuid &targetArtboardID);
    // The id is taken by value: a caller's may live in the block this removes.
    void deleteImageBlock(QUuid blockID, const QUuid &artboardID);
    // Imports the file, then points the block at it; a failed import is reported.
    void replaceImageBlockImage(const QUuid &blockID, const QUuid &artboardID, const QUrl &url);
    // Base artboards other than the one left out: numbered ones by number, then by title.
    [[nodiscard]] std::vector<std::shared_ptr<VXArtboard>> imageBlockCopyTargets(
        const std::optional<QUuid> &leaveOut) const;

    // The end of a picture's resize on the canvas: the clamped frame, as "Resize Image".
    void commitImageResize(const QUuid &artboardID, const QUuid &blockID, double xPct, double yPct, double scalePct);
    // A canvas resize of a shape block as one "Resize Shape" step, the recipe's aspect
    // included; it ends the inspector's merged shape edit.
    void commitShapeResize(
        const QUuid &artboardID, const QUuid &blockID, double xPct, double yPct, double scalePct, double aspect);
    // The listed blocks take the listed order among the places they hold, as "Reorder
    // Images"; ids of no block and repeats are ignored.
    void reorderImageBlocks(const QUuid &artboardID, const QList<QUuid> &requested);

private:
    VXCanvasViewModel &m_viewModel;
};
