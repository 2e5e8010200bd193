/*
 * Places the resize handles around a rotated box, finds the one a press grabs and picks its
 * cursor. Positions and cursors both start from unitOffset(): position() scales it by half the box
 * and rotates it, cursor() takes its angle. hit() measures only the handles that shown() returns
 * for the same box.
 */
#include "canvas/input/CanvasResizeHandle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CanvasResizeHandles {

const QList<CanvasResizeHandle> &all()
{
    // Built on the first call and then shared, so the returned reference stays valid. The order
    // settles ties in hit().
    static const QList<CanvasResizeHandle> handles { CanvasResizeHandle::topLeft, CanvasResizeHandle::top,
        CanvasResizeHandle::topRight, CanvasResizeHandle::right, CanvasResizeHandle::bottomRight,
        CanvasResizeHandle::bottom, CanvasResizeHandle::bottomLeft, CanvasResizeHandle::left };
    return handles;
}

const QList<CanvasResizeHandle> &corners()
{
    static const QList<CanvasResizeHandle> handles { CanvasResizeHandle::topLeft, CanvasResizeHandle::topRight,
        CanvasResizeHandle::bottomRight, CanvasResizeHandle::bottomLeft };
    return handles;
}

QPointF unitOffset(CanvasResizeHandle handle)
{
    switch (handle) {
    case CanvasResizeHandle::topLeft:
        return { -1, -1 };
    case CanvasResizeHandle::top:
        return { 0, -1 };
    case CanvasResizeHandle::topRight:
        return { 1, -1 };
    case CanvasResizeHandle::right:
        return { 1, 0 };
    case CanvasResizeHandle::bottomRight:
        return { 1, 1 };
    case CanvasResizeHandle::bottom:
        return { 0, 1 };
    case CanvasResizeHandle::bottomLeft:
        return { -1, 1 };
    case CanvasResizeHandle::left:
        return { -1, 0 };
    }
    return {};
}

QPointF position(CanvasResizeHandle handle, const QRectF &box, double rotationDeg)
{
    const QPointF u = unitOffset(handle);
    double dx = box.width() * u.x() * 0.5;
    double dy = box.height() * u.y() * 0.5;
    // On a box 100 wide, the right handle starts at (50, 0) from the centre; turned by 90° it lies
    // at (0, 50), below it.
    if (rotationDeg != 0) {
        const double theta = rotationDeg * std::numbers::pi / 180;
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        // Kept in rx because the next line still needs the old dx.
        const double rx = dx * c - dy * s;
        dy = dx * s + dy * c;
        dx = rx;
    }
    return { box.center().x() + dx, box.center().y() + dy };
}

CanvasResizeCursor cursor(CanvasResizeHandle handle, double rotationDeg)
{
    const QPointF u = unitOffset(handle);
    // Whole degrees, so that a rotation of exactly 22.5 lands on a half.
    const double direction = std::round(std::atan2(u.y(), u.x()) * 180 / std::numbers::pi);
    double a = direction + (std::isfinite(rotationDeg) ? rotationDeg : 0);
    a = std::fmod(a, 360.0);
    // fmod keeps the sign: topRight's −45 becomes 315, and 315 / 45 is 7, the topRight cursor.
    if (a < 0)
        a += 360;
    // From 337.5 upwards the rounding gives 8, which the remainder brings back to 0, right. The
    // cast relies on the order of the enum.
    const long k = std::lround(a / 45) % 8;
    return static_cast<CanvasResizeCursor>(k);
}

Qt::CursorShape cursorShape(CanvasResizeCursor cursor)
{
    switch (cursor) {
    case CanvasResizeCursor::left:
    case CanvasResizeCursor::right:
        return Qt::SizeHorCursor;
    case CanvasResizeCursor::top:
    case CanvasResizeCursor::bottom:
        return Qt::SizeVerCursor;
    case CanvasResizeCursor::topLeft:
    case CanvasResizeCursor::bottomRight:
        return Qt::SizeFDiagCursor;
    case CanvasResizeCursor::topRight:
    case CanvasResizeCursor::bottomLeft:
        return Qt::SizeBDiagCursor;
    }
    return Qt::ArrowCursor;
}

const QList<CanvasResizeHandle> &shown(bool isShape, const QRectF &box)
{
    // The smaller side decides, so a shape of 200 by 20 shows only its corners.
    if (isShape && std::min(box.width(), box.height()) >= edgeHandlesMinimumSide)
        return all();
    return corners();
}

std::optional<CanvasResizeHandle> hit(QPointF point, bool isShape, const QRectF &box, double rotationDeg)
{
    std::optional<CanvasResizeHandle> best;
    double bestDistance = hitRadius;
    for (const CanvasResizeHandle handle : shown(isShape, box)) {
        const QPointF d = position(handle, box, rotationDeg) - point;
        const double distance = std::hypot(d.x(), d.y());
        // The !best test admits a first handle at exactly the hit radius, which the strict
        // comparison alone would refuse.
        if (distance <= hitRadius && (!best || distance < bestDistance)) {
            best = handle;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace CanvasResizeHandles
