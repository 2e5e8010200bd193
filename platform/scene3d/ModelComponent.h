#pragma once

#include "platform/scene3d/Scene3DMaterial.h"
#include "platform/scene3d/Scene3DTransform.h"

#include <memory>
#include <vector>

struct Mesh3D;

// A mesh drawn with materials picked by each submesh's material index.
// A submesh whose index is past the list uses the last material; an empty list draws
// with a default physically based material.
// A skinned mesh is posed by `jointTransforms`, the local transform of each joint
// of the mesh's skin in its order; while the list does not match the skin, the mesh
// shows its bind pose.
struct ModelComponent {
    std::shared_ptr<const Mesh3D> mesh;
    std::vector<Scene3DMaterial> materials;
    std::vector<Scene3DTransform> jointTransforms;
};
