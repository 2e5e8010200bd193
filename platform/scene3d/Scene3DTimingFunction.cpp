#include "platform/scene3d/Scene3DTimingFunction.h"

#include <algorithm>
#include <cmath>

namespace {

// One coordinate of the cubic through 0, a, b, 1 at parameter s.
double bezier(double a, double b, double s)
{
    const double r = 1 - s;
    return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
}

double bezierSlope(double a, double b, double s)
{
    const double r = 1 - s;
    return 3 * r * r * a + 6 * r * s * (b - a) + 3 * s * s * (1 - b);
}

} // namespace

Scene3DTimingFunction Scene3DTimingFunction::cubicBezier(Float2 control1, Float2 control2)
{
    control1.x = std::clamp(control1.x, 0.0f, 1.0f);
    control2.x = std::clamp(control2.x, 0.0f, 1.0f);
    return { control1, control2 };
}

double Scene3DTimingFunction::value(double time) const
{
    if (!(time > 0))
        return 0;
    if (time >= 1)
        return 1;
    const double ax = control1.x, bx = control2.x;
    // With both time coordinates in 0…1 the curve's time rises monotonically, so the
    // parameter for `time` is unique: Newton steps, with bisection where they stall.
    double s = time;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(ax, bx, s) - time;
        if (std::fabs(error) < 1e-9)
            return bezier(control1.y, control2.y, s);
        const double slope = bezierSlope(ax, bx, s);
        if (std::fabs(slope) < 1e-6)
            break;
        s = std::clamp(s - error / slope, 0.0, 1.0);
    }
    double lo = 0, hi = 1;
    s = time;
    for (int i = 0; i < 60; ++i) {
        const double x = bezier(ax, bx, s);
        if (std::fabs(x - time) < 1e-9)
            break;
        (x < time ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(control1.y, control2.y, s);
}
