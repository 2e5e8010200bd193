#pragma once

#include "platform/scene3d/Float4x4.h"
#include "render/devices/CanvasDeviceGeometry.h"
#include "render/devices/CanvasDeviceHit.h"

#include <QPointF>
#include <QSet>
#include <QUuid>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

class CanvasDeviceMeshPicker;
class Scene3DEntity;

// A device whose scene is up to date, as the hit test may pick it.
struct PickableDevice {
    QUuid deviceID;
    const Scene3DEntity *entity = nullptr;
    Float4x4 worldMatrix;
};

// The normalised rectangle the accumulated points span; minX stays +∞ while none projects.
struct ScreenBoundsAccumulator {
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    void include(QPointF p);
    // Only a rectangle of positive width and height counts as geometry.
    [[nodiscard]] std::optional<QRectF> rect() const;
};

// The hits of one pick candidate: the ray through (x, y) against each device in order,
// nearest first. Empty for a degenerate camera or texture.
std::vector<CanvasDeviceHit> hitTestCandidate(CanvasDeviceMeshPicker &picker, const QUuid &artboardID,
    const CanvasDeviceProjection &projection, double x, double y, const std::vector<PickableDevice> &devices);

// Widens the accumulator by the projected bounds points of the enabled entities under
// `entity` (a skinned mesh's posed joint boxes, else the corners of the entity's own mesh
// box), skipping excluded entities with their descendants. Each entity is placed by
// `transform` times its transform relative to `relativeTo`.
void accumulateScreenBounds(CanvasDeviceMeshPicker &picker, const Scene3DEntity &entity,
    const QSet<std::uint64_t> &excluding, const Scene3DEntity &relativeTo, const CanvasDeviceProjection &projection,
    const Float4x4 &transform, ScreenBoundsAccumulator &bounds);

struct RegisteredBoard;

// The board's camera and texture as the canvas sees them, with the given crop in pixels.
[[nodiscard]] CanvasDeviceProjection projection(const RegisteredBoard &board, double cropX, double cropWidth);

// Where a device lies in its board's picture: the projected box of `measured` (the
// device entity, or its overlay plane for a UI-only device) placed relative to `device`
// by the device's world matrix, and the projected pivot at the device's mirrored
// position offset. None when nothing projects to an area or the pivot does not project.
[[nodiscard]] std::optional<CanvasDeviceGeometry> deviceGeometry(CanvasDeviceMeshPicker &picker,
    const Scene3DEntity &measured, const Scene3DEntity &device, const QSet<std::uint64_t> &excluding,
    const CanvasDeviceProjection &projection, const Float4x4 &worldMatrix, Float3 positionOffset);
