/*
 * Converts the side paddings of a text block between per cent of the tile width and view points.
 * positions() places the rails, hit() picks one from a press, and drag() turns the pointer's x
 * back into percentages. drag() only reads the block; its result takes effect once apply() writes
 * it.
 */
#include "canvas/input/CanvasPaddingRails.h"

#include "model/core/VXTextBlock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double handleInset = 20;
constexpr double handleWidth = 7;
constexpr double handleHeight = 24;
constexpr double handleSlop = 5;
constexpr double railSlop = 6;
constexpr double maxSides = 40;
constexpr double maxBothSides = 50;

} // namespace

std::pair<double, double> CanvasPaddingRails::positions(const VXTextBlock &block, const QRectF &tile)
{
    // On a tile from 0 to 200, insets of 10 and 20 put the rails at 20 and 160.
    return { tile.left() + block.leftInset() / 100 * tile.width(),
        tile.right() - block.rightInset() / 100 * tile.width() };
}

QRectF CanvasPaddingRails::handleRect(double x, const QRectF &tile, double textMidY)
{
    const double low = tile.top() + handleInset;
    // The inner max keeps the limits in order: on a tile less than 40 points high the handle's
    // centre stays 20 below the top.
    const double y = std::min(std::max(low, tile.bottom() - handleInset), std::max(textMidY, low));
    return QRectF(x - handleWidth / 2, y - handleHeight / 2, handleWidth, handleHeight);
}

std::optional<MarginRailSide> CanvasPaddingRails::hit(
    QPointF p, const VXTextBlock &block, const QRectF &tile, double textMidY)
{
    // The negated test turns away a NaN width too.
    if (!(tile.width() > 0) || p.y() < tile.top() || p.y() > tile.bottom())
        return std::nullopt;
    const auto [lx, rx] = positions(block, tile);
    const auto grown = [&](double x) {
        return handleRect(x, tile, textMidY).adjusted(-handleSlop, -handleSlop, handleSlop, handleSlop);
    };
    if (grown(lx).contains(p))
        return MarginRailSide::left;
    if (grown(rx).contains(p))
        return MarginRailSide::right;
    if (std::abs(p.x() - lx) <= railSlop)
        return MarginRailSide::left;
    if (std::abs(p.x() - rx) <= railSlop)
        return MarginRailSide::right;
    return std::nullopt;
}

bool CanvasPaddingRails::isUniform(const VXTextBlock &block)
{
    return block.sidePaddingMode != VXSidePaddingMode::individual;
}

QString CanvasPaddingRails::actionName(const VXTextBlock &block, MarginRailSide side)
{
    if (isUniform(block))
        return QStringLiteral("Change Side Padding");
    return side == MarginRailSide::left ? QStringLiteral("Change Left Padding")
                                        : QStringLiteral("Change Right Padding");
}

CanvasPaddingRails::Padding CanvasPaddingRails::drag(
    const VXTextBlock &block, MarginRailSide side, bool uniform, bool bothSides, double x, const QRectF &tile)
{
    // Measured from the side's own edge: x 30 on a tile from 0 to 200 is 15 for left and 85 for
    // right. The tile width must not be zero.
    const double pct = side == MarginRailSide::left ? (x - tile.left()) / tile.width() * 100
                                                    : (tile.right() - x) / tile.width() * 100;
    // Goes before bothSides, which therefore has no effect on uniform padding.
    if (uniform)
        return { std::nullopt, std::nullopt, std::clamp(pct, 0.0, maxSides) };
    if (bothSides) {
        const double both = std::clamp(pct, 0.0, maxBothSides);
        return { both, both, std::min(both, maxSides) };
    }
    // One side never eats into the other: together they leave some width.
    if (side == MarginRailSide::left) {
        // With a right padding of 30, left stops at 70, and `sides` gets the larger of the two,
        // capped at 40. The max with 0 keeps the clamp's bounds valid if the other padding exceeds
        // 100.
        const double left = std::clamp(pct, 0.0, std::max(0.0, 100 - block.paddingRight));
        return { left, std::nullopt, std::min(std::max(block.paddingRight, left), maxSides) };
    }
    const double right = std::clamp(pct, 0.0, std::max(0.0, 100 - block.paddingLeft));
    return { std::nullopt, right, std::min(std::max(block.paddingLeft, right), maxSides) };
}

void CanvasPaddingRails::apply(VXTextBlock &block, const Padding &padding)
{
    if (padding.left)
        block.paddingLeft = *padding.left;
    if (padding.right)
        block.paddingRight = *padding.right;
    block.paddingSides = padding.sides;
}
