#pragma once

#include <QHash>
#include <QList>
#include <QUuid>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class RenderEngineCore;
class VXArtboard;

// The boards shown left and right of a board in its row of screenshots.
struct SpanNeighbors {
    std::optional<QUuid> left;
    std::optional<QUuid> right;
};

// Width over height of the neighbours a spanning board renders into.
struct SpanNeighborAspects {
    std::optional<float> left;
    std::optional<float> right;
    friend bool operator==(const SpanNeighborAspects &, const SpanNeighborAspects &) = default;
};

// A strip a board takes from a spanning neighbour's wide render.
struct SpanInboundRequirement {
    QUuid neighborID;
    // The strip lies left of the neighbour's own area: the neighbour is on the right.
    bool sampleLeftSide = false;
    qint64 bandWidthPx = 0;
    friend bool operator==(const SpanInboundRequirement &, const SpanInboundRequirement &) = default;
};

struct SpanInboundPlan {
    std::optional<SpanInboundRequirement> leftInbound;
    std::optional<SpanInboundRequirement> rightInbound;
};

// Which boards form a row and how devices span between them, plus the arithmetic of
// the wide renders. W is a texture width in pixels, l and r the columns rendered beyond
// its left and right edges. Keeps no state.
class SpanCoordinator
{
public:
    using Artboards = QList<std::shared_ptr<VXArtboard>>;

    // A span of a texture's width, as fractions of it.
    struct Fraction {
        float start = 0;
        float width = 0;
        friend bool operator==(const Fraction &, const Fraction &) = default;
    };

    struct Columns {
        int cropX = 0;
        int cropWidth = 0;
        friend bool operator==(const Columns &, const Columns &) = default;
    };

    SpanCoordinator() = delete;

    // Neighbours of every screenshot board with a size preset, in rows of base boards per
    // size group ordered by screenshot order, then name. A language variant sees its
    // neighbours' variants in its language where they exist. No entry for other boards.
    [[nodiscard]] static QHash<QUuid, SpanNeighbors> buildRowPlan(const Artboards &artboards);
    // One entry per board; both sides none unless the board itself spans.
    [[nodiscard]] static QHash<QUuid, SpanNeighborAspects> neighborsByArtboard(
        const Artboards &artboards, const QHash<QUuid, SpanNeighbors> &plan);
    // One entry per board: the strips it takes from neighbours that span, each
    // `stripFraction` of its own pixel width wide.
    [[nodiscard]] static QHash<QUuid, SpanInboundPlan> inboundPlans(
        const Artboards &artboards, const QHash<QUuid, SpanNeighbors> &plan, double stripFraction);
    // The aspects the engine's boards hold now, one entry per identifier (both sides none
    // for a board the engine does not hold). Each board is read on the main thread.
    [[nodiscard]] static QCoro::Task<QHash<QUuid, SpanNeighborAspects>> captureNeighborAspects(
        std::shared_ptr<RenderEngineCore> core, QList<QUuid> artboardIDs);
    // Writes the aspects into the engine's boards, on the main thread, each board's
    // extents refreshed; identifiers the engine does not hold are skipped.
    [[nodiscard]] static QCoro::Task<> neighborAspects(
        std::shared_ptr<RenderEngineCore> core, QHash<QUuid, SpanNeighborAspects> aspects);
    // Boards that stand together for a base board and all its variants share it.
    [[nodiscard]] static QUuid baseID(const VXArtboard &artboard);
    // What buildRowPlan() is made of, for a plan kept up to date board by board: whether
    // a board takes a place in the rows, the row it stands in, a base's place in its row
    // and the member that stands for a base in a language.
    struct RowItem {
        QUuid baseID;
        QString baseName;
        std::optional<qint64> sequenceIndex;
    };
    [[nodiscard]] static bool joinsRows(const VXArtboard &artboard);
    [[nodiscard]] static QString rowKey(const VXArtboard &artboard);
    [[nodiscard]] static bool rowPrecedes(const RowItem &a, const RowItem &b);
    [[nodiscard]] static std::optional<QUuid> representativeID(
        const Artboards &members, const std::optional<QString> &languageCode);

    // The extent a board of w × h pixels renders on each side for neighbours of the
    // given aspects; 0 without a positive finite aspect. Never more than w.
    [[nodiscard]] static int bandWidthPx(
        int w, int h, std::optional<float> leftAspect, std::optional<float> rightAspect);
    // The board's own content inside a widened texture, less one blend band on each
    // side that has an extent.
    [[nodiscard]] static Fraction visibleFraction(int W, int l, int r);
    // Whole columns covering the fraction, padded by 3 columns on each side.
    [[nodiscard]] static Columns pixelColumns(int W, float start, float width);
    // Content pixels per column of the centre crop; 1 when the texture has no crop.
    [[nodiscard]] static double stripRange(int W, int l, int r);
};
