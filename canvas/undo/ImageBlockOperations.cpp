/*
 * Carries out the canvas's commands on image and shape layers, from the context menu to the end of
 * a resize or reorder. Methods find the layer by its identifiers, work on a copy and pass the
 * change to the undo coordinator. Menu entries and undo steps hold weak pointers and do nothing
 * once their target is gone, while an image import keeps the view model alive until its result
 * arrives. Image resizes and reorders are applied first and then registered with both the old and
 * the new state.
 */
#include "canvas/undo/ImageBlockOperations.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/blocks/ImageBlockFrame.h"
#include "canvas/blocks/ImageBlockGeometry.h"
#include "canvas/context/CanvasContextAction.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "canvas/undo/TextBlockOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXShapeKind.h"
#include "platform/TextOrder.h"
#include "render/engine/RenderEngineAPI.h"
#include "render/overlay/OverlayTextureFactory.h"

#include <algorithm>

namespace {
// Returns a copy, so the result stays valid while the coordinator changes the artboard's list.
std::optional<VXImageBlock> findImageBlockCopy(const VXArtboard &artboard, const QUuid &blockID)
{
    for (const auto &block : artboard.imageBlocks()) {
        if (block.id == blockID)
            return block;
    }
    return std::nullopt;
}

bool isShape(const VXImageBlock &block)
{
    return block.isShape();
}

// A copy in the same place, built with the clamps of a new block.
VXImageBlock copiedBlock(const VXImageBlock &source, QString role, qint64 index)
{
    // The identifier is not taken from the source: the copy must count as a layer of its own, and
    // duplicateImageBlock later selects it by its own identifier.
    VXImageBlock block;
    block.role = std::move(role);
    block.index = index;
    block.ref = source.ref;
    block.xPct = std::clamp(source.xPct, -100.0, 200.0);
    block.yPct = std::clamp(source.yPct, -100.0, 200.0);
    // A scale of 0 becomes 0.1, so a copy cannot end up without any size.
    block.scalePct = std::clamp(source.scalePct, 0.1, 200.0);
    block.opacity = std::clamp(source.opacity, 0.0, 100.0);
    // Clamped, not wrapped: 400 degrees becomes 360, not 40, and a negative angle becomes 0.
    block.rotationDeg = std::clamp(source.rotationDeg, 0.0, 360.0);
    block.shape = source.shape;
    return block;
}
} // namespace

std::vector<CanvasContextAction> ImageBlockOperations::contextMenuActions(
    const QUuid &blockID, const QUuid &artboardID) const
{
    const auto artboard = m_viewModel.artboard(artboardID);
    const auto block = artboard ? findImageBlockCopy(*artboard, blockID) : std::nullopt;
    // A layer that has gone gives an empty menu.
    if (!block)
        return {};
    const bool shape = isShape(*block);
    const QString noun = shape ? QStringLiteral("Shape") : QStringLiteral("Image");
    // A menu can stay open longer than the view model lives, so entries lock this pointer when
    // chosen.
    const std::weak_ptr<VXCanvasViewModel> weak = m_viewModel.weak_from_this();
    std::vector<CanvasContextAction> actions;
    if (!shape) {
        // Offered for images only. Its handler is empty, so choosing it does no work here; the
        // entry is marked by its replaceImage type.
        actions.push_back(CanvasContextAction::entry(CanvasActionType::replaceImage, QStringLiteral("Replace Image…"),
            QStringLiteral("rectangle.2.swap"), [] {}));
    }
    actions.push_back(CanvasContextAction::entry(
        CanvasActionType::duplicate, QStringLiteral("Duplicate"), QStringLiteral("doc.on.doc"), [=] {
            if (const auto self = weak.lock())
                ImageBlockOperations(*self).duplicateImageBlock(blockID, artboardID);
        }));

    // Rows of copy targets, one per screenshot group, in the canvas's row order.
    const auto rows = TextBlockOperations::artboardRows(imageBlockCopyTargets(artboardID));
    // The layer's own artboard is left out of the targets, so the entry is missing when there is
    // nowhere else to copy to.
    if (!rows.empty()) {
        std::vector<CanvasContextAction> targets;
        for (const BlockCopyGroup &row : rows) {
            for (const auto &target : row.artboards) {
                // The group's name is added only when there are several groups: "Home" in a group
                // "Phone" then reads "Phone: Home".
                const QString title = rows.size() == 1
                    ? target->displayTitle()
                    : row.displayName + QStringLiteral(": ") + target->displayTitle();
                // The closure captures this identifier and not the shared pointer, so the menu
                // does not keep the artboard alive. copyImageBlock looks it up again.
                const QUuid targetID = target->id();
                targets.push_back(
                    CanvasContextAction::entry(CanvasActionType::generic, title, QStringLiteral("doc.on.doc"), [=] {
                        if (const auto self = weak.lock())
                            ImageBlockOperations(*self).copyImageBlock(blockID, artboardID, targetID);
                    }));
            }
        }
        // The parent entry has an empty handler, since the copying is done by the entries of its
        // submenu.
        auto copy = CanvasContextAction::entry(CanvasActionType::generic, QStringLiteral("Copy %1 to").arg(noun),
            QStringLiteral("rectangle.on.rectangle"), [] {});
        copy.submenu = std::move(targets);
        actions.push_back(std::move(copy));
    }

    auto remove = CanvasContextAction::entry(
        CanvasActionType::deleteAction, QStringLiteral("Delete %1").arg(noun), QStringLiteral("trash"), [=] {
            if (const auto self = weak.lock())
                ImageBlockOperations(*self).deleteImageBlock(blockID, artboardID);
        });
    remove.role = CanvasContextAction::Role::destructive;
    // The shortcut belongs to deleting the selection, so it is attached only when this artboard is
    // the sole one selected and this layer is the active one. With two artboards selected the
    // entry has none.
    if (SelectionReads(m_viewModel).selectedArtboardIDs() == QList<QUuid> { artboardID }
        && m_viewModel.activeImageBlockID() == blockID)
        remove.shortcut = VXShortcutCatalog::deleteSelection;
    actions.push_back(std::move(remove));
    return actions;
}

std::optional<QUuid> ImageBlockOperations::duplicateImageBlock(const QUuid &blockID, const QUuid &artboardID)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    const auto block = artboard ? findImageBlockCopy(*artboard, blockID) : std::nullopt;
    if (!block)
        return std::nullopt;
    const auto recipe = block->shapeRecipe();
    // Starts with an image's name. A recipe whose kind is recognised replaces both the name and
    // the noun with a shape's; a recipe of unknown kind keeps the image wording.
    QString role = artboard->nextImageBlockRole();
    QString noun = QStringLiteral("Image");
    if (const auto kind = recipe ? shapeKindFromString(recipe->kindRaw) : std::nullopt) {
        role = artboard->nextShapeRole(*kind);
        noun = QStringLiteral("Shape");
    }
    // The number of layers is the index after the last one: with layers 0, 1 and 2 the copy gets
    // 3.
    const auto index = qint64(artboard->imageBlocks().size());
    const VXImageBlock copy = copiedBlock(*block, role, index);
    m_viewModel.undoCoordinator()->addImageBlock(copy, index, artboardID, QStringLiteral("Duplicate %1").arg(noun));
    // Set after the layer has been added, so that the active identifier refers to a layer already
    // handed to the artboard.
    m_viewModel.setActiveImageBlockID(copy.id);
    return copy.id;
}

void ImageBlockOperations::copyImageBlock(
    const QUuid &blockID, const QUuid &sourceArtboardID, const QUuid &targetArtboardID)
{
    const auto source = m_viewModel.artboard(sourceArtboardID);
    const auto block = source ? findImageBlockCopy(*source, blockID) : std::nullopt;
    const auto target = m_viewModel.artboard(targetArtboardID);
    if (!block || !target)
        return;
    const auto index = qint64(target->imageBlocks().size());
    // Unlike a duplicate, a copy to another artboard keeps the source's name, and the active layer
    // does not change.
    const VXImageBlock copy = copiedBlock(*block, block->role, index);
    m_viewModel.undoCoordinator()->addImageBlock(
        copy, index, targetArtboardID, isShape(*block) ? QStringLiteral("Copy Shape") : QStringLiteral("Copy Image"));
}

// `blockID` is taken by value because it is compared again after the deletion, when a reference
// into changed state might no longer hold the same identifier.
void ImageBlockOperations::deleteImageBlock(QUuid blockID, const QUuid &artboardID)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    const auto block = artboard ? findImageBlockCopy(*artboard, blockID) : std::nullopt;
    // The noun has to be settled before the deletion, while the layer can still be examined. A
    // missing layer counts as an image.
    const QString noun = block && isShape(*block) ? QStringLiteral("Shape") : QStringLiteral("Image");
    m_viewModel.undoCoordinator()->deleteImageBlock(blockID, artboardID, QStringLiteral("Delete %1").arg(noun));
    // Another active layer stays active; only the deleted one is cleared.
    if (m_viewModel.activeImageBlockID() == blockID)
        m_viewModel.setActiveImageBlockID(std::nullopt);
}

void ImageBlockOperations::replaceImageBlockImage(const QUuid &blockID, const QUuid &artboardID, const QUrl &url)
{
    const auto self = m_viewModel.shared_from_this();
    ScreenImageOperations(m_viewModel)
        .importImageFile(url, imageMaxPixels, [self, blockID, artboardID](ImageImportProcessor::Result result) {
            if (const auto *error = std::get_if<ImageProcessingError>(&result)) {
                self->presentImageProcessingError(*error);
                return;
            }
            // Cleared once the new file is ready and before the layer refers to it, so that
            // overlays do not go on using cached images.
            OverlayTextureFactory::shared().clearImageCache();
            const auto artboard = self->artboard(artboardID);
            // Looked up again because the artboard or the layer may have been deleted during the
            // import. The result is then dropped without an undo step.
            if (!artboard || !findImageBlockCopy(*artboard, blockID))
                return;
            const ImageRef ref = ImageRef::fromUrl(std::get<QUrl>(result));
            self->undoCoordinator()->replaceImage(blockID, artboardID, ref, QStringLiteral("Replace Image"));
        });
}

std::vector<std::shared_ptr<VXArtboard>> ImageBlockOperations::imageBlockCopyTargets(
    const std::optional<QUuid> &leaveOut) const
{
    std::vector<std::shared_ptr<VXArtboard>> targets;
    for (const auto &artboard : m_viewModel.artboards()) {
        // With no `leaveOut` the comparison holds for every identifier, so only variations are
        // excluded.
        if (!artboard->variation() && artboard->id() != leaveOut)
            targets.push_back(artboard);
    }
    // Artboards with a sequence index come first, in that order, and the rest follow by title:
    // index 2, untitled index "B", index 1 and "A" sort as 1, 2, A, B, where A and B have no
    // index.
    std::stable_sort(targets.begin(), targets.end(), [](const auto &a, const auto &b) {
        const auto &ia = a->sequenceIndex();
        const auto &ib = b->sequenceIndex();
        if (ia && ib)
            return *ia < *ib;
        // Exactly one of the two has an index here, and that one goes first.
        if (ia || ib)
            return ia.has_value();
        return TextOrder::localizedStandardCompare(a->displayTitle(), b->displayTitle()) < 0;
    });
    return targets;
}

void ImageBlockOperations::commitImageResize(
    const QUuid &artboardID, const QUuid &blockID, double xPct, double yPct, double scalePct)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    const auto block = artboard ? findImageBlockCopy(*artboard, blockID) : std::nullopt;
    if (!block)
        return;
    // Clamped before the comparison below, so a drag past a limit that ends on the old frame
    // registers nothing.
    const ImageBlockFrame frame { ImageBlockGeometry::clampPosition(xPct), ImageBlockGeometry::clampPosition(yPct),
        ImageBlockGeometry::clampScale(scalePct) };
    const ImageBlockFrame old { block->xPct, block->yPct, block->scalePct };
    if (old == frame)
        return;
    const auto coordinator = m_viewModel.undoCoordinator();
    coordinator->setImageFrame(artboardID, blockID, frame);
    const std::weak_ptr<UndoCoordinator> weak = coordinator;
    const QString name = QStringLiteral("Resize Image");
    // The step captures both frames by value, so it does not depend on what the layer holds when
    // it runs.
    coordinator->registerUndoStep(name, [weak, artboardID, blockID, name, old, frame] {
        if (const auto undo = weak.lock())
            undo->restoreImageFrame(artboardID, blockID, name, old, frame);
    });
}

void ImageBlockOperations::commitShapeResize(
    const QUuid &artboardID, const QUuid &blockID, double xPct, double yPct, double scalePct, double aspect)
{
    // Ends any running merge of shape edits first, so that the resize does not become part of it.
    m_viewModel.setShapeEditCoalescing(std::nullopt);
    m_viewModel.undoCoordinator()->resizeShapeBlock(
        artboardID, blockID, QStringLiteral("Resize Shape"), xPct, yPct, scalePct, aspect);
}

void ImageBlockOperations::reorderImageBlocks(const QUuid &artboardID, const QList<QUuid> &requested)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return;
    auto sorted = artboard->imageBlocks();
    // Sorts a copy by index, because the stored order need not be the stacking order; the artboard
    // itself is not touched.
    std::ranges::stable_sort(sorted, {}, &VXImageBlock::index);
    QList<QUuid> current;
    for (const auto &block : sorted)
        current << block.id;
    const QList<QUuid> order = ImageBlockGeometry::normalisedOrder(current, requested);
    // Compared after normalising, so a request that comes down to the present order writes nothing
    // and leaves no empty undo step.
    if (order == current)
        return;
    const auto coordinator = m_viewModel.undoCoordinator();
    coordinator->applyImageOrder(artboardID, order);
    const std::weak_ptr<UndoCoordinator> weak = coordinator;
    // Both orders are captured, as revertImageOrder needs the one to restore now and the one to
    // register for the redo.
    coordinator->registerUndoStep(QStringLiteral("Reorder Images"), [weak, artboardID, current, order] {
        if (const auto undo = weak.lock())
            undo->revertImageOrder(artboardID, current, order);
    });
}
