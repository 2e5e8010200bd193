/*
 * Drives the move and rotation sessions of a canvas device directly, with no widget in between. A
 * test makes a session from the phone's current pose and feeds it pointer samples, which change
 * the phone at once; finishing with true commits the gesture as one undo step, finishing with
 * false puts the starting pose back. The fixture's phone, projection and `ended` counter are
 * shared by the sessions of a test, so one session is finished before the next reads the pose.
 * `turn()` has to run between a commit and a look at the undo history. One test checks the tilt
 * mathematics alone, without the fixture.
 */
#include "../undo/UndoTestSupport.h"
#include "canvas/input/CanvasDeviceManipulators.h"
#include "canvas/input/CanvasDeviceMoveSession.h"
#include "canvas/input/CanvasDeviceRotationSession.h"
#include "canvas/writes/ArtboardWrites.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float pi = CanvasDeviceManipulators::pi;

// The list screenshot's phone, dragged on a 100 × 200 point tile of a perspective board.
class DeviceSessions : public UndoTest
{
public:
    // Two tests call this again inside their loops to get a fresh fixture, so the camera position,
    // which one case changes, is written anew here.
    void SetUp() override
    {
        openFixture();
        turn();
        phone = at(2)->models().front();
        // The tests count on this starting pose leaving no undo step: after undoing one gesture
        // they expect `canUndo()` to be false.
        phone->setPositionOffset(start);
        phone->setRotationEuler(startRotation);
        selection = { at(2)->id(), phone->id() };
        projection.cameraPosition = { 0, 0, 5 };
        projection.fieldOfViewDegrees = 40;
        projection.textureSize = QSizeF(800, 1600);
        projection.cropWidth = 800;
    }
    std::unique_ptr<CanvasDeviceMoveSession> move()
    {
        // The start is wherever the phone stands at this call, so a session begun after an
        // unfinished drag would measure from the dragged position.
        return std::make_unique<CanvasDeviceMoveSession>(
            selection, phone->positionOffset(), origin, tile, projection, [this] { ++ended; });
    }
    std::unique_ptr<CanvasDeviceRotationSession> rotate(CanvasDeviceRotationKind kind)
    {
        CanvasDeviceRotationSession::Start s;
        s.selection = selection;
        s.kind = kind;
        s.initialRotation = phone->rotationEuler();
        s.pivot = pivot;
        // The pivot lies 50 points left of the origin, so the press is at angle 0 and `around(0)`
        // is the origin itself.
        s.pointerOrigin = origin;
        // Not the identity, so a tilt that ignored the base rotation would give a different
        // result.
        s.baseRotation = Quatf::axisAngle({ 0, 1, 0 }, 0.3f);
        return std::make_unique<CanvasDeviceRotationSession>(s, [this] { ++ended; });
    }
    // The pointer at an angle (degrees, clockwise on screen) around the pivot.
    static QPointF around(double degrees, double radius = 50)
    {
        // Screen y grows downwards, so a positive sine turns clockwise: `around(90)` is (250,
        // 350), straight below the pivot.
        const double a = degrees * std::numbers::pi / 180;
        return pivot + QPointF(std::cos(a), std::sin(a)) * radius;
    }
    std::optional<Float3> expected(QPointF delta) const
    {
        // Works from the fixed `start` and the whole travel since the press, so it fits only a
        // session begun with the phone at `start`. An empty result equals no position, so a
        // comparison with it fails.
        return CanvasDeviceManipulators::movedWorldPoint(projection, start, delta, tile);
    }

    static constexpr Float3 start { 0.1f, -0.2f, 0.5f };
    static constexpr Float3 startRotation { 0.05f, 0.1f, 0 };
    static constexpr QPointF origin { 300, 300 };
    static constexpr QPointF pivot { 250, 300 };
    QSizeF tile { 100, 200 };
    std::shared_ptr<VXModelInstance> phone;
    DeviceSelection selection;
    CanvasDeviceProjection projection;
    int ended = 0;
};

TEST_F(DeviceSessions, ADragMovesTheDeviceLiveAndLeavesOneUndoStep)
{
    auto session = move();
    for (int step = 1; step <= 4; ++step)
        session->drag(origin + QPointF(10 * step, 5 * step), false, *viewModel);
    // Each sample is measured from the press, not from the sample before. Adding the samples up
    // would give 10 + 20 + 30 + 40 = 100 across instead of 40.
    EXPECT_EQ(phone->positionOffset(), expected({ 40, 20 }));
    session->finish(*viewModel, *coordinator, true);
    EXPECT_EQ(ended, 1);
    turn();
    EXPECT_EQ(manager->undoActionName(), "Move Device");
    manager->undo();
    EXPECT_EQ(phone->positionOffset(), start);
    // One undo empties the history, so the four samples share a single step.
    EXPECT_FALSE(manager->canUndo());
    manager->redo();
    EXPECT_EQ(phone->positionOffset(), expected({ 40, 20 }));

    // Finished: later samples and finishes do nothing.
    session->drag(origin + QPointF(90, 0), false, *viewModel);
    // This asks for a cancel, which would put the phone back at `start` if the session were still
    // open.
    session->finish(*viewModel, *coordinator, false);
    EXPECT_EQ(phone->positionOffset(), expected({ 40, 20 }));
    EXPECT_EQ(ended, 1);
}

TEST_F(DeviceSessions, ShiftKeepsTheMoveOnItsLongerAxis)
{
    struct Case {
        QPointF delta;
        QPointF kept;
    };
    // The last two cases are ties, which go to the horizontal axis. With (-20, 20) the lengths
    // must be compared without their sign, or 20 would beat -20 and the vertical would be kept.
    for (const Case &c : { Case { { 30, 10 }, { 30, 0 } }, Case { { 10, 30 }, { 0, 30 } },
             Case { { 20, 20 }, { 20, 0 } }, Case { { -20, 20 }, { -20, 0 } } }) {
        // Gives each case its own number in a failure message: (30, 10) shows as 3010.
        SCOPED_TRACE(c.delta.x() * 100 + c.delta.y());
        auto session = move();
        session->drag(origin + c.delta, true, *viewModel);
        EXPECT_EQ(phone->positionOffset(), expected(c.kept));
        // Cancelling returns the phone to `start`, where the next case's session and `expected()`
        // both begin.
        session->finish(*viewModel, *coordinator, false);
    }
}

TEST_F(DeviceSessions, AMoveThatChangesNothingLeavesNoStep)
{
    struct Case {
        const char *name;
        std::function<void(CanvasDeviceMoveSession &)> run;
        // False only for the deleted device, whose position is not checked afterwards.
        bool restored = true;
    };
    // The lambdas reach the fixture's members through `this` when they run, so after the extra
    // `SetUp()` they use the new phone and view model.
    const Case cases[] = {
        { "back where it started",
            [&](CanvasDeviceMoveSession &s) {
                s.drag(origin + QPointF(30, 0), false, *viewModel);
                s.drag(origin, false, *viewModel);
                // A commit, although samples were sent: what counts is that the position ends
                // equal to the start.
                s.finish(*viewModel, *coordinator, true);
            } },
        { "cancelled after many samples",
            [&](CanvasDeviceMoveSession &s) {
                for (int i = 1; i < 20; ++i)
                    s.drag(origin + QPointF(i, -i), false, *viewModel);
                s.finish(*viewModel, *coordinator, false);
            } },
        { "seen from behind",
            [&](CanvasDeviceMoveSession &s) {
                // The session passed in was made before the camera moved, so it is closed and a
                // second one gets the new projection. The camera now has the phone's own z of 0.5,
                // which leaves no distance in front of it to project a drag onto.
                projection.cameraPosition.z = start.z;
                s.finish(*viewModel, *coordinator, false);
                auto behind = move();
                behind->drag(origin + QPointF(30, 30), false, *viewModel);
                behind->finish(*viewModel, *coordinator, true);
            } },
        { "device deleted during the drag",
            [&](CanvasDeviceMoveSession &s) {
                s.drag(origin + QPointF(30, 30), false, *viewModel);
                // The fixture's pointer keeps the phone object alive, but the selection no longer
                // finds it in its artboard. The commit has to end the session without recording a
                // step.
                at(2)->setModels({});
                s.finish(*viewModel, *coordinator, true);
            },
            false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // `SetUp()` leaves the counter alone, so it would carry over from the case before.
        ended = 0;
        auto session = move();
        c.run(*session);
        turn();
        EXPECT_FALSE(manager->canUndo());
        if (c.restored) {
            EXPECT_EQ(phone->positionOffset(), start);
        }
        // At least, not exactly, one: the "seen from behind" case finishes two sessions.
        EXPECT_GE(ended, 1);
    }
}

TEST_F(DeviceSessions, ASpinFollowsTheSweepAroundThePivot)
{
    phone->setRotationEuler({ 0, 0, pi / 2 });
    auto session = rotate(CanvasDeviceRotationKind::spin);
    // The read-out starts from the phone's own z angle, before there is any sample.
    EXPECT_NEAR(session->horizontalDegrees(), 90, 1e-4);
    // Once round clockwise in 10° samples, across the ±180° line.
    for (int degrees = 10; degrees <= 360; degrees += 10)
        session->update(around(degrees), false, *viewModel);
    // The 36 samples add up to a full turn. Between 180° and 190° the raw pointer angle jumps from
    // 180 to -170; unwrapped, that step would count as -350° instead of +10°. The sum keeps the
    // full turn, while the phone's z is back at π/2.
    EXPECT_NEAR(session->accumulatedRadians(), 2 * std::numbers::pi, 1e-9);
    EXPECT_NEAR(phone->rotationEuler().z, pi / 2, 1e-5);
    // A quarter more, then a sample in the dead zone, then out again elsewhere.
    session->update(around(90), false, *viewModel);
    EXPECT_NEAR(phone->rotationEuler().z, pi, 1e-5);
    // This is about 7 points from the pivot, where a tiny movement would swing the angle widely.
    session->update(pivot + QPointF(5, 5), false, *viewModel);
    EXPECT_FALSE(session->lastAngle());
    EXPECT_NEAR(phone->rotationEuler().z, pi, 1e-5);
    // The first sample outside the dead zone only sets a new reference angle. Measured from the
    // old 90°, it would turn the phone by 110° at once; the next sample then adds its 10° as
    // usual.
    session->update(around(200), false, *viewModel);
    EXPECT_NEAR(phone->rotationEuler().z, pi, 1e-5);
    session->update(around(210), false, *viewModel);
    // That is 190°, so the angle is not folded to -170°.
    EXPECT_NEAR(phone->rotationEuler().z, pi + pi / 18, 1e-5);
}

TEST_F(DeviceSessions, ViewsAreToldOfEachAngleChangeAndOnlyOfChanges)
{
    auto session = rotate(CanvasDeviceRotationKind::spin);
    QMap<QString, int> told;
    const auto watch = session->registrar().observe({}, [&](ObservationKey key, ObservationRegistrar::Phase phase) {
        // Counting one phase keeps a change from being counted again if its other phases are
        // reported too.
        if (phase == ObservationRegistrar::Phase::DidSet)
            ++told[QString::fromUtf8(key.data(), qsizetype(key.size()))];
    });
    session->update(around(10), false, *viewModel);
    session->update(around(20), false, *viewModel);
    EXPECT_EQ(told.value("accumulatedRadians"), 2);
    EXPECT_EQ(told.value("lastAngle"), 2);
    // The phone's z starts at 0, so the read-out goes to 10 and then 20, a real change each time.
    EXPECT_EQ(told.value("horizontalDegrees"), 2);
    // Inside the dead zone the angle is forgotten once; the pose does not move.
    session->update(pivot + QPointF(5, 5), false, *viewModel);
    session->update(pivot + QPointF(4, 4), false, *viewModel);
    EXPECT_EQ(told.value("lastAngle"), 3);
    EXPECT_EQ(told.value("horizontalDegrees"), 2);
    session->finish(*viewModel, *coordinator, false);
    session->finish(*viewModel, *coordinator, false);
    EXPECT_EQ(told.value("isFinished"), 1);
    // A spin leaves the vertical read-out alone, so nobody is told about it.
    EXPECT_EQ(told.value("verticalDegrees"), 0);
}

TEST_F(DeviceSessions, ShiftSnapsTheResultingAngleNotTheChange)
{
    struct Case {
        double sweep;
        bool shift;
        float degrees;
    };
    // From 7°, a sweep of 10 gives 17, which snaps to 15; snapping the sweep itself would give 7 +
    // 15 = 22. A sweep of -10 gives -3, which snaps to 0. With no sweep the phone stays at 7° even
    // with Shift held.
    for (const Case &c :
        { Case { 10, true, 15 }, Case { 0, true, 7 }, Case { 10, false, 17 }, Case { -10, true, 0 } }) {
        SCOPED_TRACE(c.sweep);
        phone->setRotationEuler({ 0, 0, 7 * pi / 180 });
        auto session = rotate(CanvasDeviceRotationKind::spin);
        session->update(around(c.sweep), c.shift, *viewModel);
        EXPECT_NEAR(phone->rotationEuler().z * 180 / pi, c.degrees, 1e-3);
        EXPECT_NEAR(session->horizontalDegrees(), c.degrees, 1e-3);
        session->finish(*viewModel, *coordinator, false);
    }
}

TEST_F(DeviceSessions, ATiltTurnsHalfADegreePerPoint)
{
    struct Case {
        QPointF travel;
        bool shift;
        float horizontal;
        float vertical;
    };
    // With Shift the half-degree result goes to the nearest multiple of 15: 20 points give 10°,
    // which becomes 15, and 14 points give 7°, which becomes 0. These values are exact in binary,
    // so the checks below need no tolerance.
    for (const Case &c : { Case { { 30, 0 }, false, 15, 0 }, Case { { 20, 0 }, true, 15, 0 },
             Case { { 14, 0 }, true, 0, 0 }, Case { { -10, 40 }, false, -5, 20 } }) {
        SCOPED_TRACE(c.travel.x());
        auto session = rotate(CanvasDeviceRotationKind::tilt);
        session->update(origin + c.travel, c.shift, *viewModel);
        EXPECT_EQ(session->horizontalDegrees(), c.horizontal);
        EXPECT_EQ(session->verticalDegrees(), c.vertical);
        // The base rotation has to match the one `rotate()` passes in.
        EXPECT_EQ(phone->rotationEuler(),
            CanvasDeviceRotationSession::rotation(
                startRotation, c.horizontal, c.vertical, Quatf::axisAngle({ 0, 1, 0 }, 0.3f)));
        session->finish(*viewModel, *coordinator, false);
        EXPECT_EQ(phone->rotationEuler(), startRotation);
    }
}

// B ⊗ R = H ⊗ V ⊗ (B ⊗ Q): the posed device turns about the fixed axes, whatever its pose.
TEST(CanvasDeviceRotation, TiltTurnsThePoseAboutTheScreensAxes)
{
    const Quatf base = Quatf::axisAngle({ 0.3f, 1, 0.2f }, 0.7f);
    const Float3 start { 0.2f, -0.4f, 0.6f };
    struct Case {
        float h, v;
    };
    // Only the last case turns about both axes, so only it can tell the order of H and V apart.
    for (const Case &c : { Case { 15, 0 }, Case { 0, -30 }, Case { 45, 20 } }) {
        const Float3 r = CanvasDeviceRotationSession::rotation(start, c.h, c.v, base);
        // The stored y and z angles change sign on the way to a quaternion. The start pose below
        // needs the same conversion, or the two sides would describe different poses.
        const Quatf posed = base * Quatf::fromEulerRadians(r.x, -r.y, -r.z);
        const Quatf turned = Quatf::axisAngle({ 0, 1, 0 }, c.h * pi / 180)
            * Quatf::axisAngle({ 1, 0, 0 }, c.v * pi / 180) * base
            * Quatf::fromEulerRadians(start.x, -start.y, -start.z);
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
        EXPECT_NEAR(std::fabs(posed.normalized().dot(turned.normalized())), 1, 1e-5) << c.h << " " << c.v;
    }
    // No tilt, or a non-finite one, returns the rotation untouched.
    EXPECT_EQ(CanvasDeviceRotationSession::rotation(start, 0, 0, base), start);
    EXPECT_EQ(CanvasDeviceRotationSession::rotation(start, NAN, 10, base), start);
}

TEST_F(DeviceSessions, ARotationCommitsUnderItsKindsNameAndEscapeRestoresIt)
{
    struct Case {
        CanvasDeviceRotationKind kind;
        QPointF pointer;
        const char *name;
    };
    for (const Case &c : { Case { CanvasDeviceRotationKind::spin, around(30), "Rotate Device" },
             Case { CanvasDeviceRotationKind::tilt, origin + QPointF(12, 4), "Tilt Device" } }) {
        SCOPED_TRACE(c.name);
        // Each kind needs an empty history, because the case ends by expecting nothing left to
        // undo.
        SetUp();
        auto session = rotate(c.kind);
        session->update(c.pointer, false, *viewModel);
        const Float3 turned = phone->rotationEuler();
        EXPECT_NE(turned, startRotation);
        session->finish(*viewModel, *coordinator, true);
        turn();
        EXPECT_EQ(manager->undoActionName(), c.name);
        manager->undo();
        EXPECT_EQ(phone->rotationEuler(), startRotation);
        manager->redo();
        EXPECT_EQ(phone->rotationEuler(), turned);

        // Escape after samples, and a commit that changed nothing: no further step.
        auto cancelled = rotate(c.kind);
        cancelled->update(c.pointer + QPointF(40, 40), false, *viewModel);
        // A sample that is not a number must not spoil the pose that the cancel gives back.
        cancelled->update(QPointF(NAN, 3), false, *viewModel);
        cancelled->finish(*viewModel, *coordinator, false);
        EXPECT_EQ(phone->rotationEuler(), turned);
        auto unchanged = rotate(c.kind);
        unchanged->finish(*viewModel, *coordinator, true);
        turn();
        // A single undo reaches the pose from before the first commit, so neither the cancelled
        // nor the unchanged session added a step.
        manager->undo();
        EXPECT_EQ(phone->rotationEuler(), startRotation);
        EXPECT_FALSE(manager->canUndo());
    }
}

} // namespace
