/*
 * Edits one image block through a captured state: capture it, work out the new state, write it
 * through the coordinator, then register a step that holds the old one. Running a step captures
 * the state it is about to replace and registers that in turn, so undo and redo are the same
 * method. Image geometry differs: its step carries both frames from the start and swaps them.
 */
#include "canvas/undo/ShapeBlockEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"

#include <algorithm>
#include <cmath>

std::optional<ShapeBlockEdits::State> ShapeBlockEdits::captureShapeBlockState(
    const QUuid &artboardID, const QUuid &blockID) const
{
    const auto artboard = m_coordinator.findArtboard(artboardID);
    if (!artboard)
        return std::nullopt;
    const auto &blocks = artboard->imageBlocks();
    const auto it = std::ranges::find(blocks, blockID, &VXImageBlock::id);
    // Empty when either the artboard or the block is missing, which the callers take as the signal
    // to do nothing.
    return it == blocks.end() ? std::nullopt : std::optional<State>(ShapeBlockState::of(*it));
}

void ShapeBlockEdits::applyShapeBlockState(const State &state, const QUuid &artboardID, const QUuid &blockID)
{
    m_coordinator.updateImageBlock(artboardID, blockID, [&](VXImageBlock &block) { state.applyTo(block); });
}

void ShapeBlockEdits::registerShapeStep(
    const QUuid &artboardID, const QUuid &blockID, const State &state, const QString &actionName)
{
    m_coordinator.registerStep(
        actionName, [artboardID, blockID, state, actionName](UndoCoordinator &c, VXCanvasViewModel &) {
            ShapeBlockEdits(c).restoreShapeBlockState(artboardID, blockID, state, actionName);
        });
}

void ShapeBlockEdits::editShapeBlock(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
    const std::function<void(VXImageBlock &)> &mutation)
{
    const auto before = captureShapeBlockState(artboardID, blockID);
    if (!before)
        return;
    const auto &blocks = m_coordinator.findArtboard(artboardID)->imageBlocks();
    // The mutation runs on a copy, so what it changes outside ShapeBlockState never reaches the
    // artboard, where undo could not take it back.
    VXImageBlock copy = *std::ranges::find(blocks, blockID, &VXImageBlock::id);
    mutation(copy);
    const State after = ShapeBlockState::of(copy);
    if (after == *before)
        return;
    applyShapeBlockState(after, artboardID, blockID);
    registerShapeStep(artboardID, blockID, *before, actionName);
}

void ShapeBlockEdits::resizeShapeBlock(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
    double x, double y, double scale, double aspect)
{
    const auto before = captureShapeBlockState(artboardID, blockID);
    if (!before)
        return;
    State after = *before;
    // Positions may lie outside the artboard by a limited amount: an x of 250 becomes 200, and a
    // scale of 0 becomes 0.1, so the block never shrinks to nothing. A block without a recipe
    // ignores the aspect. An infinite aspect gives 1.0, not the limit of 100.
    after.xPct = std::clamp(x, -100.0, 200.0);
    after.yPct = std::clamp(y, -100.0, 200.0);
    after.scalePct = std::clamp(scale, 0.1, 200.0);
    if (after.shape)
        after.shape->aspect = std::isfinite(aspect) ? std::clamp(aspect, 0.01, 100.0) : 1.0;
    // Compared after clamping: dragging further past a limit the block already sits at adds no
    // step.
    if (after == *before)
        return;
    applyShapeBlockState(after, artboardID, blockID);
    registerShapeStep(artboardID, blockID, *before, actionName);
}

void ShapeBlockEdits::restoreShapeBlockState(
    const QUuid &artboardID, const QUuid &blockID, const State &state, const QString &actionName)
{
    // Read before the write below, because this is the state the opposite step has to bring back.
    const auto current = captureShapeBlockState(artboardID, blockID);
    if (!current)
        return; // the block is gone: the chain ends
    applyShapeBlockState(state, artboardID, blockID);
    registerShapeStep(artboardID, blockID, *current, actionName);
}

void ShapeBlockEdits::setImageGeometry(const QUuid &artboardID, const QUuid &blockID, const Geometry &geometry)
{
    // Writes position and scale alone; the recipe and the rest of the block stay as they are.
    m_coordinator.updateImageBlock(artboardID, blockID, [&](VXImageBlock &block) {
        block.xPct = geometry.xPct;
        block.yPct = geometry.yPct;
        block.scalePct = geometry.scalePct;
    });
}

void ShapeBlockEdits::restoreImageGeometry(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
    const Geometry &apply, const Geometry &other)
{
    setImageGeometry(artboardID, blockID, apply);
    m_coordinator.registerStep(
        actionName, [artboardID, blockID, actionName, apply, other](UndoCoordinator &c, VXCanvasViewModel &) {
            // `other` and `apply` are passed in swapped order, so the next run goes the opposite
            // way.
            ShapeBlockEdits(c).restoreImageGeometry(artboardID, blockID, actionName, other, apply);
        });
}
