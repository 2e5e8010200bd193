/*
 * Draws the shared parts of the illustrations and the stage they appear on. Stage::paint fits the
 * view box into the offered size, sets scale and clip, draws ground and dots, and only then moves
 * the origin so that the content can use scene coordinates. Scenes position parts through
 * drawPlaced, which handles scale and fade. Painter changes are paired with a restore, so one
 * part's transform, clip or opacity does not leak into the next.
 */
#include "IlloDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace Illo {

namespace {

void fillRounded(QPainter &painter, QRectF rect, double radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// The drawing of a scaled part, framed at the painter's origin.
struct ScaledScope {
    QPainter &painter;
    ScaledScope(QPainter &p, double scale)
        : painter(p)
    {
        painter.save();
        painter.scale(scale, scale);
    }
    // Ends the scaling when the scope object goes out of scope, so callers of the part get their
    // own transform back.
    ~ScaledScope() { painter.restore(); }
};

} // namespace

void drawChartCard(QPainter &painter, const Colors &colors, QPointF origin)
{
    const double x = origin.x();
    const double y = origin.y();
    fillRounded(painter, QRectF(x, y, 44, 28), 4, colors.fill);
    const double lefts[] = { 4, 10.5, 17, 23.5, 30, 36.5 };
    const double heights[] = { 10, 16, 12, 20, 14, 18 };
    // The bars stand on a common base 24 units down the card: the first, 10 high, starts at 14.
    for (int n = 0; n < 6; ++n)
        fillRounded(painter, QRectF(x + lefts[n], y + 24 - heights[n], 3, heights[n]), 1.5, colors.stroke);
}

void drawLineBars(QPainter &painter, const QList<double> &widths, const QColor &color, QPointF origin)
{
    // Bars are 5 high and start 9 apart, which leaves gaps of 4. An empty list draws nothing.
    for (qsizetype n = 0; n < widths.size(); ++n)
        fillRounded(painter, QRectF(origin.x(), origin.y() + 9 * double(n), widths[n], 5), 2.5, color);
}

void drawWindowCard(QPainter &painter, const Colors &colors, double width, double height)
{
    QPainterPath card;
    // Half the pen's width is taken off each side, so the stroke stays within width by height.
    card.addRoundedRect(QRectF(0.75, 0.75, width - 1.5, height - 1.5), 10, 10);
    painter.fillPath(card, colors.stage);
    painter.strokePath(card, QPen(colors.stroke, 1.5));
    for (const double x : { 8.0, 19.0, 30.0 }) {
        QPainterPath dot;
        dot.addEllipse(QRectF(x, 9, 6, 6));
        painter.fillPath(dot, colors.stroke);
    }
}

void drawPhone(QPainter &painter, const Colors &colors, double scale, const Screen &screen)
{
    ScaledScope scope(painter, scale);
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5, 1.5, 59, 127), 12, 12);
    painter.fillPath(body, colors.stage);
    painter.strokePath(body, QPen(colors.stroke, 3));
    fillRounded(painter, QRectF(20, 9, 22, 6), 3, colors.stroke);
    // BlankScreen matches no branch and leaves the body empty. A new screen type without a branch
    // would compile and look just as blank.
    std::visit(
        [&](const auto &shown) {
            using Kind = std::decay_t<decltype(shown)>;
            if constexpr (std::is_same_v<Kind, LocalizedScreen>) {
                // Without lines the text area stays bare, but the block below is still drawn.
                if (shown.lines)
                    drawLineBars(painter, *shown.lines, shown.translated ? colors.accent : colors.fill, QPointF(9, 26));
                fillRounded(painter, QRectF(9, 48, 44, 72), 5, colors.fill);
            } else if constexpr (std::is_same_v<Kind, BlocksScreen>) {
                fillRounded(painter, QRectF(9, 24, 44, 40), 5, colors.fill);
                fillRounded(painter, QRectF(9, 70, 20, 50), 5, colors.fill);
                fillRounded(painter, QRectF(33, 70, 20, 20), 5, colors.fill);
            } else if constexpr (std::is_same_v<Kind, ChartScreen>) {
                drawChartCard(painter, colors, QPointF(9, 40));
                fillRounded(painter, QRectF(9, 80, 30, 5), 2.5, colors.fill);
                fillRounded(painter, QRectF(9, 89, 40, 5), 2.5, colors.fill);
                fillRounded(painter, QRectF(9, 100, 20, 20), 4, colors.fill);
                fillRounded(painter, QRectF(33, 100, 20, 20), 4, colors.fill);
            } else if constexpr (std::is_same_v<Kind, EmptySlotScreen>) {
                // Flat caps keep dashes and gaps equal at 3 units; QPen's default square cap would
                // lengthen each dash by the pen's width.
                QPen dashed(colors.stroke, 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
                dashed.setDashPattern({ 3 / 1.5, 3 / 1.5 }); // Qt counts dashes in line widths
                dashed.setMiterLimit(10);
                QPainterPath slot;
                slot.addRoundedRect(QRectF(9, 24, 44, 96), 5, 5);
                painter.strokePath(slot, dashed);
            } else if constexpr (std::is_same_v<Kind, FilledSlotScreen>) {
                fillRounded(painter, QRectF(9, 24, 44, 96), 5, colors.fill);
            }
        },
        screen);
}

void drawHeadline(QPainter &painter, const Colors &colors, const QList<double> &lines, double scale)
{
    ScaledScope scope(painter, scale);
    drawLineBars(painter, lines, colors.accent, QPointF(0, 0));
}

void drawTile(QPainter &painter, double scale, const QColor &color)
{
    fillRounded(painter, QRectF(0, 0, tileSize.width() * scale, tileSize.height() * scale), 5 * scale, color);
}

QSizeF Stage::fittedSize(QSizeF offered) const
{
    // Guards the divisions below. The default QSizeF is -1 by -1 and counts as empty, which is how
    // paint knows to draw nothing.
    if (viewBox.isEmpty() || offered.isEmpty())
        return {};
    const double ratio = viewBox.height() / viewBox.width();
    // Width decides if the resulting height fits, otherwise height does. A 340 by 170 box offered
    // 400 by 300 becomes 400 by 200; offered 400 by 100, it becomes 200 by 100.
    if (offered.width() * ratio <= offered.height())
        return { offered.width(), offered.width() * ratio };
    return { offered.height() / ratio, offered.height() };
}

QList<QPointF> dotCentres(QRectF viewBox)
{
    QList<QPointF> centres;
    // Index of the first dot at or after `min`, never below 0. For 50, ceil(43 / 14) = 4, which
    // puts the dot at 7 + 14 * 4 = 63. Counting from the scene's origin keeps the dots in place
    // when the crop changes.
    const auto first = [](double min) { return std::max(0, int(std::ceil((min - 7) / 14))); };
    for (int j = first(viewBox.top());; ++j) {
        const double y = 7 + 14.0 * j;
        if (y > viewBox.bottom())
            break;
        for (int i = first(viewBox.left());; ++i) {
            const double x = 7 + 14.0 * i;
            if (x > viewBox.right())
                break;
            centres.push_back({ x, y });
        }
    }
    return centres;
}

void Stage::paint(
    QPainter &painter, QSizeF offered, const Colors &colors, const std::function<void(QPainter &)> &content) const
{
    const QSizeF size = fittedSize(offered);
    if (size.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // One factor serves both axes, because the fitted size already has the view box's proportions.
    painter.scale(size.width() / viewBox.width(), size.width() / viewBox.width());
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), viewBox.size()), cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    if (ground)
        painter.fillRect(QRectF(QPointF(0, 0), viewBox.size()), colors.stage);
    if (grid) {
        QColor dots = colors.stroke;
        // Halving the existing alpha respects a palette colour that is already translucent.
        dots.setAlphaF(dots.alphaF() * 0.5);
        QPainterPath path;
        // The origin is still the view box's corner here, so its position is subtracted: with a
        // left edge of 50, the dot at 63 is drawn around x 13.
        for (const QPointF &centre : dotCentres(viewBox))
            path.addEllipse(QRectF(centre.x() - viewBox.left() - 1, centre.y() - viewBox.top() - 1, 2, 2));
        painter.fillPath(path, dots);
    }
    // Has to follow the clip, ground and dots, which are laid out from the view box's corner. From
    // here on, scene coordinates apply.
    painter.translate(-viewBox.topLeft());
    content(painter);
    painter.restore();
}

void drawPlaced(QPainter &painter, QPointF offset, QSizeF size, double scale, double opacity,
    const std::function<void(QPainter &)> &draw)
{
    if (opacity <= 0)
        return;
    painter.save();
    // Moving to the centre, scaling and moving back makes the part grow evenly on all sides: a 44
    // by 12 part at scale 1.5 reaches 11 units further left and 3 further up. `size` only sets
    // this centre; it does not clip.
    painter.translate(offset + QPointF(size.width() / 2, size.height() / 2));
    painter.scale(scale, scale);
    painter.translate(-size.width() / 2, -size.height() / 2);
    // Opacity multiplies, so a part at 0.5 inside another at 0.5 shows at 0.25. The cap stops a
    // value above 1 from brightening a part beyond its surroundings.
    painter.setOpacity(painter.opacity() * std::min(opacity, 1.0));
    draw(painter);
    painter.restore();
}

} // namespace Illo
