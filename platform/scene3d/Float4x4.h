#pragma once

#include "platform/SimdTypes.h"

// A 4×4 single-precision matrix in column-major order, the layout OpenGL reads.
struct Float4x4 {
    float m[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    friend bool operator==(const Float4x4 &, const Float4x4 &) = default;

    static Float4x4 identity() { return {}; }
    // Scale first, then rotation, then translation.
    static Float4x4 fromTranslationRotationScale(Float3 translation, Quatf rotation, Float3 scale);
    // Right-handed, looking along -z, clip depth -1…1.
    static Float4x4 perspective(float verticalFovRadians, float aspect, float nearZ, float farZ);
    static Float4x4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);

    [[nodiscard]] float at(int row, int column) const { return m[column * 4 + row]; }
    float &at(int row, int column) { return m[column * 4 + row]; }
    [[nodiscard]] Float3 transformPoint(Float3 p) const;
    [[nodiscard]] Float3 transformVector(Float3 v) const;
    // The identity for a singular matrix, whose inverse does not exist.
    [[nodiscard]] Float4x4 inverted() const;
    [[nodiscard]] Float4x4 transposed() const;
    friend Float4x4 operator*(const Float4x4 &a, const Float4x4 &b);
};
