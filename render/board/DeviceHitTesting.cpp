/*
 * Finds which devices lie under a point of a board, and where a device lies in the board's
 * picture. Both go through a CanvasDeviceProjection made from the board's camera and a crop: hit
 * testing turns the point into a ray, while measuring projects mesh points back to normalised
 * ones. deviceGeometry gathers those points over the entity tree and then adds the pivot.
 */
#include "render/board/DeviceHitTesting.h"

#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/board/RegisteredBoard.h"
#include "render/devices/CanvasDeviceMeshPicker.h"

#include <algorithm>
#include <cmath>

void ScreenBoundsAccumulator::include(QPointF p)
{
    minX = std::min(minX, p.x());
    maxX = std::max(maxX, p.x());
    minY = std::min(minY, p.y());
    maxY = std::max(maxY, p.y());
}

std::optional<QRectF> ScreenBoundsAccumulator::rect() const
{
    // Points (0.2, 0.5) and (0.6, 0.5) span 0.4 by 0, so they give no rectangle, and neither does
    // a single point.
    if (!std::isfinite(minX) || !(maxX > minX) || !(maxY > minY))
        return std::nullopt;
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

std::vector<CanvasDeviceHit> hitTestCandidate(CanvasDeviceMeshPicker &picker, const QUuid &artboardID,
    const CanvasDeviceProjection &projection, double x, double y, const std::vector<PickableDevice> &devices)
{
    std::vector<CanvasDeviceHit> hits;
    const auto ray = projection.ray(x, y);
    if (!ray)
        return hits;
    for (const PickableDevice &device : devices) {
        if (!device.entity)
            continue;
        if (const auto depth = picker.hitDepth(*device.entity, ray->origin, ray->direction, device.worldMatrix))
            hits.push_back({ { artboardID, device.deviceID }, projection, *depth });
    }
    sortDeviceHits(hits);
    return hits;
}

void accumulateScreenBounds(CanvasDeviceMeshPicker &picker, const Scene3DEntity &entity,
    const QSet<std::uint64_t> &excluding, const Scene3DEntity &relativeTo, const CanvasDeviceProjection &projection,
    const Float4x4 &transform, ScreenBoundsAccumulator &bounds)
{
    // Returning before the child loop leaves out the whole subtree, for a disabled entity as for
    // an excluded one.
    if (!entity.isEnabled() || excluding.contains(entity.id()))
        return;
    if (entity.model) {
        // The inverse brings the entity into the space of `relativeTo`, and `transform` places it
        // from there. With plain shifts in x, a reference at 2, an entity at 5 and a transform of
        // 10 give 13. For the reference itself the relative part is the identity, so it is
        // skipped.
        const Float4x4 m = &entity == &relativeTo
            ? transform
            : transform * (relativeTo.worldMatrix().inverted() * entity.worldMatrix());
        // A point that does not project is left out, and the rest still count.
        const auto include = [&](Float3 p) {
            if (const auto point = projection.normalizedPoint(p))
                bounds.include(*point);
        };
        if (!picker.pick(entity, m, include) && entity.model->mesh) {
            // A rigid mesh: the corners of its own box, its children being measured on their own.
            const Scene3DBounds own = entity.model->mesh->bounds();
            if (!own.isEmpty()) {
                for (const Float3 corner : CanvasDeviceMeshPicker::boxCorners(own.min, own.max))
                    include(CanvasDeviceMeshPicker::placePoint(m, corner));
            }
        }
    }
    for (const auto &child : entity.children())
        accumulateScreenBounds(picker, *child, excluding, relativeTo, projection, transform, bounds);
}

CanvasDeviceProjection projection(const RegisteredBoard &board, double cropX, double cropWidth)
{
    CanvasDeviceProjection result;
    // The camera stands off along +z: looking at (0, 1, 0) from distance 5 puts it at (0, 1, 5).
    result.cameraPosition = board.cameraDesc.lookAt + Float3 { 0, 0, board.cameraDesc.distance };
    result.isPerspective = board.cameraProjection == CameraProjectionMode::perspective;
    result.verticalExtent = board.orthoHeight;
    result.fieldOfViewDegrees = board.perspectiveFOVDeg;
    result.textureSize = QSizeF(board.textureSize);
    result.cropX = cropX;
    result.cropWidth = cropWidth;
    return result;
}

std::optional<CanvasDeviceGeometry> deviceGeometry(CanvasDeviceMeshPicker &picker, const Scene3DEntity &measured,
    const Scene3DEntity &device, const QSet<std::uint64_t> &excluding, const CanvasDeviceProjection &projection,
    const Float4x4 &worldMatrix, Float3 positionOffset)
{
    ScreenBoundsAccumulator accumulator;
    // The walk starts at `measured` but places everything relative to `device`, so `worldMatrix`
    // must be that of the device even when its overlay plane is measured.
    accumulateScreenBounds(picker, measured, excluding, device, projection, worldMatrix, accumulator);
    const auto bounds = accumulator.rect();
    if (!bounds)
        return std::nullopt;
    // The scene shows the pose mirrored in x.
    const auto pivot = projection.normalizedPoint({ -positionOffset.x, positionOffset.y, positionOffset.z });
    if (!pivot)
        return std::nullopt;
    return CanvasDeviceGeometry { *bounds, projection, pivot };
}
