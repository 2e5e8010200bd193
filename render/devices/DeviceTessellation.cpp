/*
 * Scales a model's screen to export pixels, then uses that scale to find the fewest facets that
 * keep an arc within the allowed gap, up to a cap.
 */
#include "render/devices/DeviceTessellation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int DeviceTessellation::arcSegments(double radiusPixels, double sweepRadians)
{
    // A radius under half the allowed gap would take the acos below out of its domain and give
    // NaN.
    if (!std::isfinite(radiusPixels) || !std::isfinite(sweepRadians) || !(sweepRadians > 0)
        || radiusPixels <= maxSagittaPixels)
        return 1;
    const double quarters = std::min(sweepRadians / (std::numbers::pi / 2), 4.0);
    const int cap = std::max(1, int(std::ceil(maxQuarterSegments * quarters)));
    // A chord turning through t stands r(1 - cos(t/2)) away from its arc.
    const double step = 2 * std::acos(1 - maxSagittaPixels / radiusPixels);
    // A 100-pixel quarter arc gives 12.4, so 13 facets; the 1e-9 stops rounding error adding one
    // to a whole quotient.
    return int(std::clamp(std::ceil(sweepRadians / step - 1e-9), 1.0, double(cap)));
}

double DeviceTessellation::sagittaPixels(double radiusPixels, double sweepRadians, int segments)
{
    return radiusPixels * (1 - std::cos(sweepRadians / std::max(segments, 1) / 2));
}

double DeviceTessellation::pixelsPerUnit(const VXModelTransforms::OverlayPlaneConfig &config)
{
    const double longSide = std::max(std::abs(double(config.size.x)), std::abs(double(config.size.y)))
        * std::abs(double(config.overscanFactor));
    // With scale 0, cornerSegments returns one facet for any finite radius.
    if (!std::isfinite(longSide) || !(longSide > 0))
        return 0;
    return exportLongSidePixels / longSide;
}

int DeviceTessellation::cornerSegments(float radius, double pixelsPerUnit)
{
    return arcSegments(double(radius) * pixelsPerUnit, std::numbers::pi / 2);
}
