/*
 * Pins down the column arithmetic for board textures that are widened to one or both sides, with
 * tables of cases run through static functions. The steps build on one another: an aspect gives
 * the width of an extent, the extents give the visible fraction, the fraction gives a padded range
 * of columns, and the content divided by that range gives the scale. The tables also fix what
 * happens with missing, negative, oversized and non-numeric input.
 */
#include "render/board/SpanCoordinator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The results follow ceil(aspect × height − 0.001) plus a blend band of width / 25, at most 20,
// all limited to the width. For 50 × 100 and 0.3 that is 30 + 2 = 32. The small deduction matters
// there: 0.3f is slightly above 0.3, so the bare product would round up to 31.
TEST(SpanCoordinatorTest, BandWidthTakesTheLargerUsableAspectAndNeverExceedsTheWidth)
{
    struct Case {
        const char *name;
        int w;
        int h;
        std::optional<float> left;
        std::optional<float> right;
        int expected;
    };
    const Case cases[] = {
        { "one side only: ceil(0.25 × 2796 − 0.001) + 20", 1290, 2796, std::nullopt, 0.25f, 719 },
        { "the larger of two aspects", 1290, 2796, 0.1f, 0.25f, 719 },
        { "larger aspect on the left", 1290, 2796, 0.25f, 0.1f, 719 },
        { "board aspect fills the board", 1290, 2796, 0.4614f, std::nullopt, 1290 },
        { "aspect 10 on a small board", 100, 100, 10.0f, std::nullopt, 100 },
        { "small board: width / 25 added", 50, 100, 0.3f, std::nullopt, 32 },
        { "width below 25 adds nothing", 24, 1000, 0.01f, std::nullopt, 10 },
        { "no aspects", 1290, 2796, std::nullopt, std::nullopt, 0 },
        { "NaN and infinity count as absent", 1290, 2796, nan, inf, 0 },
        { "zero and negative count as absent", 1290, 2796, 0.0f, -0.5f, 0 },
        { "NaN beside a usable aspect", 1290, 2796, nan, 0.25f, 719 },
        { "no width", 0, 2796, 0.25f, 0.25f, 0 },
        { "no height", 1290, 0, 0.25f, 0.25f, 0 },
        { "negative size", -5, 100, 0.25f, 0.25f, 0 },
        { "a product just above a whole number is taken down to it", 2000, 1, 699.0005f, std::nullopt, 719 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpanCoordinator::bandWidthPx(c.w, c.h, c.left, c.right), c.expected) << c.name;
}

// The visible part leaves out the extents and, beside an extent, a blend band as well. With 1690
// columns and 200 on both sides, the content is 1290 and the visible part starts at 200 + 20 = 220
// and is 1290 − 40 = 1250 wide. The crop starts 3 columns earlier and is 6 wider: 217 and 1256. If
// the extents leave no content, one column still counts as visible.
TEST(SpanCoordinatorTest, VisibleFractionAndColumnsOfWidenedTextures)
{
    struct Case {
        const char *name;
        int W;
        int l;
        int r;
        float start;
        float width;
        int cropX;
        int cropWidth;
    };
    const Case cases[] = {
        // 1290 content columns, a 20-column band inside each extent.
        { "both sides", 1690, 200, 200, 220.0f / 1690, 1250.0f / 1690, 217, 1256 },
        { "left only", 1000, 100, 0, 0.12f, 0.88f, 117, 883 },
        { "right only", 1000, 0, 100, 0.0f, 0.88f, 0, 886 },
        { "no extents", 1290, 0, 0, 0.0f, 1.0f, 0, 1290 },
        // Content below 500 columns: the band is content / 25 in whole columns.
        { "narrow content", 600, 100, 100, 116.0f / 600, 368.0f / 600, 113, 375 },
        { "extents cover the texture", 1000, 600, 600, 0.6f, 0.001f, 597, 7 },
        { "extents beyond the texture", 100, 50, 60, 0.5f, 0.01f, 47, 7 },
        { "empty texture counts as one column", 0, 0, 0, 0.0f, 1.0f, 0, 1 },
        { "a negative extent counts as none", 1000, -100, 300, 0.0f, 0.68f, 0, 686 },
    };
    for (const Case &c : cases) {
        const auto fraction = SpanCoordinator::visibleFraction(c.W, c.l, c.r);
        EXPECT_FLOAT_EQ(fraction.start, c.start) << c.name;
        EXPECT_FLOAT_EQ(fraction.width, c.width) << c.name;
        // Fed with the fraction just computed, not with the expected one, so the two functions are
        // checked as the chain they form.
        const auto columns = SpanCoordinator::pixelColumns(c.W, fraction.start, fraction.width);
        EXPECT_EQ(columns, (SpanCoordinator::Columns { c.cropX, c.cropWidth })) << c.name;
    }
}

// Start and width are first limited to 0 … 1, then padded by 3 columns in front and 6 in the
// width, then cut to the texture. For 100 columns, 0.99 and 0.5, the crop starts at 99 − 3 = 96
// and has 4 columns left. At the left edge the lost padding is not taken off the width: 0.01 and
// 0.5 give 0 and 50 + 6 = 56.
TEST(SpanCoordinatorTest, PixelColumnsLimitFractionsAndStayInsideTheTexture)
{
    struct Case {
        const char *name;
        int W;
        float start;
        float width;
        SpanCoordinator::Columns expected;
    };
    const Case cases[] = {
        { "fractions beyond 0 … 1", 100, -0.5f, 2.0f, { 0, 100 } },
        { "padding cut at the right edge", 100, 0.99f, 0.5f, { 96, 4 } },
        { "start at the very end", 100, 1.5f, 0.0f, { 97, 3 } },
        { "padding cut at the left edge", 100, 0.01f, 0.5f, { 0, 56 } },
        { "negative width", 100, 0.5f, -1.0f, { 47, 6 } },
        { "start above 1, width below 0", 1000, 1.5f, -0.2f, { 997, 3 } },
        { "not a number counts as 0", 100, nan, nan, { 0, 6 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpanCoordinator::pixelColumns(c.W, c.start, c.width), c.expected) << c.name;
}

// The range is the content without the extents, divided by the padded crop: a right extent of 100
// on 1000 columns gives 900 / 886. Where the extents leave no content, the answer is a neutral 1
// and not 0 or a negative scale.
TEST(SpanCoordinatorTest, StripRangeIsContentOverCropWidthWhenThereIsACrop)
{
    struct Case {
        const char *name;
        int W;
        int l;
        int r;
        double expected;
    };
    const Case cases[] = {
        { "both sides", 1690, 200, 200, 1290.0 / 1256 },
        { "right only", 1000, 0, 100, 900.0 / 886 },
        { "no extents", 1290, 0, 0, 1 },
        { "extents cover the texture", 1000, 600, 600, 1 },
        { "extents exactly the texture", 1000, 500, 500, 1 },
        // The padded crop spans the whole texture: no crop, no scale.
        { "crop as wide as the texture", 100, 1, 0, 1 },
        { "empty texture", 0, 0, 0, 1 },
        { "a negative extent counts as none", 1000, -100, 300, 700.0 / 686 },
        { "only negative extents", 1000, -100, -100, 1 },
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(SpanCoordinator::stripRange(c.W, c.l, c.r), c.expected) << c.name;
}

} // namespace
