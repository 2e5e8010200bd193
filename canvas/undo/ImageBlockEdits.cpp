/*
 * Changes the image layers of an artboard and registers steps that undo and redo the changes.
 * Edits of single fields write to the layer in place, while inserting, removing and reordering
 * take a sorted copy of the layers, change it and store it back renumbered. Steps capture
 * identifiers and values, not pointers to layers, and look the artboard up again when they run. A
 * step is either a swap step, given the old and the new value, or one that registers its own
 * opposite as it runs.
 */
#include "canvas/undo/ImageBlockEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>

namespace {

// The values that a reset changes, held together so that they can be compared and swapped as one.
// Equality is exact, without a tolerance.
struct Placement {
    std::array<double, 5> values {};
    friend bool operator==(const Placement &, const Placement &) = default;
};

// The position in this array ties a field to its entry in Placement::values and in resetPlacement,
// so the order and length of all three must change together.
constexpr std::array<ImageBlockEdits::Field, 5> placementFields {
    &VXImageBlock::xPct,
    &VXImageBlock::yPct,
    &VXImageBlock::scalePct,
    &VXImageBlock::opacity,
    &VXImageBlock::rotationDeg,
};
// Read in the order of placementFields: x 50, y 50, scale 30, opacity 100, rotation 0.
constexpr Placement resetPlacement { { 50, 50, 30, 100, 0 } };

// Returns a copy in stacking order. The sort is stable, so layers with equal indexes keep their
// stored order.
std::vector<VXImageBlock> sortedBlocks(const VXArtboard &artboard)
{
    std::vector<VXImageBlock> blocks = artboard.imageBlocks();
    std::ranges::stable_sort(blocks, {}, &VXImageBlock::index);
    return blocks;
}

// The place in the vector becomes the index: layers that arrive with indexes 0, 2 and 5 are stored
// with 0, 1 and 2. Callers must pass the layers in the stacking order they want.
void store(VXArtboard &artboard, std::vector<VXImageBlock> blocks)
{
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i].index = qint64(i);
    artboard.setImageBlocks(std::move(blocks));
}

// The result points into the artboard's own list and is null for a missing layer. Callers copy the
// old value out before they write.
const VXImageBlock *findEditedImageBlock(const VXArtboard &artboard, const QUuid &blockID)
{
    const auto &blocks = artboard.imageBlocks();
    const auto it = std::ranges::find(blocks, blockID, &VXImageBlock::id);
    return it == blocks.end() ? nullptr : &*it;
}

// Shared by the reset and its undo step. A missing artboard or layer is left alone, and the sync
// comes after all the fields are written.
void writePlacement(UndoCoordinator &c, const QUuid &artboardID, const QUuid &blockID, const Placement &placement)
{
    const auto artboard = c.findArtboard(artboardID);
    if (!artboard || !findEditedImageBlock(*artboard, blockID))
        return;
    // Through the clamping writer, as the reset itself writes.
    for (size_t i = 0; i < placementFields.size(); ++i)
        artboard->setImageBlockValue(placement.values[i], placementFields[i], blockID);
    c.syncAndPublish(*artboard);
}

// The undo of a deletion puts the block back at its place; its redo removes it again.
// Both keep the block as it was deleted and register each other whatever they find.
void registerDeletion(UndoCoordinator &coordinator, const QUuid &artboardID, const VXImageBlock &block,
    qsizetype position, const QString &name)
{
    // The step works with the coordinator it is handed when it runs, not with the one it was
    // registered on, and holds its own copy of the block.
    coordinator.registerStep(name, [artboardID, block, position, name](UndoCoordinator &c, VXCanvasViewModel &) {
        ImageBlockEdits(c).insertImageBlock(artboardID, block, position);
        // Registered while the undo runs, which makes it the redo.
        c.registerStep(name, [artboardID, block, position, name](UndoCoordinator &c2, VXCanvasViewModel &) {
            (void)ImageBlockEdits(c2).removeImageBlock(artboardID, block.id);
            // Starts the cycle again from the captured block and position rather than from what
            // removeImageBlock returned, so undo stays available even if the layer was not found.
            registerDeletion(c2, artboardID, block, position, name);
        });
    });
}

} // namespace

void ImageBlockEdits::replaceImage(
    const QUuid &artboardID, const QUuid &blockID, const ImageRef &ref, const QString &actionName)
{
    const auto artboard = m_coordinator.viewModel() ? m_coordinator.findArtboard(artboardID) : nullptr;
    const VXImageBlock *block = artboard ? findEditedImageBlock(*artboard, blockID) : nullptr;
    // The reference already in place would give an undo step without effect, so none is
    // registered.
    if (!block || block->ref == ref)
        return;
    // Copied before the update, because `block` points at the very layer whose reference is about
    // to change.
    const ImageRef old = block->ref;
    m_coordinator.updateImageBlock(artboardID, blockID, [&](VXImageBlock &b) { b.ref = ref; });
    m_coordinator.registerSwapStep<ImageRef>(
        actionName, old, ref, [artboardID, blockID](UndoCoordinator &c, VXCanvasViewModel &, const ImageRef &value) {
            c.updateImageBlock(artboardID, blockID, [&](VXImageBlock &b) { b.ref = value; });
            return true;
        });
}

void ImageBlockEdits::renameImageBlock(const QUuid &artboardID, const QUuid &blockID, const QString &role)
{
    const auto artboard = m_coordinator.viewModel() ? m_coordinator.findArtboard(artboardID) : nullptr;
    const VXImageBlock *block = artboard ? findEditedImageBlock(*artboard, blockID) : nullptr;
    if (!block || block->role == role)
        return;
    const QString old = block->role;
    m_coordinator.updateImageBlock(artboardID, blockID, [&](VXImageBlock &b) { b.role = role; });
    // One function serves undo and redo: it is given the name to write and finds the layer again
    // by its identifiers.
    m_coordinator.registerSwapStep<QString>(QStringLiteral("Rename Image"), old, role,
        [artboardID, blockID](UndoCoordinator &c, VXCanvasViewModel &, const QString &value) {
            c.updateImageBlock(artboardID, blockID, [&](VXImageBlock &b) { b.role = value; });
            return true;
        });
}

// `field` is a pointer to a member, so one method serves x, y, scale, opacity and rotation:
// &VXImageBlock::opacity with 40 sets the opacity to 40.
void ImageBlockEdits::setImageTransform(const QUuid &artboardID, const QUuid &blockID, Field field, double value)
{
    if (m_coordinator.viewModel())
        m_coordinator.updateImageBlock(artboardID, blockID, [&](VXImageBlock &b) { b.*field = value; });
}

void ImageBlockEdits::changeImageTransform(
    const QUuid &artboardID, const QUuid &blockID, Field field, double value, const QString &actionName)
{
    const auto artboard = m_coordinator.viewModel() ? m_coordinator.findArtboard(artboardID) : nullptr;
    const VXImageBlock *block = artboard ? findEditedImageBlock(*artboard, blockID) : nullptr;
    if (!block || (*block).*field == value)
        return;
    // Read before the write below, which overwrites it.
    const double before = (*block).*field;
    setImageTransform(artboardID, blockID, field, value);
    // For a change from 30 to 45, undo calls revertImageTransform with before 30 and after 45.
    // That writes 30 and registers the call with 45 and 30, whose run writes 45 again.
    m_coordinator.registerStep(
        actionName, [artboardID, blockID, field, actionName, before, value](UndoCoordinator &c, VXCanvasViewModel &) {
            ImageBlockEdits(c).revertImageTransform(artboardID, blockID, field, actionName, before, value);
        });
}

// Registers the opposite step even if the layer has gone, so the chain of undo and redo does not
// break off.
void ImageBlockEdits::revertImageTransform(
    const QUuid &artboardID, const QUuid &blockID, Field field, const QString &actionName, double before, double after)
{
    setImageTransform(artboardID, blockID, field, before);
    m_coordinator.registerStep(
        actionName, [artboardID, blockID, field, actionName, before, after](UndoCoordinator &c, VXCanvasViewModel &) {
            ImageBlockEdits(c).revertImageTransform(artboardID, blockID, field, actionName, after, before);
        });
}

void ImageBlockEdits::resetImage(const QUuid &artboardID, const QUuid &blockID)
{
    const auto artboard = m_coordinator.viewModel() ? m_coordinator.findArtboard(artboardID) : nullptr;
    const VXImageBlock *block = artboard ? findEditedImageBlock(*artboard, blockID) : nullptr;
    if (!block)
        return;
    // A snapshot of all the reset fields, taken before writing, so that a single undo restores
    // them together.
    Placement before;
    for (size_t i = 0; i < placementFields.size(); ++i)
        before.values[i] = (*block).*placementFields[i];
    // A layer that already has the reset values gets neither a write nor a step.
    if (before == resetPlacement)
        return;
    writePlacement(m_coordinator, artboardID, blockID, resetPlacement);
    m_coordinator.registerSwapStep<Placement>(QStringLiteral("Reset Image"), before, resetPlacement,
        [artboardID, blockID](UndoCoordinator &c, VXCanvasViewModel &, const Placement &placement) {
            writePlacement(c, artboardID, blockID, placement);
            return true;
        });
}

void ImageBlockEdits::insertImageBlock(const QUuid &artboardID, VXImageBlock block, qsizetype position)
{
    const auto artboard = m_coordinator.viewModel() ? m_coordinator.findArtboard(artboardID) : nullptr;
    if (!artboard)
        return;
    std::vector<VXImageBlock> blocks = sortedBlocks(*artboard);
    // Removed before the position is applied, so `position` counts in the list without this block:
    // with A, B, C, inserting B at 2 leaves A, C and gives A, C, B.
    std::erase_if(blocks, [&](const VXImageBlock &b) { return b.id == block.id; });
    // Out-of-range positions go to the nearest end: with two layers left, 9 appends and -1 inserts
    // at the front. The layers may have changed since the position was recorded.
    const auto at = std::clamp<qsizetype>(position, 0, qsizetype(blocks.size()));
    blocks.insert(blocks.begin() + at, std::move(block));
    store(*artboard, std::move(blocks));
    m_coordinator.syncAndPublish(*artboard);
}

std::optional<std::pair<VXImageBlock, qsizetype>> ImageBlockEdits::removeImageBlock(
    const QUuid &artboardID, const QUuid &blockID)
{
    const auto artboard = m_coordinator.viewModel() ? m_coordinator.findArtboard(artboardID) : nullptr;
    if (!artboard)
        return std::nullopt;
    std::vector<VXImageBlock> blocks = sortedBlocks(*artboard);
    const auto it = std::ranges::find(blocks, blockID, &VXImageBlock::id);
    if (it == blocks.end())
        return std::nullopt;
    // The place is counted in the sorted list and not taken from the index field: among indexes 0,
    // 2 and 5, the last layer has place 2. insertImageBlock expects this same count. The copy is
    // made before erase invalidates the iterator.
    std::pair<VXImageBlock, qsizetype> removed { *it, qsizetype(it - blocks.begin()) };
    blocks.erase(it);
    store(*artboard, std::move(blocks));
    m_coordinator.syncAndPublish(*artboard);
    return removed;
}

void ImageBlockEdits::deleteImageBlock(const QUuid &artboardID, const QUuid &blockID, const QString &actionName)
{
    // Nothing removed means nothing to undo, so a missing layer registers no step.
    const auto removed = removeImageBlock(artboardID, blockID);
    if (!removed)
        return;
    registerDeletion(m_coordinator, artboardID, removed->first, removed->second, actionName);
}

void ImageBlockEdits::revertImageBlockInsertion(
    const QUuid &artboardID, const VXImageBlock &block, const QString &actionName, qsizetype position)
{
    (void)removeImageBlock(artboardID, block.id);
    // The opposite step inserts the block and position passed in, not what was just removed, and
    // then registers this method again. The two steps keep alternating even if the layer was
    // already missing.
    m_coordinator.registerStep(
        actionName, [artboardID, block, actionName, position](UndoCoordinator &c, VXCanvasViewModel &) {
            ImageBlockEdits(c).insertImageBlock(artboardID, block, position);
            c.registerStep(
                actionName, [artboardID, block, actionName, position](UndoCoordinator &c2, VXCanvasViewModel &) {
                    ImageBlockEdits(c2).revertImageBlockInsertion(artboardID, block, actionName, position);
                });
        });
}

void ImageBlockEdits::applyImageOrder(const QUuid &artboardID, const QList<QUuid> &order)
{
    const auto artboard = m_coordinator.viewModel() ? m_coordinator.findArtboard(artboardID) : nullptr;
    if (!artboard)
        return;
    const std::vector<VXImageBlock> blocks = sortedBlocks(*artboard);
    // Lets the requested identifiers be looked up directly; the stacking order stays in `blocks`,
    // since a QHash has none.
    QHash<QUuid, VXImageBlock> byID;
    for (const VXImageBlock &b : blocks)
        byID.insert(b.id, b);
    const QSet<QUuid> named(order.begin(), order.end());
    std::vector<VXImageBlock> ordered;
    for (const QUuid &id : order) {
        // Identifiers that match no layer are passed over. With layers A, B, C, D, the order C, X,
        // A gives C, A, B, D. `order` must name a layer only once, because each match adds it.
        if (const auto it = byID.constFind(id); it != byID.cend())
            ordered.push_back(*it);
    }
    // Goes through the sorted list, not the hash, so that the unnamed layers keep their relative
    // order and none is lost.
    for (const VXImageBlock &b : blocks) {
        if (!named.contains(b.id))
            ordered.push_back(b);
    }
    store(*artboard, std::move(ordered));
    m_coordinator.syncAndPublish(*artboard);
}

void ImageBlockEdits::revertImageOrder(const QUuid &artboardID, const QList<QUuid> &before, const QList<QUuid> &after)
{
    applyImageOrder(artboardID, before);
    // The lists trade places in the registered step, so its run writes `after` and registers the
    // way back to `before`.
    m_coordinator.registerStep(
        QStringLiteral("Reorder Images"), [artboardID, before, after](UndoCoordinator &c, VXCanvasViewModel &) {
            ImageBlockEdits(c).revertImageOrder(artboardID, after, before);
        });
}
