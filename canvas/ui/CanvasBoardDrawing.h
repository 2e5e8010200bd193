#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

// Small drawing steps the board painter and its helpers share.
namespace CanvasBoardDrawing {

// The colour with its alpha scaled by `opacity`, clamped to 0…1.
[[nodiscard]] QColor withOpacity(QColor color, double opacity);
// A rounded rectangle, or the plain one without a radius.
[[nodiscard]] QPainterPath roundedPath(const QRectF &rect, double radius);

} // namespace CanvasBoardDrawing
