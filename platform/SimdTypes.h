#pragma once

#include <cmath>

// Small vector and quaternion values with 32-bit components, as the model stores them.
struct Float2 {
    float x = 0, y = 0;
    friend bool operator==(const Float2 &, const Float2 &) = default;
};

struct Float3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Float3 &, const Float3 &) = default;
    friend Float3 operator+(Float3 a, Float3 b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
    friend Float3 operator-(Float3 a, Float3 b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
    friend Float3 operator*(Float3 a, float s) { return { a.x * s, a.y * s, a.z * s }; }
    [[nodiscard]] float dot(Float3 o) const { return x * o.x + y * o.y + z * o.z; }
    [[nodiscard]] Float3 cross(Float3 o) const { return { y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x }; }
    [[nodiscard]] float length() const { return std::sqrt(dot(*this)); }
};

struct Float4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const Float4 &, const Float4 &) = default;
};

// A rotation quaternion (x, y, z imaginary, w real).
struct Quatf {
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(const Quatf &, const Quatf &) = default;

    static Quatf identity() { return { 0, 0, 0, 1 }; }
    static Quatf axisAngle(Float3 axis, float radians);
    // Rz(z) · Ry(y) · Rx(x): x acts first. Not normalised further.
    static Quatf fromEulerRadians(float x, float y, float z);
    // Inverse of fromEulerRadians within the principal ranges.
    [[nodiscard]] Float3 eulerAngles() const;

    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    // The identity when the length is zero.
    [[nodiscard]] Quatf normalized() const;
    [[nodiscard]] Quatf conjugate() const { return { -x, -y, -z, w }; }
    [[nodiscard]] float dot(const Quatf &o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    [[nodiscard]] Float3 act(Float3 v) const;
    friend Quatf operator*(const Quatf &a, const Quatf &b);
};
