#pragma once

#include "platform/Color.h"

// A cone of light along the entity's -z; not drawn (see DirectionalLightComponent).
struct SpotLightComponent {
    Color color = Color::white();
    float intensity = 6740.94f; // lumen
    float innerAngleInDegrees = 45;
    float outerAngleInDegrees = 60;
    float attenuationRadius = 10;
    friend bool operator==(const SpotLightComponent &, const SpotLightComponent &) = default;
};
