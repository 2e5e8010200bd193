#pragma once

#include "render/CanvasDeviceProjection.h"

#include <QUuid>
#include <vector>

// One device of one artboard.
struct DeviceSelection {
    QUuid artboardID;
    QUuid deviceID;
    friend bool operator==(const DeviceSelection &, const DeviceSelection &) = default;
};

// A device under a board point; smaller depths are nearer the camera.
struct CanvasDeviceHit {
    DeviceSelection selection;
    CanvasDeviceProjection projection;
    float depth = 0;
    friend bool operator==(const CanvasDeviceHit &, const CanvasDeviceHit &) = default;
};

// Nearest first; hits of equal depth keep their collection order. Hits whose depth is
// not finite are dropped first: they have no place in a depth order.
void sortDeviceHits(std::vector<CanvasDeviceHit> &hits);
