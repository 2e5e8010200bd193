#pragma once

#include <QRectF>
#include <QUuid>

// The move handle of the selected device, in canvas view points.
struct CanvasDeviceMoveTarget {
    QUuid artboardID;
    QUuid modelID;
    QRectF screenRect;
    friend bool operator==(const CanvasDeviceMoveTarget &, const CanvasDeviceMoveTarget &) = default;
};
