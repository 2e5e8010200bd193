#pragma once

#include "platform/SimdTypes.h"

struct Float4x4;

// A local transform: scale, then rotation, then translation.
struct Scene3DTransform {
    Float3 translation;
    Quatf rotation;
    Float3 scale{1, 1, 1};
    friend bool operator==(const Scene3DTransform &, const Scene3DTransform &) = default;

    [[nodiscard]] Float4x4 matrix() const;
};
