#pragma once

#include "model/devices/VXModelTransforms.h"
#include "platform/SimdTypes.h"

#include <memory>

struct Mesh3D;
struct Scene3DTransform;

// How a device's overlay configuration shapes and places its screen overlay plane, in
// the space of the device's screen entity.
struct ScreenOverlayGeometry {
    float width = 0;
    float height = 0;
    float cornerRadius = 0;
    // Facets of each corner, fine enough for the export size.
    int cornerSegments = 8;
    Quatf rotation;
    Float3 translation;
    // Without flipHorizontal the plane is mirrored along x, so the picture reads the
    // right way round on a screen that faces the camera.
    Float3 scale { 1, 1, 1 };

    [[nodiscard]] static ScreenOverlayGeometry from(const VXModelTransforms::OverlayPlaneConfig &config);
    // A plane in x-y facing +z.
    [[nodiscard]] std::shared_ptr<const Mesh3D> makeMesh() const;
    [[nodiscard]] Scene3DTransform transform() const;
};
