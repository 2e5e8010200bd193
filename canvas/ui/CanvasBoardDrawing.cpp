/*
 * Builds its colours and paths by value and shares no state, so painting code can call it in any
 * order.
 */
#include "canvas/ui/CanvasBoardDrawing.h"

#include <algorithm>

QColor CanvasBoardDrawing::withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * color.alphaF()));
    return color;
}

QPainterPath CanvasBoardDrawing::roundedPath(const QRectF &rect, double radius)
{
    QPainterPath path;
    if (radius <= 0)
        path.addRect(rect);
    else
        path.addRoundedRect(rect, radius, radius);
    return path;
}
