#pragma once

#include "platform/SimdTypes.h"
#include "platform/scene3d/Scene3DMaterial.h"
#include "platform/scene3d/Scene3DTransform.h"

#include <memory>
#include <vector>

struct Mesh3D;
class Scene3DEntity;

// A mesh drawn with materials picked by each mesh part's material index.
// A part whose index is past the list uses the last material; an empty list draws
// with a default physically based material.
// A skinned mesh is posed by `jointTransforms`, the local transform of each joint
// of the mesh's skin in its order; while the list does not match the skin, the mesh
// shows its bind pose.
struct ModelComponent {
    std::shared_ptr<const Mesh3D> mesh;
    std::vector<Scene3DMaterial> materials;
    std::vector<Scene3DTransform> jointTransforms;
};

enum class CameraProjection { perspective, orthographic };

// A camera looks along its entity's -z with +y up.
struct CameraComponent {
    CameraProjection projection = CameraProjection::perspective;
    float fieldOfViewDegrees = 60; // vertical, perspective only
    float viewHeight = 2;          // visible height in scene units, orthographic only
    float nearClip = 0.01f;
    float farClip = 100;
    friend bool operator==(const CameraComponent &, const CameraComponent &) = default;
};

// A procedural studio environment: a vertical gradient with one soft key light
// above the front. Rotated by the world rotation of the entity that holds it.
struct Scene3DEnvironment {
    Float3 zenithColor{1.0f, 1.0f, 1.0f};
    Float3 horizonColor{0.55f, 0.55f, 0.58f};
    Float3 nadirColor{0.08f, 0.08f, 0.09f};
    Float3 keyLightDirection{0.3f, 0.8f, 0.5f}; // towards the light
    Float3 keyLightColor{3.0f, 3.0f, 3.0f};
    friend bool operator==(const Scene3DEnvironment &, const Scene3DEnvironment &) = default;

    static Scene3DEnvironment studio() { return {}; }
};

// Lights the scene from an environment; brightness is scaled by 2^intensityExponent.
struct ImageBasedLightComponent {
    Scene3DEnvironment environment = Scene3DEnvironment::studio();
    float intensityExponent = 0;
    friend bool operator==(const ImageBasedLightComponent &, const ImageBasedLightComponent &) = default;
};

// Makes this entity and its descendants take their light from the named entity's
// image-based light. Without a receiver, the first image-based light in the drawn
// tree lights everything.
struct ImageBasedLightReceiverComponent {
    std::weak_ptr<const Scene3DEntity> imageBasedLight;
};
