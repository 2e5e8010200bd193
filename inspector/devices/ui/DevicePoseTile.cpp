/*
 * Draws a checkable button entirely by itself: frame, picture and a title of up to two lines. The
 * size hints, titleRect() and shownLines() measure with the same titleFont() that paintEvent()
 * draws with, so the reserved room and the painted text agree. A change to the font or the
 * paddings has to go through these shared values.
 */
#include "inspector/devices/ui/DevicePoseTile.h"

#include "ui/StudioChrome.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {
constexpr int padding = 7;
constexpr int pictureHeight = 60;
constexpr int gap = 4;
constexpr qreal cornerRadius = 8;
} // namespace

DevicePoseTile::DevicePoseTile(const QString &title, QImage picture, QWidget *parent)
    : QPushButton(parent)
    , m_picture(std::move(picture))
{
    setText(title);
    setCheckable(true);
    // The height is fixed to the hint, which depends on the font and not on the title's length;
    // only the width stretches.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont DevicePoseTile::titleFont() const
{
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    return caption;
}

QSize DevicePoseTile::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    const int titleWidth = metrics.horizontalAdvance(text());
    // The title counts for 60 to 120 of the width: one 40 wide gives 60 + 14 = 74, one 200 wide
    // gives 134. With a line spacing of 14 the height is 7 + 60 + 4 + 28 + 7 = 106.
    return QSize(std::max(pictureHeight, std::min(titleWidth, 120)) + 2 * padding,
        padding + pictureHeight + gap + 2 * metrics.lineSpacing() + padding);
}

QSize DevicePoseTile::minimumSizeHint() const
{
    return QSize(pictureHeight / 2 + 2 * padding, sizeHint().height());
}

QRect DevicePoseTile::titleRect() const
{
    const QFontMetrics metrics(titleFont());
    return QRect(padding, padding + pictureHeight + gap, width() - 2 * padding, 2 * metrics.lineSpacing());
}

QStringList DevicePoseTile::shownLines() const
{
    const QFont caption = titleFont();
    const QFontMetrics metrics(caption);
    // A tile narrower than its padding would give no room at all, so at least 1 is kept.
    const int room = std::max(1, titleRect().width());
    QTextLayout layout(text(), caption);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's text range is read, since it decides where the
        // line breaks and where the next one starts.
        line.setLineWidth(room);
        if (lines.size() == 1) {
            // The second line takes the rest, elided only when even that does not fit.
            lines << metrics.elidedText(text().mid(line.textStart()).trimmed(), Qt::ElideRight, room);
            break;
        }
        lines << text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // A word wider than the tile on the first line.
    if (!lines.isEmpty() && metrics.horizontalAdvance(lines.front()) > room)
        lines.front() = metrics.elidedText(lines.front(), Qt::ElideRight, room);
    return lines;
}

void DevicePoseTile::paintEvent(QPaintEvent *)
{
    QColor ink = StudioChrome::primaryInkColor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half a unit, so that the 1 wide pen stays inside the widget instead of being cut at
    // its edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    if (isChecked()) {
        QColor fill = ink;
        fill.setAlphaF(0.12f);
        painter.fillPath(shape, fill);
    }
    QColor border = isChecked() ? ink : palette().color(QPalette::WindowText);
    border.setAlphaF(isChecked() ? 0.3f : 0.16f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
    if (hasFocus()) {
        QColor focus = palette().color(QPalette::Highlight);
        painter.setPen(QPen(focus, 2));
        painter.drawPath(shape);
    }

    if (!m_picture.isNull()) {
        // The size is taken in points: a picture of 120 by 120 pixels at ratio 2 covers 60 by 60
        // and is centred in the picture band.
        const QSizeF shown = m_picture.deviceIndependentSize();
        const QRectF place((width() - shown.width()) / 2, padding + (pictureHeight - shown.height()) / 2, shown.width(),
            shown.height());
        painter.drawImage(place, m_picture);
    }
    painter.setFont(titleFont());
    // Only the enabled state picks the colour group, so the title does not change colour when the
    // window becomes inactive.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRect titles = titleRect();
    const int lineSpacing = QFontMetrics(titleFont()).lineSpacing();
    const QStringList lines = shownLines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        painter.drawText(QRect(titles.left(), titles.top() + int(i) * lineSpacing, titles.width(), lineSpacing),
            Qt::AlignHCenter | Qt::AlignTop, lines[i]);
    }
}

void DevicePoseTile::changeEvent(QEvent *event)
{
    // Both size hints follow the font, so the layout has to ask for them again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QPushButton::changeEvent(event);
}
