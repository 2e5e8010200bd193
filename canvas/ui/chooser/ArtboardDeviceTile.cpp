/*
 * Paints a button entirely by hand: a rounded background, an icon, a wrapping title and a boxed
 * character at the right edge. The hover and focus handlers only note the state or ask for a
 * repaint, and paintEvent works out the look afresh from hover, focus and pressed state. The
 * tile's colours are the palette's text colour at various opacities, so they follow a change of
 * palette.
 */
#include "canvas/ui/chooser/ArtboardDeviceTile.h"

#include "ui/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The opacity replaces the palette colour's own alpha rather than multiplying it.
QColor deviceTilePrimary(const QWidget &widget, double opacity)
{
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

ArtboardDeviceTile::ArtboardDeviceTile(const QString &symbol, const QString &title, QChar shortcut, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_shortcut(shortcut)
{
    // paintEvent draws text(), so a later setText changes the title on screen but leaves the
    // accessible name as set here.
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(54);
}

QSize ArtboardDeviceTile::sizeHint() const
{
    return { 170, 54 };
}

void ArtboardDeviceTile::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ArtboardDeviceTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ArtboardDeviceTile::focusInEvent(QFocusEvent *event)
{
    // Both the fill and the outline depend on the focus, so gaining or losing it needs a repaint.
    update();
    QAbstractButton::focusInEvent(event);
}

void ArtboardDeviceTile::focusOutEvent(QFocusEvent *event)
{
    update();
    QAbstractButton::focusOutEvent(event);
}

void ArtboardDeviceTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a unit so the outline, one unit wide and centred on the path, stays inside the
    // widget: at width 170 it covers 0 to 170.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 10, 10);
    const bool focused = hasFocus();
    // Pressed wins over hover and focus, which share one fill; at rest no background is painted.
    const double fill = isDown() ? 0.12 : (m_hovered || focused) ? 0.06 : 0.0;
    if (fill > 0)
        painter.fillPath(shape, deviceTilePrimary(*this, fill));
    if (focused)
        painter.strokePath(shape, QPen(deviceTilePrimary(*this, 0.22), 1));

    const int midY = height() / 2;
    const QIcon icon = SymbolIcon::icon(m_symbol, deviceTilePrimary(*this, 0.55));
    const QRect iconRect(8, midY - 15, 28, 30);
    if (!icon.isNull())
        icon.paint(&painter, iconRect.adjusted(2, 3, -2, -3));
    QFont titleFont = font();
    titleFont.setWeight(QFont::Medium);
    painter.setFont(titleFont);
    painter.setPen(deviceTilePrimary(*this, 1));
    // At width 170 the title runs from 44 to 138, which leaves 8 units before the key cap at 146.
    // Changing the icon or cap size means changing these sums too.
    const QRect titleRect(8 + 28 + 8, 0, width() - 8 - 28 - 8 - 8 - 16 - 8, height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());

    const QRectF cap(width() - 8 - 16, midY - 9, 16, 18);
    QPainterPath capShape;
    capShape.addRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(capShape, deviceTilePrimary(*this, 0.04));
    painter.strokePath(capShape, QPen(deviceTilePrimary(*this, 0.15), 1));
    QFont capFont(QStringLiteral("monospace"));
    // The hint lets Qt choose another fixed-width font where no family has this name.
    capFont.setStyleHint(QFont::Monospace);
    capFont.setPointSizeF(10 * 0.75);
    capFont.setWeight(QFont::Medium);
    painter.setFont(capFont);
    painter.setPen(deviceTilePrimary(*this, 0.55));
    painter.drawText(cap, Qt::AlignCenter, QString(m_shortcut));
}
