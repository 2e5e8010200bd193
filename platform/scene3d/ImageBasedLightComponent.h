#pragma once

#include "platform/scene3d/Scene3DEnvironment.h"

// Lights the scene from an environment, rotated by the world rotation of the entity
// that holds it; brightness is scaled by 2^intensityExponent.
struct ImageBasedLightComponent {
    Scene3DEnvironment environment = Scene3DEnvironment::studio();
    float intensityExponent = 0;
    friend bool operator==(const ImageBasedLightComponent &, const ImageBasedLightComponent &) = default;
};
