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

// A soft shadow: how dark, its blur and how far it falls below its shape, in view points.
struct ShadowLook {
    double opacity;
    double blur;
    double offsetY;
};
// A resting tile's.
inline constexpr ShadowLook tileShadow { 0.10, 2, 1 };
inline constexpr double shadowBlur = tileShadow.blur;
inline constexpr double shadowOffsetY = tileShadow.offsetY;
// These touch nothing but `shadows`, the cache of the resting tiles' shadow pictures,
// which is null where they run on another thread.
void drawTileShadow(
    QPainter &p, const QRectF &rect, double radius, double displayScale, QHash<quint64, QImage> *shadows);
// A shadow of another look, whose pictures `kept` holds while the look stays.
void drawShadow(QPainter &p, const QRectF &rect, double radius, double displayScale, const ShadowLook &look,
    QHash<quint64, QImage> &kept);
void drawTileFrame(QPainter &p, const QRectF &rect, double radius, double displayScale, bool dark);

} // namespace CanvasBoardDrawing
