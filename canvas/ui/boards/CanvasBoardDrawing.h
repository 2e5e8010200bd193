#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// Small drawing steps the board painter and its helpers share.
namespace CanvasBoardDrawing {

// The colour with its alpha scaled by `opacity`, clamped to 0…1.
[[nodiscard]] QColor withOpacity(QColor color, double opacity);
// A rounded rectangle, or the plain one without a radius.
[[nodiscard]] QPainterPath roundedPath(const QRectF &rect, double radius);

// A tile's soft shadow: its blur and how far it falls below the tile, in view points.
inline constexpr double shadowBlur = 2;
inline constexpr double shadowOffsetY = 1;
// These touch nothing but `shadows`, the cache of shadow pictures, which is null where
// they run on another thread.
void drawTileShadow(
    QPainter &p, const QRectF &rect, double radius, double displayScale, QHash<quint64, QImage> *shadows);
void drawTileFrame(QPainter &p, const QRectF &rect, double radius, double displayScale, bool dark);

} // namespace CanvasBoardDrawing
