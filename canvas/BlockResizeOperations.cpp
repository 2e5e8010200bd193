/*
 * Turns a finished resize into one call to the undo coordinator or, where there is none, into a
 * direct write. Both commits fall back on resizeImageBlockLive, which looks the artboard and block
 * up again, clamps the geometry and replaces the artboard's block list.
 */
#include "canvas/BlockResizeOperations.h"

#include "canvas/ImageBlockGeometry.h"
#include "canvas/UndoCoordinating.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXImageBlock.h"
#include "render/RenderEngineAPI.h"

#include <algorithm>
#include <cmath>

namespace {

// The ranges a block's geometry is kept in.
ImageBlockGeometry clamped(double xPct, double yPct, double scalePct)
{
    // A place of 250 becomes 200, and a scale of 0 becomes 0.1, so a block keeps some width.
    return { std::clamp(xPct, -100.0, 200.0), std::clamp(yPct, -100.0, 200.0), std::clamp(scalePct, 0.1, 200.0) };
}

} // namespace

void BlockResizeOperations::commitImageResize(
    const QUuid &artboardID, const QUuid &blockID, double xPct, double yPct, double scalePct)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return;
    const auto &blocks = artboard->imageBlocks();
    const auto block = std::find_if(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == blockID; });
    if (block == blocks.end())
        return;
    const ImageBlockGeometry before { block->xPct, block->yPct, block->scalePct };
    const ImageBlockGeometry after = clamped(xPct, yPct, scalePct);
    // Compared after clamping: an image already at 200 and dragged to 250 has not changed and
    // makes no step.
    if (after == before)
        return;
    if (const auto coordinator = m_viewModel.undoCoordinator()) {
        coordinator->restoreImageGeometry(artboardID, blockID, QStringLiteral("Resize Image"), after, before);
        return;
    }
    // The last argument is the aspect, which is used only where the block has a shape.
    resizeImageBlockLive(artboardID, blockID, after.xPct, after.yPct, after.scalePct, 1);
}

// Unlike the image commit, this compares nothing with the present geometry, so an unchanged shape
// still reaches the coordinator.
void BlockResizeOperations::commitShapeResize(
    const QUuid &artboardID, const QUuid &blockID, double xPct, double yPct, double scalePct, double aspect)
{
    // The inspector's merged shape edit ends here, so the resize is a step of its own.
    m_viewModel.setShapeEditCoalescing(std::nullopt);
    if (const auto coordinator = m_viewModel.undoCoordinator()) {
        coordinator->resizeShapeBlock(
            artboardID, blockID, QStringLiteral("Resize Shape"), xPct, yPct, scalePct, aspect);
        return;
    }
    resizeImageBlockLive(artboardID, blockID, xPct, yPct, scalePct, aspect);
}

void BlockResizeOperations::resizeImageBlockLive(
    const QUuid &artboardID, const QUuid &blockID, double xPct, double yPct, double scalePct, double aspect)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return;
    // Works on a copy of the list; the edits reach the artboard only through setImageBlocks below.
    auto blocks = artboard->imageBlocks();
    const auto block = std::find_if(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == blockID; });
    if (block == blocks.end())
        return;
    const ImageBlockGeometry geometry = clamped(xPct, yPct, scalePct);
    block->xPct = geometry.xPct;
    block->yPct = geometry.yPct;
    block->scalePct = geometry.scalePct;
    // Clamping would let a NaN through, so a non-finite aspect becomes 1 first; a finite 250
    // becomes 100.
    if (block->shape)
        block->shape->aspect = std::isfinite(aspect) ? std::clamp(aspect, 0.01, 100.0) : 1.0;
    artboard->setImageBlocks(std::move(blocks));
    if (const auto &engine = m_viewModel.engine())
        engine->syncBoard(*artboard);
    if (!artboard->variation())
        m_viewModel.artboardChangeSubject().send(artboardID);
}
