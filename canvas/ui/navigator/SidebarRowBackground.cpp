/*
 * Turns a row's state into one fill: the state gives an alpha, the alpha goes onto the primary
 * colour, and a rounded rectangle is drawn with it, or nothing at all when the alpha is 0.
 */
#include "canvas/ui/navigator/SidebarRowBackground.h"

#include <QPainter>
#include <QPainterPath>

double SidebarRowBackground::opacity(bool isSelected, bool isHovering)
{
    return isSelected ? 0.18 : isHovering ? 0.06 : 0.0;
}

QRectF SidebarRowBackground::wrappedFillRect(const QRectF &content)
{
    return content.adjusted(-6, 1, 6, -1);
}

void SidebarRowBackground::paint(
    QPainter &painter, const QRectF &rect, const QColor &primary, bool isSelected, bool isHovering)
{
    paint(painter, rect, primary, isSelected, isHovering ? 1.0 : 0.0);
}

void SidebarRowBackground::paint(
    QPainter &painter, const QRectF &rect, const QColor &primary, bool isSelected, double hoverAmount)
{
    // Half faded in, an unselected row gets 0.06 * 0.5 = 0.03, while a selected one stays at 0.18.
    const double alpha = isSelected ? opacity(true, false) : opacity(false, true) * hoverAmount;
    if (alpha <= 0)
        return;
    QColor fill = primary;
    fill.setAlphaF(float(alpha));
    QPainterPath path;
    path.addRoundedRect(rect, 8, 8);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, fill);
    painter.restore();
}
