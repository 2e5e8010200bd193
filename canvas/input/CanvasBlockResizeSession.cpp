/*
 * Computes a block's box while its resize handle is dragged and expresses the result relative to
 * the tile. begin() records the press, update() replaces the box, and geometry() reads it. Each
 * sample is worked out from startBox, not the previous box, so errors do not build up and a
 * modifier change applies in full at the next sample.
 */
#include "canvas/input/CanvasBlockResizeSession.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// With y growing downwards, positive angles turn clockwise on screen: (1, 0) by 90 degrees becomes
// (0, 1).
QPointF rotated(QPointF v, double degrees)
{
    if (degrees == 0)
        return v;
    const double theta = degrees * std::numbers::pi / 180;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    return { v.x() * c - v.y() * s, v.x() * s + v.y() * c };
}

} // namespace

CanvasBlockResizeSession CanvasBlockResizeSession::begin(const QUuid &artboardID, const QUuid &blockID,
    CanvasResizeHandle handle, bool isShape, double rotationDeg, const QRectF &box, QPointF pointer,
    std::optional<QImage> snapshot)
{
    CanvasBlockResizeSession session;
    session.artboardID = artboardID;
    session.blockID = blockID;
    session.handle = handle;
    session.isShape = isShape;
    session.rotationDeg = rotationDeg;
    session.startBox = box;
    session.box = box;
    session.grabOffset = CanvasResizeHandles::position(handle, box, rotationDeg) - pointer;
    session.snapshot = isShape ? std::nullopt : std::move(snapshot);
    return session;
}

QRectF CanvasBlockResizeSession::resizedBox(QPointF pointer, Qt::KeyboardModifiers modifiers, double maxWidth) const
{
    const QPointF c = startBox.center();
    const double W = startBox.width();
    const double H = startBox.height();
    const QPointF u = CanvasResizeHandles::unitOffset(handle);
    const double sx = u.x();
    const double sy = u.y();
    const bool aboutCentre = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;

    // Turned back into the box's own axes, so the sides can be measured as if the block were
    // upright.
    const QPointF local = rotated(pointer + grabOffset - c, -rotationDeg);
    double w = W;
    double h = H;
    // With sx = 1, W = 100 and a local x of 70, the width is 120, or 140 about the centre.
    if (sx != 0)
        w = std::max(aboutCentre ? 2 * sx * local.x() : sx * local.x() + W / 2, minimumSide);
    if (sy != 0)
        h = std::max(aboutCentre ? 2 * sy * local.y() : sy * local.y() + H / 2, minimumSide);

    if ((!isShape || shift) && W > 0 && H > 0) {
        const double aspect = H / W;
        if (sx == 0) {
            w = h / aspect;
        } else if (sy == 0) {
            h = w * aspect;
        } else {
            // The side stretched more decides: 100×50 pulled to 150×60 becomes 150×75.
            const double s = std::max(w / W, h / H);
            w = W * s;
            h = H * s;
        }
        // Enlarges both sides together to keep the aspect: 20×2 becomes 40×4.
        const double m = std::max(minimumSide / w, minimumSide / h);
        if (m > 1) {
            w *= m;
            h *= m;
        }
    }

    if (maxWidth > 0 && w > maxWidth) {
        // A free shape's height is its own.
        if (!isShape || shift)
            h *= maxWidth / w;
        // Set after the height, whose ratio needs the uncapped width.
        w = maxWidth;
    }

    QPointF centre = c;
    // Moving the centre by half the growth, along the turned axes, holds the opposite side still:
    // growing from 100 to 120 shifts it by 10.
    if (!aboutCentre)
        centre += rotated(QPointF(sx * (w - W) / 2, sy * (h - H) / 2), rotationDeg);
    return { centre.x() - w / 2, centre.y() - h / 2, w, h };
}

void CanvasBlockResizeSession::update(QPointF pointer, Qt::KeyboardModifiers modifiers, double maxWidth)
{
    if (!isCommitting)
        box = resizedBox(pointer, modifiers, maxWidth);
}

CanvasBlockResizeSession::Geometry CanvasBlockResizeSession::geometry(const QRectF &tile) const
{
    const QPointF position = percentPosition(box.center(), tile);
    Geometry g;
    g.xPct = position.x();
    g.yPct = position.y();
    // A box 50 wide on a tile 200 wide gives 25; unlike the position, this is not clamped.
    g.scalePct = tile.width() > 0 ? box.width() / tile.width() * 100 : 0;
    g.aspect = box.width() > 0 ? box.height() / box.width() : 1;
    return g;
}

QPointF CanvasBlockResizeSession::percentPosition(QPointF point, const QRectF &rect)
{
    const double x = (point.x() - rect.x()) / std::max(rect.width(), 1.0) * 100;
    const double y = (point.y() - rect.y()) / std::max(rect.height(), 1.0) * 100;
    return { std::clamp(x, -100.0, 200.0), std::clamp(y, -100.0, 200.0) };
}
