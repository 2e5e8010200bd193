#pragma once

#include "platform/SimdTypes.h"

#include <QString>

// What the engine's image-based light is made from and how it is turned.
struct LightingConfig {
    // The environment resource, shipped as the folder "<hdrName>.skybox".
    QString hdrName;
    float intensityExponent = 0;
    // Orientation of the light in degrees about x, y and z (x turned first).
    Float3 eulerDegrees;
    friend bool operator==(const LightingConfig &, const LightingConfig &) = default;

    static LightingConfig defaultConfig() { return { QStringLiteral("studio"), 0.01f, { 180, 180, 0 } }; }
};
