/*
 * Checks the eight resize handles around a block's box: their order and places, the cursor for
 * each, which ones are shown and which one a press takes. Handles and cursor sectors run
 * clockwise, and a rotation in degrees turns them about the box's centre. The shown set limits
 * what a press can hit, and the list order settles ties. The tests keep no state between them.
 */
#include "canvas/input/CanvasResizeHandle.h"

#include <gtest/gtest.h>

namespace {

using H = CanvasResizeHandle;
using C = CanvasResizeCursor;

void expectNear(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(CanvasResizeHandleTest, AllHandlesComeInClockwiseOrderFromTopLeft)
{
    const QList<H> expected { H::topLeft, H::top, H::topRight, H::right, H::bottomRight, H::bottom, H::bottomLeft,
        H::left };
    EXPECT_EQ(CanvasResizeHandles::all(), expected);
    EXPECT_EQ(CanvasResizeHandles::corners(), (QList<H> { H::topLeft, H::topRight, H::bottomRight, H::bottomLeft }));
}

TEST(CanvasResizeHandleTest, PositionsTurnClockwiseWithTheBlock)
{
    const QRectF box(10, 20, 100, 50);
    struct Case {
        H handle;
        double rotation;
        QPointF expected;
    };
    // The centre is (60, 45). The right handle's offset from it, (50, 0), becomes (0, 50) at 90°,
    // which gives (60, 95); the top handle's (0, −25) becomes (25, 0), which gives (85, 45).
    const Case cases[] = {
        { H::topLeft, 0, { 10, 20 } },
        { H::right, 0, { 110, 45 } },
        { H::bottom, 0, { 60, 70 } },
        { H::bottomLeft, 0, { 10, 70 } },
        // Straight below the centre: y grows downwards, so 90° is clockwise.
        { H::right, 90, { 60, 95 } },
        { H::top, 90, { 85, 45 } },
        { H::topLeft, 180, { 110, 70 } },
        { H::right, 360, { 110, 45 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.handle));
        SCOPED_TRACE(c.rotation);
        expectNear(CanvasResizeHandles::position(c.handle, box, c.rotation), c.expected);
    }
}

TEST(CanvasResizeHandleTest, CursorSectorFollowsTheRotationInFortyFiveDegreeSteps)
{
    struct Case {
        H handle;
        double rotation;
        C expected;
    };
    // A sector is 45° wide and centred on its direction, so 22° still rounds to no step and 23° to
    // one. Full turns either way change nothing.
    const Case cases[] = {
        { H::left, 0, C::left },
        { H::left, 360, C::left },
        { H::left, -360, C::left },
        { H::left, 22, C::left },
        { H::left, 23, C::topLeft },
        { H::top, 20, C::top },
        { H::top, 30, C::topRight },
        { H::topLeft, 0, C::topLeft },
        { H::bottomRight, 0, C::bottomRight },
        { H::right, 90, C::bottom },
        { H::topRight, -45, C::top },
        // Halves go away from zero: +22.5 moves one sector clockwise, −22.5 none.
        { H::topLeft, 22.5, C::top },
        { H::right, 22.5, C::bottomRight },
        { H::topLeft, -22.5, C::topLeft },
        { H::right, -22.5, C::right },
        { H::topRight, 22.5, C::right },
        // Not a number: as unrotated.
        { H::bottom, std::numeric_limits<double>::quiet_NaN(), C::bottom },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.handle));
        SCOPED_TRACE(c.rotation);
        EXPECT_EQ(CanvasResizeHandles::cursor(c.handle, c.rotation), c.expected);
    }
    // This needs the cursor values numbered 0 to 7 clockwise. From an unrotated sector k, +22.5°
    // lands on k + 0.5 and goes to k + 1, while −22.5° lands on k − 0.5 and goes back to k; the
    // modulo takes 8 to 0.
    for (const H handle : CanvasResizeHandles::all()) {
        const int unrotated = int(CanvasResizeHandles::cursor(handle, 0));
        EXPECT_EQ(int(CanvasResizeHandles::cursor(handle, 22.5)), (unrotated + 1) % 8);
        EXPECT_EQ(int(CanvasResizeHandles::cursor(handle, -22.5)), unrotated);
    }
}

TEST(CanvasResizeHandleTest, OppositeSectorsShareOneOfQtsFourResizeShapes)
{
    EXPECT_EQ(CanvasResizeHandles::cursorShape(C::left), Qt::SizeHorCursor);
    EXPECT_EQ(CanvasResizeHandles::cursorShape(C::right), Qt::SizeHorCursor);
    EXPECT_EQ(CanvasResizeHandles::cursorShape(C::top), Qt::SizeVerCursor);
    EXPECT_EQ(CanvasResizeHandles::cursorShape(C::bottom), Qt::SizeVerCursor);
    EXPECT_EQ(CanvasResizeHandles::cursorShape(C::topLeft), Qt::SizeFDiagCursor);
    EXPECT_EQ(CanvasResizeHandles::cursorShape(C::bottomRight), Qt::SizeFDiagCursor);
    EXPECT_EQ(CanvasResizeHandles::cursorShape(C::topRight), Qt::SizeBDiagCursor);
    EXPECT_EQ(CanvasResizeHandles::cursorShape(C::bottomLeft), Qt::SizeBDiagCursor);
}

TEST(CanvasResizeHandleTest, ImagesShowCornersAndOnlyLargeShapesShowEdges)
{
    // Both sides of a shape must be long enough: a width of 28 still gives all eight handles, a
    // height of 27.9 leaves the four corners. An image has no edge handles even at 300 by 300.
    EXPECT_EQ(CanvasResizeHandles::shown(false, QRectF(0, 0, 300, 300)).size(), 4);
    EXPECT_EQ(CanvasResizeHandles::shown(true, QRectF(0, 0, 28, 100)).size(), 8);
    EXPECT_EQ(CanvasResizeHandles::shown(true, QRectF(0, 0, 100, 27.9)).size(), 4);
}

TEST(CanvasResizeHandleTest, HitTakesTheNearestShownHandleWithinSevenPoints)
{
    const QRectF box(0, 0, 100, 40);
    struct Case {
        QPointF point;
        bool isShape;
        double rotation;
        std::optional<H> expected;
    };
    // A distance of exactly 7 still hits, 7.1 does not. The box's shorter side is 40, long enough
    // for a shape's edge handles. Turned 90° about (50, 20), the right handle moves from (100, 20)
    // to (50, 70).
    const Case cases[] = {
        { { 3, 3 }, false, 0, H::topLeft },
        { { 100, 40 }, false, 0, H::bottomRight },
        { { 107, 40 }, false, 0, H::bottomRight },
        { { 107.1, 40 }, false, 0, std::nullopt },
        // An edge handle only on a shape.
        { { 50, 0 }, false, 0, std::nullopt },
        { { 50, 0 }, true, 0, H::top },
        { { 100, 20 }, true, 0, H::right },
        // The right handle of a box turned 90° sits below the centre.
        { { 50, 70 }, true, 90, H::right },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.point.x());
        EXPECT_EQ(CanvasResizeHandles::hit(c.point, c.isShape, box, c.rotation), c.expected);
    }
    // On a box narrow enough that two handles lie near the point, the nearer wins, and an
    // exact tie goes to the earlier handle.
    const QRectF narrow(0, 0, 10, 10);
    // The point (8, 1) is about 2.2 from the top right corner and 8.1 from the top left one; (5,
    // 0) is 5 from both.
    EXPECT_EQ(CanvasResizeHandles::hit({ 8, 1 }, false, narrow, 0), H::topRight);
    EXPECT_EQ(CanvasResizeHandles::hit({ 5, 0 }, false, narrow, 0), H::topLeft);
}

} // namespace
