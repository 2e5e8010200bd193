/*
 * Checks the table of recommended pixel sizes by its count and four sample models, with width
 * before height.
 */
#include "model/devices/RecommendedScreenPixelSizes.h"

#include <gtest/gtest.h>

TEST(RecommendedScreenPixelSizes, NineModelsWithTheirScreenSizes)
{
    const auto &sizes = recommendedScreenPixelSizes();
    EXPECT_EQ(sizes.size(), 9);
    EXPECT_EQ(sizes.value(QStringLiteral("iPhone17ProMax")), QSize(1320, 2868));
    EXPECT_EQ(sizes.value(QStringLiteral("iPadPro11-2024")), QSize(1668, 2420));
    EXPECT_EQ(sizes.value(QStringLiteral("MacbookPro16")), QSize(3456, 2234));
    EXPECT_EQ(sizes.value(QStringLiteral("AppleWatchSeries11")), QSize(396, 484));
    // Keys respect case, so a wrongly cased name has no entry.
    EXPECT_FALSE(sizes.contains(QStringLiteral("iphone17promax")));
}
