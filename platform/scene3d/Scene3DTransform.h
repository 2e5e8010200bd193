#pragma once

#include "platform/SimdTypes.h"

struct Float4x4;

// A local transform: scale, then rotation, then translation.
struct Scene3DTransform {
    Float3 translation;
    Quatf rotation;
    Float3 scale { 1, 1, 1 };
    friend bool operator==(const Scene3DTransform &, const Scene3DTransform &) = default;

    [[nodiscard]] Float4x4 matrix() const;
    // The scale, rotation and translation of an affine matrix without shear; a mirrored
    // matrix comes back with a negative x scale.
    [[nodiscard]] static Scene3DTransform fromMatrix(const Float4x4 &matrix);
};

// The rotation whose columns are the given orthonormal axes.
[[nodiscard]] Quatf quaternionFromAxes(Float3 x, Float3 y, Float3 z);
