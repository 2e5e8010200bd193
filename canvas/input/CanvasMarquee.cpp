/*
 * Tells a drag from a click and spans the rectangle between press and pointer.
 */
#include "canvas/input/CanvasMarquee.h"

#include <algorithm>
#include <cmath>

bool CanvasMarquee::hasLeftClickDistance(QPointF start, QPointF current)
{
    // Strictly greater: (1, 1) sums to 2 and stays a click, (2, 1) makes a drag.
    return std::abs(current.x() - start.x()) + std::abs(current.y() - start.y()) > dragThreshold;
}

std::optional<QRectF> CanvasMarquee::rect(
    const std::optional<QPointF> &start, const std::optional<QPointF> &current, bool didDrag)
{
    if (!didDrag || !start || !current)
        return std::nullopt;
    return QRectF(std::min(start->x(), current->x()), std::min(start->y(), current->y()),
        std::abs(current->x() - start->x()), std::abs(current->y() - start->y()));
}
