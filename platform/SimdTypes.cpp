/*
 * Quaternion arithmetic for rotations, with the vector part in x, y, z and the scalar in w. Angles
 * are in radians, and a zero length gives the identity instead of a division by zero.
 */
#include "platform/SimdTypes.h"

Quatf Quatf::axisAngle(Float3 axis, float radians)
{
    const float len = axis.length();
    if (len == 0)
        return identity();
    // Dividing by the length here lets the axis have any length but zero.
    const float s = std::sin(radians / 2) / len;
    return { axis.x * s, axis.y * s, axis.z * s, std::cos(radians / 2) };
}

Quatf Quatf::fromEulerRadians(float x, float y, float z)
{
    const float sx = std::sin(x / 2), cx = std::cos(x / 2);
    const float sy = std::sin(y / 2), cy = std::cos(y / 2);
    const float sz = std::sin(z / 2), cz = std::cos(z / 2);
    // The product z * y * x written out: the turn about x is applied first, then y, then z.
    return { cz * cy * sx - sz * sy * cx, cz * sy * cx + sz * cy * sx, sz * cy * cx - cz * sy * sx,
        cz * cy * cx + sz * sy * sx };
}

Float3 Quatf::eulerAngles() const
{
    const Quatf q = normalized();
    const float s = 2 * (q.w * q.y - q.z * q.x);
    // One unit in the last place below the float nearest π/2, as stored rotations expect.
    constexpr float halfPi = 1.5707963f;
    // Near a quarter turn about y, the x and z turns share one axis, so x is set to 0 and z takes
    // both. This also keeps a sine rounded past 1 away from asin().
    if (std::fabs(s) > 0.99999f) {
        if (s > 0)
            return { 0, halfPi, -2 * std::atan2(q.x, q.w) };
        return { 0, -halfPi, 2 * std::atan2(q.x, q.w) };
    }
    return { std::atan2(2 * (q.w * q.x + q.y * q.z), 1 - 2 * (q.x * q.x + q.y * q.y)), std::asin(s),
        std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.y * q.y + q.z * q.z)) };
}

Quatf Quatf::normalized() const
{
    const float len = length();
    if (len == 0)
        return identity();
    return { x / len, y / len, z / len, w / len };
}

Quatf operator*(const Quatf &a, const Quatf &b)
{
    return { a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z };
}

Float3 Quatf::act(Float3 v) const
{
    const Quatf p { v.x, v.y, v.z, 0 };
    // Keeps the vector's length only for a unit quaternion; one of length 2 would make it four
    // times as long.
    const Quatf r = (*this) * p * conjugate();
    return { r.x, r.y, r.z };
}
