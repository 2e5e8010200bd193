#pragma once

#include "platform/SimdTypes.h"

// How far a device's screen is turned as the viewer sees it.
struct ScreenQuarterTurns {
    // 0 to 3.
    int quarterTurns = 0;
    // The rounded count before it is reduced modulo 4.
    float unreducedTurns = 0;
};

// From a device's stored Euler rotation (radians).
[[nodiscard]] ScreenQuarterTurns calloutScreenQuarterTurns(Float3 rotationEuler);
