/*
 * Works out an anchored panel's geometry without touching a widget. compute() moves the control's
 * frame into overlay coordinates, picks a side and measures the room there; cardRect() then fits
 * the content's height into that result, and needs the same overlay size and width.
 */
#include "app/studio/StudioPanelPlacement.h"

#include <algorithm>

StudioPanelPlacement StudioPanelPlacement::compute(const std::optional<QRectF> &anchorFrame,
    const QPointF &overlayOrigin, const QSizeF &overlaySize, double safeTop, double width)
{
    const double w = overlaySize.width();
    const double h = overlaySize.height();
    std::optional<QRectF> anchor;
    if (anchorFrame && !anchorFrame->isEmpty()) {
        const QRectF local = anchorFrame->translated(-overlayOrigin);
        // A control wholly outside the overlay counts as none, and the panel is then centred 28
        // points above the bottom edge.
        if (local.intersects(QRectF(0, 0, w, h)))
            anchor = local;
    }
    StudioPanelPlacement placement;
    double room = 0;
    if (anchor) {
        placement.anchorMidX = anchor->center().x();
        placement.anchorMidY = anchor->center().y();
        placement.opensBelow = h / 2 > placement.anchorMidY;
        if (placement.opensBelow) {
            placement.topY = anchor->bottom() + 14;
            room = h - placement.topY;
        } else {
            placement.bottomY = anchor->top() - 14;
            room = placement.bottomY - safeTop;
        }
        placement.hole = anchor->adjusted(-5, -5, 5, 5);
    } else {
        placement.anchorMidX = w / 2;
        placement.anchorMidY = h;
        placement.bottomY = h - 28;
        room = (h - 28) - safeTop;
    }
    placement.maxHeight = std::max(160.0, room - 12);
    // In an overlay 1000 wide, a 400 wide panel on a control centred at 100 would start at -100
    // and is moved to 12; at 950 it stops at 588. If the overlay is too narrow for both margins,
    // the left one wins.
    placement.x = std::min(std::max(12.0, placement.anchorMidX - width / 2), std::max(12.0, w - width - 12));
    return placement;
}

QRectF StudioPanelPlacement::cardRect(const QSizeF &overlaySize, double width, double contentHeight) const
{
    const double height = std::min(maxHeight, contentHeight);
    if (opensBelow)
        return { x, topY, width, height };
    // Equals the smaller of the overlay's height and bottomY, so the card never ends below the
    // overlay.
    const double bottom = overlaySize.height() - std::max(0.0, overlaySize.height() - bottomY);
    return { x, bottom - height, width, height };
}
