#pragma once

#include "render/core/RenderEngineCore.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <optional>

class EngineLifeline;

// Spanning between registered boards: which neighbours lend a board their edge strips,
// how far each board renders beyond its edges, and where those strips land in the
// board's picture.
class BoardSpans
{
public:
    using SourcePair = RenderEngineCore::SpanSourcePair;

    BoardSpans(RenderEngineCore &core, EngineLifeline &lifeline);

    // Main thread.
    void setSpanSources(const QUuid &artboardID, const std::optional<QUuid> &left, const std::optional<QUuid> &right);
    void setSpanNeighborAspects(const QUuid &artboardID, std::optional<float> left, std::optional<float> right);
    // The same write, not counted as a request.
    void writeSpanNeighborAspects(const QUuid &artboardID, std::optional<float> left, std::optional<float> right);
    // Without the state lock.
    void refreshSpanExtents(RegisteredBoard &board, const QUuid &artboardID);

    // With the state lock held.
    static bool applySpanSources(RenderEngineState &state, const QUuid &artboardID, const std::optional<QUuid> &left,
        const std::optional<QUuid> &right);
    [[nodiscard]] static std::optional<QUuid> spanDependentID(
        const QUuid &boardID, const RegisteredBoard &board, const QUuid &source);
    [[nodiscard]] static QList<QUuid> spanLinkedBoardIDs(
        const RenderEngineState &state, const QList<QUuid> &artboardIDs);
    [[nodiscard]] static QHash<QUuid, SourcePair> spanSources(
        const RenderEngineState &state, const QList<QUuid> &artboardIDs);

    // Without the state lock.
    [[nodiscard]] SpanCompositeLayout spanCompositeLayout(
        const RegisteredBoard &board, int textureWidth, int textureHeight);
    [[nodiscard]] std::optional<InboundSpanSource> inboundStripPlacement(
        const std::optional<QUuid> &sourceID, bool sampleLeftSide, int receiverWidthPx, int receiverHeightPx);
    [[nodiscard]] std::optional<LiveCompositor::SpanStrip> inboundSpanStrip(
        const std::optional<QUuid> &sourceID, bool sampleLeftSide, int receiverWidthPx, int receiverHeightPx);

private:
    RenderEngineCore &m_core;
    EngineLifeline &m_lifeline;
};
