#pragma once

#include "render/devices/CanvasDeviceProjection.h"

#include <QPointF>
#include <QRectF>
#include <optional>

// Where a device lies in its board's picture, in normalised board coordinates.
struct CanvasDeviceGeometry {
    QRectF bounds;
    CanvasDeviceProjection projection;
    std::optional<QPointF> pivot;
    friend bool operator==(const CanvasDeviceGeometry &, const CanvasDeviceGeometry &) = default;
};
