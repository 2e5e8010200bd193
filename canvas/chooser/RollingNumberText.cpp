/*
 * Works out and paints one frame of a number changing from one text to another. paint lays out
 * columns for the new text, asks glyphs for the pieces visible at this progress, and places each
 * by its column and vertical offset. Both take widths from the same per-character rule, so columns
 * do not shift while digits roll.
 */
#include "canvas/chooser/RollingNumberText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace {

// Gives every digit the width of the widest ASCII one, so a 1 takes as much room as an 8. Other
// characters, such as separators, keep their own advance.
double rollingCharWidth(const QFontMetricsF &metrics, QChar c)
{
    if (!c.isDigit())
        return metrics.horizontalAdvance(c);
    double widest = 0;
    for (char d = '0'; d <= '9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QChar::fromLatin1(d)));
    return widest;
}

} // namespace

QList<RollingNumberText::Glyph> RollingNumberText::glyphs(double progress, bool crossFade) const
{
    const double t = std::clamp(progress, 0.0, 1.0);
    QList<Glyph> result;
    if (from == to || t >= 1) {
        for (qsizetype i = 0; i < to.size(); ++i)
            result.push_back({ QString(to.at(to.size() - 1 - i)), int(i), 0, 1, false });
        return result;
    }
    if (crossFade) {
        if (t < 1)
            result.push_back({ from, 0, 0, 1 - t, true });
        if (t > 0)
            result.push_back({ to, 0, 0, t, true });
        return result;
    }
    // Offsets are in line heights, negative upwards. From "99" to "100" at t = 0.25 the units' old
    // 9 sits at -0.25 with opacity 0.75, and the new 0 at 0.75 with opacity 0.25. The third column
    // has no old character, so it yields just the incoming 1.
    const double away = increasing ? -1 : 1;
    const qsizetype columns = std::max(from.size(), to.size());
    for (qsizetype i = 0; i < columns; ++i) {
        const QString old = i < from.size() ? QString(from.at(from.size() - 1 - i)) : QString();
        const QString now = i < to.size() ? QString(to.at(to.size() - 1 - i)) : QString();
        if (old == now) {
            result.push_back({ now, int(i), 0, 1, false });
            continue;
        }
        if (!old.isEmpty())
            result.push_back({ old, int(i), away * t, 1 - t, false });
        if (!now.isEmpty())
            result.push_back({ now, int(i), -away * (1 - t), t, false });
    }
    return result;
}

double RollingNumberText::width(const QFontMetricsF &metrics, const QString &text)
{
    double total = 0;
    for (const QChar c : text)
        total += rollingCharWidth(metrics, c);
    return total;
}

void RollingNumberText::paint(
    QPainter &painter, const QRectF &box, Qt::Alignment alignment, double progress, bool crossFade) const
{
    const QFontMetricsF metrics(painter.fontMetrics());
    const double total = width(metrics, to);
    // The right edge of the new text. Columns are built leftwards from here, so entry 0 of
    // columnLeft is the units column.
    double right = box.right();
    if (alignment & Qt::AlignLeft)
        right = box.left() + total;
    else if (alignment & Qt::AlignHCenter)
        right = box.center().x() + total / 2;
    const double lineHeight = metrics.height();
    const double top = box.center().y() - lineHeight / 2;
    // Each column's left edge, laid out as the new text is.
    QList<double> columnLeft;
    double x = right;
    for (qsizetype i = to.size() - 1; i >= 0; --i) {
        x -= rollingCharWidth(metrics, to.at(i));
        columnLeft.push_back(x);
    }
    painter.save();
    // One line high, so rolling digits are cut off at the line's edges. The extra width on both
    // sides leaves room for an old text that is wider than the box.
    painter.setClipRect(QRectF(box.left() - total, top, box.width() + 2 * total, lineHeight), Qt::IntersectClip);
    const double baseOpacity = painter.opacity();
    for (const Glyph &glyph : glyphs(progress, crossFade)) {
        if (glyph.opacity <= 0)
            continue;
        painter.setOpacity(baseOpacity * glyph.opacity);
        const double y = top + glyph.offset * lineHeight;
        if (glyph.whole) {
            const double w = width(metrics, glyph.text);
            double left = right - w;
            if (alignment & Qt::AlignLeft)
                left = box.left();
            else if (alignment & Qt::AlignHCenter)
                left = box.center().x() - w / 2;
            // Drawn column by column, so its digits keep their equal widths.
            for (const QChar c : glyph.text) {
                const double cw = rollingCharWidth(metrics, c);
                painter.drawText(QRectF(left, y, cw, lineHeight), Qt::AlignCenter, QString(c));
                left += cw;
            }
            continue;
        }
        const double cw = rollingCharWidth(metrics, glyph.text.front());
        // An old text with more digits has columns the new one lacks; they continue to the left of
        // its last column. From "100" to "99", column 2 with two known columns lands one digit
        // width left of column 1.
        const double left = glyph.column < columnLeft.size()
            ? columnLeft.at(glyph.column)
            : (columnLeft.isEmpty() ? right : columnLeft.back()) - cw * (glyph.column - columnLeft.size() + 1);
        painter.drawText(QRectF(left, y, cw, lineHeight), Qt::AlignCenter, glyph.text);
    }
    painter.restore();
}
