/*
 * Draws the add tile, a dashed rounded frame around a plus sign, and keeps the result as a pixmap.
 * A paint only copies what look returns, and drawLook runs again only when the key of size, scale,
 * state, colours and font differs. The tip depends on the tile's size and enabled state, so
 * changes of either, and of the label, go through refreshTip.
 */
#include "canvas/ui/CanvasGroupAddButton.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

CanvasGroupAddButton::CanvasGroupAddButton(const QString &groupID, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("canvas.addArtboard.") + groupID);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setLabel(label);
}

void CanvasGroupAddButton::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(tr("Add Artboard to ") + label);
    refreshTip();
}

bool CanvasGroupAddButton::showsText() const
{
    // The shorter side decides: a tile of 300 by 95 is still small, one of 300 by 96 is big.
    return std::min(width(), height()) >= 96;
}

void CanvasGroupAddButton::refreshTip()
{
    // An empty string removes the tip, so a disabled tile and a big one have none.
    setToolTip(isEnabled() && !showsText() ? tr("Add an artboard to ") + m_label : QString());
}

void CanvasGroupAddButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    refreshTip();
}

void CanvasGroupAddButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        refreshTip();
}

void CanvasGroupAddButton::setDrawnByHost(bool drawnByHost)
{
    if (m_drawnByHost == drawnByHost)
        return;
    m_drawnByHost = drawnByHost;
    update();
}

void CanvasGroupAddButton::paintEvent(QPaintEvent *)
{
    // The tile paints nothing here but remains a button that takes the pointer.
    if (m_drawnByHost)
        return;
    QPainter p(this);
    p.drawPixmap(QPointF(0, 0), look(devicePixelRatioF()));
}

// The returned reference is to the cached pixmap, whose content is replaced by the next call that
// finds a different key.
const QPixmap &CanvasGroupAddButton::look(double displayScale)
{
    const bool hovered = underMouse() && isEnabled();
    // Whatever else drawLook comes to depend on has to join this key, or an old picture stays on
    // screen.
    const LookKey key { size(), displayScale, hovered, isEnabled(), palette().color(QPalette::Window).rgba(),
        palette().color(QPalette::WindowText).rgba(), font().key() };
    if (key == m_lookKey && !m_look.isNull())
        return m_look;
    // Rounded up so that a fractional scale does not cut the edge: a width of 101 at 1.5 is 151.5
    // and gets 152 pixels.
    QImage image(QSize(int(std::ceil(width() * displayScale)), int(std::ceil(height() * displayScale))),
        QImage::Format_ARGB32_Premultiplied);
    // Has to precede the painter, which then works in the widget's logical coordinates.
    image.setDevicePixelRatio(displayScale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setFont(font());
    drawLook(p, hovered);
    p.end();
    m_look = QPixmap::fromImage(std::move(image));
    m_lookKey = key;
    return m_look;
}

void CanvasGroupAddButton::drawLook(QPainter &p, bool hovered) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(width(), height());
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QColor tint = dark ? QColor(243, 244, 245) : QColor(52, 54, 58);
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.55f);
    if (!isEnabled())
        p.setOpacity(0.45);
    // Half the 1.5 pen width is taken off each side, so the whole stroke stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(r, 0.06 * s, 0.06 * s);
    QColor fill = hovered ? tint : palette().color(QPalette::WindowText);
    fill.setAlphaF(hovered ? 0.05f : 0.02f);
    p.fillPath(shape, fill);
    QColor border = hovered ? tint : secondary;
    border.setAlphaF(hovered ? 0.7f : 0.4f);
    QPen pen(border, 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dashes in pen widths, so dividing by 1.5 gives dashes of 6 and gaps of 5 units.
    pen.setDashPattern({ 6 / 1.5, 5 / 1.5 });
    p.setPen(pen);
    p.drawPath(shape);

    const QColor ink = hovered ? tint : secondary;
    // A tenth of the shorter side within limits: 200 gives 20, 100 gives 14 and 400 gives 32.
    const double plus = std::clamp(0.1 * s, 14.0, 32.0);
    const bool text = showsText() && hovered;
    const double textSize = std::clamp(0.045 * s, 11.0, 15.0);
    const double spacing = 0.03 * s;
    const double total = plus + (text ? spacing + textSize * 1.3 : 0);
    // The plus and its text are centred as one block, so the plus rises on hover. In a 200 by 200
    // tile the block grows from 20 to 20 + 6 + 14.3 = 40.3, and the plus's centre moves from 100
    // to 89.85.
    const QPointF centre(width() / 2.0, (height() - total) / 2.0 + plus / 2);
    p.setPen(QPen(ink, std::max(1.5, plus / 9), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre - QPointF(plus / 2, 0), centre + QPointF(plus / 2, 0));
    p.drawLine(centre - QPointF(0, plus / 2), centre + QPointF(0, plus / 2));
    if (text) {
        QFont font = p.font();
        font.setPointSizeF(textSize);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(ink);
        const QRectF line(8, centre.y() + plus / 2 + spacing, width() - 16, textSize * 1.3);
        p.drawText(line, Qt::AlignCenter, tr("Add Artboard"));
    }
}
