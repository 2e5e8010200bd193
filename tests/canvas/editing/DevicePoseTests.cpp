/*
 * Checks posing and fitting of a foldable device through the pose operations, using a view model
 * with its own undo coordinator. The fixture places the device where its artboard size wants it.
 * The tests then pose or fit it and read the outcome from return values, the device itself, the
 * two notification records and the undo manager. Undo steps are looked at after the hand-driven
 * scheduler has run its pending work. Fitting depends on where the device sits beforehand, so
 * position and scale are part of the set-up.
 */
#include "EditingSupport.h"
#include "canvas/alerts/CanvasDeviceEditWillBegin.h"
#include "canvas/alerts/DevicePoseWillApply.h"
#include "canvas/undo/DevicePoseOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/devices/VXDevicePoseCatalog.h"
#include "platform/UndoManager.h"

#include <cmath>

namespace {

const QString duoOpen = QStringLiteral("app_store_iphone_duo");
const QString duoLandscape = QStringLiteral("app_store_iphone_duo_landscape");
const QString devicePoseDuoClosed = QStringLiteral("app_store_iphone_duo_closed");

class DevicePoseTest : public EditingTest
{
protected:
    std::shared_ptr<VXArtboard> board = shot(duoOpen, 1);
    std::shared_ptr<VXModelInstance> duo = device("iPhoneDuo");
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
    std::vector<DevicePoseWillApply> willApply;
    int willBegin = 0;
    // The tokens are declared after the records their callbacks write to. Members are destroyed in
    // reverse order, so both tokens go before the vector and the counter do.
    Cancellable poseToken = DevicePoseWillApply::observe(
        vm.get(), [this](const DevicePoseWillApply &note) { willApply.push_back(note); });
    Cancellable editToken = CanvasDeviceEditWillBegin::observe(vm.get(), [this] { ++willBegin; });

    void SetUp() override
    {
        // The start is the open portrait pose: hinge at 180 and a quarter turn of -pi/2 about z.
        // Clearing the records comes last, so nothing published during the set-up counts in a
        // test.
        placeAsPreferred(duoOpen);
        duo->setRotationEuler({ 0, 0, -1.5707964f });
        duo->setHingeAngleDeg(180);
        board->setModels({ duo });
        install({ board });
        coordinator->bindUndoManager(manager);
        vm->setUndoCoordinator(coordinator);
        clearRecords();
    }
    DeviceSelection selection() const { return { board->id(), duo->id() }; }
    // Where the size puts its foldable: the fitting turns only a device that sits there.
    ArtboardSizePreset::PreferredPlacement placeAsPreferred(const QString &presetID)
    {
        const auto placement = ArtboardSizePreset::preferredModelPlacement(*ArtboardSizePreset::withID(presetID));
        duo->setScale(placement.scale);
        duo->setPositionOffset(placement.offset);
        return placement;
    }
};

// A caller that has no coordinator of its own still goes through the document's.
TEST_F(DevicePoseTest, APoseWithoutAGivenCoordinatorIsTheDocumentsStep)
{
    const Float3 before = duo->rotationEuler();
    ASSERT_TRUE(DevicePoseOperations(*vm).applyPosePreset(QStringLiteral("duo.tent"), selection(), nullptr));
    scheduler->runPending();
    ASSERT_EQ(manager->undoActionName(), "Apply Tent Pose");
    manager->undo();
    EXPECT_EQ(duo->rotationEuler(), before);
    EXPECT_EQ(duo->hingeAngleDeg(), 180.0f);
}

TEST_F(DevicePoseTest, APoseIsOneUndoStepThatRestoresRotationAndHingeExactly)
{
    // Starting with no hinge angle shows that undo brings back the absence of a value, which the
    // fixture's 180 could not show.
    duo->setHingeAngleDeg(std::nullopt);
    const Float3 before = duo->rotationEuler();
    DevicePoseOperations ops(*vm);
    ASSERT_TRUE(ops.applyPosePreset(QStringLiteral("duo.tent"), selection(), coordinator));
    EXPECT_EQ(duo->hingeAngleDeg(), 60.0f);
    const auto tent = VXDevicePoseCatalog::preset(QStringLiteral("duo.tent"), QStringLiteral("iPhoneDuo"));
    ASSERT_TRUE(tent);
    EXPECT_TRUE(tent->matches(duo->rotationEuler(), duo->hingeAngleDeg()));
    EXPECT_EQ(willApply, (std::vector<DevicePoseWillApply> { { board->id(), duo->id() } }));
    EXPECT_EQ(willBegin, 1);
    scheduler->runPending();
    ASSERT_EQ(manager->undoActionName(), "Apply Tent Pose");

    manager->undo();
    EXPECT_EQ(duo->rotationEuler(), before);
    EXPECT_FALSE(duo->hingeAngleDeg());
    EXPECT_FALSE(manager->canUndo()) << "one step";
    manager->redo();
    EXPECT_EQ(duo->hingeAngleDeg(), 60.0f);
    EXPECT_TRUE(tent->matches(duo->rotationEuler(), duo->hingeAngleDeg()));
}

TEST_F(DevicePoseTest, NothingToDoStillAnnouncesButUnknownPresetsDoNot)
{
    DevicePoseOperations ops(*vm);
    // A preset not offered for this device is turned away before either notification goes out. The
    // known pose below gets as far as both notifications and still returns false, because it
    // changes nothing.
    EXPECT_FALSE(ops.applyPosePreset(QStringLiteral("phone.right"), selection(), coordinator));
    EXPECT_TRUE(willApply.empty());
    EXPECT_EQ(willBegin, 0);
    // The device already shows the open portrait pose.
    EXPECT_FALSE(ops.applyPosePreset(QStringLiteral("duo.portrait"), selection(), coordinator));
    EXPECT_EQ(willApply.size(), 1u);
    EXPECT_EQ(willBegin, 1);
    scheduler->runPending();
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(DevicePoseTest, ThePoseSetterGuardsHingeAndAsset)
{
    auto phone = device();
    board->setModels({ duo, phone });
    DevicePoseOperations ops(*vm);
    struct Case {
        const char *name;
        std::optional<float> hinge;
        bool onPhone;
        bool applied;
    };
    // Both ends of the range 0 to 180 are allowed. The foldable's rows pass its current rotation,
    // so the hinge alone decides: going from 180 to 0 and back to 180 is a change each time. The
    // phone's row asks for a new rotation too, yet its hinge value gets the whole call refused.
    const std::vector<Case> cases {
        { "above 180", 180.5f, false, false },
        { "below 0", -1.0f, false, false },
        { "0", 0.0f, false, true },
        { "180", 180.0f, false, true },
        { "a hinge on a phone", 90.0f, true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceSelection target { board->id(), c.onPhone ? phone->id() : duo->id() };
        EXPECT_EQ(ops.setDevicePose(c.hinge, target, c.onPhone ? "iPhone15ProMax" : "iPhoneDuo", true,
                      c.onPhone ? Float3 { 1, 0, 0 } : duo->rotationEuler()),
            c.applied);
    }
    // The rows above left the hinge at 180 and the rotation as it was, so this call has nothing to
    // change. The next one does ask for a new rotation, but names an asset other than the selected
    // device's.
    EXPECT_FALSE(ops.setDevicePose(std::nullopt, selection(), "iPhoneDuo", false, duo->rotationEuler()));
    EXPECT_FALSE(ops.setDevicePose(std::nullopt, selection(), "Generic", false, { 1, 0, 0 }));
}

TEST_F(DevicePoseTest, TheFoldableTurnsToTheScreenshotWhereTheApplicationPutIt)
{
    board = shot(duoLandscape, 1);
    const auto placement = placeAsPreferred(duoLandscape);
    duo->setRotationEuler({ 0, 0, 0 });
    board->setModels({ duo });
    auto translated = variant(board);
    install({ board, translated });
    DevicePoseOperations ops(*vm);

    // The call names the translated variant, while the checks read the device that was set on the
    // base artboard. 2853 wide by 2007 high counts as landscape, the swapped numbers further down
    // as portrait.
    const auto landscape = ops.fitDuoDevice(translated->id(), { 2853, 2007 });
    ASSERT_TRUE(landscape);
    EXPECT_EQ(landscape->kind, VXDevicePosePreset::Kind::landscape);
    EXPECT_EQ(duo->positionOffset(), (Float3 { 0, -0.018f, 0 }));

    const auto portrait = ops.fitDuoDevice(board->id(), { 2007, 2853 });
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->kind, VXDevicePosePreset::Kind::portrait);
    EXPECT_EQ(duo->positionOffset(), placement.offset);
    EXPECT_EQ(duo->scale(), placement.scale);
    EXPECT_NEAR(duo->rotationEuler().z, -1.5707964f, 1e-6);
}

TEST_F(DevicePoseTest, TheFittingLeavesClosedArtboardsAndMovedDevicesAlone)
{
    DevicePoseOperations ops(*vm);
    // The device is still in its place, so it is the picture's size that is turned down. The
    // foldable's drop test takes the same 1398 by 2034 for a cover screen.
    EXPECT_FALSE(ops.fitDuoDevice(board->id(), { 1398, 2034 }));
    const Float3 placed = duo->positionOffset();
    // A shift of 0.001 is enough to count as moved. With the offset put back the same call
    // succeeds, so the offset was the sole reason for the refusal.
    duo->setPositionOffset(placed + Float3 { 0.001f, 0, 0 });
    EXPECT_FALSE(ops.fitDuoDevice(board->id(), { 2853, 2007 }));
    duo->setPositionOffset(placed);
    EXPECT_TRUE(ops.fitDuoDevice(board->id(), { 2853, 2007 })) << "where the size put it, the foldable turns";
    published.clear();
    auto closed = shot(devicePoseDuoClosed, 1);
    closed->setModels({ device("iPhoneDuo") });
    install({ board, closed });
    EXPECT_FALSE(ops.fitDuoDevice(closed->id(), { 2853, 2007 }));
    EXPECT_TRUE(published.isEmpty());
}

} // namespace
