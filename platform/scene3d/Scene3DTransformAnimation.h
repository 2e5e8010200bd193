#pragma once

#include "platform/scene3d/Scene3DTimingFunction.h"
#include "platform/scene3d/Scene3DTransform.h"

#include <optional>

// A running move of one entity's local transform from `from` to `to`.
struct Scene3DTransformAnimation {
    Scene3DTransform from;
    Scene3DTransform to;
    // Seconds; a move of no length lands on `to` at its first update.
    double duration = 0;
    Scene3DTimingFunction timing;
    // Media time of the first update after the move was started.
    std::optional<double> startTime;

    // The transform `elapsed` seconds into the move: translation and scale blend
    // linearly, rotation along the shorter great arc; eased values beyond 1 overshoot.
    [[nodiscard]] Scene3DTransform valueAt(double elapsed) const;
    [[nodiscard]] bool isFinished(double elapsed) const { return !(elapsed < duration); }
};
