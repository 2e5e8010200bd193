#pragma once

#include "platform/SimdTypes.h"

// Maps texture coordinates before lookup: scale, then rotation (radians), then offset.
struct Scene3DTextureTransform {
    Float2 offset;
    Float2 scale { 1, 1 };
    float rotation = 0;
    friend bool operator==(const Scene3DTextureTransform &, const Scene3DTextureTransform &) = default;
};
