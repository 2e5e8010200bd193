/*
 * Records which boards lend their edge bands to which, and works out where those bands land when a
 * board's picture is composited. Writing sources or aspects goes through the shared state lock,
 * then asks the core for a new composite or, when the band width changed, a new render. Layout
 * runs the other way: it crops a board's own render to its centre, then looks up each source's
 * last read-back texture and cuts a strip from the band facing the board. The functions that take
 * the engine state expect its lock held; the others take it themselves and must be called without
 * it.
 */
#include "render/core/BoardSpans.h"

#include "render/board/InboundSpanSource.h"
#include "render/board/RegisteredBoard.h"
#include "render/board/SpanCompositeLayout.h"
#include "render/board/SpanCoordinator.h"
#include "render/core/EngineLifeline.h"
#include "render/core/OffscreenRenderPass.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int extent(int px)
{
    // Negative widths count as no band, so sums such as l + r are not lowered by them.
    return px < 1 ? 0 : px;
}

} // namespace

BoardSpans::BoardSpans(RenderEngineCore &core, EngineLifeline &lifeline)
    : m_core(core)
    , m_lifeline(lifeline)
{
}

void BoardSpans::setSpanSources(
    const QUuid &artboardID, const std::optional<QUuid> &left, const std::optional<QUuid> &right)
{
    const bool changed = m_core.withState([&](RenderEngineState &state) {
        // Counted even when the sources turn out unchanged, since a request was still made.
        if (const auto board = state.registered.value(artboardID))
            ++board->spanRequests;
        return applySpanSources(state, artboardID, left, right);
    });
    // An unknown board and an unchanged pair both give false. Without an image store the new
    // sources are stored all the same, but no composite is asked for.
    if (!changed || !m_core.artboardImageStore())
        return;
    // Only the picture changes: the board's own render stays as it is.
    m_lifeline.scheduleOnMain(0, [this, artboardID] { m_core.refreshComposite(artboardID); });
}

void BoardSpans::setSpanNeighborAspects(const QUuid &artboardID, std::optional<float> left, std::optional<float> right)
{
    m_core.withState([&](RenderEngineState &state) {
        if (const auto board = state.registered.value(artboardID))
            ++board->spanRequests;
    });
    writeSpanNeighborAspects(artboardID, left, right);
}

void BoardSpans::writeSpanNeighborAspects(
    const QUuid &artboardID, std::optional<float> left, std::optional<float> right)
{
    const auto board = m_core.withState([&](RenderEngineState &state) { return state.registered.value(artboardID); });
    if (!board)
        return;
    board->spanLeftNeighborAspect = left;
    board->spanRightNeighborAspect = right;
    // Called after the lock is released, because it takes the lock itself.
    refreshSpanExtents(*board, artboardID);
}

void BoardSpans::refreshSpanExtents(RegisteredBoard &board, const QUuid &artboardID)
{
    const QSize size = m_core.effectivePixelSize(board);
    // One band width serves both sides, even when only one neighbour's aspect is set.
    const int band = SpanCoordinator::bandWidthPx(
        size.width(), size.height(), board.spanLeftNeighborAspect, board.spanRightNeighborAspect);
    const bool changed = m_core.withState([&](RenderEngineState &) {
        // An unchanged band keeps the textures; dropping them here would force a new render on
        // each call.
        if (board.spanLeftPx == band && board.spanRightPx == band)
            return false;
        board.spanLeftPx = band;
        board.spanRightPx = band;
        // The render's width includes both bands, so a target made for the old band no longer fits
        // and its read-back would be cut in the wrong columns.
        board.lowLevelTexture.reset();
        ++board.textureGeneration;
        board.readbackTexture.reset();
        board.textureResource.reset();
        return true;
    });
    if (changed)
        m_core.markDirty(artboardID);
}

// Only stores the pair. A caller holding the lock has to ask for the new composite itself when
// this returns true.
bool BoardSpans::applySpanSources(RenderEngineState &state, const QUuid &artboardID, const std::optional<QUuid> &left,
    const std::optional<QUuid> &right)
{
    const auto board = state.registered.value(artboardID);
    if (!board)
        return false;
    if (board->spanLeftSourceID == left && board->spanRightSourceID == right)
        return false;
    board->spanLeftSourceID = left;
    board->spanRightSourceID = right;
    return true;
}

// Gives the board's own ID back when either side draws on the source, and once only when both do.
std::optional<QUuid> BoardSpans::spanDependentID(
    const QUuid &boardID, const RegisteredBoard &board, const QUuid &source)
{
    if (board.spanLeftSourceID == source || board.spanRightSourceID == source)
        return boardID;
    return std::nullopt;
}

// Lists each asked board followed by its sources, without repeats and one step deep: a source's
// own sources are not followed. Asking for B and C, where B has A on its left and C on its right,
// gives B, A, C. IDs without a registered board stay in the list.
QList<QUuid> BoardSpans::spanLinkedBoardIDs(const RenderEngineState &state, const QList<QUuid> &artboardIDs)
{
    QList<QUuid> linked;
    QSet<QUuid> emitted;
    const auto add = [&](const QUuid &id) {
        if (!emitted.contains(id)) {
            emitted.insert(id);
            linked.append(id);
        }
    };
    for (const QUuid &id : artboardIDs) {
        add(id);
        if (const auto board = state.registered.value(id)) {
            if (board->spanLeftSourceID)
                add(*board->spanLeftSourceID);
            if (board->spanRightSourceID)
                add(*board->spanRightSourceID);
        }
    }
    return linked;
}

QHash<QUuid, BoardSpans::SourcePair> BoardSpans::spanSources(
    const RenderEngineState &state, const QList<QUuid> &artboardIDs)
{
    QHash<QUuid, SourcePair> sources;
    for (const QUuid &id : artboardIDs) {
        // An unregistered board gets no entry, while a registered one without neighbours gets a
        // pair of empty IDs, so the two can be told apart.
        if (const auto board = state.registered.value(id))
            sources.insert(id, { board->spanLeftSourceID, board->spanRightSourceID });
    }
    return sources;
}

SpanCompositeLayout BoardSpans::spanCompositeLayout(const RegisteredBoard &board, int textureWidth, int textureHeight)
{
    const int width = std::max(textureWidth, 1);
    const int l = extent(board.spanLeftPx);
    const int r = extent(board.spanRightPx);

    SpanCompositeLayout layout;
    layout.contentWidth = width;
    // A 1200 px render with bands of 100 leaves 1000 px of content. Bands that would use up the
    // whole width are ignored and the full width counts as content.
    if ((l > 0 || r > 0) && l + r < width) {
        layout.contentWidth = width - l - r;
        const auto fraction = SpanCoordinator::visibleFraction(width, l, r);
        const auto columns = SpanCoordinator::pixelColumns(width, fraction.start, fraction.width);
        if (columns.cropWidth >= 1 && columns.cropWidth < textureWidth)
            layout.centerCrop = SpanCenterCrop { columns.cropX, columns.cropWidth, layout.contentWidth };
    }
    // The left neighbour lends its right band and the right neighbour its left one, hence the
    // crossed flags.
    if (auto strip = inboundSpanStrip(board.spanLeftSourceID, false, layout.contentWidth, textureHeight))
        layout.inboundStrips.push_back(std::move(*strip));
    if (auto strip = inboundSpanStrip(board.spanRightSourceID, true, layout.contentWidth, textureHeight))
        layout.inboundStrips.push_back(std::move(*strip));
    return layout;
}

std::optional<InboundSpanSource> BoardSpans::inboundStripPlacement(
    const std::optional<QUuid> &sourceID, bool sampleLeftSide, int receiverWidthPx, int receiverHeightPx)
{
    if (!sourceID)
        return std::nullopt;
    // Both pointers are copied under the lock and handed on in the result, so board and texture
    // outlive an unregistering or a texture reset meanwhile.
    std::shared_ptr<RegisteredBoard> source;
    std::shared_ptr<ReadbackTexture> texture;
    int ls = 0;
    int rs = 0;
    m_core.withState([&](RenderEngineState &state) {
        source = state.registered.value(*sourceID);
        if (source) {
            texture = source->readbackTexture;
            ls = extent(source->spanLeftPx);
            rs = extent(source->spanRightPx);
        }
    });
    if (!source || !texture)
        return std::nullopt;

    const int sourceWidth = std::max(texture->width, 1);
    const int sourceHeight = texture->height;
    if ((ls <= 0 && rs <= 0) || ls + rs >= sourceWidth)
        return std::nullopt;
    if (sourceHeight <= 0 || receiverWidthPx <= 0 || receiverHeightPx <= 0)
        return std::nullopt;
    // A source may have a band on its other side only; then there is nothing to lend here.
    const int edge = sampleLeftSide ? ls : rs;
    if (edge <= 0)
        return std::nullopt;

    InboundStripPlacement placement;
    // The strip is scaled to fill the receiver's height: a 2000 px source in a 1000 px receiver
    // gives 0.5.
    placement.scaleY = double(receiverHeightPx) / sourceHeight;
    placement.scaleX = SpanCoordinator::stripRange(sourceWidth, ls, rs) * placement.scaleY;
    if (!std::isfinite(placement.scaleX) || placement.scaleX <= 0)
        return std::nullopt;
    // Columns next to the seam that are left out: 4 for a band of 100, none below 25, at most 20.
    placement.gapPx = std::min(edge / 25, 20);

    // Source columns needed to cover the receiver, plus the gap. A receiver 40 px wide at scaleX
    // 0.5 needs 80 + 4 = 84. The tiny subtraction keeps a rounding error just above a whole number
    // from adding a column.
    const double needed = std::ceil(receiverWidthPx / placement.scaleX - 0.000000001) + placement.gapPx;
    // Written as negated comparisons so that NaN is refused too.
    if (!(needed >= 0) || !(needed > placement.gapPx))
        return std::nullopt;
    // Limited to the band before the cast, so a huge quotient cannot overflow the int.
    const int take = int(std::min(double(edge), needed));

    const int seamSide = sourceWidth - rs;
    const int rangeStart = sampleLeftSide ? ls - take : seamSide + placement.gapPx;
    const int rangeEnd = sampleLeftSide ? ls - placement.gapPx : seamSide + take;
    // Three spare columns are added on each side, within the texture. With a source of 1200, a
    // right band of 100, gap 4 and take 84, the range 1104 to 1184 becomes cropX 1101, width 86.
    placement.cropX = std::clamp(rangeStart - 3, 0, sourceWidth);
    placement.cropWidth = std::min(rangeEnd - rangeStart + 6, sourceWidth - placement.cropX);
    if (placement.cropWidth <= 0)
        return std::nullopt;
    placement.seamSourceX = sampleLeftSide ? ls - placement.gapPx : seamSide + placement.gapPx;
    placement.seamEdge = sampleLeftSide ? SpanSeamEdge::trailing : SpanSeamEdge::leading;
    placement.receiverWidthPx = receiverWidthPx;
    return InboundSpanSource { std::move(source), std::move(texture), placement };
}

std::optional<LiveCompositor::SpanStrip> BoardSpans::inboundSpanStrip(
    const std::optional<QUuid> &sourceID, bool sampleLeftSide, int receiverWidthPx, int receiverHeightPx)
{
    // Raising the height to 1 means a zero texture height does not by itself refuse the strip.
    const auto found = inboundStripPlacement(sourceID, sampleLeftSide, receiverWidthPx, std::max(receiverHeightPx, 1));
    if (!found)
        return std::nullopt;
    const InboundStripPlacement &p = found->placement;

    LiveCompositor::SpanStrip strip;
    strip.texture = OffscreenRenderPass::readbackImage(*found->texture);
    strip.cropX = p.cropX;
    strip.cropWidth = p.cropWidth;
    strip.seamEdge = p.seamEdge;
    strip.seamSourceX = p.seamSourceX;
    strip.scaleX = p.scaleX;
    strip.scaleY = p.scaleY;
    strip.shadow = found->source->shadow;

    const auto &shadow = strip.shadow;
    if (shadow && shadow->enabled) {
        // Distance and softness are capped, which bounds the margin below. At height 1600,
        // distance 0.125 and softness 0.03125 reach 200 + 150 = 350 px, so the margin is 352.
        const float distance = shadow->distance > 0 ? std::min(shadow->distance, 0.15f) : 0.0f;
        const float softness = shadow->softness > 0 ? 3 * std::min(shadow->softness, 0.05f) : 0.0f;
        const int sourceWidth = std::max(found->texture->width, 1);
        const float reach = float(found->texture->height) * (distance + softness);
        const int margin = int(std::ceil(reach)) + 2;
        const int x0 = std::max(p.cropX - margin, 0);
        const int x1 = std::min(p.cropX + p.cropWidth + margin, sourceWidth);
        // The shadow crop is set only when it is wider than the strip's own. The crop at 1101, 86
        // wide, grows with that margin to 749 up to 1200, the texture's edge.
        if (x1 - x0 > p.cropWidth) {
            strip.shadowCropX = x0;
            strip.shadowCropWidth = x1 - x0;
        }
    }
    return strip;
}
