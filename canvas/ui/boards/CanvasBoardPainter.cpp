#include "canvas/ui/boards/CanvasBoardPainter.h"

#include "canvas/ArtboardGroup.h"
#include "canvas/ui/boards/CanvasBoardDrawing.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"
#include "render/LiveCompositorFilters.h"
#include "render/board/ArtboardImageStore.h"
#include "ui/StudioChrome.h"

#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <utility>

using CanvasBoardDrawing::drawTileFrame;
using CanvasBoardDrawing::drawTileShadow;
using CanvasBoardDrawing::roundedPath;
using CanvasBoardDrawing::shadowBlur;
using CanvasBoardDrawing::shadowOffsetY;
using CanvasBoardDrawing::withOpacity;

namespace {

QColor qColor(const Color &c)
{
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

// Of the visible pixels alone: the bytes that pad a line hold anything.
std::vector<size_t> lineHashes(const QImage &image)
{
    const size_t format = qHash(int(image.format()));
    const auto lineBytes = (size_t(image.width()) * size_t(image.depth()) + 7) / 8;
    std::vector<size_t> lines(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        lines[size_t(y)] = qHashBits(image.constScanLine(y), lineBytes, format);
    return lines;
}

// The lines [first, end) from the first to the last whose hashes differ between two
// pictures of one height; none when every line is the same.
std::optional<std::pair<int, int>> changedLines(const std::vector<size_t> &now, const std::vector<size_t> &before)
{
    if (now.size() != before.size())
        return std::pair { 0, int(now.size()) };
    const auto first = std::mismatch(now.cbegin(), now.cend(), before.cbegin()).first;
    if (first == now.cend())
        return std::nullopt;
    const auto last = std::mismatch(now.crbegin(), now.crend(), before.crbegin()).first;
    return std::pair { int(first - now.cbegin()), int(now.crend() - last) };
}

// The picture smoothly scaled to `size`, for a sprite whose card spans `cardHeight` device
// pixels from `cardTop`. With a band, only the rows it draws from are worked out, the same
// bytes as the whole scaling gives; the rest are transparent and drawn nowhere.
QImage reducedForSprite(
    const QImage &image, QSize size, const std::optional<QRect> &band, double cardHeight, double cardTop)
{
    if (band && cardHeight > 0) {
        const double rowsPerPixel = size.height() / cardHeight;
        // Three rows further each way: the filter that draws a row reads its neighbours.
        const int first = int(std::floor((band->top() - cardTop) * rowsPerPixel)) - 3;
        const int end = int(std::ceil((band->bottom() + 1 - cardTop) * rowsPerPixel)) + 3;
        QImage rows = recycledPicture(size, QImage::Format_ARGB32_Premultiplied);
        if (!rows.isNull()) {
            rows.fill(Qt::transparent);
            if (reducedPictureRows(image, rows, first, end))
                return rows;
        }
    }
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

double CanvasBoardPainter::tileCornerRadius(const QRectF &tile, bool roundCorners)
{
    return roundCorners ? std::min(tile.width(), tile.height()) * 0.06 : 0;
}

QRectF CanvasBoardPainter::pixelAligned(const QRectF &tile, double displayScale)
{
    const double dpr = std::max(displayScale, 1.0);
    return { QPointF(std::round(tile.left() * dpr) / dpr, std::round(tile.top() * dpr) / dpr), tile.size() };
}

bool CanvasBoardPainter::isOnCanvas(const QRectF &tile, QSizeF size)
{
    return tile.right() > 0 && tile.bottom() > 0 && tile.left() < size.width() && tile.top() < size.height();
}

bool CanvasBoardPainter::isNearby(const QRectF &tile, QSizeF size)
{
    // Open on every side, so that an empty or turned-over tile meets it as isOnCanvas() and
    // the title pass would; a NaN meets nothing, as there.
    const QRectF region = nearbyRegion(size);
    const double left = std::min(tile.left(), tile.right());
    const double right = std::max(tile.left(), tile.right());
    const double top = std::min(tile.top(), tile.bottom());
    const double bottom = std::max(tile.top(), tile.bottom());
    return right > region.left() && left < region.right() && bottom > region.top() && top < region.bottom();
}

double CanvasBoardPainter::labelFade(double scale)
{
    if (scale >= 0.22)
        return 1;
    if (scale <= 0.18)
        return 0;
    return (scale - 0.18) / 0.04;
}

double CanvasBoardPainter::entranceScale(double p)
{
    if (p < 0.5)
        return 1.045 * (1 - std::pow(1 - 2 * p, 3));
    const double c = 2 * (p - 0.5);
    return 1.045 - 0.045 * c * c * (3 - 2 * c);
}

int CanvasBoardPainter::zoomStepWidth(double pixelWidth)
{
    if (pixelWidth <= 1)
        return 1;
    return int(std::ceil(std::pow(2.0, std::ceil(std::log2(pixelWidth) * 4 - 1e-9) / 4)));
}

QColor CanvasBoardPainter::surfaceColor(bool dark, bool framed)
{
    return StudioChrome::surfaceColor(
        dark ? StudioChrome::ColorScheme::dark : StudioChrome::ColorScheme::light, framed);
}

CanvasBoardPainter::GridKey CanvasBoardPainter::gridKey(
    QSizeF size, double cameraScale, double displayScale, bool dark) const
{
    return { GridPathCache::spacingFor(cameraScale), size, std::max(displayScale, 1.0), dark, m_framed };
}

QImage CanvasBoardPainter::renderGrid(const GridKey &key, const QList<QRectF> &dots)
{
    const double s = key.spacing;
    QImage grid(QSize(int(std::ceil((key.size.width() + 4 * s) * key.dpr)),
                    int(std::ceil((key.size.height() + 4 * s) * key.dpr))),
        QImage::Format_RGB32);
    grid.setDevicePixelRatio(key.dpr);
    grid.fill(surfaceColor(key.dark, key.framed));
    QPainter gp(&grid);
    gp.setRenderHint(QPainter::Antialiasing);
    gp.translate(2 * s, 2 * s);
    gp.setPen(Qt::NoPen);
    gp.setBrush(key.dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 26));
    for (const QRectF &dot : dots)
        gp.drawEllipse(dot);
    gp.end();
    return grid;
}

void CanvasBoardPainter::prepareGrid(QSizeF size, double cameraScale, double displayScale, bool dark)
{
    const GridKey key = gridKey(size, cameraScale, displayScale, dark);
    if (!m_grid.isNull() || key.size.isEmpty() || (m_preparedGrid && m_preparedGrid->key == key))
        return;
    m_preparedGrid = PreparedGrid { key, QtConcurrent::run([key] {
                                       GridPathCache dots;
                                       dots.update(key.spacing, key.size);
                                       return renderGrid(key, dots.dots);
                                   }) };
}

void CanvasBoardPainter::drawGrid(QPainter &p, QSizeF size, CanvasPaintScene &scene)
{
    const CanvasCamera &camera = scene.state.camera;
    const GridKey key = gridKey(size, camera.scale(), scene.displayScale, scene.dark);
    const double s = key.spacing;
    const double dpr = key.dpr;
    scene.state.gridCache.update(s, size);
    if (m_grid.isNull() || m_gridKey != key) {
        // The one drawn ahead, unless it has not even started: then it is quicker here.
        if (m_preparedGrid && m_preparedGrid->key == key && m_preparedGrid->picture.isStarted())
            m_grid = m_preparedGrid->picture.result();
        else
            m_grid = renderGrid(key, scene.state.gridCache.dots);
        m_preparedGrid.reset();
        m_gridKey = key;
    }
    const double fx = std::fmod(camera.offset().x(), s);
    const double fy = std::fmod(camera.offset().y(), s);
    const QPointF origin(fx - 2 * s, fy - 2 * s);
    // An unscaled copy: without smoothing Qt blits it instead of sampling it.
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A copy of the whole window was a quarter of a still frame; the boards' opaque
    // middles are drawn over at once, so the dots go only around them.
    const QRegion covered = opaqueTileCover(p, size, scene);
    if (covered.isEmpty()) {
        p.drawImage(origin, m_grid);
    } else {
        const QRegion around = QRegion(QRect(QPoint(0, 0), size.toSize())).subtracted(covered);
        for (const QRect &band : around) {
            // Each band copies the same pixels a whole copy would have put there.
            p.save();
            p.setClipRect(band, Qt::IntersectClip);
            p.drawImage(origin, m_grid);
            p.restore();
        }
    }
    drawTopFade(p, size, scene.dark, dpr);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void CanvasBoardPainter::drawTopFade(QPainter &p, QSizeF size, bool dark, double dpr)
{
    // The dots fade out under the top edge. A gradient fill of the strip went through
    // Qt's span blending; the same strip drawn once is copied with its fast blend.
    constexpr int fadeHeight = 28;
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(fadeHeight * dpr)));
    if (m_fade.isNull() || m_fade.size() != pixels || m_fadeDark != dark || m_fade.devicePixelRatio() != dpr) {
        QImage strip(pixels, QImage::Format_ARGB32_Premultiplied);
        strip.setDevicePixelRatio(dpr);
        strip.fill(Qt::transparent);
        const QColor surface = surfaceColor(dark, m_framed);
        QLinearGradient fade(0, 0, 0, fadeHeight);
        fade.setColorAt(0, surface);
        fade.setColorAt(1, withOpacity(surface, 0));
        QPainter fp(&strip);
        fp.fillRect(QRectF(0, 0, size.width(), fadeHeight), fade);
        fp.end();
        m_fade = QPixmap::fromImage(std::move(strip));
        m_fadeDark = dark;
    }
    p.drawPixmap(QPointF(0, 0), m_fade);
}

QRegion CanvasBoardPainter::opaqueTileCover(const QPainter &p, QSizeF size, CanvasPaintScene &scene) const
{
    // Only where logical whole points are whole device pixels do the bands meet exactly.
    const QTransform device = p.deviceTransform();
    if (!scene.images || device.type() > QTransform::TxScale || device.m11() != device.m22()
        || device.m11() != std::round(device.m11()) || device.dx() != std::round(device.dx())
        || device.dy() != std::round(device.dy()) || p.opacity() < 1)
        return {};
    const CanvasViewState &state = scene.state;
    const CanvasGeometry geometry(state, scene.artboards);
    const auto &images = scene.images->images();
    QRegion covered;
    forEachBoard(scene.artboards, nearby(scene), [&](const std::shared_ptr<VXArtboard> &artboard) {
        const QUuid &id = artboard->id();
        // The same boards the tile pass draws from their pictures, at the same places.
        if (!state.visibleArtboardIDs.contains(id) || m_hiddenTileID == id || state.entrance.contains(id))
            return;
        const auto found = images.constFind(id);
        if (found == images.cend() || found.value().isNull())
            return;
        QRectF tile = geometry.tileScreenRect(*artboard);
        if (m_tilePlacement) {
            if (const auto placed = m_tilePlacement(id))
                tile = *placed;
        }
        if (!isOnCanvas(tile, size))
            return;
        tile = pixelAligned(tile, scene.displayScale);
        // Inside the rounded corners, and clear of the frame and of a scaled copy's soft edge.
        const double inset = 0.3 * tileCornerRadius(tile, scene.roundCorners) + 2;
        const QRectF inner = tile.adjusted(inset, inset, -inset, -inset);
        const QRect whole(QPoint(int(std::ceil(inner.left())), int(std::ceil(inner.top()))),
            QPoint(int(std::floor(inner.right())) - 1, int(std::floor(inner.bottom())) - 1));
        if (whole.isValid())
            covered += whole;
    });
    return covered;
}

void CanvasBoardPainter::drawArtboardTiles(
    QPainter &p, QSizeF size, CanvasPaintScene &scene, double now, EntranceFrame &entrance)
{
    m_picturesSeen.clear();
    if (!scene.images)
        return;
    CanvasViewState &state = scene.state;
    const CanvasGeometry geometry(state, scene.artboards);
    const auto &images = scene.images->images();
    if (m_boards.size() > qsizetype(scene.artboards.size()))
        pruneSprites(scene.artboards);
    const std::vector<size_t> *near = nearby(scene);
    // The pictures of the boards left out lie beyond the kept region: they are let go.
    if (near && !m_boards.isEmpty() && qsizetype(near->size()) < state.visibleArtboardIDs.size()) {
        QSet<QUuid> kept;
        kept.reserve(qsizetype(near->size()));
        forEachBoard(scene.artboards, near, [&](const auto &artboard) { kept.insert(artboard->id()); });
        m_boards.removeIf([&](const auto &entry) {
            return state.visibleArtboardIDs.contains(entry.key()) && !kept.contains(entry.key());
        });
    }
    forEachBoard(scene.artboards, near, [&](const std::shared_ptr<VXArtboard> &artboard) {
        const QUuid &id = artboard->id();
        if (!state.visibleArtboardIDs.contains(id) || m_hiddenTileID == id)
            return;
        QRectF tile = geometry.tileScreenRect(*artboard);
        if (m_tilePlacement) {
            if (const auto placed = m_tilePlacement(id))
                tile = *placed;
        }
        const auto found = images.constFind(id);
        const QImage *image = found == images.cend() ? nullptr : &found.value();
        const bool onCanvas = isOnCanvas(tile, size);
        // Boards up to a view away are told too, so they are composited at the width they
        // will show at before they scroll in.
        if (aheadOfView(size).intersects(tile)) {
            const int width = zoomStepWidth(tile.width() * std::max(scene.displayScale, 1.0));
            scene.images->showAtWidth(id, width);
            if (!onCanvas)
                m_picturesSeen.push_back({ id, image ? image->cacheKey() : 0, {}, width, {} });
        } else if (!keptAroundView(size).intersects(tile)) {
            m_boards.remove(id);
        }
        if (!onCanvas)
            return;
        tile = pixelAligned(tile, scene.displayScale);
        // The sprite's and the waiting tile's shadow, with a pixel for the rounding.
        const double pad = shadowBlur * 2 + shadowOffsetY + 2;
        m_picturesSeen.push_back(
            { id, image ? image->cacheKey() : 0, tile.adjusted(-pad, -pad, pad, pad).toAlignedRect(), 0, tile });
        if (state.entrance.contains(id)) {
            entrance.drawn.insert(id);
            if (state.entrance.awaitingFirstBake.contains(id) && image) {
                entrance.arrived << id;
            } else {
                if (state.entrance.pending.contains(id))
                    entrance.started << id;
                double progress = 0;
                if (state.entrance.animating.contains(id))
                    progress = state.entranceClock.advance(id, now, entranceDuration);
                else if (state.entrance.awaitingCommit.contains(id) || state.entrance.awaitingFirstBake.contains(id))
                    progress = 1;
                drawEntranceTile(p, *artboard, tile, progress, scene);
                if (state.entrance.animating.contains(id) && progress >= 1)
                    entrance.finished << id;
                const auto waiting = state.entrance.awaitingCommit.constFind(id);
                if (waiting != state.entrance.awaitingCommit.cend()
                    && (!state.camera.isAnimating() || now - waiting.value() > 1))
                    entrance.commit << id;
                return;
            }
        }
        drawTile(p, id, tile, tileCornerRadius(tile, scene.roundCorners), image, scene);
    });
}

void CanvasBoardPainter::pruneSprites(const CanvasGeometry::ArtboardList &artboards)
{
    QSet<QUuid> live;
    for (const auto &artboard : artboards)
        live.insert(artboard->id());
    m_boards.removeIf([&](const auto &entry) { return !live.contains(entry.key()); });
}

void CanvasBoardPainter::drawTile(
    QPainter &p, const QUuid &id, const QRectF &tile, double radius, const QImage *image, CanvasPaintScene &scene)
{
    if (image && !image->isNull()) {
        BoardSprite &sprite = boardSprite(id, *image, tile, scene);
        const double pad = sprite.padding;
        drawSprite(p, sprite, tile.adjusted(-pad, -pad, pad, pad), scene.displayScale);
        return;
    }
    m_waitingTiles.drawCopied(p, tile, radius, scene, &m_shadows);
}

void CanvasBoardPainter::drawSprite(QPainter &p, BoardSprite &sprite, const QRectF &target, double displayScale)
{
    // The sprite lands on whole device pixels, so a moving frame that scales it and a still
    // frame that copies its exact copy put the same pixels in the same place.
    const double dpr = std::max(displayScale, 1.0);
    const QPointF at(std::round(target.left() * dpr) / dpr, std::round(target.top() * dpr) / dpr);
    const QSize pixels(int(std::lround(target.width() * dpr)), int(std::lround(target.height() * dpr)));
    const QRectF placed(at, QSizeF(pixels) / dpr);
    const bool flat = p.worldTransform().type() <= QTransform::TxTranslate;
    if (!flat || pixels.isEmpty()) {
        p.drawPixmap(placed, sprite.pixmap, QRectF(QPointF(0, 0), QSizeF(sprite.pixmap.size())));
        return;
    }
    const QPixmap *exact = nullptr;
    if (dpr == 1 && sprite.pixmap.size() == pixels)
        exact = &sprite.pixmap;
    else if (sprite.exact.size() == pixels)
        exact = &sprite.exact;
    else if (sprite.lastPixels == pixels) {
        // The second frame at one size: the camera rests or pans, so the copy pays off.
        QImage copy(pixels, QImage::Format_ARGB32_Premultiplied);
        copy.fill(Qt::transparent);
        QPainter cp(&copy);
        cp.setRenderHint(QPainter::SmoothPixmapTransform);
        cp.drawPixmap(
            QRectF(QPointF(0, 0), QSizeF(pixels)), sprite.pixmap, QRectF(QPointF(0, 0), QSizeF(sprite.pixmap.size())));
        cp.end();
        sprite.exact = QPixmap::fromImage(std::move(copy));
        sprite.exact.setDevicePixelRatio(dpr);
        exact = &sprite.exact;
    }
    sprite.lastPixels = pixels;
    if (!exact) {
        p.drawPixmap(placed, sprite.pixmap, QRectF(QPointF(0, 0), QSizeF(sprite.pixmap.size())));
        return;
    }
    // Qt copies pixels with its fast blend only while smoothing is off; at one sprite pixel
    // per device pixel smoothing changes nothing. With it on, Qt splits every image draw
    // over its thread pool and the frame waits for the workers.
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawPixmap(at, *exact);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

QRectF CanvasBoardPainter::aheadOfView(QSizeF size)
{
    return { -size.width(), -size.height(), 3 * size.width(), 3 * size.height() };
}

QRectF CanvasBoardPainter::keptAroundView(QSizeF size)
{
    return { -3 * size.width(), -3 * size.height(), 7 * size.width(), 7 * size.height() };
}

bool CanvasBoardPainter::spriteIsCurrent(
    const BoardSprite &sprite, const QImage &image, const QRectF &tile, const CanvasPaintScene &scene)
{
    const double dpr = std::max(scene.displayScale, 1.0);
    const int width = std::min(zoomStepWidth(tile.width() * dpr), image.width());
    return sprite.imageKey == image.cacheKey() && sprite.width == width && sprite.round == scene.roundCorners
        && sprite.dark == scene.dark && !sprite.pixmap.isNull();
}

bool CanvasBoardPainter::prepareSpritesAhead(QSizeF size, CanvasPaintScene &scene, std::chrono::nanoseconds budget)
{
    if (!scene.images)
        return false;
    QElapsedTimer clock;
    clock.start();
    const CanvasViewState &state = scene.state;
    const CanvasGeometry geometry(state, scene.artboards);
    const auto &images = scene.images->images();
    const QRectF ahead = aheadOfView(size);
    // The nearby boards hold every one ahead of the view: the rest of a large document
    // costs nothing after each frame.
    const std::vector<size_t> *near = nearby(scene);
    const size_t count = near ? near->size() : scene.artboards.size();
    for (size_t k = 0; k < count; ++k) {
        const size_t at = near ? (*near)[k] : k;
        if (at >= scene.artboards.size())
            continue;
        const auto &artboard = scene.artboards[at];
        const QUuid &id = artboard->id();
        if (!state.visibleArtboardIDs.contains(id) || m_hiddenTileID == id || state.entrance.contains(id))
            continue;
        QRectF tile = geometry.tileScreenRect(*artboard);
        if (m_tilePlacement) {
            if (const auto placed = m_tilePlacement(id))
                tile = *placed;
        }
        if (!ahead.intersects(tile))
            continue;
        const auto found = images.constFind(id);
        if (found == images.cend() || found.value().isNull())
            continue;
        tile = pixelAligned(tile, scene.displayScale);
        const auto sprite = m_boards.constFind(id);
        if (sprite != m_boards.cend() && spriteIsCurrent(sprite.value(), found.value(), tile, scene))
            continue;
        if (clock.nsecsElapsed() >= budget.count())
            return true;
        boardSprite(id, found.value(), tile, scene);
    }
    return false;
}

CanvasBoardPainter::PictureChanges CanvasBoardPainter::takePictureChanges(const ArtboardImageStore &images)
{
    PictureChanges changes;
    const auto &stored = images.images();
    for (PictureSeen &seen : m_picturesSeen) {
        const auto found = stored.constFind(seen.id);
        const qint64 key = found == stored.cend() ? 0 : found.value().cacheKey();
        if (key == seen.imageKey)
            continue;
        seen.imageKey = key;
        changes.changed.push_back(seen.id);
        if (!seen.area.isEmpty()) {
            const auto rows = found == stored.cend() ? std::nullopt : changedRows(seen, found.value());
            changes.damage += rows ? *rows : seen.area;
            continue;
        }
        // As the frame that would have been painted for it tells the store.
        images.showAtWidth(seen.id, seen.aheadWidth);
        changes.ahead = true;
    }
    return changes;
}

std::optional<QRect> CanvasBoardPainter::changedRows(const PictureSeen &seen, const QImage &image)
{
    const auto sprite = m_boards.find(seen.id);
    if (sprite == m_boards.end() || sprite->pixmap.isNull() || image.isNull() || sprite->imageSize != image.size()
        || seen.tile.isEmpty())
        return std::nullopt;
    std::vector<size_t> lines = lineHashes(image);
    const auto changed = changedLines(lines, sprite->imageLines);
    // Read once: the sprite takes them when it draws this picture, whatever is repainted.
    sprite->toldImageKey = image.cacheKey();
    sprite->toldImageLines = std::move(lines);
    if (!changed)
        return std::nullopt;
    const double lineHeight = seen.tile.height() / image.height();
    // The sprite's own margin, and the device pixels a copy of it resampled reaches.
    const double margin = 8 + 2 * lineHeight;
    const double top = seen.tile.top() + changed->first * lineHeight - margin;
    const double bottom = seen.tile.top() + changed->second * lineHeight + margin;
    if (bottom - top >= seen.tile.height() / 2)
        return std::nullopt;
    return QRect(QPoint(seen.area.left(), int(std::floor(top))), QPoint(seen.area.right(), int(std::ceil(bottom))))
        & seen.area;
}

CanvasBoardPainter::BoardSprite &CanvasBoardPainter::boardSprite(
    const QUuid &id, const QImage &image, const QRectF &tile, CanvasPaintScene &scene)
{
    const double dpr = std::max(scene.displayScale, 1.0);
    const int width = std::min(zoomStepWidth(tile.width() * dpr), image.width());
    BoardSprite &sprite = m_boards[id];
    if (spriteIsCurrent(sprite, image, tile, scene))
        return sprite;
    // Drawing a sprite costs a smooth scaling of the whole picture; hashing it, a read.
    std::vector<size_t> lines
        = sprite.toldImageKey == image.cacheKey() ? std::move(sprite.toldImageLines) : lineHashes(image);
    sprite.toldImageKey = 0;
    sprite.toldImageLines = {};
    const bool sameLook = sprite.width == width && sprite.round == scene.roundCorners && sprite.dark == scene.dark
        && !sprite.pixmap.isNull() && sprite.imageSize == image.size();
    const auto changed = changedLines(lines, sprite.imageLines);
    if (sameLook && !changed) {
        sprite.imageKey = image.cacheKey();
        return sprite;
    }
    // Everything of a tile but its outline, drawn once per zoom step: the shadow, the
    // white card, the image in its rounded corners and the frame. A frame of the canvas
    // then draws the tile with one copy.
    const double k = width / tile.width();
    const double pad = shadowBlur * 2 + shadowOffsetY + 1;
    const QRectF card(pad, pad, tile.width(), tile.height());
    const QSize pixels(int(std::ceil((tile.width() + 2 * pad) * k)), int(std::ceil((tile.height() + 2 * pad) * k)));
    const double toPixelsY = double(pixels.height()) / (tile.height() + 2 * pad);

    // Where the lines that changed land, in the sprite's rows: with a margin for the
    // reduction of the picture and the filter that draws it, the rest of the sprite is
    // what drawing it all again would give, to the byte.
    std::optional<QRect> band;
    if (sameLook && changed && sprite.pixmap.size() == pixels) {
        const double lineHeight = tile.height() / image.height();
        // A line further, as a picture drawn larger than it is filters between two lines.
        const int margin = 4 + int(std::ceil(lineHeight * toPixelsY));
        const int top = std::max(0, int(std::floor((pad + changed->first * lineHeight) * toPixelsY)) - margin);
        const int bottom
            = std::min(pixels.height(), int(std::ceil((pad + changed->second * lineHeight) * toPixelsY)) + margin);
        // Past half the sprite, drawing it all costs about the same.
        if (bottom - top < pixels.height() / 2)
            band = QRect(0, top, pixels.width(), bottom - top);
    }

    // The band is drawn into the sprite in place: a copy of it would cost a fresh picture.
    QImage canvas;
    if (!band) {
        canvas = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
    }
    QPainter sp;
    if (band) {
        sp.begin(&sprite.pixmap);
        sp.setCompositionMode(QPainter::CompositionMode_Source);
        sp.fillRect(*band, Qt::transparent);
        sp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        sp.setClipRect(*band);
    } else {
        sp.begin(&canvas);
    }
    sp.setRenderHint(QPainter::Antialiasing);
    sp.setRenderHint(QPainter::SmoothPixmapTransform);
    sp.scale(double(pixels.width()) / (tile.width() + 2 * pad), toPixelsY);
    const double radius = tileCornerRadius(tile, scene.roundCorners);
    drawTileShadow(sp, card, radius, k, &m_shadows);
    const QPainterPath path = roundedPath(card, radius);
    sp.fillPath(path, Qt::white);
    sp.save();
    sp.setClipPath(path, band ? Qt::IntersectClip : Qt::ReplaceClip);
    const int imageHeight = std::max(1, int(std::lround(double(width) * image.height() / std::max(1, image.width()))));
    if (width >= image.width())
        sp.drawImage(card, image);
    else
        sp.drawImage(
            card, reducedForSprite(image, QSize(width, imageHeight), band, toPixelsY * tile.height(), pad * toPixelsY));
    sp.restore();
    drawTileFrame(sp, card, radius, scene.displayScale, scene.dark);
    sp.end();
    if (!band)
        sprite.pixmap = QPixmap::fromImage(std::move(canvas));
    sprite.exact = QPixmap();
    sprite.lastPixels = QSize();
    sprite.padding = pad;
    sprite.imageKey = image.cacheKey();
    sprite.imageSize = image.size();
    sprite.imageLines = std::move(lines);
    sprite.width = width;
    sprite.round = scene.roundCorners;
    sprite.dark = scene.dark;
    ++m_scaledImageCount;
    if (band)
        ++m_bandsRedrawnCount;
    return sprite;
}

void CanvasBoardPainter::drawEntranceTile(
    QPainter &p, const VXArtboard &artboard, const QRectF &tile, double progress, CanvasPaintScene &scene)
{
    const double s = entranceScale(progress);
    const double alpha = std::min(2.5 * progress, 1.0);
    if (s <= 0 || alpha <= 0)
        return;
    const double r = tileCornerRadius(tile, scene.roundCorners) * s;
    const QSizeF cardSize(tile.width() * s, tile.height() * s);
    const QRectF card(tile.center() - QPointF(cardSize.width() / 2, cardSize.height() / 2), cardSize);
    p.save();
    p.setOpacity(p.opacity() * alpha);
    drawTileShadow(p, card, r, scene.displayScale, &m_shadows);
    const QPainterPath path = roundedPath(card, r);
    p.fillPath(path, Qt::white);
    const auto &style = artboard.backgroundStyle();
    if (const auto *solid = style.asColor()) {
        p.fillPath(path, qColor(solid->color));
    } else if (const auto *gradient = style.asLinearGradient()) {
        QLinearGradient fill(card.center().x(), card.top(), card.center().x(), card.bottom());
        fill.setColorAt(0, qColor(gradient->topColor));
        fill.setColorAt(1, qColor(gradient->bottomColor));
        p.fillPath(path, fill);
    } else {
        p.fillPath(path, QColor::fromRgbF(0.94f, 0.94f, 0.96f));
    }
    drawTileFrame(p, card, r, scene.displayScale, scene.dark);
    p.restore();
}

void CanvasBoardPainter::drawLiftedTile(QPainter &p, const QRectF &tile, const std::optional<QImage> &snapshot,
    double cornerRadius, double lift, double displayScale)
{
    // Grown, not rounded more: the corners keep the tile's radius.
    const QRectF card = tile.adjusted(-3 * lift, -3 * lift, 3 * lift, 3 * lift);
    const QPainterPath path = roundedPath(card, cornerRadius);
    p.save();
    CanvasBoardDrawing::drawShadow(
        p, card, cornerRadius, displayScale, { 0.1 + 0.14 * lift, 2 + 14 * lift, 1 + 7 * lift }, m_liftedShadows);
    p.fillPath(path, Qt::white);
    p.save();
    p.setOpacity(1 - 0.12 * lift);
    p.setClipPath(path, Qt::IntersectClip);
    if (snapshot && !snapshot->isNull())
        p.drawImage(card, *snapshot);
    else
        p.fillPath(path, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.15f));
    p.restore();
    QPen edge(withOpacity(StudioChrome::accentBlueColor(), 0.8), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    edge.setMiterLimit(10);
    p.setPen(edge);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

void CanvasBoardPainter::drawReorderSlot(QPainter &p, const QRectF &slot, double cornerRadius, bool dark)
{
    const QPainterPath path = roundedPath(slot, cornerRadius);
    const QColor ink = dark ? StudioChrome::accentBlueColor() : StudioChrome::warmInkColor();
    p.save();
    p.fillPath(path, withOpacity(ink, dark ? 0.04 : 0.06));
    constexpr double width = 1.5;
    QPen dashes(withOpacity(ink, dark ? 0.30 : 0.55), width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashes.setMiterLimit(10);
    // Qt counts dashes in pen widths.
    dashes.setDashPattern({ 5 / width, 4 / width });
    p.setPen(dashes);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}
