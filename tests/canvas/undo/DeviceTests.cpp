/*
 * Runs device, callout, pose and language edits on the fixture document, then walks undo and redo
 * to see what each step leaves behind. The edit objects are built per call on the shared
 * coordinator, and their steps land in the shared manager that the tests undo and redo through.
 * Edits that merge or reach variants wait for time to pass, so a test calls scheduler->advance
 * after them, and turn() before it relies on a step just registered. Devices and callouts are
 * looked up again by identifier after undo, since a step may bring back a different object.
 */
#include "UndoTestSupport.h"
#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/blocks/CalloutCropTracker.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/undo/CalloutEdits.h"
#include "canvas/undo/CalloutInsertion.h"
#include "canvas/undo/DeviceEdits.h"
#include "canvas/undo/DevicePoseEdits.h"
#include "canvas/undo/DevicePoseOperations.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/writes/CalloutImageFiles.h"
#include "canvas/writes/VariantWrites.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

namespace {

using namespace std::chrono_literals;

// Adds a real screenshot file to the common fixture, because crops are cut from an image on disk
// and the tests read them back.
class Devices : public UndoTest
{
public:
    // The keep-the-redo test also calls this by hand at the start of each pass, so it has to work
    // repeatedly on one object: it reopens the document and overwrites the same screen.png.
    void SetUp() override
    {
        openFixture();
        QImage screen(100, 200, QImage::Format_RGB32);
        screen.fill(Qt::red);
        screenURL = QUrl::fromLocalFile(files.filePath("screen.png"));
        ASSERT_TRUE(screen.save(screenURL.toLocalFile(), "PNG"));
    }
    // Takes the first device of the artboard, so that artboard must have one. A device added later
    // goes to the back and leaves this result alone.
    std::shared_ptr<VXModelInstance> device(int artboard) { return at(artboard)->models().front(); }
    // Gives the home device a screen and a callout with a crop of its own.
    CalloutEdits::Key addCallout()
    {
        const auto d = device(0);
        d->setScreenImageURL(screenURL);
        VXCallout callout;
        callout.sourceRect = QRectF(0.1, 0.1, 0.5, 0.25);
        // Cut from the same rectangle the callout stores, so image and sourceRect agree before a
        // test changes either.
        callout.imageURL = CalloutImageFiles::writeCalloutImage(screenURL, callout.sourceRect);
        // Replaces the whole list: callouts the fixture gave the home device are gone and this one
        // is its single callout.
        d->setCallouts({ callout });
        return { at(0)->id(), d->id(), callout.id };
    }
    // Returns a copy, found by the callout's identifier alone on the home device; call it again
    // after each edit or undo. A missing callout is reported with ADD_FAILURE and an empty value,
    // because the ASSERT macros cannot be used in a function that returns something.
    VXCallout calloutOf(const CalloutEdits::Key &key)
    {
        for (const VXCallout &callout : device(0)->callouts()) {
            if (callout.id == key.calloutID)
                return callout;
        }
        ADD_FAILURE() << "no such callout";
        return {};
    }
    // Loads the file instead of testing for its path: QImage is null for a missing file and for
    // one it cannot decode. No URL counts as unreadable.
    static bool readable(const std::optional<QUrl> &url) { return url && !QImage(url->toLocalFile()).isNull(); }

    // Deleted with its contents when the test object goes, so URLs into it are good for one test.
    QTemporaryDir files;
    QUrl screenURL;
};

// Angles are held to 0 through 180, so 200 is stored as 180 and -10 as 0. The rows run in order on
// one device: the NaN and infinity rows expect 90 because the row before them left 90 there.
// Artboard 2's device has no hinge, and 45 leaves it with none.
TEST_F(Devices, TheHingeIsClampedAndOnlyTheFoldableHasOne)
{
    struct Case {
        int artboard;
        std::optional<float> angle;
        std::optional<float> stored;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        { 3, 200.0f, 180.0f },
        { 3, -10.0f, 0.0f },
        { 3, 90.0f, 90.0f },
        { 3, nan, 90.0f },
        { 3, std::numeric_limits<float>::infinity(), 90.0f },
        { 3, std::nullopt, std::nullopt },
        { 2, 45.0f, std::nullopt },
    };
    for (const Case &c : cases) {
        // The device identifier comes before the artboard's here. Both are QUuid, so swapping them
        // would still compile.
        DevicePoseEdits::setHingeAngle(*coordinator, c.angle, device(c.artboard)->id(), at(c.artboard)->id());
        // The message prints -1 for the row without an angle, a value no row uses as its input.
        EXPECT_EQ(device(c.artboard)->hingeAngleDeg(), c.stored) << (c.angle ? *c.angle : -1);
    }
}

// With Phone and Phone 2 present the inserted Phone becomes Phone 3; next to a lone Tablet it
// keeps the label Phone.
TEST_F(Devices, AnInsertedDeviceTakesTheNextFreeLabel)
{
    struct Case {
        QStringList present;
        QString inserted;
    };
    const Case cases[] = {
        { { "Phone", "Phone 2" }, "Phone 3" },
        { { "Tablet" }, "Phone" },
    };
    for (const Case &c : cases) {
        std::vector<std::shared_ptr<VXModelInstance>> models;
        for (const QString &label : c.present)
            models.push_back(std::make_shared<VXModelInstance>("iPhone16Pro", label));
        // Sets the artboard's devices afresh, so the device inserted by the previous row does not
        // count as a taken label.
        at(2)->setModels(models);
        auto phone = std::make_shared<VXModelInstance>("iPhone16Pro", QStringLiteral("Phone"));
        DeviceEdits(*coordinator).insertDevice(phone, at(2)->id(), "Paste Device", true);
        EXPECT_EQ(at(2)->models().back()->instanceLabel(), c.inserted);
        // The inserted object itself joins the artboard, so its identifier is the one that must
        // end up selected.
        EXPECT_EQ(viewModel->activeDeviceSelection(), (DeviceSelection { at(2)->id(), phone->id() }));
    }
}

TEST_F(Devices, ADuplicateShowsCalloutImagesOfItsOwn)
{
    const auto key = addCallout();
    const QUrl original = *calloutOf(key).imageURL;
    DeviceEdits(*coordinator).duplicateDevice(*device(0), at(0)->id());
    ASSERT_EQ(at(0)->models().size(), 2u);
    const auto copy = at(0)->models().back();
    EXPECT_NE(copy->id(), device(0)->id());
    EXPECT_EQ(copy->instanceLabel(), device(0)->instanceLabel() + " 2");
    ASSERT_EQ(copy->callouts().size(), 1u);
    // An empty optional also differs from a URL, so this line alone would pass for a copy without
    // an image; the readable check below rules that out.
    EXPECT_NE(copy->callouts().front().imageURL, original);
    EXPECT_TRUE(readable(copy->callouts().front().imageURL));
    EXPECT_EQ(beeps, 0);

    // A crop that can be neither copied nor made again stops the duplicate.
    auto callouts = device(0)->callouts();
    // No file is ever written under this name, which rules out copying the crop. Clearing the
    // screen image below takes away the source for cutting it again.
    callouts.front().imageURL = QUrl::fromLocalFile(files.filePath("gone.png"));
    device(0)->setCallouts(callouts);
    device(0)->setScreenImageURL(std::nullopt);
    turn();
    // Drops the step of the first, successful duplicate, so canUndo below speaks of the refused
    // one alone.
    manager->removeAllActions();
    DeviceEdits(*coordinator).duplicateDevice(*device(0), at(0)->id());
    // The counter was still 0 after the first duplicate, so this one beep belongs to the refusal.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(at(0)->models().size(), 2u);
    EXPECT_FALSE(manager->canUndo());
}

// A replaced crop stays on disk, so every state undo and redo bring back shows an image.
TEST_F(Devices, EveryCropStateShowsAReadableImage)
{
    const auto key = addCallout();
    const QRectF first = calloutOf(key).sourceRect;
    const QRectF second(0.5, 0.5, 0.4, 0.4);
    CalloutEdits(*coordinator).editCallout(key, CalloutImageFiles::writeCalloutImage(screenURL, second), second);
    turn();
    // The expected rectangle picks the direction: first means undo, second means redo, giving
    // undo, redo, undo. The loop ends with the edit undone, which is why its name is then on the
    // redo side.
    for (const QRectF &expected : { first, second, first }) {
        if (expected == first)
            manager->undo();
        else
            manager->redo();
        EXPECT_EQ(calloutOf(key).sourceRect, expected);
        EXPECT_TRUE(readable(calloutOf(key).imageURL));
    }
    EXPECT_EQ(manager->redoActionName(), "Edit Callout");

    // At quit, the crops no open document names go, the named ones stay.
    const QString named = calloutOf(key).imageURL->toLocalFile();
    // The callout now names the first crop. The second one is reachable through redo alone, so it
    // is not in the list of names and must leave the record.
    CalloutCropTracker::removeUnnamedCrops({ named });
    EXPECT_TRUE(QFileInfo::exists(named));
    EXPECT_EQ(CalloutCropTracker::recordedPaths(), QSet<QString>({ named }));
}

TEST_F(Devices, CalloutMovesMergeIntoOneStepPerCallout)
{
    const auto key = addCallout();
    const Float2 start = calloutOf(key).positionOffset;
    // Each offset is absolute, not added to the last, so the burst ends at 0.3 and not at 0.6. The
    // 300 ms pauses are too short to close it.
    for (float x : { 0.1f, 0.2f, 0.3f }) {
        CalloutEdits(*coordinator).moveCallout(key, { x, 0 });
        scheduler->advance(300ms);
    }
    EXPECT_FALSE(manager->canUndo());
    // Makes 700 ms of quiet since the last move, enough for the burst to become a step.
    scheduler->advance(400ms);
    turn();
    EXPECT_EQ(manager->undoActionName(), "Move Callout");
    manager->undo();
    EXPECT_EQ(calloutOf(key).positionOffset, start);
    EXPECT_FALSE(manager->canUndo());
    manager->redo();
    EXPECT_EQ(calloutOf(key).positionOffset, (Float2 { 0.3f, 0 }));

    // A burst back to where it began leaves nothing.
    manager->removeAllActions();
    // The redo left the callout at 0.3, so going to 0.9 and back to 0.3 has no net effect.
    CalloutEdits(*coordinator).moveCallout(key, { 0.9f, 0 });
    CalloutEdits(*coordinator).moveCallout(key, { 0.3f, 0 });
    scheduler->advance(1s);
    EXPECT_FALSE(manager->canUndo());
}

// A style burst and a move of the same callout that end in one step: the style step
// writes the style alone, so undoing and redoing them keeps the move.
TEST_F(Devices, ACalloutsStyleAndMoveInOneStepRedoBoth)
{
    const auto key = addCallout();
    const VXCallout start = calloutOf(key);
    CalloutEdits(*coordinator).editCalloutStyle(key, [](VXCallout &c) { c.scale = 2; });
    scheduler->advance(300ms);
    CalloutEdits(*coordinator).moveCallout(key, { 0.3f, 0 });
    scheduler->advance(1s);
    turn();
    ASSERT_TRUE(manager->canUndo());
    const VXCallout edited = calloutOf(key);
    // Both edits must be in place before the state is kept as the target. If one had been lost,
    // the comparison after redo would match without it.
    ASSERT_EQ(edited.scale, 2);
    ASSERT_EQ(edited.positionOffset, (Float2 { 0.3f, 0 }));
    // Runs until nothing is left instead of counting, so the test holds however many undos the two
    // edits need.
    while (manager->canUndo())
        manager->undo();
    EXPECT_EQ(calloutOf(key), start);
    while (manager->canRedo())
        manager->redo();
    EXPECT_EQ(calloutOf(key), edited);
}

TEST_F(Devices, UndoingAPoseOfAReplacedDeviceEndsTheChain)
{
    const auto d = device(3);
    // Read before the device is turned, because the step is given the old pose as a value.
    const DevicePoseEdits::Pose before { d->rotationEuler(), d->hingeAngleDeg() };
    d->setRotationEuler({ 0, 1, 0 });
    DevicePoseEdits(*coordinator)
        .registerDevicePoseChange(
            { at(3)->id(), d->id() }, "iPhoneDuo", true, before, { d->rotationEuler(), std::nullopt }, "Pose: Tent");
    turn();
    // The step was registered for iPhoneDuo. With another asset on the device, undo must leave the
    // rotation at (0, 1, 0) and offer no redo.
    d->assignAssetName(QStringLiteral("iPhone16Pro"));
    manager->undo();
    EXPECT_EQ(d->rotationEuler(), (Float3 { 0, 1, 0 }));
    EXPECT_FALSE(manager->canRedo());
}

// A pose can change without a step (the foldable turned to a captured screenshot): undoing
// a pose step that finds the device already in the earlier pose still leaves its redo.
TEST_F(Devices, UndoingAPoseTheDeviceAlreadyShowsKeepsTheRedo)
{
    struct Case {
        const char *name;
        bool preset;
    };
    for (const Case &c : { Case { "pose preset", true }, Case { "registered pose change", false } }) {
        SCOPED_TRACE(c.name);
        // Starts each pass from a fresh document, so the second pass does not see the pose of the
        // first. The device is looked up after this call for the same reason.
        SetUp();
        manager->removeAllActions();
        const auto d = device(3);
        const DeviceSelection selection { at(3)->id(), d->id() };
        const Float3 rotation = d->rotationEuler();
        const std::optional<float> hinge = d->hingeAngleDeg();
        if (c.preset) {
            ASSERT_TRUE(
                DevicePoseOperations(*viewModel).applyPosePreset(QStringLiteral("duo.tent"), selection, coordinator));
        } else {
            d->setRotationEuler({ 0, 1, 0 });
            d->setHingeAngleDeg(60);
            DevicePoseEdits(*coordinator)
                .registerDevicePoseChange(
                    selection, "iPhoneDuo", true, { rotation, hinge }, { { 0, 1, 0 }, 60 }, "Edit Pose");
        }
        turn();
        const Float3 posed = d->rotationEuler();
        const std::optional<float> posedHinge = d->hingeAngleDeg();
        // If the pose equalled the starting one, the undo and redo checks below would prove
        // nothing.
        ASSERT_NE(posed, rotation);
        // Puts the earlier pose back behind the step's back. The undo that follows finds nothing
        // to change on the device, yet must still leave a redo.
        DevicePoseOperations(*viewModel).setDevicePose(hinge, selection, "iPhoneDuo", true, rotation);

        manager->undo();
        EXPECT_EQ(d->rotationEuler(), rotation);
        ASSERT_TRUE(manager->canRedo());
        manager->redo();
        EXPECT_EQ(d->rotationEuler(), posed);
        EXPECT_EQ(d->hingeAngleDeg(), posedHinge);
        // This time the device really is in the later pose, so this undo has to write both
        // rotation and hinge.
        manager->undo();
        EXPECT_EQ(d->rotationEuler(), rotation);
        EXPECT_EQ(d->hingeAngleDeg(), hinge);
    }
}

// A device added to a base reaches its variants as copies of their own; a copy made again
// when the device comes back by redo is the same copy, so a later step on it, a callout of
// the German screen here, is redone too.
TEST_F(Devices, AVariantsCopyOfARedoneDeviceKeepsItsIdentifier)
{
    VariantWrites(*viewModel).startVariantPropagation();
    const auto german = at(1);
    ASSERT_FALSE(german->langPayload().linkCallouts);
    // Finds the variant's device through the base device it was copied from; null means the
    // variant has no copy. The lookup is repeated after each step, since redo may put a new object
    // there.
    const auto copyOf = [&](const QUuid &deviceID) -> std::shared_ptr<VXModelInstance> {
        for (const auto &model : german->models()) {
            if (model->sourceModelID() == deviceID)
                return model;
        }
        return nullptr;
    };
    DeviceEdits(*coordinator).addDevice(at(0)->id(), QStringLiteral("iPhone16Pro"));
    const QUuid added = at(0)->models().back()->id();
    // Gives the propagation started above time to carry the new device to the German artboard.
    scheduler->advance(3s);
    const auto copy = copyOf(added);
    ASSERT_TRUE(copy) << "the variant has its copy";
    const QUuid copyID = copy->id();
    VXCallout callout;
    callout.sourceRect = QRectF(0.2, 0.2, 0.4, 0.3);
    CalloutInsertion(*coordinator).addCallout(copyID, german->id(), callout, std::nullopt, "Add Callout");
    turn();
    ASSERT_EQ(copyOf(added)->callouts().size(), 1u);

    // The first undo takes the callout away, the second the device; the redos go the other way. A
    // second round shows the identifier also survives a redo of a redo.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        manager->undo();
        scheduler->advance(3s);
        manager->undo();
        scheduler->advance(3s);
        EXPECT_FALSE(copyOf(added));
        manager->redo();
        scheduler->advance(3s);
        ASSERT_TRUE(copyOf(added));
        // The callout step names its device by copyID, so a copy with a new identifier would leave
        // the next redo without a target.
        EXPECT_EQ(copyOf(added)->id(), copyID);
        manager->redo();
        scheduler->advance(3s);
        EXPECT_EQ(copyOf(added)->callouts().size(), 1u) << "the callout is redone on it";
    }
}

// Removing a base callout takes the variants' copies with it once the change reaches them;
// undo gives each copy back as it was, its own crop and, unlinked, its own look, and redo
// and undo again keep them so.
TEST_F(Devices, UndoingACalloutRemovalGivesTheVariantsTheirOwnCopiesBack)
{
    VariantWrites(*viewModel).startVariantPropagation();
    const auto german = at(1);
    const auto base = device(0);
    ASSERT_FALSE(base->callouts().empty());
    const QUuid calloutID = base->callouts().front().id;
    // A variant's callout carries the same identifier as the base's, so the device is matched by
    // its source first and the callout by identifier after. Returns a copy, or nothing once the
    // callout is gone.
    const auto germanCopy = [&]() -> std::optional<VXCallout> {
        for (const auto &model : german->models()) {
            if (model->sourceModelID() != base->id())
                continue;
            for (const VXCallout &callout : model->callouts()) {
                if (callout.id == calloutID)
                    return callout;
            }
        }
        return std::nullopt;
    };
    VXCallout own = *germanCopy();
    // Gives the German callout a crop file written for it, so getting the base's callout back
    // instead of its own would show.
    own.imageURL = CalloutImageFiles::writeCalloutImage(screenURL, own.sourceRect);
    for (const auto &model : german->models()) {
        if (model->sourceModelID() == base->id())
            model->setCallouts({ own });
    }
    ASSERT_EQ(germanCopy()->scale, 2) << "the German callout looks its own way";

    CalloutInsertion(*coordinator).removeCallout(base->id(), at(0)->id(), calloutID, "Remove Callout");
    scheduler->advance(3s);
    ASSERT_FALSE(germanCopy()) << "the copy went with the base's callout";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        manager->undo();
        scheduler->advance(3s);
        ASSERT_TRUE(germanCopy());
        EXPECT_EQ(*germanCopy(), own);
        manager->redo();
        scheduler->advance(3s);
        EXPECT_FALSE(germanCopy());
    }
}

// A base callout moved re-crops the variants' copies. The crop a variant had stays on disk
// and the same move makes the same crop again, so a deletion of the language, redone after
// the move was undone and redone, brings the German callout back with its image.
TEST_F(Devices, AVariantsCalloutCropOutlivesUndoAndRedoOfTheBasesMove)
{
    VariantWrites(*viewModel).startVariantPropagation();
    const auto german = at(1);
    device(0)->setScreenImageURL(screenURL);
    for (const auto &model : german->models())
        model->setScreenImageURL(screenURL);
    // The screens were set directly on the devices. Sending the base's identifier announces the
    // change, and the wait lets the variants settle before the move.
    viewModel->artboardChangeSubject().send(at(0)->id());
    scheduler->advance(3s);
    const CalloutEdits::Key key { at(0)->id(), device(0)->id(), device(0)->callouts().front().id };
    const QRectF moved(0.4, 0.5, 0.3, 0.2);
    CalloutEdits(*coordinator).editCallout(key, CalloutImageFiles::writeCalloutImage(screenURL, moved), moved);
    scheduler->advance(3s);
    const auto languages = std::make_shared<LanguageLayerManager>();
    const auto store = std::make_shared<BasicAppStoreMetadataStore>();
    LanguageDeletion(*coordinator).deleteLocalization({ "de" }, languages, {}, store);
    scheduler->advance(3s);
    // Searches by language code instead of through the german pointer, because undoing the
    // deletion may bring back another artboard object.
    const auto germanCrop = [&]() -> std::optional<QUrl> {
        for (const auto &artboard : viewModel->artboards()) {
            if (artboard->languageCode() != QStringLiteral("de"))
                continue;
            for (const auto &model : artboard->models()) {
                for (const VXCallout &callout : model->callouts()) {
                    if (callout.id == key.calloutID)
                        return callout.imageURL;
                }
            }
        }
        return std::nullopt;
    };
    // Undoes the deletion, then the move; the next loop redoes the move, then the deletion. The
    // single undo after them brings the language back, and its callout names a crop cut for the
    // move.
    for (int i = 0; i < 2; ++i) {
        manager->undo();
        scheduler->advance(3s);
    }
    for (int i = 0; i < 2; ++i) {
        manager->redo();
        scheduler->advance(3s);
    }
    manager->undo();
    scheduler->advance(3s);
    const auto crop = germanCrop();
    ASSERT_TRUE(crop) << "the German callout is back";
    // Opens the file, since a restored URL alone would not show that the crop is still on disk.
    EXPECT_FALSE(QImage(crop->toLocalFile()).isNull()) << "with its image";
}

} // namespace
