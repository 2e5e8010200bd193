#pragma once

#include "platform/Color.h"

// The shadow that an artboard's rendered devices cast on its background.
// A default-built value is the default shadow style.
struct VXShadowStyle {
    bool enabled = true;
    float angleDeg = 20;
    // Offset length, a fraction of the composited image's height.
    float distance = 0.012f;
    // Gaussian sigma, a fraction of the composited image's height.
    float softness = 0.008f;
    float opacity = 0.35f;
    Color color = Color::black();

    static constexpr VXShadowStyle defaultStyle() { return {}; }

    friend bool operator==(const VXShadowStyle &, const VXShadowStyle &) = default;
};
