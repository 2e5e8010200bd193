#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The sidebar lists' own selection and hover fill: a rounded rectangle of the primary
// colour, 0.18 when selected, else 0.06 under the pointer. The row wrapper's fill reaches
// 6 pt past the content at the sides and stops 1 pt short of its top and bottom.
namespace SidebarRowBackground {

[[nodiscard]] double opacity(bool isSelected, bool isHovering);
[[nodiscard]] QRectF wrappedFillRect(const QRectF &content);
void paint(QPainter &painter, const QRectF &rect, const QColor &primary, bool isSelected, bool isHovering);
// With the hover fill part of the way in (0 to 1), as it fades; selection wins.
void paint(QPainter &painter, const QRectF &rect, const QColor &primary, bool isSelected, double hoverAmount);

} // namespace SidebarRowBackground
