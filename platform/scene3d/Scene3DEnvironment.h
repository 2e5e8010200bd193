#pragma once

#include "platform/SimdTypes.h"

#include <memory>

class Scene3DEnvironmentMap;

// A studio environment in linear colours. With a map it is that image; without, a
// procedural vertical gradient with one soft key light above the front.
struct Scene3DEnvironment {
    Float3 zenithColor { 1.0f, 1.0f, 1.0f };
    Float3 horizonColor { 0.55f, 0.55f, 0.58f };
    Float3 nadirColor { 0.08f, 0.08f, 0.09f };
    Float3 keyLightDirection { 0.3f, 0.8f, 0.5f }; // towards the light
    Float3 keyLightColor { 3.0f, 3.0f, 3.0f };
    std::shared_ptr<const Scene3DEnvironmentMap> map;
    friend bool operator==(const Scene3DEnvironment &, const Scene3DEnvironment &) = default;

    static Scene3DEnvironment studio() { return {}; }
};
