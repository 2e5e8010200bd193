#include "ui/RichTipPlacement.h"

#include <algorithm>

QSize RichTipPlacement::sizeLimit(const QRect &area)
{
    return QSize(std::min(area.width() - 2 * margin, maxWidth), area.height() - 2 * margin);
}

QRect RichTipPlacement::frame(const QRect &anchor, const QRect &area, QSize size, int pointerX)
{
    const int w = size.width();
    const int h = size.height();
    // QRect's right() and bottom() stop one pixel short; the edges are left + width.
    const int anchorRight = anchor.x() + anchor.width();
    const int anchorBottom = anchor.y() + anchor.height();
    const int areaRight = area.x() + area.width();
    const int areaBottom = area.y() + area.height();

    const int centre
        = anchor.width() > wideAnchor ? std::clamp(pointerX, anchor.x(), anchorRight) : anchor.x() + anchor.width() / 2;
    int x = centre - w / 2;
    int y = anchor.y() - gap - h;
    if (y < area.y() + margin)
        y = anchorBottom + gap;

    // When the bubble is larger than the area, its left and bottom edges stay inside.
    x = std::max(area.x() + margin, std::min(x, areaRight - w - margin));
    y = std::min(areaBottom - margin - h, std::max(y, area.y() + margin));
    return QRect(x, y, w, h);
}
