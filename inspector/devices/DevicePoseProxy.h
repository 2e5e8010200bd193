#pragma once

#include "platform/SimdTypes.h"

#include <vector>

struct VXDevicePosePreset;

// A coarse polyhedral stand-in for a device family in a pose preset, for the pose
// buttons' pictures: not the real model, only its silhouette and facing panels.
namespace DevicePoseProxy {

enum class Surface { body, edge, screen };

struct Face {
    std::vector<Float3> points;
    Float3 normal;
    Surface surface = Surface::body;
};

// The aspect used: clamped to 0.01 … 100, 0.5 for anything not finite and positive.
[[nodiscard]] float aspect(float screenAspect);
// Every face of the stand-in, turned into the preset's pose (x right, y up, z to the viewer).
[[nodiscard]] std::vector<Face> faces(const VXDevicePosePreset &preset, float screenAspect);
// The faces that point at the viewer, farthest first (a stable sort on mean depth).
[[nodiscard]] std::vector<Face> visibleFaces(const std::vector<Face> &faces);

} // namespace DevicePoseProxy
