#pragma once

#include <QPointF>
#include <QRectF>
#include <optional>

// The selection rectangle dragged over empty canvas, in canvas view points.
class CanvasMarquee
{
public:
    CanvasMarquee() = delete;

    // A press that moved no more than this (horizontal plus vertical distance) is a click.
    static constexpr double dragThreshold = 2;

    [[nodiscard]] static bool hasLeftClickDistance(QPointF start, QPointF current);
    // The rectangle to draw: none until the drag has counted as one; any drag direction
    // gives the same rectangle, and a drag along one axis a zero-width or -height one.
    [[nodiscard]] static std::optional<QRectF> rect(
        const std::optional<QPointF> &start, const std::optional<QPointF> &current, bool didDrag);
};
