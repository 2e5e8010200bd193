#pragma once

#include "platform/Color.h"

// A light at the entity's origin; not drawn (see DirectionalLightComponent).
struct PointLightComponent {
    Color color = Color::white();
    float intensity = 26963.76f; // lumen
    float attenuationRadius = 10;
    friend bool operator==(const PointLightComponent &, const PointLightComponent &) = default;
};
