/*
 * Holds the geometry shared by the device handles: where they sit on an artboard tile, and how a
 * screen delta or a degree step changes a stored pose. Handle placement runs in sequence, since
 * rotationTargets() shifts the rectangle that moveTarget() has already clamped. The functions keep
 * no state, and bad sizes or depths give an empty optional instead of a distorted position.
 */
#include "canvas/input/CanvasDeviceManipulators.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace {

// The height the camera sees at the depth of z, in scene units; none when the camera
// does not see that depth.
std::optional<float> visibleHeight(const CanvasDeviceProjection &projection, float z)
{
    // The camera looks toward lower z, so a point at or behind it gives a depth of zero or less
    // and is refused.
    const float depth = projection.cameraPosition.z - z;
    if (!std::isfinite(depth) || !(depth > 0.01f))
        return std::nullopt;
    // Written as !(x > 0) so that NaN is refused along with zero and negatives; x <= 0 would let
    // it pass.
    if (!(projection.textureSize.width() > 0) || !(projection.textureSize.height() > 0) || !(projection.cropWidth > 0))
        return std::nullopt;
    // Dividing by 360 halves the field of view and converts it to radians in one go: 90° at depth
    // 10 gives 2 * 10 * tan(45°) = 20. Without perspective the height is the same at any accepted
    // depth.
    const float h = projection.isPerspective
        ? 2.0f * depth * std::tan(projection.fieldOfViewDegrees * CanvasDeviceManipulators::pi / 360.0f)
        : projection.verticalExtent;
    if (!std::isfinite(h) || !(h > 0))
        return std::nullopt;
    return h;
}

} // namespace

std::optional<Float3> CanvasDeviceManipulators::movedWorldPoint(
    const CanvasDeviceProjection &projection, Float3 position, QPointF delta, QSizeF viewSize)
{
    const auto h = visibleHeight(projection, position.z);
    if (!h || !(viewSize.width() > 0) || !(viewSize.height() > 0))
        return std::nullopt;
    // Both axes are scaled by the visible height, so the width share is first converted with
    // cropWidth over texture height. With a 400 x 800 tile, an 800 crop, a 1600 texture height and
    // h = 20, 100 points sideways give 0.25 * 800 / 1600 * 20 = 2.5, the same as 100 points
    // vertically.
    const float dx = float(delta.x() / viewSize.width() * projection.cropWidth / projection.textureSize.height()) * *h;
    const float dy = float(delta.y() / viewSize.height()) * *h;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return std::nullopt;
    // The stored x is mirrored, so moving right lowers it.
    return Float3 { position.x - dx, position.y - dy, position.z };
}

QRectF CanvasDeviceManipulators::deviceRect(const CanvasDeviceGeometry &geometry, const QRectF &tile)
{
    // Bounds are fractions of the tile: a left of 0.25 in a 400 wide tile starting at 100 lands at
    // 200.
    const QRectF &b = geometry.bounds;
    return { tile.left() + b.left() * tile.width(), tile.top() + b.top() * tile.height(), b.width() * tile.width(),
        b.height() * tile.height() };
}

QPointF CanvasDeviceManipulators::pivot(const CanvasDeviceGeometry &geometry, const QRectF &tile)
{
    const QPointF unit = geometry.pivot.value_or(geometry.bounds.center());
    return { tile.left() + unit.x() * tile.width(), tile.top() + unit.y() * tile.height() };
}

std::optional<CanvasDeviceMoveTarget> CanvasDeviceManipulators::moveTarget(
    const DeviceSelection &device, const CanvasDeviceGeometry &geometry, const QRectF &tile, const QRectF &view)
{
    const QRectF visible = tile.intersected(view).adjusted(5, 5, -5, -5);
    // The 38 point minimum exceeds handleSize, so the clamps below keep their lower limit under
    // their upper one.
    if (visible.isEmpty() || visible.width() < 38 || visible.height() < 38)
        return std::nullopt;
    const QRectF rect = deviceRect(geometry, tile);
    const double half = handleSize / 2;
    const double x = std::min(std::max(rect.center().x(), visible.left() + half), visible.right() - half);
    // For a device top at 10 and a visible top at 5, 10 - 22 = -12 is raised to 5 + 18 = 23, and
    // the handle covers part of the device instead of leaving the tile.
    const double y = std::min(std::max(rect.top() - 22, visible.top() + half), visible.bottom() - half);
    return CanvasDeviceMoveTarget { device.artboardID, device.modelID,
        QRectF(x - half, y - half, handleSize, handleSize) };
}

std::vector<CanvasDeviceRotationTarget> CanvasDeviceManipulators::rotationTargets(
    const CanvasDeviceMoveTarget &move, const QRectF &tile, const QRectF &view)
{
    const QRectF container = tile.intersected(view).adjusted(5, 5, -5, -5);
    std::vector<CanvasDeviceRotationTarget> targets;
    // Near places come before far ones, and right before left. At the right edge of a wide tile
    // neither 40 nor 80 fits, so spin takes -40 and tilt -80.
    for (const double shift : { 40.0, -40.0, 80.0, -80.0 }) {
        const QRectF candidate = move.screenRect.translated(shift, 0);
        if (container.isEmpty() || !container.contains(candidate))
            continue;
        // The kind follows from how many places were accepted, not from the side, so if just one
        // fits it is the spin handle.
        const auto kind = targets.empty() ? CanvasDeviceRotationKind::spin : CanvasDeviceRotationKind::tilt;
        targets.push_back({ move.artboardID, move.modelID, kind, candidate });
        if (targets.size() == 2)
            break;
    }
    return targets;
}

QString CanvasDeviceManipulators::rawValue(CanvasDeviceRotationKind kind)
{
    return kind == CanvasDeviceRotationKind::spin ? QStringLiteral("spin") : QStringLiteral("tilt");
}

QString CanvasDeviceManipulators::hint(CanvasDeviceRotationKind kind)
{
    if (kind == CanvasDeviceRotationKind::spin)
        return QCoreApplication::translate(
            "CanvasDeviceManipulators", "Drag around the device to rotate. Hold Shift to snap to 15°. Escape cancels.");
    return QCoreApplication::translate(
        "CanvasDeviceManipulators", "Drag left/right or up/down to tilt. Hold Shift to snap to 15°. Escape cancels.");
}

Float3 CanvasDeviceManipulators::spun(Float3 rotation, float degrees)
{
    // Returning early also spares the stored angle a rounding trip through degrees.
    if (!std::isfinite(degrees) || degrees == 0)
        return rotation;
    rotation.z = foldedTurn((rotation.z * 180 / pi + degrees) * pi / 180);
    return rotation;
}

float CanvasDeviceManipulators::foldedTurn(float radians)
{
    const float turn = 2 * pi;
    // fmod keeps the sign, so -7 becomes about -0.717. Exactly one turn passes unchanged because
    // the comparison is strict.
    return std::fabs(radians) > turn ? std::fmod(radians, turn) : radians;
}
