#pragma once

#include <cmath>
#include <limits>

// Artboard sizes and positions are scene units; what the user sees and exports is
// pixels. One conversion serves every place where the two meet.
inline constexpr int kPixelsPerSceneUnit = 800;
// The render density of the low preview quality: the same conversion at half the pixels.
inline constexpr int kLowQualityPixelsPerSceneUnit = kPixelsPerSceneUnit / 2;

// The longest side any conversion yields: far beyond any artboard, and small enough
// that sums, differences and doubles of it stay within a 64-bit integer (and the
// value itself within an int).
inline constexpr long long kMaxPixelLength = std::numeric_limits<int>::max();

// Scene units to whole pixels: × 800 in single precision, rounded half away from
// zero. Stored data can hold anything, so NaN gives 0 and lengths beyond
// ±kMaxPixelLength (infinities included) saturate instead of overflowing.
[[nodiscard]] inline long long pixelsFromSceneUnits(float units)
{
    const float pixels = units * float(kPixelsPerSceneUnit);
    if (std::isnan(pixels))
        return 0;
    if (pixels >= float(kMaxPixelLength))
        return kMaxPixelLength;
    if (pixels <= -float(kMaxPixelLength))
        return -kMaxPixelLength;
    return std::llround(pixels);
}

// Whole pixels to scene units.
[[nodiscard]] inline float sceneUnitsFromPixels(long long pixels)
{
    return float(double(pixels) / kPixelsPerSceneUnit);
}
