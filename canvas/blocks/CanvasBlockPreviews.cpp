/*
 * Draws single blocks as pictures and makes the engine leave a block out meanwhile. Ghosts take
 * one path: a copy of the block becomes an overlay key, whose descriptors get the ghost's size and
 * scale before the texture factory draws them. Hiding works in two ways: a text block is hidden by
 * the engine until told otherwise, while an image block is taken out of the model just for one
 * sync and put back. A resync after that hands the engine the full list again.
 */
#include "canvas/blocks/CanvasBlockPreviews.h"

#include "canvas/VXCanvasViewModel.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXImageBlock.h"
#include "model/core/VXTextBlock.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineAPI.h"
#include "render/engine/RenderQuality.h"
#include "render/overlay/MultiOverlayKey.h"
#include "render/overlay/OverlayRenderer.h"
#include "render/overlay/OverlayTextureFactory.h"

#include <algorithm>
#include <cmath>

namespace {

// The one block as the engine's overlay would draw it, at the ghost's size.
std::optional<QImage> renderAlone(MultiOverlayKey key, const VXArtboard &artboard)
{
    // The callers build the key with a placeholder size of 1 by 1, so each descriptor must get the
    // real canvas size and scale here before drawing.
    const QSizeF size = CanvasBlockPreviews::ghostCanvasSize(artboard);
    // The ghost's density relative to full density: exactly 1 at high quality, where both values
    // are the same constant.
    const double scale = CanvasBlockPreviews::ghostPixelsPerUnit() / kPixelsPerSceneUnit;
    for (auto &d : key.textDescriptors) {
        d.canvasSizePx = size;
        d.cgScale = scale;
    }
    for (auto &d : key.imageDescriptors) {
        d.canvasSizePx = size;
        d.cgScale = scale;
    }
    const TextTextureResult result = OverlayTextureFactory::renderCompositeOverlay(
        key.textDescriptors, key.imageDescriptors, size, scale, OverlayTextureFactory::systemAccentColor());
    // A result that reports success but holds a null image counts as a failure too.
    if (const auto *success = result.asSuccess(); success && !success->image.isNull())
        return success->image;
    return std::nullopt;
}

} // namespace

double CanvasBlockPreviews::ghostPixelsPerUnit()
{
    return RenderQuality::current() == RenderQuality::high ? kPixelsPerSceneUnit : kLowQualityPixelsPerSceneUnit;
}

QSizeF CanvasBlockPreviews::ghostCanvasSize(const VXArtboard &artboard)
{
    // The lower bound keeps an artboard without width or height drawable: a size of 0 by 0 gives a
    // canvas of 1 by 1.
    const double p = ghostPixelsPerUnit();
    return { std::max(double(artboard.size().x) * p, 1.0), std::max(double(artboard.size().y) * p, 1.0) };
}

std::optional<QImage> CanvasBlockPreviews::makeTextGhost(
    const VXTextBlock &block, const VXArtboard &artboard, const QString &text)
{
    // Works on a copy, so the artboard's block keeps its text. The translation is cleared because
    // it could otherwise be drawn in place of the text passed in.
    VXTextBlock drawn = block;
    drawn.string = text;
    drawn.translatedString.reset();
    return renderAlone(OverlayRenderer::overlayKey({ drawn }, {}, QSize(1, 1), 0, 0, artboard.size()), artboard);
}

std::optional<CanvasBlockPreviews::GhostCut> CanvasBlockPreviews::makeTextGhostCut(
    const VXTextBlock &block, const VXArtboard &artboard, const QString &text)
{
    VXTextBlock drawn = block;
    drawn.string = text;
    drawn.translatedString.reset();
    const QSizeF size = ghostCanvasSize(artboard);
    const double scale = ghostPixelsPerUnit() / kPixelsPerSceneUnit;
    MultiOverlayKey key = OverlayRenderer::overlayKey({ drawn }, {}, QSize(1, 1), 0, 0, artboard.size());
    TextMeshDescriptor &d = key.textDescriptors.front();
    // Replaces the placeholder size as renderAlone() does, but here for the single text
    // descriptor, since the text is drawn without the rest of the canvas.
    d.canvasSizePx = size;
    d.cgScale = scale;
    const auto chunk = OverlayTextureFactory::renderTextAlone(d, size, scale);
    if (!chunk)
        return std::nullopt;
    // The full ghost's pixels span the whole canvas, its width and height rounded down.
    const QSizeF canvas(std::max(1.0, std::floor(size.width())), std::max(1.0, std::floor(size.height())));
    // Pixels become fractions of the whole picture: on a canvas 400.6 wide, rounded down to 400, a
    // chunk that starts at 100 and is 200 wide gives x 0.25 and width 0.5. The caller can then
    // place it on a tile of any size.
    const QRectF unit(chunk->topLeft.x() / canvas.width(), chunk->topLeft.y() / canvas.height(),
        chunk->image.width() / canvas.width(), chunk->image.height() / canvas.height());
    return GhostCut { chunk->image, unit };
}

std::optional<QImage> CanvasBlockPreviews::makeImageGhost(const VXImageBlock &block, const VXArtboard &artboard)
{
    VXImageBlock drawn = block;
    // A value that is no number draws unturned.
    if (std::isnan(drawn.rotationDeg))
        drawn.rotationDeg = 0;
    return renderAlone(OverlayRenderer::overlayKey({}, { drawn }, QSize(1, 1), 0, 0, artboard.size()), artboard);
}

void CanvasBlockPreviews::renderHidingTextBlock(VXArtboard &artboard, const QUuid &blockID)
{
    if (!m_engine)
        return;
    // Hidden in the engine, not in one sync: any other sync while the editor is open (an
    // agent's edit, an undo, a variant catching up) would otherwise draw the old text under it.
    m_engine->hideTextBlock(artboard.id(), blockID);
    // Composited again over the board's last render, off the main thread: the editor already
    // covers the block meanwhile.
    m_engine->syncBoardBlocks(artboard);
}

void CanvasBlockPreviews::showHiddenTextBlock(const QUuid &artboardID)
{
    // Passing no block clears the hiding for this artboard. No sync follows here, so the caller
    // has to start one for the block to reappear.
    if (m_engine)
        m_engine->hideTextBlock(artboardID, std::nullopt);
}

void CanvasBlockPreviews::renderHidingImageBlock(VXArtboard &artboard, const QUuid &blockID)
{
    // A full copy of the list, needed because the model itself is changed below and must get back
    // the same blocks in the same order.
    const std::vector<VXImageBlock> kept = artboard.imageBlocks();
    std::vector<VXImageBlock> hidden;
    std::copy_if(kept.begin(), kept.end(), std::back_inserter(hidden), [&](const auto &b) { return b.id != blockID; });
    artboard.setImageBlocks(std::move(hidden));
    // Has to run while the model holds the shortened list, as the engine is handed the artboard
    // itself and not a list of blocks.
    sync(artboard);
    artboard.setImageBlocks(kept);
}

// Differs from renderHidingImageBlock() only in the engine step: the board is synced, but neither
// marked dirty nor composited again.
void CanvasBlockPreviews::syncHidingImageBlock(VXArtboard &artboard, const QUuid &blockID)
{
    const std::vector<VXImageBlock> kept = artboard.imageBlocks();
    std::vector<VXImageBlock> hidden;
    std::copy_if(kept.begin(), kept.end(), std::back_inserter(hidden), [&](const auto &b) { return b.id != blockID; });
    artboard.setImageBlocks(std::move(hidden));
    if (m_engine)
        m_engine->syncBoard(artboard);
    // Runs with or without an engine, so the block is missing from the model only for the length
    // of this call.
    artboard.setImageBlocks(kept);
}

void CanvasBlockPreviews::resyncArtboard(const QUuid &artboardID)
{
    // The model already has its full list back after a hiding call, so a plain sync is enough to
    // bring the block back. An unknown id does nothing.
    if (const auto artboard = m_viewModel.artboard(artboardID))
        sync(*artboard);
}

void CanvasBlockPreviews::refreshTextRender(const QUuid &artboardID)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (artboard && m_engine)
        m_engine->syncBoardBlocks(*artboard);
}

void CanvasBlockPreviews::sync(const VXArtboard &artboard)
{
    if (!m_engine)
        return;
    m_engine->syncBoard(artboard);
    // Asks for a new render in any case; for an engine that cannot composite at once, this is what
    // brings the change to the screen.
    m_engine->markDirty(artboard.id());
    // Only the real engine can composite on the spot; others show the board on its next render.
    auto *real = dynamic_cast<RenderEngine *>(m_engine);
    // The core may be null even for the real engine, and then the board also waits for its next
    // render.
    if (real && real->core())
        real->core()->recompositeNow(artboard.id());
}
