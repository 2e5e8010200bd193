/*
 * Checks the arithmetic of a resize without any widget: a session begins from a handle, a start
 * box and a pointer, and the boxes it gives are compared with values worked out by hand.
 * resizedBox answers for a single pointer sample, update keeps the box for a sample in the
 * session, and geometry turns the kept box into percentages of a tile. Each session starts from
 * the box (100, 100, 200, 100), so numbers can be compared between tests.
 */
#include "canvas/input/CanvasBlockResizeSession.h"

#include <gtest/gtest.h>

namespace {

using H = CanvasResizeHandle;

void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

// Grabs the handle exactly, so the pointer stands for the handle.
CanvasBlockResizeSession grab(H handle, bool isShape, double rotation = 0, QRectF box = QRectF(100, 100, 200, 100))
{
    // The handle's place depends on the rotation as well, so a turned box is grabbed where its
    // handle appears on screen and the grab offset is zero.
    const QPointF at = CanvasResizeHandles::position(handle, box, rotation);
    return CanvasBlockResizeSession::begin(QUuid::createUuid(), QUuid::createUuid(), handle, isShape, rotation, box, at,
        QImage(4, 4, QImage::Format_ARGB32));
}

TEST(CanvasBlockResizeSessionTest, BeginKeepsTheGrabOffsetAndASnapshotOnlyForImages)
{
    const QRectF box(100, 100, 200, 100);
    const auto image = CanvasBlockResizeSession::begin(
        {}, {}, H::bottomRight, false, 0, box, QPointF(297, 195), QImage(4, 4, QImage::Format_ARGB32));
    // The offset runs from the pointer to the handle: the corner is at (300, 200), so (300 - 297,
    // 200 - 195) gives (3, 5).
    EXPECT_EQ(image.grabOffset, QPointF(3, 5));
    EXPECT_EQ(image.box, box);
    EXPECT_TRUE(image.snapshot);
    EXPECT_FALSE(image.hasChanged());
    // The handle follows the pointer from where it was grabbed: no jump on the first move.
    expectRect(image.resizedBox(QPointF(297, 195), {}, 0), box);
    // grab passes a picture for shapes too, so the missing snapshot here is the session's own
    // choice.
    EXPECT_FALSE(grab(H::bottomRight, true).snapshot);
}

TEST(CanvasBlockResizeSessionTest, DragsGiveBoxesAsTheModifiersAndKindSay)
{
    // A maxWidth of 0 means no cap. For an image corner the larger scale wins: at (400, 180) the
    // width asks for 300 / 200 = 1.5 and the height for 80 / 100 = 0.8, so the box becomes 300 by
    // 150. The cap comes before the height is derived: an image dragged to 800 wide stops at 500,
    // is 250 high, and stays centred on y = 150, which puts its top at 25.
    struct Case {
        const char *name;
        H handle;
        bool isShape;
        QPointF pointer;
        Qt::KeyboardModifiers modifiers;
        double maxWidth;
        QRectF expected;
    };
    // The start box is (100, 100, 200, 100): centre (200, 150), aspect 0.5.
    const Case cases[] = {
        { "image corner keeps aspect, opposite corner stays", H::bottomRight, false, { 400, 180 }, {}, 0,
            { 100, 100, 300, 150 } },
        { "image corner takes the larger scale", H::bottomRight, false, { 320, 300 }, {}, 0, { 100, 100, 400, 200 } },
        { "top-left moves the top-left corner", H::topLeft, false, { 0, 50 }, {}, 0, { 0, 50, 300, 150 } },
        { "image edge scales the other side", H::right, false, { 500, 150 }, {}, 0, { 100, 50, 400, 200 } },
        { "image bottom scales the width about the centre line", H::bottom, false, { 200, 300 }, {}, 0,
            { 0, 100, 400, 200 } },
        { "Alt resizes about the centre", H::bottomRight, false, { 350, 200 }, Qt::AltModifier, 0,
            { 50, 75, 300, 150 } },
        { "free shape changes one side", H::right, true, { 500, 150 }, {}, 0, { 100, 100, 400, 100 } },
        { "free shape corner is independent", H::bottomRight, true, { 400, 400 }, {}, 0, { 100, 100, 300, 300 } },
        { "shape with Shift keeps aspect", H::bottomRight, true, { 400, 400 }, Qt::ShiftModifier, 0,
            { 100, 100, 600, 300 } },
        { "image past its left edge shrinks to the minimum", H::right, false, { -50, 150 }, {}, 0, { 100, 148, 8, 4 } },
        { "free shape past its edge keeps the other side", H::top, true, { 200, 400 }, {}, 0, { 100, 196, 200, 4 } },
        { "image width is capped, height follows", H::right, false, { 900, 150 }, {}, 500, { 100, 25, 500, 250 } },
        { "free shape width is capped alone", H::right, true, { 900, 150 }, {}, 500, { 100, 100, 500, 100 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case keeps one drag from affecting the next.
        expectRect(grab(c.handle, c.isShape).resizedBox(c.pointer, c.modifiers, c.maxWidth), c.expected);
    }
}

TEST(CanvasBlockResizeSessionTest, OnARotatedBlockTheOppositeSideStaysFixedOnScreen)
{
    // Turned 90°, the right handle sits below the centre; dragging it down widens the box.
    auto session = grab(H::right, true, 90);
    const QPointF leftBefore = CanvasResizeHandles::position(H::left, session.startBox, 90);
    const QPointF rightBefore = CanvasResizeHandles::position(H::right, session.startBox, 90);
    // The right handle goes from (200, 250) to (200, 300) while the left one stays at (200, 50).
    // The centre therefore moves to (200, 175) and the unrotated box becomes (75, 125, 250, 100):
    // its own x changes although the left handle stands still on screen.
    session.update(rightBefore + QPointF(0, 50), {}, 0);
    EXPECT_NEAR(session.box.width(), 250, 1e-6);
    EXPECT_NEAR(session.box.height(), 100, 1e-6);
    const QPointF leftAfter = CanvasResizeHandles::position(H::left, session.box, 90);
    EXPECT_NEAR(leftAfter.x(), leftBefore.x(), 1e-6);
    EXPECT_NEAR(leftAfter.y(), leftBefore.y(), 1e-6);
    EXPECT_TRUE(session.hasChanged());
}

TEST(CanvasBlockResizeSessionTest, ACommittingSessionIgnoresSamples)
{
    auto session = grab(H::bottomRight, true);
    // Set by hand here, since the session alone has no commit step to go through.
    session.isCommitting = true;
    session.update(QPointF(900, 900), {}, 0);
    EXPECT_EQ(session.box, session.startBox);
}

TEST(CanvasBlockResizeSessionTest, GeometryIsTheBoxInPerCentOfTheTile)
{
    auto session = grab(H::bottomRight, false);
    session.box = QRectF(150, 100, 100, 50);
    // Position is taken from the centre of the box, (200, 125): 100 / 400 gives 25 and 75 / 200
    // gives 37.5. The scale is width over tile width, 100 / 400, and the aspect is height over
    // width.
    const auto g = session.geometry(QRectF(100, 50, 400, 200));
    EXPECT_DOUBLE_EQ(g.xPct, 25);
    EXPECT_DOUBLE_EQ(g.yPct, 37.5);
    EXPECT_DOUBLE_EQ(g.scalePct, 25);
    EXPECT_DOUBLE_EQ(g.aspect, 0.5);
    // Far outside the tile the centre is clamped; a tile of no size counts as one point.
    EXPECT_EQ(CanvasBlockResizeSession::percentPosition({ 5000, -5000 }, QRectF(0, 0, 100, 100)), QPointF(200, -100));
    // With each side of the empty tile counted as 1, 0.5 becomes 50 and 0.25 becomes 25, and
    // nothing is divided by zero.
    EXPECT_EQ(CanvasBlockResizeSession::percentPosition({ 0.5, 0.25 }, QRectF(0, 0, 0, 0)), QPointF(50, 25));
}

} // namespace
