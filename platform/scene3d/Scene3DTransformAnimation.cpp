/*
 * Blends two transforms part by part, with one eased fraction of the elapsed time shared by
 * translation, rotation and scale.
 */
#include "platform/scene3d/Scene3DTransformAnimation.h"

#include <cmath>

namespace {

Float3 blend(Float3 a, Float3 b, float t)
{
    return a + (b - a) * t;
}

// Spherical blend that also extrapolates past either end for an overshooting curve.
Quatf slerp(Quatf a, Quatf b, float t)
{
    a = a.normalized();
    b = b.normalized();
    float cosine = a.dot(b);
    // A quaternion and its negative are the same rotation; flipping one keeps the blend on the
    // shorter arc.
    if (cosine < 0) {
        b = { -b.x, -b.y, -b.z, -b.w };
        cosine = -cosine;
    }
    float wa = 1 - t, wb = t;
    // Nearly equal rotations keep the linear weights, because the sine divided by below approaches
    // zero there.
    if (cosine < 0.9995f) {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        wa = std::sin((1 - t) * angle) / sine;
        wb = std::sin(t * angle) / sine;
    }
    return Quatf { wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w }.normalized();
}

} // namespace

Scene3DTransform Scene3DTransformAnimation::valueAt(double elapsed) const
{
    // Tested first, so a duration of zero is never divided by and the move ends on `to` exactly.
    if (isFinished(elapsed))
        return to;
    const float t = float(timing.value(elapsed / duration));
    return { blend(from.translation, to.translation, t), slerp(from.rotation, to.rotation, t),
        blend(from.scale, to.scale, t) };
}
