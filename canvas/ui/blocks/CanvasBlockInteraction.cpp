/*
 * Lets the user resize the active image block or shape by its handles, tracks which text or image
 * block lies under the pointer, and paints the outlines, handles and ghost. A resize lives in one
 * optional session: the press creates it and hides the block on the engine's board, moves change
 * only the session, and the release writes the result to the model. Cancelling drops the session
 * and resyncs the artboard. An image's session ends at the release, while a shape's stays, marked
 * as committing, until the finish callback runs.
 */
#include "canvas/ui/blocks/CanvasBlockInteraction.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/blocks/CanvasBlockPreviews.h"
#include "canvas/input/CanvasBlockOverlayGeometry.h"
#include "canvas/input/ImageRatioCache.h"
#include "canvas/ui/blocks/CanvasBlockOverlayPainter.h"
#include "canvas/undo/ImageBlockOperations.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "platform/Scheduler.h"

#include <QPainter>
#include <algorithm>

namespace {

// The one ratio source handed to hit tests, handles and outlines, so they agree on an image's
// proportions.
double imageAspectOf(const VXImageBlock &block)
{
    return ImageRatioCache::cachedImageAspectRatio(block.ref);
}

} // namespace

// The ghost is built from the member m_scheduler because the parameter has been moved from by
// then, so m_scheduler must stay declared before m_ghost.
CanvasBlockInteraction::CanvasBlockInteraction(std::shared_ptr<VXCanvasViewModel> viewModel,
    const CanvasViewState &state, std::shared_ptr<Scheduler> scheduler, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_scheduler(std::move(scheduler))
    , m_host(std::move(host))
    , m_ghost(m_scheduler, [this] { m_host.update(); })
{
}

// A shape's finish callback may still be queued and holds a raw this. Lowering the shared flag
// makes that callback return without touching the object.
CanvasBlockInteraction::~CanvasBlockInteraction()
{
    *m_alive = false;
}

// Built anew on each call, so it reads the current view state and artboards.
CanvasGeometry CanvasBlockInteraction::geometry() const
{
    return CanvasGeometry(m_state, m_viewModel->artboards());
}

// Empty for no selection as well as for several entries, so handles need exactly one.
std::optional<QUuid> CanvasBlockInteraction::singleSelectedID() const
{
    const auto &selection = m_viewModel->selection();
    if (selection.size() != 1)
        return std::nullopt;
    return selection.begin()->artboardID;
}

std::optional<CanvasResizableBlock> CanvasBlockInteraction::resizableImageBlock() const
{
    // A running session yields no candidate, even one that is only waiting for its shape's bake,
    // so a press cannot start a second resize over it.
    if (m_session || m_viewModel->armedShapeTool() || m_host.isOtherInteractionRunning())
        return std::nullopt;
    return CanvasResizableBlock::find(geometry(), m_viewModel->artboards(), singleSelectedID(),
        m_state.visibleArtboardIDs, m_viewModel->activeImageBlockID(), imageAspectOf);
}

std::optional<std::pair<CanvasResizableBlock, CanvasResizeHandle>> CanvasBlockInteraction::resizeHandleHit(
    QPointF at) const
{
    auto candidate = resizableImageBlock();
    if (!candidate)
        return std::nullopt;
    const auto handle
        = CanvasResizeHandles::hit(at, candidate->block.isShape(), candidate->rect, candidate->block.rotationDeg);
    if (!handle)
        return std::nullopt;
    return std::pair { std::move(*candidate), *handle };
}

std::optional<Qt::CursorShape> CanvasBlockInteraction::hoverCursor(QPointF at) const
{
    // During a resize the handle comes from the session, wherever the pointer is. The hit test
    // below would find nothing, since resizableImageBlock() is empty while a session exists.
    if (m_session)
        return CanvasResizeHandles::cursorShape(CanvasResizeHandles::cursor(m_session->handle, m_session->rotationDeg));
    const auto hit = resizeHandleHit(at);
    if (!hit)
        return std::nullopt;
    return CanvasResizeHandles::cursorShape(CanvasResizeHandles::cursor(hit->second, hit->first.block.rotationDeg));
}

void CanvasBlockInteraction::updateHoverTargets(QPointF at)
{
    std::optional<QUuid> text;
    std::optional<QUuid> image;
    // With no hovered artboard, or one the view model no longer finds, both targets stay empty and
    // the comparison below clears the old ones.
    const auto artboard = m_state.hoveredArtboardID ? m_viewModel->artboard(*m_state.hoveredArtboardID) : nullptr;
    if (artboard) {
        const CanvasGeometry g = geometry();
        // A text block shadows the pictures under it.
        if (const VXTextBlock *block
            = CanvasBlockOverlayGeometry::textBlockHit(*artboard, g.tileScreenRect(*artboard), at))
            text = block->id;
        else if (const VXImageBlock *block = g.imageBlockHit(*artboard, at, imageAspectOf))
            image = block->id;
    }
    // Moving about within the same block changes neither ID and costs no repaint.
    if (text != m_hoveredTextBlockID || image != m_hoveredImageBlockID) {
        m_hoveredTextBlockID = text;
        m_hoveredImageBlockID = image;
        m_host.update();
    }
}

// Requests no repaint, unlike updateHoverTargets; an outline already on screen stays until the
// next one.
void CanvasBlockInteraction::clearHoverTargets()
{
    m_hoveredTextBlockID.reset();
    m_hoveredImageBlockID.reset();
}

void CanvasBlockInteraction::setCursor(const CanvasBlockResizeSession &session)
{
    m_host.setCursor(
        CanvasResizeHandles::cursorShape(CanvasResizeHandles::cursor(session.handle, session.rotationDeg)));
}

bool CanvasBlockInteraction::beginBlockResize(QPointF at)
{
    auto hit = resizeHandleHit(at);
    if (!hit)
        return false;
    auto &[candidate, handle] = *hit;
    const bool isShape = candidate.block.isShape();
    // An image carries a picture of itself for the preview; a shape's session gets none.
    m_session = CanvasBlockResizeSession::begin(candidate.artboard->id(), candidate.block.id, handle, isShape,
        candidate.block.rotationDeg, candidate.rect, at,
        isShape ? std::nullopt : CanvasBlockPreviews::makeImageGhost(candidate.block, *candidate.artboard));
    // The engine's board drops the block, which would otherwise show at its old size beneath the
    // preview.
    CanvasBlockPreviews(*m_viewModel, m_host.engine()).renderHidingImageBlock(*candidate.artboard, candidate.block.id);
    setCursor(*m_session);
    m_host.update();
    return true;
}

void CanvasBlockInteraction::updateBlockResize(QPointF to, Qt::KeyboardModifiers modifiers)
{
    if (!m_session || m_session->isCommitting)
        return;
    const auto artboard = m_viewModel->artboard(m_session->artboardID);
    if (!artboard)
        return;
    // The tile is measured again on each move, so the value passed below follows the zoom: a tile
    // 400 wide on screen gives 800.
    const QRectF tile = geometry().tileScreenRect(*artboard);
    m_session->update(to, modifiers, 2 * tile.width());
    setCursor(*m_session);
    m_host.update();
}

// Ends the session by one of four ways: the block is gone, nothing usable changed, an image is
// committed at once, or a shape is committed and waits for its bake.
void CanvasBlockInteraction::finishBlockResize()
{
    if (!m_session || m_session->isCommitting)
        return;
    CanvasBlockPreviews previews(*m_viewModel, m_host.engine());
    // A copy, because m_session is reset on several paths while its values are still needed.
    const CanvasBlockResizeSession session = *m_session;
    const auto artboard = m_viewModel->artboard(session.artboardID);
    // Looks the block up afresh on each call, as a pointer into the block list may not survive a
    // commit.
    const auto findBlock = [&]() -> const VXImageBlock * {
        if (!artboard)
            return nullptr;
        const auto &blocks = artboard->imageBlocks();
        const auto it
            = std::find_if(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == session.blockID; });
        return it == blocks.end() ? nullptr : &*it;
    };
    if (!findBlock()) {
        m_session.reset();
        m_host.update();
        return;
    }
    const QRectF tile = geometry().tileScreenRect(*artboard);
    // A press and release without a change commits nothing; the resync brings the hidden block
    // back. The negated comparisons also catch NaN, and they keep empty sizes out of the
    // percentage conversion.
    if (!session.hasChanged() || !(tile.width() > 0) || !(tile.height() > 0) || !(session.box.width() > 0)) {
        previews.resyncArtboard(session.artboardID);
        m_session.reset();
        m_host.update();
        return;
    }
    const auto g = session.geometry(tile);
    if (!session.isShape) {
        ImageBlockOperations(*m_viewModel)
            .commitImageResize(session.artboardID, session.blockID, g.xPct, g.yPct, g.scalePct);
        // Searched again after the commit, so the ghost is made from the block's new size. It
        // covers the tile once the session's preview is gone.
        if (const VXImageBlock *resized = findBlock()) {
            if (auto image = CanvasBlockPreviews::makeImageGhost(*resized, *artboard))
                m_ghost.show({ std::move(*image), tile });
        }
        previews.resyncArtboard(session.artboardID);
        m_session.reset();
        m_host.update();
        return;
    }
    const VXImageBlock *block = findBlock();
    if (block && block->shape)
        ImageBlockOperations(*m_viewModel)
            .commitShapeResize(session.artboardID, session.blockID, g.xPct, g.yPct, g.scalePct, g.aspect);
    // The engine's board keeps lacking the block, so its old bake does not flash up.
    previews.syncHidingImageBlock(*artboard, session.blockID);
    // The session stays so the preview remains on screen, while further moves, releases and
    // cancels ignore it.
    m_session->isCommitting = true;
    m_host.update();
    const std::weak_ptr<bool> alive = m_alive;
    const auto finish = [this, alive, artboardID = session.artboardID, blockID = session.blockID] {
        if (alive.lock() && *alive.lock())
            finishShapeResizeAfterBake(artboardID, blockID);
    };
    // Without a bake hook the finish runs through the scheduler, not inside this call.
    if (m_shapeBakeWait)
        m_shapeBakeWait(finish);
    else
        m_scheduler->runSoon(finish);
}

// Brings the block back on the engine's board, now at its committed size, and ends the preview.
void CanvasBlockInteraction::finishShapeResizeAfterBake(const QUuid &artboardID, const QUuid &blockID)
{
    CanvasBlockPreviews(*m_viewModel, m_host.engine()).resyncArtboard(artboardID);
    // A resize of another block started meanwhile stays.
    if (m_session && m_session->blockID == blockID)
        m_session.reset();
    m_host.update();
}

// False once a shape is committing, since its new size is already in the model. Before that the
// model is untouched, so a resync alone restores the block.
bool CanvasBlockInteraction::cancelBlockResize()
{
    if (!m_session || m_session->isCommitting)
        return false;
    CanvasBlockPreviews(*m_viewModel, m_host.engine()).resyncArtboard(m_session->artboardID);
    m_session.reset();
    m_host.setCursor(Qt::ArrowCursor);
    m_host.update();
    return true;
}

void CanvasBlockInteraction::paintBlockOverlays(QPainter &p, QSizeF size, const std::optional<QUuid> &hoveredArtboardID,
    const std::optional<QUuid> &editedTextBlockID, const std::optional<QUuid> &draggedImageBlockID,
    bool reorderDragging, bool dark)
{
    if (reorderDragging)
        return;
    const CanvasGeometry g = geometry();
    const auto &artboards = m_viewModel->artboards();
    // During a resize the scene holds the session but no resizable block, so the preview draws
    // from the session.
    CanvasBlockOverlayScene scene { g, artboards,
        CanvasBlockOverlayGeometry::outlineBoards(
            artboards, singleSelectedID(), hoveredArtboardID, m_state.visibleArtboardIDs),
        m_viewModel->activeTextBlockID(), m_viewModel->activeImageBlockID(), m_hoveredTextBlockID,
        m_hoveredImageBlockID, editedTextBlockID, m_session, resizableImageBlock(), imageAspectOf, draggedImageBlockID,
        dark };
    CanvasBlockOverlayPainter::drawTextBlockOutlines(p, size, scene);
    CanvasBlockOverlayPainter::drawImageBlockOutlines(p, size, scene);
    CanvasBlockOverlayPainter::drawResizePreview(p, scene);
    CanvasBlockOverlayPainter::drawResizeHandles(p, scene);
}

// Has no reorder check, unlike paintBlockOverlays.
void CanvasBlockInteraction::paintGhost(QPainter &p)
{
    CanvasBlockOverlayPainter::drawTextGhost(p, m_ghost);
}
