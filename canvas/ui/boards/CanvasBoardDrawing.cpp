#include "canvas/ui/boards/CanvasBoardDrawing.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int maxCachedShadows = 256;

// Three box blurs of the alpha channel approach a Gaussian of about the given radius.
void blurAlpha(QImage &image, int radius)
{
    if (radius <= 0)
        return;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(size_t(std::max(w, h)));
    const auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            const auto at = [&](int i) -> uchar & {
                return horizontal ? image.scanLine(o)[i * 4 + 3] : image.scanLine(i)[o * 4 + 3];
            };
            for (int i = 0; i < inner; ++i)
                line[size_t(i)] = at(i);
            int sum = 0;
            const int window = 2 * radius + 1;
            for (int i = -radius; i <= radius; ++i)
                sum += line[size_t(std::clamp(i, 0, inner - 1))];
            for (int i = 0; i < inner; ++i) {
                at(i) = uchar(sum / window);
                sum += line[size_t(std::min(i + radius + 1, inner - 1))] - line[size_t(std::max(i - radius, 0))];
            }
        }
    };
    for (int n = 0; n < 3; ++n) {
        pass(true);
        pass(false);
    }
}

} // namespace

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

namespace {

// `underCard`: the card drawn next covers the shadow's middle, which is then left out.
void drawLookedShadow(QPainter &p, const QRectF &rect, double radius, double displayScale,
    const CanvasBoardDrawing::ShadowLook &look, QHash<quint64, QImage> *shadows, bool underCard)
{
    using namespace CanvasBoardDrawing;
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const double k = std::max(displayScale, 1.0);
    // The blurred shadow of a rounded square whose corners are the tile's: its corners
    // are drawn as they are and its edges stretched along the tile, so one small image
    // serves every tile of that corner size and zoom, however large the tile.
    const int r = int(std::ceil(std::min(radius, std::min(rect.width(), rect.height()) / 2) * k));
    const int pad = int(std::ceil(look.blur * 2 * k)) + 1;
    // A wide blur thins a small square's middle: a shadow whose middle shows keeps a core
    // as wide as the blur, which the blur leaves at full strength.
    const int core = underCard ? 0 : pad;
    const int edge = r + pad + 1 + core;
    const int alpha = int(255 * std::clamp(look.opacity, 0.0, 1.0));
    const int blurRadius = std::max(1, int(std::lround(look.blur * k / 1.7)));
    // A resting tile's look is the one the tiles' cache holds; other looks tell their own.
    const quint64 key = underCard
        ? (quint64(r) << 16) ^ quint64(pad)
        : (quint64(r) << 40) ^ (quint64(pad) << 24) ^ (quint64(blurRadius) << 8) ^ quint64(alpha);
    const QImage *found = nullptr;
    if (shadows) {
        if (const auto cached = shadows->constFind(key); cached != shadows->cend())
            found = &cached.value();
    }
    QImage drawn;
    if (!found) {
        const int side = 2 * edge + 1;
        QImage shadow(side, side, QImage::Format_ARGB32);
        shadow.fill(Qt::transparent);
        QPainter sp(&shadow);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.fillPath(roundedPath(QRectF(pad, pad, side - 2 * pad, side - 2 * pad), r), QColor(0, 0, 0, alpha));
        sp.end();
        blurAlpha(shadow, blurRadius);
        // Premultiplied, as a pixmap of it would hold it.
        drawn = shadow.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        found = &drawn;
        if (shadows) {
            if (shadows->size() > maxCachedShadows)
                shadows->clear();
            found = &*shadows->insert(key, drawn);
        }
    }
    const QImage &image = *found;
    const double side = image.width();
    const double e = edge / k;
    const double padView = pad / k;
    const QRectF target(rect.left() - padView, rect.top() - padView + look.offsetY, rect.width() + 2 * padView,
        rect.height() + 2 * padView);
    // Columns and rows of the target and of the source: corner, stretched edge, corner.
    const double tx[] = { target.left(), target.left() + e, target.right() - e, target.right() };
    const double ty[] = { target.top(), target.top() + e, target.bottom() - e, target.bottom() };
    const double sx[] = { 0, double(edge), double(edge + 1), side };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(QPointF(tx[column], ty[row]), QPointF(tx[column + 1], ty[row + 1]));
            // A resting card covers the middle; a raised one may leave some of it below.
            if ((row == 1 && column == 1 && underCard) || to.width() <= 0 || to.height() <= 0)
                continue;
            p.drawImage(to, image, QRectF(QPointF(sx[column], sx[row]), QPointF(sx[column + 1], sx[row + 1])));
        }
    }
}

} // namespace

void CanvasBoardDrawing::drawTileShadow(
    QPainter &p, const QRectF &rect, double radius, double displayScale, QHash<quint64, QImage> *shadows)
{
    drawLookedShadow(p, rect, radius, displayScale, tileShadow, shadows, true);
}

void CanvasBoardDrawing::drawShadow(QPainter &p, const QRectF &rect, double radius, double displayScale,
    const ShadowLook &look, QHash<quint64, QImage> &kept)
{
    // A look that changes with an animation leaves a picture a frame: only the last few stay.
    if (kept.size() > 2)
        kept.clear();
    drawLookedShadow(p, rect, radius, displayScale, look, &kept, false);
}

void CanvasBoardDrawing::drawTileFrame(QPainter &p, const QRectF &rect, double radius, double displayScale, bool dark)
{
    const double h = 1 / std::max(displayScale, 1.0);
    const QRectF inner = rect.adjusted(h / 2, h / 2, -h / 2, -h / 2);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 20), h));
    p.drawPath(roundedPath(inner, std::max(radius - h / 2, 0.0)));
    p.restore();
}
