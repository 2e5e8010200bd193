#pragma once

#include "render/devices/CanvasDeviceProjection.h"
#include "render/devices/DeviceSelection.h"

#include <vector>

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
