/*
 * Converts between a transform's separate parts and a matrix that holds the axes in its first
 * three columns and the translation in the fourth. Going back, the column lengths give the scale,
 * and the columns divided by it give the axes for the quaternion.
 */
#include "platform/scene3d/Scene3DTransform.h"

#include "platform/scene3d/Float4x4.h"

#include <cmath>

Float4x4 Scene3DTransform::matrix() const
{
    return Float4x4::fromTranslationRotationScale(translation, rotation, scale);
}

Scene3DTransform Scene3DTransform::fromMatrix(const Float4x4 &m)
{
    const Float3 x { m.at(0, 0), m.at(1, 0), m.at(2, 0) };
    const Float3 y { m.at(0, 1), m.at(1, 1), m.at(2, 1) };
    const Float3 z { m.at(0, 2), m.at(1, 2), m.at(2, 2) };
    Float3 scale { x.length(), y.length(), z.length() };
    // A negative triple product means left-handed axes, which no rotation can express; negating
    // one scale turns the divided axes right-handed.
    if (x.cross(y).dot(z) < 0)
        scale.x = -scale.x;
    Scene3DTransform result;
    result.translation = { m.at(0, 3), m.at(1, 3), m.at(2, 3) };
    result.scale = scale;
    // With a scale of zero an axis has no direction to recover, so the rotation keeps its default.
    if (scale.x != 0 && scale.y != 0 && scale.z != 0)
        result.rotation = quaternionFromAxes(x * (1 / scale.x), y * (1 / scale.y), z * (1 / scale.z));
    return result;
}

// Each branch divides by a component that is large in its case, never one near zero. A half turn
// about x has trace -1 and takes the second branch: s is 4 and the result is (1, 0, 0, 0).
Quatf quaternionFromAxes(Float3 x, Float3 y, Float3 z)
{
    const float trace = x.x + y.y + z.z;
    Quatf q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = { (y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, s / 4 };
    } else if (x.x > y.y && x.x > z.z) {
        const float s = std::sqrt(1 + x.x - y.y - z.z) * 2;
        q = { s / 4, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s };
    } else if (y.y > z.z) {
        const float s = std::sqrt(1 + y.y - x.x - z.z) * 2;
        q = { (y.x + x.y) / s, s / 4, (z.y + y.z) / s, (z.x - x.z) / s };
    } else {
        const float s = std::sqrt(1 + z.z - x.x - y.y) * 2;
        q = { (z.x + x.z) / s, (z.y + y.z) / s, s / 4, (x.y - y.x) / s };
    }
    return q.normalized();
}
