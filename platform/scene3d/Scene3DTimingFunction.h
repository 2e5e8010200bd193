#pragma once

#include "platform/SimdTypes.h"

// An easing curve from (0, 0) to (1, 1) shaped by two control points, the cubic Bézier
// of CSS and of the design's move animations. The curve's height may leave 0…1 when a
// control point does (an overshoot); its time coordinate must not.
struct Scene3DTimingFunction {
    Float2 control1 { 0, 0 };
    Float2 control2 { 1, 1 };
    friend bool operator==(const Scene3DTimingFunction &, const Scene3DTimingFunction &) = default;

    static Scene3DTimingFunction linear() { return {}; }
    // Time coordinates are clamped to 0…1 so that the curve stays a function of time.
    static Scene3DTimingFunction cubicBezier(Float2 control1, Float2 control2);

    // The eased fraction at a time fraction; times outside 0…1 are clamped.
    [[nodiscard]] double value(double time) const;
};
