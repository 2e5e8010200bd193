/*
 * Drives the input router with mouse, key, pinch, hover and drop calls and checks what it sends
 * out, the cursor it asks for and the focus it keeps. A fixture fills the router's callbacks with
 * lambdas that append text to a shared log, so a test can compare whole sequences in order. Time
 * stands still unless a test advances the shared scheduler, which makes the delayed end of a pinch
 * exact. A press comes before a key wherever focus matters, because the last press decides where
 * the key goes.
 */
#include "canvas/input/CanvasInputRouter.h"
#include "platform/ManualScheduler.h"

#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Every callback the router can send, written down in order as one line each.
class RouterTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    CanvasInputRouter router { scheduler };
    QStringList log;
    // What the device callback answers to an arrow key: false passes a left or right arrow on to
    // the artboards.
    bool deviceTakesArrows = false;
    QList<Qt::CursorShape> cursors;

    void SetUp() override
    {
        auto &c = router.callbacks;
        c.onCancelInteraction = [this] {
            log << "cancel";
            return true;
        };
        c.onNudgeDeviceRotation = [this](CanvasDeviceRotationKind kind, double h, double v) {
            log << QStringLiteral("rotate %1 %2 %3")
                       .arg(kind == CanvasDeviceRotationKind::spin ? "spin" : "tilt")
                       .arg(h)
                       .arg(v);
        };
        c.onMagnify = [this](double s) { log << QStringLiteral("magnify %1").arg(s); };
        c.onMagnifyEnd = [this] { log << "magnifyEnd"; };
        c.onMouseDown
            = [this](QPointF p, Qt::KeyboardModifiers) { log << QStringLiteral("down %1,%2").arg(p.x()).arg(p.y()); };
        c.onMouseDragged = [this](QPointF, double dx, double dy, Qt::KeyboardModifiers) {
            log << QStringLiteral("drag %1 %2").arg(dx).arg(dy);
        };
        c.onMouseUp = [this] { log << "up"; };
        c.onPan = [this](double dx, double dy) { log << QStringLiteral("pan %1 %2").arg(dx).arg(dy); };
        c.onPanBegan = [this] { log << "panBegan"; };
        c.onPanEnded = [this] { log << "panEnded"; };
        c.onDoubleClick = [this](QPointF) { log << "double"; };
        c.onArrowKey = [this](CanvasInputCallbacks::ArrowDirection d) {
            log << (d == CanvasInputCallbacks::ArrowDirection::left ? "arrow left" : "arrow right");
        };
        c.onDeviceArrowKey = [this](double dx, double dy) {
            log << QStringLiteral("device %1 %2").arg(dx).arg(dy);
            return deviceTakesArrows;
        };
        c.onDeleteKey = [this] {
            log << "delete";
            return true;
        };
        router.onCursorChange = [this](Qt::CursorShape shape) { cursors << shape; };
        // Three areas that do not touch: the device from 100 to 150 both ways, the spin handle
        // from 0 to 10, and the tilt handle from 20 to 30 across. So (120, 120) presses the
        // device, (5, 5) spin, (25, 5) tilt, and (500, 500) none of them.
        router.setDeviceMoveTarget(CanvasDeviceMoveTarget { a, b, QRectF(100, 100, 50, 50) });
        router.setRotationTargets({ { a, b, CanvasDeviceRotationKind::spin, QRectF(0, 0, 10, 10) },
            { a, b, CanvasDeviceRotationKind::tilt, QRectF(20, 0, 10, 10) } });
    }
    // Set before SetUp runs, although declared after it, so the device and both handles carry the
    // same pair of ids.
    QUuid a = QUuid::createUuid();
    QUuid b = QUuid::createUuid();
};

TEST_F(RouterTest, ArrowKeysGoToTheFocusedHandleThenTheDeviceThenTheArtboards)
{
    struct Case {
        const char *name;
        QPointF press; // where the last click was: a handle takes the keyboard focus
        bool deviceTakes;
        int key;
        Qt::KeyboardModifiers modifiers;
        QStringList expected;
        bool handled;
    };
    // An arrow is one step and Shift makes it larger: 15 instead of 1 on a handle, 10 instead of 1
    // on the device. Up is negative, so Shift+Up on tilt logs 0 and -15. When the device declines,
    // left and right go on to the artboards, but up has nowhere to go and comes back unhandled.
    const std::vector<Case> cases {
        { "shift up on tilt", { 25, 5 }, false, Qt::Key_Up, Qt::ShiftModifier, { "rotate tilt 0 -15" }, true },
        { "left on spin", { 5, 5 }, true, Qt::Key_Left, {}, { "rotate spin -1 0" }, true },
        { "shift up, device declines", { 500, 500 }, false, Qt::Key_Up, Qt::ShiftModifier, { "device 0 -10" }, false },
        { "down, device moves", { 120, 120 }, true, Qt::Key_Down, {}, { "device 0 1" }, true },
        { "left, device declines", { 500, 500 }, false, Qt::Key_Left, {}, { "device -1 0", "arrow left" }, true },
        { "right, device declines", { 500, 500 }, false, Qt::Key_Right, {}, { "device 1 0", "arrow right" }, true },
        { "escape", { 500, 500 }, false, Qt::Key_Escape, {}, { "cancel" }, true },
        { "delete", { 500, 500 }, false, Qt::Key_Delete, {}, { "delete" }, true },
        { "backspace", { 500, 500 }, false, Qt::Key_Backspace, {}, { "delete" }, true },
        { "another key", { 500, 500 }, false, Qt::Key_A, {}, {}, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The press sets the focus for this case, replacing that of the case before. Its own log
        // lines are then cleared, leaving what the key sent.
        router.mouseDown(c.press, 1, {});
        router.mouseUp();
        log.clear();
        deviceTakesArrows = c.deviceTakes;
        EXPECT_EQ(router.keyDown(c.key, c.modifiers, false), c.handled);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(RouterTest, DoubleClicksOnHandlesArePressesAndElsewhereEditWithoutADown)
{
    router.mouseDown({ 120, 120 }, 2, {});
    router.mouseUp();
    // The point is outside the device and the handles, so the double click replaces the down, yet
    // the release still logs an up. A third click in a row is a plain down again.
    router.mouseDown({ 400, 400 }, 2, {});
    router.mouseUp();
    router.mouseDown({ 400, 400 }, 3, {});
    EXPECT_EQ(log, (QStringList { "down 120,120", "up", "double", "up", "down 400,400" }));

    // Without a double-click handler nothing at all is sent.
    router.callbacks.onDoubleClick = {};
    log.clear();
    router.mouseDown({ 400, 400 }, 2, {});
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(RouterTest, SpaceTurnsADragIntoAPanThatOutlivesTheKey)
{
    EXPECT_TRUE(router.keyDown(Qt::Key_Space, {}, false));
    EXPECT_TRUE(router.keyDown(Qt::Key_Space, {}, true));
    EXPECT_EQ(router.cursor(), Qt::OpenHandCursor);
    router.mouseDown({ 10, 10 }, 1, {});
    router.mouseDragged({ 15, 12 }, 5, 2, {});
    EXPECT_EQ(router.cursor(), Qt::ClosedHandCursor);
    // Releasing Space mid-pan keeps panning until the button comes up.
    router.keyUp(Qt::Key_Space, false);
    router.mouseDragged({ 16, 12 }, 1, 0, {});
    router.mouseUp();
    EXPECT_EQ(log, (QStringList { "panBegan", "pan 5 2", "pan 1 0", "panEnded" }));
    // Space came up during the pan, so the end of the pan goes back to the arrow and not to the
    // open hand.
    EXPECT_EQ(router.cursor(), Qt::ArrowCursor);
    EXPECT_EQ(cursors.back(), Qt::ArrowCursor);

    // Leaving the canvas disarms the hand tool; a reorder swallows Space.
    router.keyDown(Qt::Key_Space, {}, false);
    router.pointerExited();
    EXPECT_FALSE(router.isSpaceHeld());
    router.setReordering(true);
    router.keyDown(Qt::Key_Space, {}, false);
    EXPECT_FALSE(router.isSpaceHeld());
    EXPECT_EQ(router.cursor(), Qt::ClosedHandCursor);
}

TEST_F(RouterTest, SpaceIsTakenFromAListOnlyWithoutModifiersAndWithThePointerInside)
{
    // The pointer has not entered yet, so the list keeps its Space.
    EXPECT_FALSE(router.takesSpaceFromList(Qt::Key_Space, {}, false));
    router.pointerEntered();
    EXPECT_TRUE(router.takesSpaceFromList(Qt::Key_Space, {}, false));
    EXPECT_FALSE(router.takesSpaceFromList(Qt::Key_Space, Qt::ShiftModifier, false));
    EXPECT_FALSE(router.takesSpaceFromList(Qt::Key_Space, {}, true));
    EXPECT_FALSE(router.takesSpaceFromList(Qt::Key_A, {}, false));
    router.setInteractionEnabled(false);
    EXPECT_FALSE(router.takesSpaceFromList(Qt::Key_Space, {}, false));
}

TEST_F(RouterTest, APinchEndsOnceWithItsEndPhaseOrAfterItsLastStep)
{
    // Steps are changes, and the callback gets factors: 0.1 arrives as 1.1 and -0.2 as 0.8. The
    // second that passes after the explicit end would bring out another magnifyEnd if one were
    // still waiting.
    router.magnify(0.1);
    router.magnifyEnded();
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_EQ(log, (QStringList { "magnify 1.1", "magnifyEnd" }));

    log.clear();
    router.magnify(0.1);
    // No end phase comes this time. The steps fall at 0 and 100 ms, nothing has ended at 200 ms,
    // and the end is there at 260 ms: between 100 and 160 ms after the last step.
    scheduler->advance(std::chrono::milliseconds(100));
    router.magnify(-0.2);
    scheduler->advance(std::chrono::milliseconds(100));
    EXPECT_EQ(log, (QStringList { "magnify 1.1", "magnify 0.8" }));
    scheduler->advance(std::chrono::milliseconds(60));
    EXPECT_EQ(log.last(), "magnifyEnd");
    EXPECT_EQ(log.size(), 3);
}

TEST_F(RouterTest, ANewDeviceOrAGoneHandleClearsTheKeyboardFocus)
{
    router.mouseDown({ 25, 5 }, 1, {});
    ASSERT_EQ(router.rotationFocus(), CanvasDeviceRotationKind::tilt);
    // The tilt handle is missing from the new list, so its focus goes; kept, it would send arrows
    // to a handle that is not there.
    router.setRotationTargets({ { a, b, CanvasDeviceRotationKind::spin, QRectF(0, 0, 10, 10) } });
    EXPECT_FALSE(router.rotationFocus());

    router.mouseDown({ 120, 120 }, 1, {});
    // The same ids with another rectangle are the same device moved, and it keeps the focus. The
    // next call changes the second id, which makes it a different device.
    router.setDeviceMoveTarget(CanvasDeviceMoveTarget { a, b, QRectF(200, 200, 50, 50) });
    EXPECT_TRUE(router.isDeviceFocused());
    router.setDeviceMoveTarget(CanvasDeviceMoveTarget { a, QUuid::createUuid(), QRectF(200, 200, 50, 50) });
    EXPECT_FALSE(router.isDeviceFocused());
}

TEST_F(RouterTest, HandlesAndReorderableTitlesShowTheOpenHand)
{
    router.setTitleTargets({ { a, "One", QRectF(300, 0, 80, 20), 0, 2, true, true },
        { b, "Two", QRectF(400, 0, 80, 20), 0, 1, false, true } });
    EXPECT_EQ(router.hoverCursor({ 120, 120 }), Qt::OpenHandCursor);
    EXPECT_EQ(router.hoverCursor({ 5, 5 }), Qt::OpenHandCursor);
    EXPECT_EQ(router.hoverCursor({ 310, 10 }), Qt::OpenHandCursor);
    // Nothing to grab gives an empty answer, not an arrow shape: here a title that cannot be
    // reordered, then an empty point.
    EXPECT_FALSE(router.hoverCursor({ 410, 10 }));
    EXPECT_FALSE(router.hoverCursor({ 700, 700 }));
}

TEST_F(RouterTest, DropsPassFileURLsInOrderAndEndAsAnExitWithoutOne)
{
    QList<QUrl> dropped;
    QPointF droppedAt;
    router.callbacks.onPerformDrop = [&](const QList<QUrl> &urls, QPointF at) {
        dropped = urls;
        droppedAt = at;
    };
    router.callbacks.onDragExited = [this] { log << "exit"; };
    QMimeData files;
    const QList<QUrl> three { QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/b.heic"),
        QUrl::fromLocalFile("/tmp/c.jpg") };
    files.setUrls(three);
    router.dragUpdated({ 1, 1 });
    EXPECT_TRUE(router.performDrop(CanvasInputRouter::fileURLs(files), { 7, 8 }));
    EXPECT_EQ(dropped, three);
    EXPECT_EQ(droppedAt, QPointF(7, 8));

    QMimeData web;
    // Neither is a local file: one holds a web address, the other image data without a URL.
    // fileURLs gives an empty list for both, so the drop is refused and reported as a drag exit.
    web.setUrls({ QUrl("https://example.com/a.png") });
    QMimeData picture;
    picture.setImageData(QImage(2, 2, QImage::Format_ARGB32));
    for (const QMimeData *data : { &web, &picture }) {
        log.clear();
        EXPECT_FALSE(router.performDrop(CanvasInputRouter::fileURLs(*data), { 0, 0 }));
        EXPECT_EQ(log, QStringList { "exit" });
    }
    // A drop with files answers true even with no one to take it.
    router.callbacks = {};
    EXPECT_TRUE(router.performDrop(three, { 0, 0 }));
}

} // namespace
