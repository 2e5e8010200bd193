#include "render/LiveCompositorFilters.h"

#include <gtest/gtest.h>

namespace {

QImage coverageWithDot(QSize size, QPoint dot)
{
    QImage coverage(size, QImage::Format_Alpha8);
    coverage.fill(0);
    coverage.scanLine(dot.y())[dot.x()] = 255;
    return coverage;
}

int level(const QImage &coverage, int x, int y)
{
    return coverage.constScanLine(y)[x];
}

// Odd widths, so the dot has a centre, and rows padded to 32 bits the passes must skip.
class CoverageBlur : public testing::TestWithParam<int>
{
};

TEST_P(CoverageBlur, SpreadsACentredDotEvenlyAndLeavesNothingOfEarlierBlurs)
{
    const int width = GetParam();
    const QSize size(width, 31);
    const QPoint centre(width / 2, 15);
    QImage dot = coverageWithDot(size, centre);
    gaussianBlurCoverage(dot, 2.0);
    EXPECT_GT(level(dot, centre.x(), centre.y()), 0);
    EXPECT_LT(level(dot, centre.x(), centre.y()), 255);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(level(dot, x, y), level(dot, width - 1 - x, size.height() - 1 - y)) << x << "," << y;
    EXPECT_EQ(level(dot, 0, 0), 0);

    // Blurred right after, in memory the first blur may have used.
    QImage empty = coverageWithDot(size, centre);
    empty.scanLine(centre.y())[centre.x()] = 0;
    gaussianBlurCoverage(empty, 2.0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(level(empty, x, y), 0) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Widths, CoverageBlur, testing::Values(33, 37, 45));

TEST(CoverageColour, TintsEveryPixelOfARecycledPicture)
{
    QImage coverage(9, 7, QImage::Format_Alpha8);
    coverage.fill(255);
    const QImage first = colorizeCoverage(coverage, Color::rgba(1, 0, 0), 1.0);
    EXPECT_EQ(first.pixel(8, 6), qRgba(255, 0, 0, 255));
    coverage.fill(0);
    // Its memory may come back for the next of this size; nothing of it may show.
    const QImage second = [&] {
        const QImage dropped = colorizeCoverage(coverage, Color::rgba(1, 0, 0), 1.0);
        return colorizeCoverage(coverage, Color::rgba(0, 0, 1), 1.0);
    }();
    for (int y = 0; y < second.height(); ++y)
        for (int x = 0; x < second.width(); ++x)
            ASSERT_EQ(second.pixel(x, y), qRgba(0, 0, 0, 0));
}

} // namespace
