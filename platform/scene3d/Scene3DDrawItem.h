#pragma once

#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/ImageBasedLightComponent.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DMaterial.h"

#include <memory>
#include <vector>

// One submesh as it will be drawn: its geometry, placement, material and light, copied
// out of the entity tree. It holds its mesh and textures, so an equal item always
// draws the same pixels.
struct Scene3DDrawItem {
    std::shared_ptr<const Mesh3D> mesh;
    Float4x4 world;
    Mesh3DSubmesh submesh;
    Scene3DMaterial material;
    ImageBasedLightComponent light;
    Float4x4 environmentFromWorld;
    // Scales the renderer's own studio where no image-based light reaches the item.
    float environmentWeight = 1;
    // The posed skin's joint matrices; empty for a mesh drawn unskinned.
    std::vector<Float4x4> joints;
    // Distance along the view, for sorting transparent items.
    float depth = 0;

    [[nodiscard]] bool isTransparent() const;
    friend bool operator==(const Scene3DDrawItem &, const Scene3DDrawItem &) = default;
};
