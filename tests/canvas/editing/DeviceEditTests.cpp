/*
 * Checks device edits on artboards at three levels: plain writes, property operations, and the
 * delete, duplicate, copy, cut and paste commands. The first fixture installs two artboards and
 * puts a known device on one; its tests compare the model with the recorded publications and
 * engine calls. The second fixture adds an undo coordinator, a private pasteboard and counters for
 * beeps and edit announcements. Command tests typically snapshot the document, perform the
 * command, run the scheduler's pending work and then look at undo, because steps are checked after
 * that work has run.
 */
#include "EditingSupport.h"
#include "canvas/CanvasServices.h"
#include "canvas/alerts/CanvasDeviceEditWillBegin.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/SelectionOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/DeviceWrites.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "platform/UndoManager.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/ChangeRecorder.h"

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

const QString deviceEditIphone = QStringLiteral("app_store_iphone");

class DeviceEditTest : public EditingTest
{
protected:
    std::shared_ptr<VXArtboard> board = base({ deviceEditIphone, 1 });
    std::shared_ptr<VXModelInstance> phone = device();
    // A second artboard on the same platform, used as the wrong target or as a selection that an
    // edit has to replace.
    std::shared_ptr<VXArtboard> other = base({ deviceEditIphone, 2 });

    void SetUp() override
    {
        board->setModels({ phone });
        install({ board, other });
        // Comes after the install so that the tests count just what their own edits cause.
        clearRecords();
    }
    QStringList labels() const
    {
        QStringList list;
        for (const auto &model : board->models())
            list << model->instanceLabel();
        return list;
    }
};

TEST_F(DeviceEditTest, AddedDevicesGetUniqueLabelsAndSelectTheirArtboardAlone)
{
    // Starts on the other artboard, so the final selection proves that adding moved it rather than
    // extended it.
    vm->assignSelection(selecting({ other->id() }));
    DeviceWrites writes(*vm);
    writes.addDevice("iPhone15ProMax", board->id());
    writes.addDevice("iPhone15ProMax", board->id());
    const QString name = VXModelTransforms::displayName("iPhone15ProMax");
    // The fixture's phone already holds the plain name, so the two additions get 2 and 3.
    EXPECT_EQ(labels(), (QStringList { name, name + " 2", name + " 3" }));
    EXPECT_EQ(vm->selection(), selecting({ board->id() }));
    EXPECT_EQ(published, (QList<QUuid> { board->id(), board->id() }));
    // Adding a device selects its artboard but does not make the device active.
    EXPECT_FALSE(vm->activeDeviceSelection());
}

TEST_F(DeviceEditTest, HingeAndScaleOfAddedDevices)
{
    // The optional inputs are what the caller passes; the stored fields are what the new device
    // must report.
    struct Case {
        QString asset;
        std::optional<float> hinge;
        std::optional<Float3> scale;
        std::optional<float> storedHinge;
        float storedScale;
    };
    // A hinge is clamped to 0 through 180, so 200 becomes 180 and -10 becomes 0, while NaN is
    // dropped. A device without a hinge drops even a valid 90. With no scale given, iPhoneDuo
    // starts at 0.5 and iPhone15ProMax at 1; an explicit scale wins.
    const std::vector<Case> cases {
        { "iPhoneDuo", 200.0f, std::nullopt, 180.0f, 0.5f },
        { "iPhoneDuo", -10.0f, std::nullopt, 0.0f, 0.5f },
        { "iPhoneDuo", std::nullopt, Float3 { 1, 1, 1 }, std::nullopt, 1 },
        { "iPhoneDuo", std::numeric_limits<float>::quiet_NaN(), std::nullopt, std::nullopt, 0.5f },
        { "iPhone15ProMax", 90.0f, std::nullopt, std::nullopt, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asset.toStdString());
        // Rotation comes before position in the argument list, and both are Float3, so swapping
        // them would still compile. The different axes used here would reveal it.
        DeviceWrites(*vm).addDevice(c.asset, board->id(), { 0.1f, 0, 0 }, { 0, 0.2f, 0 }, c.scale, c.hinge);
        // New devices are appended, so the last model is this case's even though earlier cases
        // left theirs on the artboard.
        const auto &added = board->models().back();
        EXPECT_EQ(added->assetName(), c.asset);
        EXPECT_EQ(added->hingeAngleDeg(), c.storedHinge);
        EXPECT_EQ(added->scale().x, c.storedScale);
        EXPECT_EQ(added->rotationEuler(), (Float3 { 0.1f, 0, 0 }));
        EXPECT_EQ(added->positionOffset(), (Float3 { 0, 0.2f, 0 }));
    }
}

TEST_F(DeviceEditTest, DefaultDeviceListsAreNewEachTime)
{
    const auto first = VXModelInstance::defaultDeviceList();
    const auto second = VXModelInstance::defaultDeviceList();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Sharing one id between default lists would make devices on different artboards
    // indistinguishable by id.
    EXPECT_NE(first[0]->id(), second[0]->id());
    EXPECT_EQ(first[0]->sourceModelID(), first[0]->id());
    EXPECT_EQ(first[0]->instanceLabel(), "iPhone 15 Pro Max");
}

TEST_F(DeviceEditTest, UniqueLabels)
{
    struct Case {
        QStringList among;
        QString expected;
    };
    // The comparison is case-sensitive, so "phone" does not block "Phone". Numbering starts at 2
    // and takes the first free number: with "Phone" and "Phone 3" present the answer is "Phone 2".
    const std::vector<Case> cases {
        { {}, "Phone" },
        { { "phone" }, "Phone" },
        { { "Phone", "Phone 2" }, "Phone 3" },
        { { "Phone", "Phone 3" }, "Phone 2" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeviceOperations::uniqueInstanceLabel("Phone", c.among), c.expected);
}

TEST_F(DeviceEditTest, PropertyEditsReSyncAndPublishOnlyForAFoundDevice)
{
    DeviceOperations ops(*vm);
    // Stands in turn for an unknown device and an unknown artboard. The third call pairs a real
    // device with an artboard that does not hold it, which must be ignored as well.
    const QUuid stranger = QUuid::createUuid();
    ops.setDeviceScale(2, stranger, board->id());
    ops.setDeviceScale(2, phone->id(), stranger);
    ops.setClayColor(Color::black(), phone->id(), other->id());
    EXPECT_TRUE(published.isEmpty());
    EXPECT_TRUE(engine->calls.isEmpty());

    // One number sets all three axes, giving a uniform scale.
    ops.setDeviceScale(2, phone->id(), board->id());
    EXPECT_EQ(phone->scale(), (Float3 { 2, 2, 2 }));
    // The member pointer picks the axis to write; the other two keep their values, here zero.
    ops.setDeviceRotationAxis(0.5f, &Float3::y, phone->id(), board->id());
    EXPECT_EQ(phone->rotationEuler(), (Float3 { 0, 0.5f, 0 }));
    ops.setDeviceOffsetAxis(-0.25f, &Float3::z, phone->id(), board->id());
    EXPECT_EQ(phone->positionOffset(), (Float3 { 0, 0, -0.25f }));
    ops.setClayColor(Color::black(), phone->id(), board->id());
    EXPECT_EQ(phone->clayColor(), Color::black());
    EXPECT_EQ(published.size(), 4);
    // Each of the four successful edits syncs the artboard to the engine once and publishes once.
    EXPECT_EQ(engine->callsNamed("syncBoard").size(), 4);

    // An axis edit is heard even when it writes the value already there.
    ChangeRecorder changes(phone->registrar());
    ops.setDeviceRotationAxis(0.5f, &Float3::y, phone->id(), board->id());
    ops.setDeviceOffsetAxis(-0.25f, &Float3::z, phone->id(), board->id());
    EXPECT_EQ(changes["rotationEuler"], 1);
    EXPECT_EQ(changes["positionOffset"], 1);
}

TEST_F(DeviceEditTest, StyleChangesDropTheScreenPlaneExceptOnTheGenericDevice)
{
    auto generic = device("Generic");
    board->setModels({ phone, generic });
    DeviceOperations ops(*vm);
    // Read before the edit, because setting the bezel must store a full overlay that keeps the
    // size and corner radius already in effect.
    auto expected = phone->effectiveOverlayConfig();
    expected.bezelSize = 0.02f;
    for (const auto &model : { phone, generic })
        DeviceWrites(*vm).setBezelSize(0.02f, model->id(), board->id());
    ASSERT_TRUE(phone->dynamicOverlayConfig());
    EXPECT_EQ(phone->dynamicOverlayConfig()->size, expected.size);
    EXPECT_EQ(phone->dynamicOverlayConfig()->cornerRadiusFactor, expected.cornerRadiusFactor);
    EXPECT_EQ(phone->dynamicOverlayConfig()->bezelSize, 0.02f);

    // Clears what the bezel edits published, so the count below belongs to the style call alone.
    published.clear();
    // Writing the style the device already has keeps the overlay, yet still publishes.
    ops.setDeviceStyle(phone->deviceStyle(), phone->id(), board->id());
    EXPECT_TRUE(phone->dynamicOverlayConfig());
    EXPECT_EQ(published.size(), 1);
    for (const auto &model : { phone, generic })
        ops.setDeviceStyle(VXDeviceStyle::clay, model->id(), board->id());
    // A real change of style discards the phone's stored overlay. The generic device keeps its own
    // through the same change.
    EXPECT_FALSE(phone->dynamicOverlayConfig());
    EXPECT_TRUE(generic->dynamicOverlayConfig());
    EXPECT_EQ(phone->deviceStyle(), VXDeviceStyle::clay);
}

TEST_F(DeviceEditTest, AGenericScreenFitsItsImageAndIgnoresWhatIsNoImage)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("shot.png");
    QImage image(1206, 2622, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(png));
    // The name ends in .png but the content is text, so a check of the extension alone would
    // accept it.
    const QString text = dir.filePath("notes.png");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();

    auto generic = device("Generic");
    board->setModels({ generic });
    DeviceWrites writes(*vm);
    writes.fixDeviceForScreenImage(generic->id(), board->id(), QUrl::fromLocalFile(text));
    writes.fixDeviceForScreenImage(generic->id(), board->id(), QUrl::fromLocalFile(dir.filePath("missing.png")));
    // Both the undecodable file and the missing one leave the device without an overlay.
    EXPECT_FALSE(generic->dynamicOverlayConfig());
    writes.fixDeviceForScreenImage(generic->id(), board->id(), QUrl::fromLocalFile(png));
    ASSERT_TRUE(generic->dynamicOverlayConfig());
    // The height is fixed at 0.3 and the width follows the image's proportions: 0.3 * 1206 / 2622
    // is about 0.13799.
    EXPECT_FLOAT_EQ(generic->dynamicOverlayConfig()->size.x, 0.13798627f);
    EXPECT_FLOAT_EQ(generic->dynamicOverlayConfig()->size.y, 0.3f);
}

TEST_F(DeviceEditTest, RemovingADeviceSelectsItsArtboardAlone)
{
    // As with adding, the selection starts elsewhere to show that removal replaces it.
    vm->assignSelection(selecting({ other->id() }));
    DeviceWrites(*vm).removeDevice(phone->id(), board->id());
    EXPECT_TRUE(board->models().empty());
    EXPECT_EQ(vm->selection(), selecting({ board->id() }));
    EXPECT_EQ(published, QList<QUuid> { board->id() });
}

TEST_F(DeviceEditTest, CalloutStylesReachBaseArtboardsWithTheirFloorsAndComeBackExactly)
{
    auto mac = device("MacbookPro16");
    VXCallout callout;
    callout.sourceRect = QRectF(0.1, 0.2, 0.3, 0.4);
    callout.positionOffset = { 0.5f, 0.5f };
    phone->setCallouts({ callout });
    // Two callouts on one device show that the style reaches each of them while the device still
    // yields a single snapshot.
    mac->setCallouts({ callout, callout });
    auto bare = device();
    board->setModels({ phone, mac, bare });
    auto translated = variant(board);
    auto variantDevice = device();
    // The same callout on a variant's device must come through untouched, since the style goes to
    // base artboards.
    variantDevice->setCallouts({ callout });
    translated->setModels({ variantDevice });
    install({ board, other, translated });

    struct Case {
        float magnification;
        float phone;
        float mac;
    };
    // The magnification floor depends on the device: 0.001 for the phone and 0.04 for the Mac. So
    // 0.02 stays 0.02 on the phone but rises to 0.04 on the Mac, and 0.0005 is raised on both.
    for (const Case &c : { Case { 0.02f, 0.02f, 0.04f }, Case { 0.0005f, 0.001f, 0.04f } }) {
        SCOPED_TRACE(c.magnification);
        published.clear();
        VXCallout::Style style;
        style.magnification = c.magnification;
        style.borderWidth = 0.01f;
        const auto snapshots = DeviceOperations(*vm).applyCalloutStyleToAll(style);
        // One snapshot each for the phone and the Mac; the device without callouts and the
        // variant's device add none.
        ASSERT_EQ(snapshots.size(), 2u);
        EXPECT_EQ(phone->callouts()[0].magnification, c.phone);
        EXPECT_EQ(mac->callouts()[1].magnification, c.mac);
        EXPECT_EQ(phone->callouts()[0].borderWidth, 0.01f);
        EXPECT_EQ(variantDevice->callouts()[0], callout);
        // Two devices changed, but their artboard is published once.
        EXPECT_EQ(published, QList<QUuid> { board->id() });

        // The snapshots hold the callouts from before the styling. Writing them back must restore
        // the exact values, which also gives the next case a clean start.
        DeviceOperations(*vm).setCallouts(snapshots);
        EXPECT_EQ(phone->callouts(), std::vector<VXCallout> { callout });
        EXPECT_EQ(mac->callouts(), (std::vector<VXCallout> { callout, callout }));
    }
    // With no callouts on the installed artboard there is nothing to change and so nothing to
    // snapshot.
    install({ other });
    EXPECT_TRUE(DeviceOperations(*vm).applyCalloutStyleToAll({}).empty());
}

// Adds what commands need on top of the device fixture: undo, a pasteboard, a selected artboard
// and the inspector section in which device commands apply.
class DeviceCommandTest : public DeviceEditTest
{
protected:
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
    // A local object, so the tests neither read nor change the system clipboard.
    QMimeData pasteboard;
    int willBegin = 0;
    // Declared after the counter it increments. Members are destroyed in reverse order, so the
    // observation ends before the counter goes away.
    Cancellable willBeginToken = CanvasDeviceEditWillBegin::observe(vm.get(), [this] { ++willBegin; });
    int beeps = 0;
    CanvasServices savedServices;

    void SetUp() override
    {
        // Must run first, because it installs the artboard that is selected below.
        DeviceEditTest::SetUp();
        coordinator->bindUndoManager(manager);
        vm->setUndoCoordinator(coordinator);
        vm->assignSelection(selecting({ board->id() }));
        vm->setInspectorActiveSection(VXDetailSection::transform);
        // Starts from the current services so that only the beep is replaced; install hands back
        // the previous set for TearDown.
        CanvasServices services = CanvasServices::current();
        services.beep = [this] { ++beeps; };
        savedServices = CanvasServices::install(services);
    }
    void TearDown() override { CanvasServices::install(savedServices); }
    bool holdsDevice() const { return pasteboard.formats().contains(DeviceOperations::devicePasteboardType()); }
    bool boardHas(const QUuid &modelID) const
    {
        return std::ranges::any_of(board->models(), [&](const auto &d) { return d->id() == modelID; });
    }
};

TEST_F(DeviceCommandTest, CommandsActOnTheActiveOrFirstDeviceAndUndoRestoresIt)
{
    auto second = device();
    board->setModels({ phone, second });
    // Expected state after one command: the number of devices, whether the phone is still there,
    // the name of the undo step and whether the pasteboard holds a device.
    struct Case {
        DeviceCommand command;
        size_t devices;
        bool keepsPhone;
        QString step; // empty: no undo step
        bool copies;
    };
    // Cut registers its undo step under the delete name. Copy changes no document content, so it
    // has no step at all.
    const std::vector<Case> cases {
        { DeviceCommand::deleteDevice, 1, false, "Delete Device", false },
        { DeviceCommand::duplicate, 3, true, "Duplicate Device", false },
        { DeviceCommand::copy, 2, true, {}, true },
        { DeviceCommand::cut, 1, false, "Delete Device", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.command));
        // The active device is on another artboard: the selected one's first device acts.
        vm->setActiveDeviceSelection(DeviceSelection { other->id(), second->id() });
        pasteboard.clear();
        willBegin = 0;
        // Taken after the active device is set, so the comparison at the end of the case starts
        // from the state the command saw.
        const DocumentState before = DocumentState::of(*vm);
        EXPECT_TRUE(DeviceOperations(*vm).performDeviceCommand(c.command, pasteboard));
        scheduler->runPending();
        EXPECT_EQ(board->models().size(), c.devices);
        EXPECT_EQ(boardHas(phone->id()), c.keepsPhone);
        // The second device is the one named as active, so its survival shows that the command
        // fell back to the first.
        EXPECT_TRUE(boardHas(second->id()));
        EXPECT_EQ(holdsDevice(), c.copies);
        EXPECT_EQ(willBegin, 1);
        if (c.step.isEmpty()) {
            EXPECT_FALSE(manager->canUndo());
        } else {
            EXPECT_EQ(manager->undoActionName(), c.step);
            manager->undo();
            // One undo must use up the whole command, leaving no further step behind.
            EXPECT_FALSE(manager->canUndo());
        }
        // Holds for both branches: after the undo, or directly for a copy. It also resets the
        // artboard for the next case.
        EXPECT_DOCUMENT(*vm, before);
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(DeviceCommandTest, WithoutAWindowACommandActsAsWithOneAndRegistersNothing)
{
    // Without a coordinator there is nobody to register a step, but the edit itself must still
    // happen.
    vm->setUndoCoordinator(nullptr);
    EXPECT_TRUE(DeviceOperations(*vm).performDeviceCommand(DeviceCommand::duplicate, pasteboard));
    EXPECT_EQ(board->models().size(), 2U);
    EXPECT_TRUE(DeviceOperations(*vm).performDeviceCommand(DeviceCommand::deleteDevice, pasteboard));
    scheduler->runPending();
    ASSERT_EQ(board->models().size(), 1U);
    EXPECT_TRUE(boardHas(phone->id())) << "the duplicate became the active device and went";
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(DeviceCommandTest, AFailedCopyBeepsAndCutDeletesNothing)
{
    // A screen image whose file is gone cannot travel on the pasteboard.
    QTemporaryDir dir;
    phone->setScreenImageURL(QUrl::fromLocalFile(dir.filePath("gone.png")));
    const DocumentState before = DocumentState::of(*vm);
    // Both commands answer true although the copy fails: they were handled, and the beep reports
    // the failure. Cut has to copy successfully before it deletes, otherwise the device would be
    // lost.
    for (const auto command : { DeviceCommand::cut, DeviceCommand::copy })
        EXPECT_TRUE(DeviceOperations(*vm).performDeviceCommand(command, pasteboard));
    scheduler->runPending();
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(holdsDevice());
    EXPECT_DOCUMENT(*vm, before);
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(DeviceCommandTest, PasteNeedsADeviceOnThePasteboardButNotTheDevicesTab)
{
    vm->setInspectorActiveSection(VXDetailSection::basics);
    // Refused because the pasteboard holds no device yet. The copy after it is refused because
    // this section is not the devices tab.
    EXPECT_FALSE(DeviceOperations(*vm).performDeviceCommand(DeviceCommand::paste, pasteboard));
    EXPECT_FALSE(DeviceOperations(*vm).performDeviceCommand(DeviceCommand::copy, pasteboard));
    // A refused command must not announce an edit.
    EXPECT_EQ(willBegin, 0);
    // Copies through the coordinator directly, since the copy command does not act in this
    // section.
    ASSERT_TRUE(coordinator->copyDevice(phone->id(), board->id(), pasteboard));
    const DocumentState before = DocumentState::of(*vm);
    EXPECT_TRUE(DeviceOperations(*vm).performDeviceCommand(DeviceCommand::paste, pasteboard));
    EXPECT_EQ(willBegin, 1);
    scheduler->runPending();
    ASSERT_EQ(board->models().size(), 2u);
    EXPECT_EQ(board->models()[1]->assetName(), phone->assetName());
    EXPECT_EQ(manager->undoActionName(), "Paste Device");
    manager->undo();
    EXPECT_DOCUMENT(*vm, before);
}

TEST_F(DeviceCommandTest, AVariantRefusesTheEditsOfItsDeviceButAnswersTrue)
{
    auto translated = variant(board);
    translated->setModels({ device() });
    install({ board, translated });
    vm->assignSelection(selecting({ translated->id() }));
    willBegin = 0;
    const DocumentState before = DocumentState::of(*vm);
    // True means the command was dealt with here, so it is not passed on, even though the
    // variant's device may not be changed.
    for (const auto command : { DeviceCommand::deleteDevice, DeviceCommand::cut, DeviceCommand::duplicate })
        EXPECT_TRUE(DeviceOperations(*vm).performDeviceCommand(command, pasteboard));
    scheduler->runPending();
    EXPECT_DOCUMENT(*vm, before);
    EXPECT_FALSE(manager->canUndo());
    // Cut is refused before it copies, so the pasteboard stays empty too.
    EXPECT_FALSE(holdsDevice());
    // The announcement goes out for each of the three commands, although none of them edits
    // anything.
    EXPECT_EQ(willBegin, 3);
}

// On the devices tab, an artboard without a device (a base or a variant, or one whose
// active device was deleted) leaves every command to the artboards, the pasteboard as
// it was.
TEST_F(DeviceCommandTest, AnArtboardWithoutADeviceLeavesTheCommandsToTheArtboards)
{
    // Each entry leaves the selected artboard without devices by another route: emptied, emptied
    // while its device was active, or a variant that has none.
    const std::vector<std::pair<const char *, std::function<void()>>> states {
        { "a base artboard", [&] { board->setModels({}); } },
        { "one whose active device went",
            [&] {
                vm->setActiveDeviceSelection(DeviceSelection { board->id(), phone->id() });
                board->setModels({});
            } },
        { "a variant",
            [&] {
                auto translated = variant(board);
                translated->setModels({});
                install({ board, translated });
                vm->assignSelection(selecting({ translated->id() }));
            } },
    };
    for (const auto &[name, arrange] : states) {
        SCOPED_TRACE(name);
        SetUp();
        willBegin = 0;
        arrange();
        // Availability does not depend on there being a device; the false answers below come from
        // performing the command.
        ASSERT_TRUE(DeviceOperations(*vm).canPerformDeviceCommand());
        // Gives the pasteboard content that a stray clear or copy would change.
        pasteboard.setText(QStringLiteral("an earlier copy"));
        const DocumentState before = DocumentState::of(*vm);
        for (const auto command :
            { DeviceCommand::deleteDevice, DeviceCommand::cut, DeviceCommand::copy, DeviceCommand::duplicate })
            EXPECT_FALSE(DeviceOperations(*vm).performDeviceCommand(command, pasteboard)) << int(command);
        scheduler->runPending();
        EXPECT_DOCUMENT(*vm, before);
        EXPECT_FALSE(manager->canUndo());
        EXPECT_EQ(pasteboard.formats(), QStringList { QStringLiteral("text/plain") });
        EXPECT_EQ(willBegin, 0);
        EXPECT_EQ(beeps, 0);
        TearDown();
    }
}

TEST_F(DeviceCommandTest, ActivationAndCanvasSelection)
{
    DeviceOperations ops(*vm);
    DeviceWrites writes(*vm);
    // An active text block shows which calls take the focus away from text.
    vm->setActiveTextBlockID(QUuid::createUuid());
    vm->setCanvasDeviceControlsDismissed(true);
    // Activating no device is not a selection, so the text block stays active.
    writes.activateDevice(std::nullopt, board->id());
    EXPECT_FALSE(vm->activeDeviceSelection());
    EXPECT_TRUE(vm->activeTextBlockID());

    // The phone is not on this artboard, so the pair is rejected.
    writes.selectDevice({ other->id(), phone->id() });
    EXPECT_FALSE(vm->activeDeviceSelection());
    vm->setInspectorActiveSection(VXDetailSection::basics);
    // A valid pair makes the device active, ends text editing, brings back the dismissed controls
    // and switches the inspector to the transform section.
    writes.selectDevice({ board->id(), phone->id() });
    EXPECT_EQ(vm->activeDeviceSelection(), (DeviceSelection { board->id(), phone->id() }));
    EXPECT_FALSE(vm->activeTextBlockID());
    EXPECT_FALSE(vm->canvasDeviceControlsDismissed());
    EXPECT_EQ(vm->inspectorActiveSection(), VXDetailSection::transform);
    EXPECT_EQ(ops.canvasDeviceSelection(), (DeviceSelection { board->id(), phone->id() }));
    vm->setCanvasDeviceControlsDismissed(true);
    // Dismissing the controls hides the device from the canvas selection.
    EXPECT_FALSE(ops.canvasDeviceSelection());
}

TEST_F(DeviceCommandTest, GuardedSettersRefuseBadValuesVariantsAndNoChanges)
{
    DeviceOperations ops(*vm);
    const DeviceSelection selection { board->id(), phone->id() };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ops.setDevicePositionOffset({ 0, nan, 0 }, selection);
    ops.setDeviceRotationEuler({ inf, 0, 0 }, selection);
    // The offset is already zero, so this is a write without a change. Unlike the axis setters,
    // these setters stay silent in that case.
    ops.setDevicePositionOffset({}, selection);
    EXPECT_TRUE(published.isEmpty());
    EXPECT_TRUE(engine->calls.isEmpty());

    ops.setDevicePositionOffset({ 0.1f, 0, 0 }, selection);
    ops.setDeviceRotationEuler({ 0, 0.2f, 0 }, selection);
    EXPECT_EQ(phone->positionOffset(), (Float3 { 0.1f, 0, 0 }));
    EXPECT_EQ(phone->rotationEuler(), (Float3 { 0, 0.2f, 0 }));
    // One publication for each of the two accepted edits, none for the refused ones before them.
    EXPECT_EQ(published.size(), 2);

    auto translated = variant(board);
    auto translatedDevice = device();
    translated->setModels({ translatedDevice });
    install({ board, translated });
    // The value is finite and differs from the current one, so the refusal can only come from the
    // artboard being a variant.
    ops.setDevicePositionOffset({ 0.3f, 0, 0 }, { translated->id(), translatedDevice->id() });
    EXPECT_EQ(translatedDevice->positionOffset(), (Float3 {}));
}

} // namespace
