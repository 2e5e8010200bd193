/*
 * Checks the arithmetic that sizes, places and orders blocks on a board: clamping, default shape
 * sizes, drag rectangles, pixel-to-percent conversion and reordering. A shape's width is held as a
 * percentage of the board's width and its height as an aspect, height over width, so changing one
 * side in pixels can mean rewriting both numbers. The tests share no state and compare results
 * with fixed numbers.
 */
#include "canvas/blocks/ImageBlockGeometry.h"
#include "model/core/VXImageBlock.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

VXImageBlock shape(double scalePct, double aspect)
{
    VXImageBlock block;
    block.scalePct = scalePct;
    block.shape = VXShapeRecipe {};
    block.shape->aspect = aspect;
    return block;
}

} // namespace

TEST(ImageBlockGeometry, ClampsAndDefaultSizes)
{
    // Non-finite aspects become 1 instead of being limited, so infinity does not end at 100 as a
    // finite 1000 does.
    EXPECT_EQ(ImageBlockGeometry::clampAspect(std::nan("")), 1.0);
    EXPECT_EQ(ImageBlockGeometry::clampAspect(inf), 1.0);
    EXPECT_EQ(ImageBlockGeometry::clampAspect(0.001), 0.01);
    EXPECT_EQ(ImageBlockGeometry::clampAspect(1000), 100);
    EXPECT_EQ(ImageBlockGeometry::clampPosition(500), 200);
    EXPECT_EQ(ImageBlockGeometry::clampPosition(-300), -100);
    EXPECT_EQ(ImageBlockGeometry::clampScale(0), 0.1);
    EXPECT_EQ(ImageBlockGeometry::clampScale(250), 200);

    struct Case {
        VXShapeKind kind;
        int w, h;
        double scalePct, aspect;
    };
    // A rectangle fits within 40 % of both board sides. On 1290 × 2796 the width limits it: 516
    // wide, about 310 high. On 2796 × 1290 the height does: 516 high at aspect 0.6 means 860 wide,
    // or 30.76 %. A 0 × 0 board falls back to 40.
    for (const Case &c : std::vector<Case> {
             { VXShapeKind::rectangle, 1290, 2796, 40, 0.6 },
             { VXShapeKind::ellipse, 1290, 2796, 40, 1 },
             { VXShapeKind::rectangle, 2796, 1290, 0.4 * 1290 / 0.6 / 2796 * 100, 0.6 },
             { VXShapeKind::ellipse, 0, 0, 40, 1 },
             { VXShapeKind::rectangle, 0, 0, 40, 0.6 },
         }) {
        const auto size = ImageBlockGeometry::defaultShapeScalePct(c.kind, c.w, c.h);
        EXPECT_NEAR(size.scalePct, c.scalePct, 1e-9) << c.w << "x" << c.h;
        EXPECT_EQ(size.aspect, c.aspect);
    }
    EXPECT_NEAR(ImageBlockGeometry::defaultShapeScalePct(VXShapeKind::rectangle, 2796, 1290).scalePct, 30.76, 0.01);
}

TEST(ImageBlockGeometry, DraggedRectanglesAndPercentages)
{
    // The square's side is the longer drag distance, 20 against 6, and it grows from the start
    // towards the pointer: left to x = -10 and down.
    EXPECT_EQ(ImageBlockGeometry::shapeDragRect(true, { 10, 10 }, { 4, 30 }), QRectF(-10, 10, 20, 20));
    EXPECT_EQ(ImageBlockGeometry::shapeDragRect(false, { 10, 10 }, { 4, 30 }), QRectF(4, 10, 6, 20));

    const QRectF board(100, 0, 100, 50);
    // (90 - 100) / 100 gives -10 %, which is in range; the next point gives 400 % and is cut to
    // 200.
    EXPECT_EQ(ImageBlockGeometry::percentPosition({ 90, 25 }, board).x, -10);
    EXPECT_EQ(ImageBlockGeometry::percentPosition({ 500, 25 }, board).x, 200);
    EXPECT_EQ(ImageBlockGeometry::percentPosition({ 150, 25 }, board).y, 50);
    // A degenerate rectangle divides by 1.
    EXPECT_EQ(ImageBlockGeometry::percentPosition({ 0.5, 0.25 }, QRectF(0, 0, 0, 0)).x, 50);

    // The position is that of the frame's centre: (150, 75) in 600 × 1200 is 25 % and 6.25 %.
    const auto frame = ImageBlockGeometry::shapeFrameInPercent(QRectF(0, 0, 300, 150), QRectF(0, 0, 600, 1200));
    EXPECT_EQ(frame.scalePct, 50);
    EXPECT_EQ(frame.aspect, 0.5);
    EXPECT_EQ(frame.xPct, 25);
    EXPECT_NEAR(frame.yPct, 6.25, 1e-12);
    const auto empty = ImageBlockGeometry::shapeFrameInPercent(QRectF(10, 10, 0, 0), QRectF(0, 0, 100, 100));
    EXPECT_EQ(empty.aspect, 1);
    EXPECT_EQ(empty.scalePct, 1);
}

TEST(ImageBlockGeometry, WidthKeepsTheHeightAndHeightKeepsTheWidth)
{
    // Scale 10 on a board 1000 wide is 100 × 100 pixels. Widening to 200 keeps the height of 100,
    // so the aspect drops to 0.5.
    auto block = shape(10, 1);
    ImageBlockGeometry::setShapeWidth(block, 200, 1000);
    EXPECT_EQ(block.scalePct, 20);
    EXPECT_EQ(block.shape->aspect, 0.5);

    block = shape(10, 1);
    ImageBlockGeometry::setShapeWidth(block, 0, 1000);
    EXPECT_EQ(block.scalePct, 0.1);
    EXPECT_EQ(block.shape->aspect, 100); // 100 pixels over 1, clamped

    block = shape(10, 1);
    // Without a board width there is no percentage to work out, so the scale stays.
    ImageBlockGeometry::setShapeWidth(block, 200, 0);
    EXPECT_EQ(block.scalePct, 10);

    VXImageBlock picture;
    picture.scalePct = 10;
    ImageBlockGeometry::setShapeWidth(picture, 200, 1000);
    ImageBlockGeometry::setShapeHeight(picture, 200, 1000);
    EXPECT_EQ(picture.scalePct, 10);
    EXPECT_FALSE(picture.shape);

    block = shape(10, 1);
    ImageBlockGeometry::setShapeHeight(block, 300, 1000);
    EXPECT_EQ(block.scalePct, 10);
    EXPECT_EQ(block.shape->aspect, 3);
    // Unlike the width setter, this one still writes with a zero board width, and the aspect ends
    // at its upper limit.
    ImageBlockGeometry::setShapeHeight(block, 300, 0);
    EXPECT_EQ(block.shape->aspect, 100);
}

TEST(ImageBlockGeometry, NormalisedOrderMovesOnlyTheListedBlocks)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), d = QUuid::createUuid(),
                x = QUuid::createUuid();
    struct Case {
        const char *name;
        QList<QUuid> current, requested, expected;
    };
    // Listed blocks are dealt, in the requested order, into the slots they already hold: b and d
    // own slots 1 and 3, so d goes to 1 and b to 3. A repeated id counts once, at its first place.
    for (const Case &t : std::vector<Case> {
             { "two listed swap places", { a, b, c, d }, { d, b }, { a, d, c, b } },
             { "all listed", { a, b, c, d }, { c, b, a, d }, { c, b, a, d } },
             { "unchanged", { a, b, c, d }, { a, b, c, d }, { a, b, c, d } },
             // An unknown id is dropped first and so cannot push a block out.
             { "unknown id", { a, b }, { x, a }, { a, b } },
             { "repeated id", { a, b, c }, { c, c, a }, { c, b, a } },
             { "empty request", { a, b }, {}, { a, b } },
         }) {
        EXPECT_EQ(ImageBlockGeometry::normalisedOrder(t.current, t.requested), t.expected) << t.name;
    }
}
