#pragma once

#include "canvas/input/CanvasDeviceRotationKind.h"

#include <QRectF>
#include <QUuid>

// A rotate or tilt handle of the selected device, in canvas view points.
struct CanvasDeviceRotationTarget {
    QUuid artboardID;
    QUuid modelID;
    CanvasDeviceRotationKind kind = CanvasDeviceRotationKind::spin;
    QRectF screenRect;
    friend bool operator==(const CanvasDeviceRotationTarget &, const CanvasDeviceRotationTarget &) = default;
};
