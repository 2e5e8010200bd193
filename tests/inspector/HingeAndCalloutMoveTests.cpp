/*
 * Drives the hinge controls and the callout rows against a document with an undo coordinator,
 * checking which edits merge into one step and how typed values are limited. Time passes by hand,
 * through turns of the event loop and advances of the fixture's scheduler. The second drag test
 * also posts notices of other edits, to see which of them end a drag.
 */
#include "canvas/alerts/CanvasDeviceEditWillBegin.h"
#include "canvas/alerts/DevicePoseWillApply.h"
#include "inspector/callouts/ui/VXCalloutsArea.h"
#include "inspector/devices/DuoHingeController.h"
#include "model/devices/VXCallout.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"

namespace {

// Detail shows the foldable; Home's phone has one callout.
class HingeAndCalloutMoveTest : public UndoTest
{
public:
    void SetUp() override { openFixture(); }
    std::shared_ptr<VXModelInstance> duo() const { return at(3)->models().front(); }
    // Each call builds a new controller, so a test that drags keeps one instance instead of
    // calling this again halfway.
    DuoHingeController hinge() { return DuoHingeController(viewModel, coordinator, at(3)->id(), duo()->id()); }

    // The base class is constructed before this member, so its scheduler can already be handed
    // over here.
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler, .reduceMotion = [] { return true; } } };
};

} // namespace

TEST_F(HingeAndCalloutMoveTest, AHingeDragIsOneStepAndTypedValuesAreClamped)
{
    // An absent angle is displayed as 180, yet the undo below has to restore the absence and not a
    // stored 180.
    duo()->setHingeAngleDeg(std::nullopt);
    auto controls = hinge();
    EXPECT_EQ(controls.displayedAngle(), 180);
    controls.beginDrag();
    // Four values in one drag leave one step: 95 is what stays, and a single undo empties the
    // stack.
    for (double angle : { 150.0, 120.0, 100.0, 95.0 })
        controls.setAngle(angle);
    EXPECT_FALSE(coordinator->canUndo()) << "nothing is registered while dragging";
    controls.endDrag();
    turn();
    EXPECT_EQ(duo()->hingeAngleDeg(), 95.0f);
    EXPECT_EQ(coordinator->undoActionName(), "Hinge Angle");
    coordinator->undo();
    turn();
    EXPECT_FALSE(duo()->hingeAngleDeg()) << "undo brings the absent value back";
    EXPECT_FALSE(coordinator->canUndo());

    // Text that is no number is stored as 0, the same value that -5 is clamped to, while 200 stops
    // at 180.
    const struct {
        const char *typed;
        std::optional<float> stored;
    } cases[] = { { "200", 180.0f }, { "-5", 0.0f }, { "abc", 0.0f }, { "45", 45.0f } };
    for (const auto &c : cases) {
        controls.commitTyped(QString::fromLatin1(c.typed));
        turn();
        EXPECT_EQ(duo()->hingeAngleDeg(), c.stored) << c.typed;
    }
    // Reset stores 90, not the 180 that is displayed for an absent angle.
    controls.reset();
    EXPECT_EQ(duo()->hingeAngleDeg(), 90.0f);
}

TEST_F(HingeAndCalloutMoveTest, APosePresetDuringADragEndsTheDragWithItsOwnStep)
{
    auto controls = hinge();
    controls.beginDrag();
    controls.setAngle(60);
    // A pose on the same device of another artboard (a variant's copy shares the
    // device's identifier) or a device command elsewhere leaves the drag going.
    DevicePoseWillApply { at(0)->id(), duo()->id() }.post(*viewModel);
    CanvasDeviceEditWillBegin::post(*viewModel);
    EXPECT_TRUE(controls.isDragging());
    // This notice names both the artboard and the device being dragged, so the step is registered
    // without a call to endDrag.
    DevicePoseWillApply { at(3)->id(), duo()->id() }.post(*viewModel);
    EXPECT_FALSE(controls.isDragging());
    turn();
    EXPECT_EQ(coordinator->undoActionName(), "Hinge Angle");
}

TEST_F(HingeAndCalloutMoveTest, MovesOfACalloutWithinTheWindowAreOneMoveCalloutStep)
{
    const auto phone = at(0)->models().front();
    ASSERT_FALSE(phone->callouts().empty());
    const Float2 start = phone->callouts().front().positionOffset;
    VXCalloutsArea area(viewModel, coordinator, at(0)->id(), phone->id());
    auto &callouts = area.controller();
    const QUuid id = phone->callouts().front().id;
    // These moves come 200 ms apart and are followed by one on the other axis; the single undo at
    // the end has to take back all four.
    for (double x : { 0.1, 0.2, 0.3 }) {
        callouts.setPosition(id, 0, x);
        turn();
        scheduler->advance(std::chrono::milliseconds(200));
    }
    callouts.setPosition(id, 1, -0.9);
    // Going 10 ms past the debounce lets the pending step close before its name is read.
    scheduler->advance(UndoCoordinator::typingDebounce + std::chrono::milliseconds(10));
    // The second argument picks the axis: 0 took the three moves and must still read 0.3 after
    // -0.9 was typed on 1.
    EXPECT_NEAR(callouts.position(id, 0), 0.3, 1e-5) << "the row shows a fraction of the screen";
    EXPECT_NEAR(callouts.position(id, 1), -0.5, 1e-5) << "typed values are clamped to half the screen";
    EXPECT_NE(phone->callouts().front().positionOffset, start);
    EXPECT_EQ(coordinator->undoActionName(), "Move Callout");
    coordinator->undo();
    turn();
    EXPECT_EQ(phone->callouts().front().positionOffset, start);
    EXPECT_FALSE(coordinator->canUndo());
}
