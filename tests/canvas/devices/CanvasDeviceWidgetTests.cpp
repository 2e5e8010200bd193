/*
 * Sends mouse and key events to a real canvas widget and reads back the phone's pose, the undo
 * history, the camera and the handles. The fixture answers geometry and hit tests with fixed
 * values, so the phone's place in its tile is known without a real render. A body drag moves only
 * a device that is already selected; it changes the phone live and becomes one undo step on
 * release, unless something else in the window ends it first. Work is queued on a manual
 * scheduler, so `runPending()` comes between a gesture and a look at its undo step.
 */
#include "../camera/CanvasTestBoards.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/CanvasDeviceEditWillBegin.h"
#include "canvas/input/CanvasDeviceManipulators.h"
#include "canvas/input/CanvasDeviceRotationSession.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/DeviceWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/camera/CanvasWidgetServices.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Three screenshots with a phone each on a real canvas over a fake engine, which has
// rendered every board; the phone fills the middle of its picture.
class CanvasDevices : public ::testing::Test, protected CanvasWidgetServices
{
protected:
    CanvasDevices()
        : CanvasWidgetServices(true)
    {
    }
    std::vector<std::shared_ptr<VXArtboard>> boards;
    std::shared_ptr<VXCanvasViewModel> vm;
    // `scheduler` belongs to a base class, which is constructed before this initializer runs.
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator;
    std::unique_ptr<VXCanvasExperimental> canvas;
    CanvasDeviceGeometry geometry;

    void SetUp() override
    {
        VXCanvasViewModel::ArtboardList list;
        for (int i = 0; i < 3; ++i) {
            auto board = CanvasTestBoards::board(QStringLiteral("app_store_iphone"), { float(i) * 1.8f, 0, 0 },
                { 1.65f, 3.585f }, i + 1, QStringLiteral("Screen %1").arg(i + 1));
            board->setModels({ std::make_shared<VXModelInstance>(QStringLiteral("iPhone16Pro")) });
            QImage picture(33, 72, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::white);
            // Stored under the board's id, so each of the three boards has its own picture.
            engine->artboardImageStore().setImage(board->id(), picture);
            boards.push_back(board);
            list.push_back(board);
        }
        vm = GlimmetDocument::startViewModel(engine, std::move(list), false, { scheduler, queue });
        coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
        // The coordinator gets its undo manager and is handed to the view model before the canvas
        // is built on that view model.
        coordinator->bindUndoManager(manager);
        vm->setUndoCoordinator(coordinator);
        canvas = std::make_unique<VXCanvasExperimental>(vm, nullptr, false, nullptr, scheduler);
        // Fractions of the tile, not points: the phone covers 0.2 to 0.8 across and 0.3 to 0.8
        // down, and the pivot (0.5, 0.55) is the exact middle of that.
        geometry.bounds = QRectF(0.2, 0.3, 0.6, 0.5);
        geometry.pivot = QPointF(0.5, 0.55);
        geometry.projection.cameraPosition = { 0, 0, 6 };
        geometry.projection.fieldOfViewDegrees = 30;
        geometry.projection.textureSize = QSizeF(330, 717);
        geometry.projection.cropWidth = 330;
        // Every device gets this geometry whatever its pose, so the handles and the hit area stay
        // put when the phone moves. That is why a test can press the same point again after a
        // drag.
        canvas->setDeviceGeometrySource(
            [this](const QUuid &, const QUuid &) -> std::optional<CanvasDeviceGeometry> { return geometry; });
        canvas->setDeviceHitTest([this](const QUuid &artboardID, QPointF at) -> std::optional<QUuid> {
            for (const auto &board : boards) {
                // The point is in the same fractions as the bounds. Outside them, the canvas is
                // told that there is no device.
                if (board->id() == artboardID && geometry.bounds.contains(at))
                    return board->models().front()->id();
            }
            return std::nullopt;
        });
        canvas->resize(1200, 800);
        canvas->show();
        canvas->evaluateNow();
        // Set after the canvas is shown and evaluated, so each test starts from this camera. Tests
        // that move it put back the same scale and offset.
        canvas->camera().setScale(0.5);
        canvas->camera().setOffset({ 300, 400 });
    }
    void TearDown() override
    {
        // The canvas holds closures that read `geometry` and `boards`. Left to member destruction
        // it would outlive `geometry`, which is declared after it, so it goes first; queued work
        // then runs without a canvas.
        canvas.reset();
        scheduler->runPending();
    }

    void send(
        QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        // `buttons` is the state after the event, which is why a release is sent with
        // `Qt::NoButton`.
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(canvas.get(), &event);
    }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        // The moves go in fifths of the way. With equal end points this becomes a click in place.
        for (int step = 1; step <= 5; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 5.0, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
    }
    void key(int code, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        // Delivered straight to the canvas, so the test needs neither keyboard focus nor a running
        // event loop.
        QApplication::sendEvent(canvas.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers);
        QApplication::sendEvent(canvas.get(), &release);
    }
    // Where the tile of board 1 shows the phone's middle.
    QPointF phoneCentre() const
    {
        // Follows the current camera, so a stored result is only good at the zoom and offset it
        // was read at. A 100 × 200 tile at (0, 0) would give (50, 110).
        const QRectF tile = canvas->tileScreenRect(*boards[1]);
        return tile.topLeft()
            + QPointF(geometry.bounds.center().x() * tile.width(), geometry.bounds.center().y() * tile.height());
    }
    std::optional<Float3> moved(Float3 from, QPointF delta) const
    {
        // The tile's size on screen changes with the zoom, so this has to be called at the same
        // scale as the drag it is compared with.
        return CanvasDeviceManipulators::movedWorldPoint(
            geometry.projection, from, delta, canvas->tileScreenRect(*boards[1]).size());
    }
    void selectPhone()
    {
        DeviceWrites(*vm).selectDevice({ boards[1]->id(), boards[1]->models().front()->id() });
        // Paints at once rather than on a later event loop pass, so the canvas has drawn with the
        // new selection before the test goes on.
        canvas->repaint();
    }
};

TEST_F(CanvasDevices, ADeviceIsSelectedFirstThenDraggedByItsBodyAsOneUndoStep)
{
    const auto phone = boards[1]->models().front();
    const QPointF from = phoneCentre();
    // The first press only selects: its drag moves nothing.
    drag(from, from + QPointF(40, 6));
    EXPECT_EQ(DeviceOperations(*vm).canvasDeviceSelection(), (DeviceSelection { boards[1]->id(), phone->id() }));
    EXPECT_EQ(phone->positionOffset(), Float3 {});

    // Shift held once the drag runs keeps it on its dominant axis.
    send(QEvent::MouseButtonPress, from);
    for (int step = 1; step <= 5; ++step)
        send(QEvent::MouseMove, from + QPointF(40, 6) * step / 5.0, Qt::LeftButton, Qt::ShiftModifier);
    send(QEvent::MouseButtonRelease, from + QPointF(40, 6), Qt::NoButton, Qt::ShiftModifier);
    // The travel of (40, 6) is cut to (40, 0).
    EXPECT_EQ(phone->positionOffset(), moved({}, { 40, 0 }));
    scheduler->runPending();
    EXPECT_EQ(manager->undoActionName(), "Move Device");
    manager->undo();
    EXPECT_EQ(phone->positionOffset(), Float3 {});
    // Nothing is left after one undo, so neither the selecting drag nor the single moves made
    // steps of their own.
    EXPECT_FALSE(manager->canUndo());

    // A Shift press on the body leaves the device alone and toggles its artboard in the selection.
    const auto phoneBoardSelected = [&] { return vm->selection().contains(VXSelection::artboard(boards[1]->id())); };
    // Read rather than assumed, because only the flip matters here.
    const bool wasSelected = phoneBoardSelected();
    drag(from, from + QPointF(40, 6), Qt::ShiftModifier);
    EXPECT_EQ(phone->positionOffset(), Float3 {});
    EXPECT_NE(phoneBoardSelected(), wasSelected);
    // A Shift click without travel toggles as well, which brings the first state back.
    drag(from, from, Qt::ShiftModifier);
    EXPECT_EQ(phoneBoardSelected(), wasSelected);

    // Escape mid-drag puts the phone back and leaves no step.
    send(QEvent::MouseButtonPress, from);
    send(QEvent::MouseMove, from + QPointF(0, 30));
    EXPECT_EQ(phone->positionOffset(), moved({}, { 0, 30 }));
    key(Qt::Key_Escape);
    // The button is still down after Escape. Neither these moves nor the release may take the drag
    // up again.
    send(QEvent::MouseMove, from + QPointF(0, 60));
    send(QEvent::MouseButtonRelease, from + QPointF(0, 60), Qt::NoButton);
    EXPECT_EQ(phone->positionOffset(), Float3 {});
    scheduler->runPending();
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(CanvasDevices, NavigationWaitsForADeviceDragAndOtherCommandsEndIt)
{
    const auto phone = boards[1]->models().front();
    const QPointF from = phoneCentre();
    selectPhone();
    // Leaves the button down, so each use sends its own release later. The check measures from a
    // zero position, so the phone has to be back there before every call. A failed `ASSERT` leaves
    // only this lambda, not the test.
    const auto startDrag = [&] {
        send(QEvent::MouseButtonPress, from);
        send(QEvent::MouseMove, from + QPointF(0, 30));
        ASSERT_EQ(phone->positionOffset(), moved({}, { 0, 30 }));
    };
    startDrag();
    const double scale = canvas->camera().scale();
    const QPointF offset = canvas->camera().offset();
    // While the drag runs, both gestures are dropped and the camera keeps its scale and offset.
    canvas->handleMagnify(1.5);
    canvas->handlePan({ 40, 0 });
    EXPECT_DOUBLE_EQ(canvas->camera().scale(), scale);
    EXPECT_EQ(canvas->camera().offset(), offset);
    // A device command elsewhere in the window puts the phone back first.
    CanvasDeviceEditWillBegin::post(*vm);
    EXPECT_EQ(phone->positionOffset(), Float3 {});
    // The drag is already over, so this release must not commit the 30 points.
    send(QEvent::MouseButtonRelease, from + QPointF(0, 30), Qt::NoButton);
    scheduler->runPending();
    EXPECT_FALSE(manager->canUndo());

    // An arrow key mid-drag ends the drag, then nudges from where the phone stood.
    startDrag();
    key(Qt::Key_Right);
    // One point right of zero: had the drag been kept, its 30 points down would be in the result
    // too.
    EXPECT_EQ(phone->positionOffset(), moved({}, { 1, 0 }));
    send(QEvent::MouseButtonRelease, from + QPointF(0, 30), Qt::NoButton);
    scheduler->runPending();
    EXPECT_EQ(manager->undoActionName(), "Move Device");
    manager->undo();
    // One undo was enough, so the interrupted drag left no step beside the nudge.
    EXPECT_FALSE(manager->canUndo());

    // Another device selection, from anywhere in the window, puts the phone back.
    startDrag();
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(boards[0]->id()) });
    // The selection was written to the view model, not through the canvas, so the canvas is
    // evaluated before the phone is checked.
    canvas->evaluateNow();
    EXPECT_EQ(phone->positionOffset(), Float3 {});
    send(QEvent::MouseButtonRelease, from + QPointF(0, 30), Qt::NoButton);
    scheduler->runPending();
    EXPECT_FALSE(manager->canUndo());
    // The phone lost its selection above, and without it the next body press would only select.
    selectPhone();
    canvas->evaluateNow();

    // A zoom, by command or by the camera's own moves, ends the drag: its handles do not follow.
    for (const auto &zoom : std::vector<std::function<void()>> {
             [&] { canvas->zoom(1); }, [&] { canvas->zoom(-1); }, [&] { canvas->camera().setScale(0.8); } }) {
        // The previous zoom left another scale behind, while `from` and the expected distance hold
        // for this camera only.
        canvas->camera().setScale(0.5);
        canvas->camera().setOffset({ 300, 400 });
        startDrag();
        zoom();
        // Checked with no evaluation in between: the zoom itself has to end the drag.
        EXPECT_EQ(phone->positionOffset(), Float3 {});
        send(QEvent::MouseButtonRelease, from + QPointF(0, 30), Qt::NoButton);
        scheduler->runPending();
        EXPECT_FALSE(manager->canUndo());
    }
    canvas->camera().setScale(0.5);
    canvas->camera().setOffset({ 300, 400 });

    // So does a camera that moves at the same zoom: the handles would stay behind.
    startDrag();
    // The flight keeps the scale at 0.5 and only shifts the offset by 40 points. Advancing the
    // manual clock and ticking one frame makes it take a step.
    canvas->camera().fly(0.5, { 340, 400 }, 0.25);
    scheduler->advance(std::chrono::milliseconds(100));
    canvas->frameTick();
    // Proves that the camera really moved; otherwise the check after it would say nothing about
    // camera moves.
    EXPECT_NE(canvas->camera().offset(), QPointF(300, 400));
    EXPECT_EQ(phone->positionOffset(), Float3 {});
    send(QEvent::MouseButtonRelease, from + QPointF(0, 30), Qt::NoButton);
    scheduler->runPending();
    EXPECT_FALSE(manager->canUndo());
    // Stops the flight before the offset is put back, so that it cannot carry the camera away from
    // `from` during the next drag.
    canvas->camera().stopAnimations();
    canvas->camera().setOffset({ 300, 400 });

    // Selecting an artboard ends a drag and hides the device controls.
    startDrag();
    canvas->selectArtboard(boards[0]->id());
    EXPECT_EQ(phone->positionOffset(), Float3 {});
    EXPECT_TRUE(vm->canvasDeviceControlsDismissed());
    send(QEvent::MouseButtonRelease, from + QPointF(0, 30), Qt::NoButton);
}

TEST_F(CanvasDevices, AnUndoEndsADeviceDragBeforeItRuns)
{
    const auto phone = boards[1]->models().front();
    selectPhone();
    // Gives the history one step, which the undo below can take back while a drag is running.
    key(Qt::Key_Right);
    scheduler->runPending();
    ASSERT_TRUE(manager->canUndo());
    const Float3 nudged = phone->positionOffset();
    const QPointF from = phoneCentre();
    send(QEvent::MouseButtonPress, from);
    send(QEvent::MouseMove, from + QPointF(0, 30));
    // Makes sure that the drag is live, or the undo would have nothing to end.
    ASSERT_NE(phone->positionOffset(), nudged);
    manager->undo();
    // The drag gave the phone back first, so the undo takes it to where it stood before the nudge.
    EXPECT_EQ(phone->positionOffset(), Float3 {});
    // The button is still down, and these late events must neither move the phone nor record a
    // step.
    send(QEvent::MouseMove, from + QPointF(0, 60));
    send(QEvent::MouseButtonRelease, from + QPointF(0, 60), Qt::NoButton);
    scheduler->runPending();
    EXPECT_EQ(phone->positionOffset(), Float3 {});
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(CanvasDevices, TheHandlesMoveSpinAndTiltTheSelectedDevice)
{
    const auto phone = boards[1]->models().front();
    selectPhone();
    const auto move = canvas->devices().moveTarget();
    // Read once and used for every case: the fixed geometry keeps the rings in place after the
    // phone has moved or turned.
    const auto rings = canvas->devices().rotationTargets();
    ASSERT_TRUE(move);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].kind, CanvasDeviceRotationKind::spin);
    EXPECT_EQ(rings[1].kind, CanvasDeviceRotationKind::tilt);

    drag(move->screenRect.center(), move->screenRect.center() + QPointF(-20, 10));
    // The phone moves by the pointer's travel and does not jump to the pointer, although the press
    // was on the handle and not on the body.
    EXPECT_EQ(phone->positionOffset(), moved({}, { -20, 10 }));
    scheduler->runPending();
    EXPECT_EQ(manager->undoActionName(), "Move Device");

    struct Case {
        CanvasDeviceRotationTarget ring;
        QPointF travel;
        const char *name;
    };
    for (const Case &c :
        { Case { rings[0], { 0, 40 }, "Rotate Device" }, Case { rings[1], { 24, 0 }, "Tilt Device" } }) {
        SCOPED_TRACE(c.name);
        // Taken anew for each ring, since the undo at the end has to return to exactly this
        // rotation.
        const Float3 before = phone->rotationEuler();
        // The handles stay where they were while the device turns under them.
        send(QEvent::MouseButtonPress, c.ring.screenRect.center());
        send(QEvent::MouseMove, c.ring.screenRect.center() + c.travel);
        EXPECT_EQ(canvas->devices().rotationTargets(), rings);
        // The angle read-out sits above the move handle on the window's background.
        QPalette palette = canvas->palette();
        // An unusual colour, so that a matching pixel can only come from the palette's window
        // background.
        palette.setColor(QPalette::Window, QColor(200, 210, 220));
        canvas->setPalette(palette);
        const QImage frame = canvas->grab().toImage();
        // A point 28 above the top of the move handle. It is in widget coordinates, while the
        // grabbed image is in device pixels, hence the scaling by the pixel ratio below.
        const QPointF readOut(move->screenRect.center().x(), move->screenRect.top() - 18 - 10);
        EXPECT_EQ(QColor(frame.pixel((readOut * frame.devicePixelRatio()).toPoint())), QColor(200, 210, 220));
        send(QEvent::MouseButtonRelease, c.ring.screenRect.center() + c.travel, Qt::NoButton);
        EXPECT_NE(phone->rotationEuler(), before);
        scheduler->runPending();
        EXPECT_EQ(manager->undoActionName(), c.name);
        manager->undo();
        EXPECT_EQ(phone->rotationEuler(), before);
        scheduler->runPending();
    }
}

TEST_F(CanvasDevices, TheHandlesAreAccessibleButtonsThatNudge)
{
    const auto phone = boards[1]->models().front();
    selectPhone();
    // Upper case and without braces, as in the identifiers of the handles; the lookup compares
    // them exactly.
    const QString id = phone->id().toString(QUuid::WithoutBraces).toUpper();
    // Null when no element carries the identifier, so callers can check that a handle exists.
    const auto element = [&](const QString &identifier) -> const CanvasAccessibilityElement * {
        for (const auto &e : canvas->accessibilityElements()) {
            if (e.identifier == identifier)
                return &e;
        }
        return nullptr;
    };
    // Returns as soon as the named action has run, so the failure at the end is reached only if
    // the element lacks that action.
    const auto action = [&](const QString &identifier, const QString &name) {
        const auto *e = element(identifier);
        ASSERT_TRUE(e) << identifier.toStdString();
        for (const auto &a : e->actions) {
            if (a.name == name)
                return a.perform();
        }
        FAIL() << name.toStdString();
    };
    ASSERT_TRUE(element(QStringLiteral("canvas.deviceMove.") + id));
    EXPECT_EQ(element(QStringLiteral("canvas.deviceRotation.spin.") + id)->help,
        CanvasDeviceManipulators::hint(CanvasDeviceRotationKind::spin));
    EXPECT_EQ(element(QStringLiteral("canvas.deviceRotation.tilt.") + id)->label, "Tilt selected device");

    action(QStringLiteral("canvas.deviceMove.") + id, QStringLiteral("Move Right"));
    // One activation moves the phone by one screen point, the same as an arrow key.
    EXPECT_EQ(phone->positionOffset(), moved({}, { 1, 0 }));
    action(QStringLiteral("canvas.deviceRotation.spin.") + id, QStringLiteral("Rotate Clockwise"));
    // The phone's z was 0, so the one-degree step is also the whole angle, and clockwise counts as
    // positive.
    EXPECT_NEAR(phone->rotationEuler().z * 180 / CanvasDeviceManipulators::pi, 1, 1e-4);
    scheduler->runPending();
    EXPECT_EQ(manager->undoActionName(), "Rotate Device");

    // A pressed tilt handle takes the arrow keys: Shift tilts 15°.
    element(QStringLiteral("canvas.deviceRotation.tilt.") + id)->press();
    // Already holds the one-degree spin from above, so the tilt is checked on top of an existing
    // rotation.
    const Float3 before = phone->rotationEuler();
    key(Qt::Key_Right, Qt::ShiftModifier);
    // Without the pressed handle the arrow key would move the phone. The expected value uses the
    // base rotation of the phone's own asset, since the tilt depends on it.
    EXPECT_EQ(phone->rotationEuler(),
        CanvasDeviceRotationSession::rotation(before, 15, 0, VXModelTransforms::baseRotation(phone->assetName())));
    scheduler->runPending();
    EXPECT_EQ(manager->undoActionName(), "Tilt Device");
}

} // namespace
