/*
 * Draws the marks around the boards: outlines, the drop highlight, titles with their grips, group
 * headers and the marquee. Board passes build a geometry from the scene's state, take tile
 * rectangles from it and skip boards that are hidden or off the canvas. Outline corners, grip dots
 * and laid-out texts are kept between frames in caches, each emptied whole once it passes its
 * limit. References returned by titleText and headerText point into such caches, so use them
 * before the next call. Cached texts and grips serve unscaled devices; otherwise the same marks
 * are drawn directly.
 */
#include "canvas/ui/boards/CanvasBoardChrome.h"

#include "canvas/ArtboardGroup.h"
#include "canvas/input/CanvasMarquee.h"
#include "canvas/ui/boards/CanvasBoardDrawing.h"
#include "canvas/ui/boards/CanvasBoardPainter.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

using CanvasBoardDrawing::roundedPath;
using CanvasBoardDrawing::withOpacity;

namespace {

// The size is tested before an insertion, so a cache can reach one entry above its limit before it
// is emptied.
constexpr int maxCachedOutlines = 256;
// Also the limit for the cached grip pictures.
constexpr int maxCachedTitles = 512;

QColor secondaryInk(bool dark)
{
    return dark ? QColor(181, 184, 190) : QColor(129, 133, 140);
}

// Fills the capsule behind a selected title. It is light in dark mode and dark in light mode, and
// the title's text colour is chosen the opposite way round to stay readable.
QColor primaryInk(bool dark)
{
    return dark ? QColor(243, 244, 245) : QColor(52, 54, 58);
}

// Board titles are names the user typed: never read as markup, laid out once per font.
QStaticText laidOutPlainText(const QString &text, const QFont &font)
{
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
    // Prepared for an identity transform, which also suits a pure translation. Under scaling or
    // rotation the layout would have to be redone, hence the `unscaled` tests before cached text
    // is used.
    laidOut.prepare(QTransform(), font);
    return laidOut;
}

} // namespace

// Only selected or hovered boards get an outline, and selection decides the pen when both hold.
// Tiles are aligned to device pixels first, so that the thin line falls the same way on each side.
void CanvasBoardChrome::drawArtboardOutlines(QPainter &p, QSizeF size, CanvasPaintScene &scene)
{
    CanvasViewState &state = scene.state;
    const CanvasGeometry geometry(state, scene.artboards);
    const double scale = state.camera.scale();
    p.save();
    p.setBrush(Qt::NoBrush);
    // Only boards on the canvas have an outline drawn, and those are among the nearby ones,
    // as for the titles.
    const auto *nearby = size.width() > 40 && size.height() > 40 && !geometry.followsReorder() ? scene.nearby : nullptr;
    forEachBoard(scene.artboards, nearby, [&](const std::shared_ptr<VXArtboard> &artboard) {
        const QUuid &id = artboard->id();
        // A tile gliding in a reorder has no outline.
        if (!state.visibleArtboardIDs.contains(id) || state.entrance.pending.contains(id)
            || state.entrance.animating.contains(id) || geometry.isReordering(id))
            return;
        const bool selected = scene.selection.contains(VXSelection::artboard(id));
        const bool hovered = state.hoveredArtboardID == id;
        if (!selected && !hovered)
            return;
        QRectF tile = geometry.tileScreenRect(*artboard);
        if (!CanvasBoardPainter::isOnCanvas(tile, size))
            return;
        tile = CanvasBoardPainter::pixelAligned(tile, scene.displayScale);
        QPen pen(withOpacity(secondaryInk(scene.dark), 0.3), 1);
        if (selected) {
            // The board being edited has a fainter outline as its label fades in: at a fade of 1
            // the opacity is 0.8 - 0.35 = 0.45, at 0 it stays 0.8.
            double opacity = 0.8;
            if (scene.editedArtboardID == id)
                opacity -= 0.35 * CanvasBoardPainter::labelFade(scale);
            pen = QPen(withOpacity(secondaryInk(scene.dark), opacity), 1.25);
        }
        // The path runs one unit outside the tile, and its radius grows by the same one so that
        // the two curves share their centres. A 1.25 pen reaches 0.625 inwards and so leaves the
        // tile's edge uncovered.
        drawOutline(p, tile.adjusted(-1, -1, 1, 1), CanvasBoardPainter::tileCornerRadius(tile, scene.roundCorners) + 1,
            pen, scene.displayScale);
    });
    p.restore();
}

// Draws the outline as eight pieces of a small cached picture: four corners copied one to one and
// four edges stretched from a single column or row. Rectangles without a repeatable middle, and
// painters that scale or rotate, get an ordinary stroke instead.
void CanvasBoardChrome::drawOutline(
    QPainter &p, const QRectF &rect, double radius, const QPen &pen, double displayScale)
{
    // Qt strokes a tile-sized path in hundreds of spans and hands them to its thread pool;
    // the frame then waits on the workers. Copied corners and edges take its fast blends.
    const double dpr = std::max(displayScale, 1.0);
    const QPointF origin(rect.left() * dpr, rect.top() * dpr);
    // Floor, not truncation, keeps the phase within 0 to 1 left of or above the origin: -0.3 gives
    // pixel -1 and phase 0.7, where a plain cast would give 0 and -0.3.
    const QPoint base(int(std::floor(origin.x())), int(std::floor(origin.y())));
    const QPointF phase = origin - QPointF(base);
    const double w = rect.width() * dpr;
    const double h = rect.height() * dpr;
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2) * dpr;
    // Room around the path for the outer half of the pen, plus one pixel for the antialiased edge.
    const int margin = int(std::ceil(pen.widthF() * dpr / 2)) + 1;
    // Device columns and rows from the pixel of the rectangle's corner: the corners end
    // at `first`, the far corners begin at `last`; every column and row between is alike.
    // The pen of a side reaches half its width inwards, past a smaller corner.
    const double reach = std::max(r, pen.widthF() * dpr / 2);
    // Example at a ratio of 1: left 10.25, width 200, radius 8 and pen 1.25 give phase 0.25,
    // firstX = ceil(8.25) = 9 and lastX = floor(192.25) = 192. Columns 9 to 191 then look alike.
    const int firstX = int(std::ceil(phase.x() + reach));
    const int lastX = int(std::floor(phase.x() + w - reach));
    const int firstY = int(std::ceil(phase.y() + reach));
    const int lastY = int(std::floor(phase.y() + h - reach));
    // At least one alike column and row must remain to stretch, and the device pixels worked out
    // here hold only while the painter does no more than translate.
    if (lastX - firstX < 1 || lastY - firstY < 1 || p.worldTransform().type() > QTransform::TxTranslate) {
        p.strokePath(roundedPath(rect, radius), pen);
        return;
    }
    // The same corners around one column and one row: the far side keeps its sub-pixel place.
    const int shrinkX = lastX - firstX - 1;
    const int shrinkY = lastY - firstY - 1;
    // The key holds all that shapes the pixels: sub-pixel phase, shrunken size, radius, pen width,
    // colour and ratio. The full size is left out on purpose: widths of 200 and 300 at phase 0.25
    // both shrink to 18 and share one picture. Anything new that affects the stroke must join the
    // key.
    const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                            .arg(phase.x(), 0, 'g', 12)
                            .arg(phase.y(), 0, 'g', 12)
                            .arg(w - shrinkX, 0, 'g', 12)
                            .arg(h - shrinkY, 0, 'g', 12)
                            .arg(r, 0, 'g', 12)
                            .arg(pen.widthF() * dpr, 0, 'g', 12)
                            .arg(quint64(pen.color().rgba64()))
                            .arg(dpr);
    auto found = m_outlines.find(key);
    if (found == m_outlines.end()) {
        if (m_outlines.size() > maxCachedOutlines)
            m_outlines.clear();
        const QSize pixels(
            int(std::ceil(phase.x() + w - shrinkX)) + 2 * margin, int(std::ceil(phase.y() + h - shrinkY)) + 2 * margin);
        QImage corners(pixels, QImage::Format_ARGB32_Premultiplied);
        corners.fill(Qt::transparent);
        QPainter cp(&corners);
        cp.setRenderHint(QPainter::Antialiasing);
        QPen scaled = pen;
        scaled.setWidthF(pen.widthF() * dpr);
        // The picture is painted in device pixels, so the pen was scaled above and the path keeps
        // its phase behind the margin. That way its antialiasing matches the place where the
        // pieces land.
        cp.strokePath(roundedPath(QRectF(margin + phase.x(), margin + phase.y(), w - shrinkX, h - shrinkY), r), scaled);
        cp.end();
        QPixmap pixmap = QPixmap::fromImage(std::move(corners));
        pixmap.setDevicePixelRatio(dpr);
        found = m_outlines.insert(key, pixmap);
    }
    const QPixmap &corners = found.value();
    // Source and target columns and rows, in device pixels: corner, stretched edge, corner.
    const int sx[] = { 0, margin + firstX, margin + firstX + 1, corners.width() };
    const int sy[] = { 0, margin + firstY, margin + firstY + 1, corners.height() };
    // Continuing the example, the margin is 2 and the picture 23 wide, so the source cuts are 0,
    // 11, 12, 23 and the target cuts 8, 19, 202, 213. Both corners stay 11 wide, and the single
    // column between them covers 183.
    const int tx[] = { base.x() - margin, base.x() + firstX, base.x() + lastX, base.x() + lastX + sx[3] - sx[2] };
    const int ty[] = { base.y() - margin, base.y() + firstY, base.y() + lastY, base.y() + lastY + sy[3] - sy[2] };
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    // Smoothing would blend the stretched column with the corner pixels beside it; the caller's
    // hint is put back at the end.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The middle cell is the empty inside of the outline, so nothing is copied there.
            if (row == 1 && column == 1)
                continue;
            // Targets go back to the painter's logical units, while the source rectangle stays in
            // the pixmap's own pixels.
            const QRectF to(QPointF(tx[column], ty[row]) / dpr, QPointF(tx[column + 1], ty[row + 1]) / dpr);
            p.drawPixmap(to, corners, QRectF(QPointF(sx[column], sy[row]), QPointF(sx[column + 1], sy[row + 1])));
        }
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

// Draws nothing unless a drop target is set and its board is visible. Ids identify boards, so the
// search ends at the first match, even one that is off the canvas.
void CanvasBoardChrome::drawDropTargetHighlight(QPainter &p, QSizeF size, CanvasPaintScene &scene)
{
    CanvasViewState &state = scene.state;
    if (!state.dropTargetArtboardID || !state.visibleArtboardIDs.contains(*state.dropTargetArtboardID))
        return;
    const CanvasGeometry geometry(state, scene.artboards);
    for (const auto &artboard : scene.artboards) {
        if (artboard->id() != *state.dropTargetArtboardID)
            continue;
        QRectF tile = geometry.tileScreenRect(*artboard);
        if (!CanvasBoardPainter::isOnCanvas(tile, size))
            return;
        tile = CanvasBoardPainter::pixelAligned(tile, scene.displayScale);
        const double r = CanvasBoardPainter::tileCornerRadius(tile, scene.roundCorners);
        const QColor blue(0, 122, 255);
        p.save();
        p.fillPath(roundedPath(tile, r), withOpacity(blue, 0.18));
        QPen pen(blue, 3, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Dash lengths count in pen widths, so dividing by the width of 3 gives dashes of 10 and
        // gaps of 6.
        pen.setDashPattern({ 10.0 / 3, 6.0 / 3 });
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedPath(tile.adjusted(-2, -2, 2, 2), r + 2));
        p.restore();
        return;
    }
}

void CanvasBoardChrome::drawArtboardTitles(QPainter &p, QSizeF size, CanvasPaintScene &scene)
{
    CanvasViewState &state = scene.state;
    const double scale = state.camera.scale();
    const double fade = CanvasBoardPainter::labelFade(scale);
    if (fade <= 0)
        return;
    const CanvasGeometry geometry(state, scene.artboards);
    QFont font = p.font();
    // Titles shrink with the zoom but stop at 10 points: scale 1 gives 13, and 0.5 would give 6.5
    // but stays at 10. While the size rests at that floor, zooming leaves the font alone and the
    // cached layouts survive.
    font.setPointSizeF(std::max(13 * scale, 10.0));
    font.setWeight(QFont::Medium);
    const double fontSize = font.pointSizeF();
    const QFontMetricsF metrics(font);
    p.save();
    p.setFont(font);
    // A title lies over its tile's top edge, within the region of the nearby boards; a
    // reorder drag carries its tiles away from the places that region was taken from.
    const auto *nearby = size.width() > 40 && size.height() > 40 && !geometry.followsReorder() ? scene.nearby : nullptr;
    forEachBoard(scene.artboards, nearby, [&](const std::shared_ptr<VXArtboard> &artboard) {
        const QUuid &id = artboard->id();
        if (!state.visibleArtboardIDs.contains(id) || state.entrance.pending.contains(id)
            || state.entrance.animating.contains(id) || state.renamingArtboardID == id)
            return;
        const QRectF tile = geometry.tileScreenRect(*artboard);
        if (!(tile.right() > 0 && tile.left() < size.width()))
            return;
        // The title's lower edge, 6 above the tile. The test uses this line and not the tile,
        // because a title can still show when its tile starts just below the canvas.
        const double y = tile.top() - 6;
        if (!(y > -30 && y < size.height()))
            return;
        const bool selected = scene.selection.contains(VXSelection::artboard(id));
        const bool hovered = state.hoveredArtboardID == id;
        QColor text;
        double dots = 0.8;
        if (selected)
            text = scene.dark ? QColor(37, 39, 43) : QColor(Qt::white);
        else if (hovered)
            text = scene.dark ? QColor(Qt::white) : QColor(Qt::black);
        else {
            text = scene.dark ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 153);
            dots = 0.45;
        }
        const QString label = CanvasGeometry::titleLabelText(*artboard);
        // Qt places a laid-out text's glyphs as drawText does only on an unscaled device.
        const bool unscaled = p.deviceTransform().type() <= QTransform::TxTranslate;
        if (selected) {
            const double w = unscaled ? titleText(label, font).advance : metrics.horizontalAdvance(label);
            const double h = metrics.height();
            // The text begins 18 right of the tile, which is 22 into the capsule, so the extra 30
            // leaves 8 after it. Vertically the capsule adds 3 above and below the line of text.
            const QRectF capsule(tile.left() - 4, y - h - 3, w + 30, h + 6);
            QPainterPath path;
            path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
            p.fillPath(path, withOpacity(primaryInk(scene.dark), fade));
        }
        p.setRenderHint(QPainter::Antialiasing);
        // The grip is 10 tall, so starting 5 higher centres it half a font size above the title's
        // lower edge.
        const double y0 = y - 5 - fontSize / 2;
        drawGrip(p, QPointF(tile.left(), y0), withOpacity(text, dots * fade), unscaled);
        p.setPen(withOpacity(text, fade));
        const QPointF baseline(tile.left() + 18, y - metrics.descent());
        // Static text is placed by its top-left corner and drawText by its baseline, so the ascent
        // is taken off to put both at the same height.
        if (unscaled)
            p.drawStaticText(baseline - QPointF(0, metrics.ascent()), titleText(label, font).text);
        else
            p.drawText(baseline, label);
    });
    p.restore();
}

const CanvasBoardChrome::TitleText &CanvasBoardChrome::titleText(const QString &label, const QFont &font)
{
    // Shaping 30 labels was a fifth of a still frame; a laid-out label is only copied.
    if (font != m_titleFont || m_titleTexts.size() > maxCachedTitles) {
        m_titleTexts.clear();
        m_titleFont = font;
    }
    auto found = m_titleTexts.find(label);
    if (found == m_titleTexts.end()) {
        found = m_titleTexts.insert(
            label, { laidOutPlainText(label, font), QFontMetricsF(font).horizontalAdvance(label) });
    }
    return found.value();
}

// Paints two columns of three dots. On a scaled or rotated device the path is filled directly;
// otherwise a cached picture is placed on whole pixels.
void CanvasBoardChrome::drawGrip(QPainter &p, QPointF topLeft, const QColor &color, bool unscaled)
{
    const auto gripPath = [](QPointF at) {
        // The six dots never overlap, so one fill of them all covers what six fills did.
        QPainterPath grip;
        for (double dx : { 5.0, 9.0 }) {
            for (double dy : { 0.0, 4.0, 8.0 })
                grip.addEllipse(QRectF(at.x() + dx, at.y() + dy, 2, 2));
        }
        return grip;
    };
    if (!unscaled) {
        p.fillPath(gripPath(topLeft), color);
        return;
    }
    // Thirty small fills were a tenth of a still frame. The dots' coverage depends only on
    // where they fall inside a pixel, so they are filled once per place inside the pixel
    // and colour into a picture of their own, which Qt blends as the fill would have.
    const QPointF device = p.deviceTransform().map(topLeft);
    const QPoint whole(int(std::floor(device.x())), int(std::floor(device.y())));
    // The fraction goes into the picture and the whole part into its position. A device x of
    // 120.25 gives a picture drawn at phase 0.25 and placed at 120.
    const QPointF phase = device - QPointF(whole);
    const GripKey key { phase.x(), phase.y(), quint64(color.rgba64()) };
    auto found = m_grips.find(key);
    if (found == m_grips.end()) {
        if (m_grips.size() > maxCachedTitles)
            m_grips.clear();
        // The dots reach 11 across and 10 down from their origin; a phase below 1 adds at most one
        // more pixel, so 13 by 13 holds them without clipping.
        QImage dots(QSize(13, 13), QImage::Format_ARGB32_Premultiplied);
        dots.fill(Qt::transparent);
        QPainter gp(&dots);
        gp.setRenderHint(QPainter::Antialiasing);
        gp.fillPath(gripPath(phase), color);
        gp.end();
        found = m_grips.insert(key, QPixmap::fromImage(std::move(dots)));
    }
    const QTransform transform = p.transform();
    p.resetTransform();
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // With the world transform reset, the inverse of what remains of the device transform turns
    // the whole device pixel into painter coordinates. The picture thus lands exactly on that
    // pixel, and the saved transform returns afterwards.
    p.drawPixmap(p.deviceTransform().inverted().map(QPointF(whole)), found.value());
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    p.setTransform(transform);
}

void CanvasBoardChrome::drawGroupHeader(QPainter &p, const ArtboardGroup &group, bool dark)
{
    p.save();
    QFont title = p.font();
    title.setPointSizeF(13);
    title.setWeight(QFont::DemiBold);
    const QFontMetricsF titleMetrics(title);
    const QPointF baseline(16, 18 + titleMetrics.ascent());
    p.setFont(title);
    p.setPen(dark ? QColor(Qt::white) : QColor(Qt::black));
    const bool unscaled = p.deviceTransform().type() <= QTransform::TxTranslate;
    // The painter's font must be set to the same font before each call: drawText reads it from the
    // painter, and a static text laid out for another font would be laid out again.
    const auto draw = [&](QPointF at, const QString &text, const QFont &font) {
        if (unscaled)
            p.drawStaticText(at - QPointF(0, QFontMetricsF(font).ascent()), headerText(text, font).text);
        else
            p.drawText(at, text);
    };
    draw(baseline, group.title, title);
    if (!group.resolutionLabel.isEmpty()) {
        QFont label = title;
        label.setPointSizeF(11);
        label.setWeight(QFont::Medium);
        p.setFont(label);
        p.setPen(dark ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 153));
        const double advance
            = unscaled ? headerText(group.title, title).advance : titleMetrics.horizontalAdvance(group.title);
        // The resolution shares the title's baseline, 8 after its end, so the smaller text lines
        // up at the foot and not at the top.
        draw(baseline + QPointF(advance + 8, 0), group.resolutionLabel, label);
    }
    p.restore();
}

const CanvasBoardChrome::TitleText &CanvasBoardChrome::headerText(const QString &text, const QFont &font)
{
    // Each header can use two fonts in turn, so the font is part of the key. A cache tied to one
    // font, like that of the titles, would be emptied at each switch.
    const QString key = font.key() + QLatin1Char('\n') + text;
    auto found = m_headerTexts.find(key);
    if (found == m_headerTexts.end()) {
        if (m_headerTexts.size() > 16)
            m_headerTexts.clear();
        found
            = m_headerTexts.insert(key, { laidOutPlainText(text, font), QFontMetricsF(font).horizontalAdvance(text) });
    }
    return found.value();
}

void CanvasBoardChrome::drawMarquee(QPainter &p, CanvasPaintScene &scene)
{
    const CanvasViewState &state = scene.state;
    // No rectangle comes back when there is no marquee to show, and the pass then leaves the
    // painter untouched.
    const auto rect = CanvasMarquee::rect(state.marqueeStart, state.marqueeCurrent, state.didDragMarquee);
    if (!rect)
        return;
    const QColor blue(0, 122, 255);
    QPainterPath shape;
    shape.addRoundedRect(*rect, 1, 1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape, withOpacity(blue, 0.12));
    // A one-axis drag still shows its one-point line.
    QPen pen(withOpacity(blue, 0.8), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.strokePath(shape, pen);
    p.restore();
}
