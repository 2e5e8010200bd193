#pragma once

// Scales the renderer's own studio lighting for this entity and its descendants
// wherever no image-based light reaches them; the nearest ancestor's setting holds.
struct EnvironmentLightingConfigurationComponent {
    float environmentLightingWeight = 1;
    friend bool operator==(
        const EnvironmentLightingConfigurationComponent &, const EnvironmentLightingConfigurationComponent &)
        = default;
};
