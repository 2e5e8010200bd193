/*
 * Turns pointer presses and moves on the canvas into gestures: drawing a shape, sliding a padding
 * rail, and moving a text or image block. Each gesture is held in an optional member that the
 * press fills, the drag and paint calls read, and the finish, end or cancel call empties. A block
 * move writes the new position into the artboard at each step while the engine leaves the block
 * out and a picture of it is painted on top. The gesture records hold IDs, not block pointers, so
 * each step looks its artboard and block up again and copes with either being gone. Ending a move
 * closes its undo session and gives the block back to the engine; cancelling first restores the
 * position kept at the press.
 */
#include "canvas/ui/blocks/CanvasBlockDrags.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/blocks/CanvasBlockPreviews.h"
#include "canvas/blocks/CanvasTextGhost.h"
#include "canvas/blocks/ImageBlockGeometry.h"
#include "canvas/input/CanvasBlockOverlayGeometry.h"
#include "canvas/input/ImageRatioCache.h"
#include "canvas/input/InlineTextEditorLayout.h"
#include "canvas/ui/blocks/CanvasBlockOverlayPainter.h"
#include "canvas/undo/MoveSessions.h"
#include "canvas/undo/ShapeBlockOperations.h"
#include "canvas/undo/TextStyleEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasViewState.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXImageBlock.h"
#include "model/core/VXTextBlock.h"

#include <QObject>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

using G = CanvasBlockOverlayGeometry;

// Handed to the image hit test as its source of aspect ratios, which come from the ratio cache
// under the block's `ref`.
double aspectOf(const VXImageBlock &block)
{
    return ImageRatioCache::cachedImageAspectRatio(block.ref);
}

// The result points into `blocks`, so it holds only until that vector is changed or replaced; null
// when no block has the ID.
template <typename Block> const Block *findBlock(const std::vector<Block> &blocks, const QUuid &id)
{
    const auto it = std::find_if(blocks.begin(), blocks.end(), [&](const Block &b) { return b.id == id; });
    return it == blocks.end() ? nullptr : &*it;
}

// The block's picture alone, over the whole tile, moved by `shift` view points.
void drawSnapshot(QPainter &p, const QImage &image, const QRectF &tile, QPointF shift)
{
    // At least one point each way, so a tile shrunk to nothing still gives a rectangle to draw
    // into. The extra size is spread evenly around the tile's centre.
    const double w = std::max(tile.width(), 1.0);
    const double h = std::max(tile.height(), 1.0);
    const QPointF centre = tile.center() + shift;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h), image);
    p.restore();
}

} // namespace

CanvasBlockDrags::CanvasBlockDrags(
    std::shared_ptr<VXCanvasViewModel> viewModel, const CanvasViewState &state, CanvasTextGhost &ghost, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_ghost(ghost)
    , m_host(std::move(host))
{
}

// Built afresh on each call from the view state and the artboards, not kept from one pointer event
// to the next.
CanvasGeometry CanvasBlockDrags::geometry() const
{
    return CanvasGeometry(m_state, m_viewModel->artboards());
}

// Null for an empty selection and for one of several items, which is what keeps the rails and
// block moves to a single artboard.
std::shared_ptr<VXArtboard> CanvasBlockDrags::singleSelectedArtboard() const
{
    const auto &selection = m_viewModel->selection();
    if (selection.size() != 1)
        return nullptr;
    return m_viewModel->artboard(selection.begin()->artboardID);
}

// Dereferenced without a check: the view model must have a coordinator whenever a gesture records,
// ends or is cancelled.
UndoCoordinator &CanvasBlockDrags::coordinator() const
{
    return *m_viewModel->undoCoordinator();
}

std::optional<QUuid> CanvasBlockDrags::draggedImageBlockID() const
{
    return m_image ? std::optional(m_image->blockID) : std::nullopt;
}

// A refused drag of a linked block counts too: it moves nothing, but dragBlock needs the moves to
// show the notice. A press that only made a block active leaves this false.
bool CanvasBlockDrags::ownsPointer() const
{
    return m_shapeDraw || m_marginDrag || m_text || m_image || m_lockedDragIntent;
}

const VXTextBlock *CanvasBlockDrags::textBlockHit(const VXArtboard &artboard, QPointF at) const
{
    return G::textBlockHit(artboard, geometry().tileScreenRect(artboard), at);
}

const VXImageBlock *CanvasBlockDrags::imageBlockHit(const VXArtboard &artboard, QPointF at) const
{
    return geometry().imageBlockHit(artboard, at, aspectOf);
}

// A rail can be hit only on the active text block of the single selected artboard, and not while
// its text is linked to the source or text is being edited.
std::optional<CanvasBlockDrags::MarginHit> CanvasBlockDrags::marginRailHit(QPointF at, bool editing) const
{
    if (editing)
        return std::nullopt;
    const auto artboard = singleSelectedArtboard();
    if (!artboard || G::isTextLinkedToSource(*artboard))
        return std::nullopt;
    const auto &active = m_viewModel->activeTextBlockID();
    const VXTextBlock *block = active ? findBlock(artboard->textBlocks(), *active) : nullptr;
    if (!block)
        return std::nullopt;
    const QRectF tile = geometry().tileScreenRect(*artboard);
    const auto layout = InlineTextEditorLayout::make(*artboard, block->id, tile);
    // The rail test gets the height of the text's vertical middle as laid out, or the tile's top
    // edge when there is no layout.
    const double middle = layout ? layout->blockFrame.center().y() : tile.top();
    const auto side = CanvasPaddingRails::hit(at, *block, tile, middle);
    if (!side)
        return std::nullopt;
    return MarginHit { artboard, block->id, *side };
}

void CanvasBlockDrags::showLinkedBanner(bool isImage)
{
    StudioToastRequest request;
    request.title
        = isImage ? QObject::tr("Image is linked to the source") : QObject::tr("Text is linked to the source");
    request.message = isImage ? QObject::tr("Turn off “Link images to source” to reposition.")
                              : QObject::tr("Turn off “Link text styles to source” to reposition.");
    request.symbol = QStringLiteral("link");
    request.post();
}

// --- Shape drawing ---

bool CanvasBlockDrags::beginShapeDraw(VXShapeKind kind, QPointF at)
{
    const auto artboard = geometry().artboardAt(at);
    if (!artboard)
        return false;
    // Answers true although no draw begins: the press is used up by the notice, and with
    // `m_shapeDraw` left empty the moves that follow draw nothing.
    if (G::isImageLinkedToSource(*artboard)) {
        showLinkedBanner(true);
        return true;
    }
    // Committed before the selection and the active block change, while the text being edited is
    // still the current one.
    m_host.commitTextEditing();
    const auto &selection = m_viewModel->selection();
    // Assigned only when it differs, so drawing on the artboard that is already selected alone
    // leaves the selection untouched.
    if (selection.size() != 1 || selection.begin()->artboardID != artboard->id())
        m_viewModel->assignSelection({ VXSelection::artboard(artboard->id()) });
    m_viewModel->setActiveTextBlockID(std::nullopt);
    // Start and current are the same point, so a release without a move gives an empty rectangle,
    // which finishShapeDraw takes as a click.
    m_shapeDraw = ShapeDraw { artboard->id(), kind, at, at, false };
    m_host.update();
    return true;
}

bool CanvasBlockDrags::dragShape(QPointF to, Qt::KeyboardModifiers modifiers)
{
    if (!m_shapeDraw)
        return false;
    m_shapeDraw->current = to;
    // Read anew at each move, so pressing or letting go of Shift during the draw takes effect with
    // the next move.
    m_shapeDraw->square = modifiers.testFlag(Qt::ShiftModifier);
    m_host.update();
    return true;
}

// True means a draw was in hand, even if its artboard has gone and no shape is added.
bool CanvasBlockDrags::finishShapeDraw()
{
    if (!m_shapeDraw)
        return false;
    // Emptied before anything else, so none of the early returns below can leave a draw behind.
    const ShapeDraw draw = *std::exchange(m_shapeDraw, std::nullopt);
    m_host.update();
    // A tool draws one shape.
    if (m_viewModel->armedShapeTool())
        m_viewModel->setArmedShapeTool(std::nullopt);
    const auto artboard = m_viewModel->artboard(draw.artboardID);
    if (!artboard)
        return true;
    const QRectF tile = geometry().tileScreenRect(*artboard);
    // The percentages below are relative to the tile, so it needs a real size. Written as a
    // negated comparison, the test turns away NaN as well as zero.
    if (!(tile.width() > 0) || !(tile.height() > 0))
        return true;
    const QRectF rect = ImageBlockGeometry::shapeDragRect(draw.square, draw.start, draw.current);
    ImageBlockGeometry::Frame frame;
    // The longer side decides: a drag of 30 by 2 points is a thin shape and is kept, while 3 by 3
    // counts as a click.
    if (std::max(rect.width(), rect.height()) < 4) {
        // A click: the kind's default size, centred on the press.
        const Float2 size = artboard->size();
        // The cast drops the fraction, so a side of 0.6 pixels would become 0; the floor of 1
        // keeps both sides usable in a ratio.
        const auto shape = ImageBlockGeometry::defaultShapeScalePct(
            draw.kind, std::max(1, int(pixelsFromSceneUnits(size.x))), std::max(1, int(pixelsFromSceneUnits(size.y))));
        const auto centre = ImageBlockGeometry::percentPosition(draw.start, tile);
        frame = { centre.x, centre.y, shape.scalePct, shape.aspect };
    } else {
        frame = ImageBlockGeometry::shapeFrameInPercent(rect, tile);
    }
    m_viewModel->setInspectorActiveSection(VXDetailSection::shapes);
    // Runs on by itself; its result is the new active block.
    auto adding
        = ShapeBlockOperations(*m_viewModel)
              .addShape(draw.kind, draw.artboardID, std::nullopt, frame.xPct, frame.yPct, frame.scalePct, frame.aspect);
    Q_UNUSED(adding);
    return true;
}

// Nothing was written during the draw, so dropping the record is enough. The tool stays armed,
// unlike after finishShapeDraw.
bool CanvasBlockDrags::cancelShapeDraw()
{
    if (!std::exchange(m_shapeDraw, std::nullopt))
        return false;
    m_host.update();
    return true;
}

void CanvasBlockDrags::paintShapeDrawPreview(QPainter &p) const
{
    if (!m_shapeDraw)
        return;
    const auto artboard = m_viewModel->artboard(m_shapeDraw->artboardID);
    if (!artboard)
        return;
    // The same inputs as in finishShapeDraw, so the preview covers the rectangle that the release
    // will use.
    const QRectF rect
        = ImageBlockGeometry::shapeDragRect(m_shapeDraw->square, m_shapeDraw->start, m_shapeDraw->current);
    const QRectF tile = geometry().tileScreenRect(*artboard);
    CanvasBlockOverlayPainter::drawShapeDrawPreview(p, rect, m_shapeDraw->kind, tile.width(), G::pixelWidth(*artboard));
}

// --- Padding rails ---

bool CanvasBlockDrags::pressMarginRail(QPointF at, bool editing)
{
    const auto hit = marginRailHit(at, editing);
    if (!hit)
        return false;
    // Not checked for null: marginRailHit has just found this block in the same artboard.
    const VXTextBlock *block = findBlock(hit->artboard->textBlocks(), hit->blockID);
    // Uniformity and the action name are settled at the press and kept for the whole drag, so the
    // edits that change the paddings cannot switch either halfway. The name must stay the same
    // from the recorded edits to the commit.
    m_marginDrag = MarginDrag { hit->artboard->id(), hit->blockID, hit->side, CanvasPaddingRails::isUniform(*block),
        CanvasPaddingRails::actionName(*block, hit->side) };
    return true;
}

// Also forgets a refused drag of a linked block, even when no rail is held and the answer is
// false.
bool CanvasBlockDrags::endMarginDrag()
{
    m_lockedDragIntent.reset();
    m_lockedToastShown = false;
    if (!m_marginDrag)
        return false;
    const MarginDrag drag = *std::exchange(m_marginDrag, std::nullopt);
    // Closes the edits that dragBlock recorded under the same artboard, block and action name, so
    // the whole slide is one merged edit.
    TextStyleEdits(coordinator()).commitTextStyleEdit(drag.artboardID, drag.blockID, drag.actionName);
    return true;
}

// --- Block presses and drags ---

void CanvasBlockDrags::selectAlone(const VXArtboard &artboard)
{
    SelectionWrites(*m_viewModel).setSelection({ VXSelection::artboard(artboard.id()) });
}

// Sets one kind of active block and clears the other, as activateImage does the other way round,
// so text and image are not left active together.
void CanvasBlockDrags::activateText(const QUuid &blockID)
{
    m_viewModel->setActiveTextBlockID(blockID);
    m_viewModel->setActiveImageBlockID(std::nullopt);
    m_viewModel->setInspectorActiveSection(VXDetailSection::text);
}

void CanvasBlockDrags::activateImage(const VXImageBlock &block)
{
    m_viewModel->setActiveImageBlockID(block.id);
    m_viewModel->setActiveTextBlockID(std::nullopt);
    m_viewModel->setInspectorActiveSection(block.isShape() ? VXDetailSection::shapes : VXDetailSection::images);
}

// Text is tried before images, and for each the selected artboard before the one under the
// pointer. So text on the artboard under the pointer wins over an image that reaches there from
// the selected one. A move starts only on a press that finds its block already active on the
// single selected artboard; the first press just activates it. False leaves the press to the
// caller.
bool CanvasBlockDrags::pressBlock(QPointF at)
{
    const auto selected = singleSelectedArtboard();
    const auto under = geometry().artboardAt(at);
    if (selected) {
        if (const VXTextBlock *block = textBlockHit(*selected, at)) {
            // The first click on a block only makes it the active one.
            if (m_viewModel->activeTextBlockID() != block->id) {
                activateText(block->id);
                return true;
            }
            // Not idle although the block is already active: it clears an active image and brings
            // the inspector back to the text section.
            activateText(block->id);
            if (G::isTextLinkedToSource(*selected)) {
                // No move begins; the intent only makes dragBlock show the notice. Clearing the
                // flag lets each new press show it once.
                m_lockedDragIntent = LockedDragKind::text;
                m_lockedToastShown = false;
                return true;
            }
            beginTextDrag(*selected, *block);
            return true;
        }
    }
    // Selects and activates, but starts no move: that takes another press. With several artboards
    // selected, this also narrows the selection to the one pressed.
    if (under) {
        if (const VXTextBlock *block = textBlockHit(*under, at)) {
            selectAlone(*under);
            activateText(block->id);
            return true;
        }
    }
    // Images follow the same steps as text: activate first, then either the linked notice or a
    // move.
    if (selected) {
        if (const VXImageBlock *block = imageBlockHit(*selected, at)) {
            if (m_viewModel->activeImageBlockID() != block->id) {
                activateImage(*block);
                return true;
            }
            activateImage(*block);
            if (G::isImageLinkedToSource(*selected)) {
                m_lockedDragIntent = LockedDragKind::image;
                m_lockedToastShown = false;
                return true;
            }
            beginImageDrag(*selected, *block);
            return true;
        }
    }
    if (under) {
        if (const VXImageBlock *block = imageBlockHit(*under, at)) {
            selectAlone(*under);
            activateImage(*block);
            return true;
        }
    }
    return false;
}

void CanvasBlockDrags::beginTextDrag(VXArtboard &artboard, const VXTextBlock &block)
{
    // Copied first, since `block` refers into the artboard's own list and the ID is used until the
    // last steps.
    const QUuid blockID = block.id;
    // The starting padding serves twice: cancelBlockDrag restores it, and paintDragPreviews
    // measures the picture's shift from it. The picture is taken before the engine hides the
    // block.
    m_text = TextDrag { artboard.id(), blockID, block.paddingTop,
        CanvasBlockPreviews::makeTextGhost(block, artboard, block.shownText()) };
    // Opened before the first step changes the padding, so the session starts from the original
    // place.
    MoveSessions(coordinator()).beginTextMove(artboard.id(), { blockID });
    CanvasBlockPreviews(*m_viewModel, m_host.engine()).renderHidingTextBlock(artboard, blockID);
    m_host.update();
}

void CanvasBlockDrags::beginImageDrag(VXArtboard &artboard, const VXImageBlock &block)
{
    const QUuid blockID = block.id;
    m_image = ImageDrag { artboard.id(), blockID, block.xPct, block.yPct,
        CanvasBlockPreviews::makeImageGhost(block, artboard) };
    MoveSessions(coordinator()).beginImageMove(artboard.id(), { blockID });
    CanvasBlockPreviews(*m_viewModel, m_host.engine()).renderHidingImageBlock(artboard, blockID);
    m_host.update();
}

// `by` is the step since the last call and is added to the block's present place, while the rail
// works from the pointer's position `to`. At most one branch runs. True means the gesture took the
// move, even if a tile without size left nothing to change.
bool CanvasBlockDrags::dragBlock(QSizeF by, QPointF to)
{
    if (m_lockedDragIntent) {
        // Once per press, however long the drag.
        if (!m_lockedToastShown) {
            showLinkedBanner(*m_lockedDragIntent == LockedDragKind::image);
            m_lockedToastShown = true;
        }
        return true;
    }
    if (m_marginDrag) {
        const auto artboard = m_viewModel->artboard(m_marginDrag->artboardID);
        const VXTextBlock *block = artboard ? findBlock(artboard->textBlocks(), m_marginDrag->blockID) : nullptr;
        if (!block)
            return false;
        const QRectF tile = geometry().tileScreenRect(*artboard);
        if (tile.width() > 0) {
            // Read from the host at each step, so Alt can be pressed or let go during the slide.
            const bool both = m_host.keyboardModifiers().testFlag(Qt::AltModifier);
            const auto padding
                = CanvasPaddingRails::drag(*block, m_marginDrag->side, m_marginDrag->isUniform, both, to.x(), tile);
            // The edit captures the finished padding values, not `block`, so applying it does not
            // depend on that pointer.
            TextStyleEdits(coordinator())
                .recordTextStyleEdit(m_marginDrag->artboardID, m_marginDrag->blockID, m_marginDrag->actionName,
                    [padding](VXTextBlock &target) { CanvasPaddingRails::apply(target, padding); });
            m_host.update();
        }
        return true;
    }
    if (m_text) {
        const auto artboard = m_viewModel->artboard(m_text->artboardID);
        if (!artboard)
            return false;
        const QRectF tile = geometry().tileScreenRect(*artboard);
        // A copy: the change is made here and then handed back whole through setTextBlocks.
        auto blocks = artboard->textBlocks();
        const auto it
            = std::find_if(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == m_text->blockID; });
        // The step is turned into a share of the tile's height, hence the test for zero: 30 points
        // on a 600-point tile add 5, taking a padding of 20 to 25. The limit applies at each step,
        // so travel beyond it is forgotten: at 98, a step of +5 stops at 100, and a step of -5
        // then gives 95.
        if (it != blocks.end() && tile.height() > 0) {
            // Up and down only: a text block's place is its top padding.
            it->paddingTop = std::clamp(it->paddingTop + by.height() / tile.height() * 100, 0.0, 100.0);
            artboard->setTextBlocks(std::move(blocks));
            m_host.update();
        }
        return true;
    }
    if (m_image) {
        const auto artboard = m_viewModel->artboard(m_image->artboardID);
        if (!artboard)
            return false;
        const QRectF tile = geometry().tileScreenRect(*artboard);
        auto blocks = artboard->imageBlocks();
        const auto it
            = std::find_if(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == m_image->blockID; });
        if (it != blocks.end() && tile.width() > 0 && tile.height() > 0) {
            // The position may lie up to a full tile beyond either edge. 40 points to the right on
            // a tile 200 points wide add 20, so 50 becomes 70.
            it->xPct = std::clamp(it->xPct + by.width() / tile.width() * 100, -100.0, 200.0);
            it->yPct = std::clamp(it->yPct + by.height() / tile.height() * 100, -100.0, 200.0);
            artboard->setImageBlocks(std::move(blocks));
            m_host.update();
        }
        return true;
    }
    return false;
}

// Shared end of both kinds of move. The ghost goes up over the tile before the engine is asked to
// draw the artboard in full, so the block has a picture in the meantime; without one, only the
// resync happens.
void CanvasBlockDrags::settle(const VXArtboard &artboard, std::optional<QImage> ghost)
{
    const QRectF tile = geometry().tileScreenRect(artboard);
    if (ghost)
        m_ghost.show({ std::move(*ghost), tile });
    CanvasBlockPreviews(*m_viewModel, m_host.engine()).resyncArtboard(artboard.id());
    // dragBlock sends nothing on this subject, so a finished move is reported once, here, and not
    // at all for an artboard that has a variation.
    if (!artboard.variation())
        m_viewModel->artboardChangeSubject().send(artboard.id());
}

// Handles block moves only; a rail or a linked block's refused drag is closed by endMarginDrag, so
// a release has to reach both.
bool CanvasBlockDrags::endBlockDrag()
{
    if (m_text) {
        // Emptied first, so paintDragPreviews stops drawing the moving picture before the ghost
        // takes its place.
        const TextDrag drag = *std::exchange(m_text, std::nullopt);
        CanvasBlockPreviews(*m_viewModel, m_host.engine()).showHiddenTextBlock(drag.artboardID);
        // Outside the artboard check below, so the undo session is closed even when the artboard
        // has gone.
        MoveSessions(coordinator()).endTextMove(drag.artboardID);
        if (const auto artboard = m_viewModel->artboard(drag.artboardID)) {
            // A new picture is made from the block as it now stands, because the one from the
            // press shows it where the move began.
            const VXTextBlock *block = findBlock(artboard->textBlocks(), drag.blockID);
            settle(*artboard,
                block ? CanvasBlockPreviews::makeTextGhost(*block, *artboard, block->shownText()) : std::nullopt);
        }
        m_host.update();
        return true;
    }
    if (m_image) {
        const ImageDrag drag = *std::exchange(m_image, std::nullopt);
        MoveSessions(coordinator()).endImageMove(drag.artboardID);
        if (const auto artboard = m_viewModel->artboard(drag.artboardID)) {
            const VXImageBlock *block = findBlock(artboard->imageBlocks(), drag.blockID);
            settle(*artboard, block ? CanvasBlockPreviews::makeImageGhost(*block, *artboard) : std::nullopt);
        }
        m_host.update();
        return true;
    }
    return false;
}

// Drops whatever gesture is in hand except a shape draw, which has its own cancel. Unlike
// endBlockDrag, it shows no ghost and sends no change notice.
bool CanvasBlockDrags::cancelBlockDrag()
{
    const bool locked = std::exchange(m_lockedDragIntent, std::nullopt).has_value();
    m_lockedToastShown = false;
    // The rail's merged edit was committed as the undo began, so the undo takes it back.
    const bool rail = std::exchange(m_marginDrag, std::nullopt).has_value();
    std::optional<QUuid> moved;
    if (const auto drag = std::exchange(m_text, std::nullopt)) {
        CanvasBlockPreviews(*m_viewModel, m_host.engine()).showHiddenTextBlock(drag->artboardID);
        // Discarded directly instead of through endTextMove, so the abandoned move is not closed
        // as a finished one.
        coordinator().moveSessions().text.reset();
        if (const auto artboard = m_viewModel->artboard(drag->artboardID)) {
            auto blocks = artboard->textBlocks();
            const auto it = std::ranges::find(blocks, drag->blockID, &VXTextBlock::id);
            // Written only if the place differs: a press without a move, or a drag back to its
            // start, leaves nothing to restore.
            if (it != blocks.end() && it->paddingTop != drag->startPaddingTop) {
                it->paddingTop = drag->startPaddingTop;
                artboard->setTextBlocks(std::move(blocks));
            }
            // Set even when nothing was written, because the engine is still leaving the block out
            // and needs the resync below.
            moved = drag->artboardID;
        }
    }
    if (const auto drag = std::exchange(m_image, std::nullopt)) {
        coordinator().moveSessions().image.reset();
        if (const auto artboard = m_viewModel->artboard(drag->artboardID)) {
            auto blocks = artboard->imageBlocks();
            const auto it = std::ranges::find(blocks, drag->blockID, &VXImageBlock::id);
            // Either coordinate being off is enough, and both are then restored together.
            if (it != blocks.end() && (it->xPct != drag->startX || it->yPct != drag->startY)) {
                it->xPct = drag->startX;
                it->yPct = drag->startY;
                artboard->setImageBlocks(std::move(blocks));
            }
            moved = drag->artboardID;
        }
    }
    // The engine shows the block again, where it began.
    if (moved)
        CanvasBlockPreviews(*m_viewModel, m_host.engine()).resyncArtboard(*moved);
    if (!locked && !rail && !moved)
        return false;
    m_host.update();
    return true;
}

void CanvasBlockDrags::paintDragPreviews(QPainter &p) const
{
    if (m_text) {
        const auto artboard = m_viewModel->artboard(m_text->artboardID);
        const VXTextBlock *block = artboard ? findBlock(artboard->textBlocks(), m_text->blockID) : nullptr;
        if (block) {
            const QRectF tile = geometry().tileScreenRect(*artboard);
            // The picture shows the block where the move began, so it is shifted by the change
            // since then, not by the block's full position. From 20 to 25 on a 600-point tile,
            // that is 30 points down.
            if (m_text->snapshot) {
                drawSnapshot(p, *m_text->snapshot, tile,
                    QPointF(0, (block->paddingTop - m_text->startPaddingTop) / 100 * tile.height()));
            } else if (const auto layout = InlineTextEditorLayout::make(*artboard, block->id, tile)) {
                // Without a picture, the text itself in the block's font and colour.
                p.save();
                // Sized by the resolution of the device being painted on.
                p.setFont(InlineTextEditorLayout::fontOn(layout->font, p.device()->logicalDpiY()));
                p.setPen(QColor::fromRgbF(
                    float(block->color.r), float(block->color.g), float(block->color.b), float(block->color.a)));
                const Qt::Alignment align = block->horizontalAlignment == VXHorizontalAlignment::leading ? Qt::AlignLeft
                    : block->horizontalAlignment == VXHorizontalAlignment::center ? Qt::AlignHCenter
                                                                                  : Qt::AlignRight;
                QRectF frame = layout->blockFrame;
                // At least one point wide, so an empty layout still leaves word wrapping a frame
                // to work in.
                frame.setWidth(std::max(frame.width(), 1.0));
                p.drawText(frame, int(align | Qt::AlignTop | Qt::TextWordWrap), block->shownText());
                p.restore();
            }
        }
    }
    if (m_image && m_image->snapshot) {
        const auto artboard = m_viewModel->artboard(m_image->artboardID);
        const VXImageBlock *block = artboard ? findBlock(artboard->imageBlocks(), m_image->blockID) : nullptr;
        if (block) {
            const QRectF tile = geometry().tileScreenRect(*artboard);
            // Both axes shift here: from 50 to 70 across a tile 200 points wide moves the picture
            // 40 points to the right.
            drawSnapshot(p, *m_image->snapshot, tile,
                QPointF((block->xPct - m_image->startX) / 100 * tile.width(),
                    (block->yPct - m_image->startY) / 100 * tile.height()));
        }
    }
}
