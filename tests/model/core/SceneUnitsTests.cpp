#include "model/core/SceneUnits.h"

#include <gtest/gtest.h>
#include <limits>

TEST(SceneUnits, PixelsRoundHalvesAwayFromZeroAndSaturate)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float units;
        long long pixels;
    };
    const Case cases[] = {
        { 1.5075f, 1206 },
        { 3.2775f, 2622 },
        { 1.0f / 64, 13 }, // exactly 12.5 pixels
        { -1.0f / 64, -13 },
        { 0, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
        { inf, kMaxPixelLength },
        { -inf, -kMaxPixelLength },
        { 1e30f, kMaxPixelLength },
        { -1e30f, -kMaxPixelLength },
        { std::numeric_limits<float>::max(), kMaxPixelLength },
    };
    for (const Case &c : cases)
        EXPECT_EQ(pixelsFromSceneUnits(c.units), c.pixels) << c.units;
}

TEST(SceneUnits, PixelsToUnitsAndBack)
{
    for (long long pixels : { 1LL, 1206LL, 2622LL, 16384LL, -64LL })
        EXPECT_EQ(pixelsFromSceneUnits(sceneUnitsFromPixels(pixels)), pixels);
    EXPECT_EQ(sceneUnitsFromPixels(800), 1.0f);
    EXPECT_EQ(kLowQualityPixelsPerSceneUnit * 2, kPixelsPerSceneUnit);
}
