/*
 * Checks the geometry of a text block's side padding on one tile: where the two rails and their
 * handles stand, which rail a press takes, and what a drag gives back. Paddings are percentages of
 * the tile's width, measured inwards from the edges. The block's mode decides whether one common
 * value or separate left and right values count. The functions under test are static, and the
 * tests share just a constant tile and a block builder.
 */
#include "canvas/input/CanvasPaddingRails.h"
#include "model/core/VXTextBlock.h"

#include <gtest/gtest.h>

namespace {

using Rails = CanvasPaddingRails;

// Sets all three paddings whatever the mode, so a test can show that the values of the other mode
// are ignored.
VXTextBlock block(VXSidePaddingMode mode, double left, double right, double sides)
{
    VXTextBlock b = VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Hello"));
    b.sidePaddingMode = mode;
    b.paddingLeft = left;
    b.paddingRight = right;
    b.paddingSides = sides;
    return b;
}

// Spans x 100 to 500 and y 50 to 850, so 1 % of padding is 4 points: 10 % from the left is x 140,
// 25 % from the right is x 400.
const QRectF tile(100, 50, 400, 800);

TEST(CanvasPaddingRails, RailsStandInwardsFromTheEdgesByTheBlocksMode)
{
    EXPECT_EQ(Rails::positions(block(VXSidePaddingMode::individual, 10, 25, 5), tile), std::pair(140.0, 400.0));
    EXPECT_EQ(Rails::positions(block(VXSidePaddingMode::uniform, 10, 25, 5), tile), std::pair(120.0, 480.0));
    // The handle follows the text's middle but stays 20 points inside the tile.
    EXPECT_EQ(Rails::handleRect(120, tile, 300), QRectF(116.5, 288, 7, 24));
    EXPECT_EQ(Rails::handleRect(120, tile, 0).center().y(), 70);
    EXPECT_EQ(Rails::handleRect(120, tile, 2000).center().y(), 830);
    // On a tile 30 points high the two limits cross, 20 from the top and 10 from the bottom's
    // limit; the top one wins.
    EXPECT_EQ(Rails::handleRect(120, QRectF(0, 0, 100, 30), 25).center().y(), 20);
}

TEST(CanvasPaddingRails, APressHitsAGrownHandleOrSixPointsBesideARail)
{
    const VXTextBlock b = block(VXSidePaddingMode::uniform, 0, 0, 5); // rails at 120 and 480
    struct Case {
        QPointF p;
        std::optional<MarginRailSide> side;
    };
    // Away from the handle the reach of 6 points is inclusive: 126 hits the rail at 120, 126.5
    // does not.
    const std::vector<Case> cases {
        { { 126, 600 }, MarginRailSide::left },
        { { 126.5, 600 }, std::nullopt },
        { { 114, 600 }, MarginRailSide::left },
        // Inside the handle grown by 5 (8.5 from the rail), beside the text's middle.
        { { 128.4, 300 }, MarginRailSide::left },
        { { 471.6, 300 }, MarginRailSide::right },
        { { 486, 700 }, MarginRailSide::right },
        { { 300, 300 }, std::nullopt },
        // Outside the tile's height no rail is hit.
        { { 120, 49 }, std::nullopt },
        { { 120, 851 }, std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Rails::hit(c.p, b, tile, 300), c.side) << c.p.x() << "," << c.p.y();
}

TEST(CanvasPaddingRails, ADragWritesClampedPaddingsUnderTheModesActionName)
{
    using P = Rails::Padding;
    const VXTextBlock uniform = block(VXSidePaddingMode::uniform, 5, 5, 5);
    const VXTextBlock individual = block(VXSidePaddingMode::individual, 5, 70, 5);
    struct Case {
        const char *name;
        const VXTextBlock &b;
        MarginRailSide side;
        bool both;
        double x;
        P expected;
    };
    // The expected third value fits the larger of the two resulting paddings, capped at 40: left
    // 20 beside right 70 gives 40, right 10 beside left 5 gives 10. An empty left or right means
    // the drag gives no value for that padding. With both set, each side stops at 50.
    const std::vector<Case> cases {
        { "uniform at 45 %", uniform, MarginRailSide::left, false, 280, { std::nullopt, std::nullopt, 40 } },
        { "uniform past the edge", uniform, MarginRailSide::left, false, 50, { std::nullopt, std::nullopt, 0 } },
        { "uniform right rail at 10 %", uniform, MarginRailSide::right, false, 460,
            { std::nullopt, std::nullopt, 10 } },
        { "left stops at the right padding", individual, MarginRailSide::left, false, 280, { 30, std::nullopt, 40 } },
        { "left at 20 %", individual, MarginRailSide::left, false, 180, { 20, std::nullopt, 40 } },
        { "right rail at 10 %", individual, MarginRailSide::right, false, 460, { std::nullopt, 10, 10 } },
        { "Option at 60 %", individual, MarginRailSide::left, true, 340, { 50, 50, 40 } },
        { "Option at 30 %", individual, MarginRailSide::right, true, 380, { 30, 30, 30 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const P got = Rails::drag(c.b, c.side, Rails::isUniform(c.b), c.both, c.x, tile);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.right, c.expected.right);
        EXPECT_NEAR(got.sides, c.expected.sides, 1e-9);
    }
    EXPECT_EQ(Rails::actionName(uniform, MarginRailSide::right), "Change Side Padding");
    EXPECT_EQ(Rails::actionName(individual, MarginRailSide::left), "Change Left Padding");
    EXPECT_EQ(Rails::actionName(individual, MarginRailSide::right), "Change Right Padding");
}

} // namespace
