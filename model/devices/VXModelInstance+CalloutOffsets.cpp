/*
 * Converts a callout's offset between plane units and fractions of the screen as it appears after
 * the device's quarter turns. Both directions build the same frame from the callout's screen plane
 * and the device rotation, then pick a formula by the turn count. Each formula in one switch is
 * the inverse of the same case in the other, so they must be changed together.
 */
#include "model/devices/CalloutScreenQuarterTurns.h"
#include "model/devices/VXDuoConfiguration.h"
#include "model/devices/VXModelInstance.h"

#include <cmath>

namespace {

// The plane's width and height, the horizontal sign and the quarter-turn count; the sizes may be
// used as divisors when valid is true.
struct PlaneFrame {
    float w = 0, h = 0, s = 0;
    int q = 0;
    bool valid = false;
};

PlaneFrame planeFrame(const VXModelInstance &device, const VXCallout &callout)
{
    const auto plane = device.calloutPlaneConfig(callout.screenRole);
    PlaneFrame f;
    f.w = plane.size.x;
    f.h = plane.size.y;
    f.s = plane.flipHorizontal ? 1.0f : -1.0f;
    f.q = calloutScreenQuarterTurns(device.rotationEuler()).quarterTurns;
    // Zero, negative and NaN sizes all fail this test, and callers then return a zero offset.
    f.valid = f.w > 0 && f.h > 0;
    return f;
}

// Also turns the negative zero that the sign changes can produce into plain zero. NaN passes
// through.
float snapped(float value)
{
    return std::fabs(value) < 0.000001f ? 0.0f : value;
}

} // namespace

VXModelTransforms::OverlayPlaneConfig VXModelInstance::calloutPlaneConfig(VXScreenRole role) const
{
    // Roles other than cover get the inner plane; devices with a single plane ignore the role.
    if (assetName() == QLatin1String("iPhoneDuo"))
        return role == VXScreenRole::cover ? VXDuoConfiguration::coverScreenPlane()
                                           : VXDuoConfiguration::innerScreenPlane();
    return effectiveOverlayConfig();
}

Float2 VXModelInstance::normalizedCalloutOffset(const VXCallout &callout) const
{
    const PlaneFrame f = planeFrame(*this, callout);
    if (!f.valid)
        return { 0, 0 };
    const float u = callout.positionOffset.x / f.w;
    const float v = callout.positionOffset.y / f.h;
    Float2 r;
    // On a plane 0.08 by 0.12 with sign 1, the offset (0.02, 0.06) gives u = 0.25 and v = 0.5. One
    // quarter turn makes that (-0.5, 0.25).
    switch (f.q) {
    case 1:
        r = { -v, f.s * u };
        break;
    case 2:
        r = { -f.s * u, -v };
        break;
    case 3:
        r = { v, -f.s * u };
        break;
    default:
        r = { f.s * u, v };
        break;
    }
    return { snapped(r.x), snapped(r.y) };
}

// Takes just the screen role from the callout; its stored offset is not read.
Float2 VXModelInstance::calloutOffset(Float2 normalizedOffset, const VXCallout &callout) const
{
    const PlaneFrame f = planeFrame(*this, callout);
    if (!f.valid)
        return { 0, 0 };
    const float a = normalizedOffset.x, b = normalizedOffset.y;
    // The sign is 1 or -1, so multiplying by it again undoes it. With the plane above and one
    // turn, (-0.5, 0.25) returns to (0.02, 0.06).
    switch (f.q) {
    case 1:
        return { f.s * f.w * b, -f.h * a };
    case 2:
        return { -f.s * f.w * a, -f.h * b };
    case 3:
        return { -f.s * f.w * b, f.h * a };
    default:
        return { f.s * f.w * a, f.h * b };
    }
}
