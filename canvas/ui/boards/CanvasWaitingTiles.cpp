/*
 * Paints the card for a board that has no picture yet, either straight onto the canvas or by
 * copying a cached pixmap. A text key made of size, corner radius and look ties the two stages
 * together: prepare starts a drawing on the thread pool under that key, and drawCopied later takes
 * it over, or draws it itself, and keeps the pixmap. Both must therefore arrive at the same size
 * and look, or the work done ahead is not found. Every route ends in the same painting routine.
 */
#include "canvas/ui/boards/CanvasWaitingTiles.h"

#include "canvas/ui/boards/CanvasBoardDrawing.h"
#include "canvas/ui/boards/CanvasBoardPainter.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"
#include "render/board/ArtboardImageStore.h"

#include <QCoreApplication>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace {

constexpr int maxCachedPlaceholders = 32;

} // namespace

void CanvasWaitingTiles::draw(
    QPainter &p, const QRectF &tile, double radius, CanvasPaintScene &scene, QHash<quint64, QImage> *shadows)
{
    paintWaitingTile(p, tile, radius, scene.state.camera.scale(), scene.displayScale, scene.dark, shadows);
}

void CanvasWaitingTiles::paintWaitingTile(QPainter &p, const QRectF &tile, double radius, double cameraScale,
    double displayScale, bool dark, QHash<quint64, QImage> *shadows)
{
    // The shadow goes first so that the card covers its inner part, and the frame last so that no
    // fill covers it.
    CanvasBoardDrawing::drawTileShadow(p, tile, radius, displayScale, shadows);
    const QPainterPath path = CanvasBoardDrawing::roundedPath(tile, radius);
    p.fillPath(path, Qt::white);
    // Alpha 20 of 255 over white gives about 245 per channel, a very light grey.
    p.fillPath(path, QColor(128, 128, 128, 20));
    QFont font = p.font();
    // The text follows the zoom down to a floor of 10 points: scale 2 gives 24, scale 0.5 would
    // give 6 and is raised to 10.
    font.setPointSizeF(std::max(12 * cameraScale, 10.0));
    font.setWeight(QFont::Medium);
    // drawCopied reads the painter's font for its key, so a font left behind here would change the
    // key of the next tile.
    p.save();
    p.setFont(font);
    p.setPen(dark ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 153));
    //: Shown on a board's tile until its first picture is drawn
    p.drawText(tile, Qt::AlignCenter, QCoreApplication::translate("CanvasWaitingTiles", "Rendering\u2026"));
    p.restore();
    CanvasBoardDrawing::drawTileFrame(p, tile, radius, displayScale, dark);
}

QImage CanvasWaitingTiles::waitingSprite(
    QSizeF tileSize, double radius, const WaitingLook &look, QHash<quint64, QImage> *shadows)
{
    const double dpr = std::max(look.displayScale, 1.0);
    const int margin = waitingSpriteMargin(dpr);
    // Rounded up so a partial pixel at the edge keeps its room: 100.5 units at ratio 2 need 201
    // pixels, plus the margin on both sides.
    QImage sprite(QSize(int(std::ceil(tileSize.width() * dpr)) + 2 * margin,
                      int(std::ceil(tileSize.height() * dpr)) + 2 * margin),
        QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(dpr);
    sprite.fill(Qt::transparent);
    QPainter sp(&sprite);
    sp.setRenderHints(look.hints);
    sp.setFont(look.font);
    // The image carries its pixel ratio, so the painter works in logical units and the margin,
    // counted in pixels, is divided back.
    paintWaitingTile(sp, QRectF(QPointF(margin / dpr, margin / dpr), tileSize), radius, look.cameraScale,
        look.displayScale, look.dark, shadows);
    sp.end();
    return sprite;
}

// Room around the card for the blurred shadow, in device pixels. drawCopied must call this with
// the same ratio as the sprite was made with, or the card lands beside its tile.
int CanvasWaitingTiles::waitingSpriteMargin(double dpr)
{
    return int(std::ceil((CanvasBoardDrawing::shadowBlur * 2 + CanvasBoardDrawing::shadowOffsetY) * dpr)) + 2;
}

QString CanvasWaitingTiles::waitingSpriteKey(QSizeF tileSize, double radius, const WaitingLook &look)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(tileSize.width(), 0, 'g', 12)
        .arg(tileSize.height(), 0, 'g', 12)
        .arg(radius, 0, 'g', 12)
        .arg(look.cameraScale, 0, 'g', 12)
        .arg(std::max(look.displayScale, 1.0))
        .arg(look.dark ? 1 : 0)
        .arg(look.font.key())
        .arg(int(look.hints));
}

void CanvasWaitingTiles::prepare(QSizeF size, CanvasPaintScene &scene, const QFont &font, QPainter::RenderHints hints,
    const std::optional<QUuid> &hiddenTileID, bool tilesPlaced)
{
    if (!scene.images)
        return;
    const CanvasViewState &state = scene.state;
    const WaitingLook look { state.camera.scale(), scene.displayScale, scene.dark, font, hints };
    const CanvasGeometry geometry(state, scene.artboards);
    const auto &images = scene.images->images();
    for (const auto &artboard : scene.artboards) {
        const QUuid &id = artboard->id();
        // An empty hiddenTileID equals no id, so it excludes no board.
        if (!state.visibleArtboardIDs.contains(id) || hiddenTileID == id || images.contains(id)
            || state.entrance.contains(id) || tilesPlaced)
            continue;
        // The aligned size goes into the key, so it has to match the rectangle that drawCopied is
        // later given.
        const QRectF tile = CanvasBoardPainter::pixelAligned(geometry.tileScreenRect(*artboard), scene.displayScale);
        if (!CanvasBoardPainter::isOnCanvas(tile, size))
            continue;
        const double radius = CanvasBoardPainter::tileCornerRadius(tile, scene.roundCorners);
        const QString key = waitingSpriteKey(tile.size(), radius, look);
        // Boards of equal size share a key, so the second one finds the first one's task and
        // starts none.
        if (m_placeholders.contains(key) || m_preparedPlaceholders.contains(key))
            continue;
        // The captures are copies: the task may run after this call has returned and reads neither
        // the scene nor this object.
        m_preparedPlaceholders.insert(key, QtConcurrent::run([tileSize = tile.size(), radius, look] {
            return waitingSprite(tileSize, radius, look, nullptr);
        }));
    }
}

void CanvasWaitingTiles::drawCopied(
    QPainter &p, const QRectF &tile, double radius, CanvasPaintScene &scene, QHash<quint64, QImage> *shadows)
{
    // Thirty waiting tiles redrew a shadow, two rounded fills, a text and a stroke each,
    // every frame. The tiles of a size look alike and sit on whole device pixels, so one
    // drawing per size is copied to each; the copy lands the same pixels the drawing would.
    const double dpr = std::max(scene.displayScale, 1.0);
    const QTransform transform = p.deviceTransform();
    const QPointF device = transform.map(tile.topLeft());
    // A copy matches only if one sprite pixel covers one device pixel. At ratio 2 without an
    // offset, a left edge at 10.5 maps to 21 and is copied, while 10.25 maps to 20.5 and is drawn
    // in full. Below full opacity the layers would blend one by one, which a single copy cannot
    // reproduce.
    if (transform.type() > QTransform::TxScale || transform.m11() != dpr || transform.m22() != dpr || p.opacity() < 1
        || device.x() != std::round(device.x()) || device.y() != std::round(device.y())) {
        draw(p, tile, radius, scene, shadows);
        return;
    }
    const int margin = waitingSpriteMargin(dpr);
    const WaitingLook look { scene.state.camera.scale(), scene.displayScale, scene.dark, p.font(), p.renderHints() };
    const QString key = waitingSpriteKey(tile.size(), radius, look);
    auto found = m_placeholders.find(key);
    if (found == m_placeholders.end()) {
        // The whole cache goes at once; after a zoom the older keys no longer match anyway, as
        // they contain the camera scale.
        if (m_placeholders.size() > maxCachedPlaceholders)
            m_placeholders.clear();
        // The one drawn ahead, unless it has not even started: then it is quicker here.
        const auto prepared = m_preparedPlaceholders.constFind(key);
        // result() blocks until a task that has started is finished.
        QImage sprite = prepared != m_preparedPlaceholders.cend() && prepared->isStarted()
            ? prepared->result()
            : waitingSprite(tile.size(), radius, look, shadows);
        // Removed only after the result is taken, as this invalidates the iterator. A task that
        // had not started still runs, and its image is dropped.
        m_preparedPlaceholders.remove(key);
        // The tasks produce a QImage because QPixmap belongs to the main thread, so the conversion
        // waits until here.
        found = m_placeholders.insert(key, QPixmap::fromImage(std::move(sprite)));
        ++m_placeholderCount;
    }
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    // Smoothing is off so the pixels are copied unchanged. It is put back afterwards because the
    // render hints are part of the next tile's key.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawPixmap(tile.topLeft() - QPointF(margin / dpr, margin / dpr), found.value());
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
