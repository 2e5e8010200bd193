#pragma once

#include "platform/Color.h"

// A light along the entity's -z. Scenes are lit by image-based light alone, so the
// renderer does not draw it; the engine strips it from loaded devices.
struct DirectionalLightComponent {
    Color color = Color::white();
    float intensity = 2145.7f; // lux
    friend bool operator==(const DirectionalLightComponent &, const DirectionalLightComponent &) = default;
};
