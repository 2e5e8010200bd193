#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <utility>

struct VXTextBlock;

enum class MarginRailSide { left, right };

// The dashed rails that show and move the side paddings of the active text block: where
// they stand on a tile, what a press hits and what a drag writes. View points; the
// paddings are per cent of the tile width.
class CanvasPaddingRails
{
public:
    CanvasPaddingRails() = delete;

    // The rails' x positions, inwards from the tile's edges.
    [[nodiscard]] static std::pair<double, double> positions(const VXTextBlock &block, const QRectF &tile);
    // The grab handle of a rail at x, beside the text's vertical middle and kept 20 points
    // inside the tile.
    [[nodiscard]] static QRectF handleRect(double x, const QRectF &tile, double textMidY);
    // The handles (grown by 5), then 6 points either side of each rail; nothing outside
    // the tile's height.
    [[nodiscard]] static std::optional<MarginRailSide> hit(
        QPointF p, const VXTextBlock &block, const QRectF &tile, double textMidY);

    // "Change Left Padding" or "Change Right Padding" for per-side paddings, else
    // "Change Side Padding".
    [[nodiscard]] static bool isUniform(const VXTextBlock &block);
    [[nodiscard]] static QString actionName(const VXTextBlock &block, MarginRailSide side);

    // The paddings one drag sample writes; an absent side is left as it is.
    struct Padding {
        std::optional<double> left;
        std::optional<double> right;
        double sides = 0;
        friend bool operator==(const Padding &, const Padding &) = default;
    };
    // `bothSides`: Option held, which moves both sides of a per-side block together.
    [[nodiscard]] static Padding drag(
        const VXTextBlock &block, MarginRailSide side, bool uniform, bool bothSides, double x, const QRectF &tile);
    static void apply(VXTextBlock &block, const Padding &padding);
};
