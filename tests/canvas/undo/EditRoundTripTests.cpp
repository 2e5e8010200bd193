/*
 * Runs two tables of small edits, each on a freshly opened document. Rows of the first table must
 * change the document and leave one step that undoes and redoes exactly; rows of the second must
 * leave neither a change nor a step. A row either calls an edit class that does the whole job, or
 * changes the document itself and then registers the old and new values, as a caller with a live
 * control would. The test bodies take DocumentState snapshots around the row and compare them, so
 * a row holds no checks of its own.
 */
#include "UndoTestSupport.h"
#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/ArtboardSizeEdits.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/CalloutInsertion.h"
#include "canvas/undo/DeviceEdits.h"
#include "canvas/undo/DevicePoseEdits.h"
#include "canvas/undo/DeviceValueSteps.h"
#include "canvas/undo/ImageBlockEdits.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/undo/MoveSessions.h"
#include "canvas/undo/ScreenImageEdits.h"
#include "canvas/undo/ShadowEdits.h"
#include "canvas/undo/ShapeBlockEdits.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/TextStyleEdits.h"
#include "canvas/undo/VariantLinkToggles.h"
#include "canvas/undo/WholeArtboardSnapshots.h"
#include "model/core/VXCameraProjection.h"
#include "model/devices/VXDeviceFinishCatalog.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

using namespace std::chrono_literals;

// Declared ahead because the two types need each other: EditCase names the fixture in its function
// type, and the fixture takes EditCase as its parameter type.
class EditRoundTrip;
// One table row. The edit receives the running fixture, since the tables are built before any
// document exists.
struct EditCase {
    // Becomes part of the test's name, so it must be unique within its table and made of letters
    // and digits.
    const char *name;
    // The name expected on both the undo and the redo side. The no-step test does not read it, so
    // its rows leave it empty.
    QString actionName;
    std::function<void(EditRoundTrip &)> edit;
};

// Gives the rows short ways to reach the fixture's artboards, devices and blocks. The document is
// opened in the test bodies, not in a SetUp here, so these helpers work only after openFixture.
class EditRoundTrip : public UndoTest, public testing::WithParamInterface<EditCase>
{
public:
    UndoCoordinator &c() { return *coordinator; }
    std::shared_ptr<VXArtboard> home() { return at(0); }
    std::shared_ptr<VXArtboard> german() { return at(1); }
    std::shared_ptr<VXArtboard> list() { return at(2); }
    std::shared_ptr<VXArtboard> detail() { return at(3); }
    // Identifier of the artboard's first text block, read at the time of the call; after a reorder
    // it may name another block.
    QUuid title(const std::shared_ptr<VXArtboard> &a) { return a->textBlocks().front().id; }
    // Records before and after the change under one name. recordBackgroundEdit is not given a
    // colour, so it has to read the artboard's style itself: the first call sees the old one, the
    // second the new one.
    void changeBackground(const QUuid &id, const QString &actionName, const Color &color)
    {
        BackgroundEdits(c()).recordBackgroundEdit({ id }, actionName);
        viewModel->artboard(id)->setBackgroundStyle(VXArtboardBackgroundStyle::color(color));
        BackgroundEdits(c()).recordBackgroundEdit({ id }, actionName);
    }
    // Lets exactly the debounce time pass, which closes a running burst so that its step is there
    // when the test looks for it.
    void quiet() { scheduler->advance(UndoCoordinator::typingDebounce); }
    std::shared_ptr<VXModelInstance> device(const std::shared_ptr<VXArtboard> &a) { return a->models().front(); }
    DeviceSelection selection(const std::shared_ptr<VXArtboard> &a) { return { a->id(), device(a)->id() }; }
    // A real image file: the view model refuses screen images whose file is missing.
    QUrl image(const QString &name)
    {
        const QString path = files.filePath(name);
        // Writes a 40 by 80 picture into the test's temporary folder. Use a different name for
        // each image a row needs, since the same name overwrites the file.
        QImage picture(40, 80, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        picture.save(path, "PNG");
        return QUrl::fromLocalFile(path);
    }
    // First and last image block stand for the photo and the plain one. They are different blocks
    // only where the artboard has at least two, and they trade places when the order is reversed.
    QUuid photo(const std::shared_ptr<VXArtboard> &a) { return a->imageBlocks().front().id; }
    QUuid plain(const std::shared_ptr<VXArtboard> &a) { return a->imageBlocks().back().id; }
    QTemporaryDir files;
};

// Every family's edit: done, undone, redone and undone again, with the document compared
// field by field to its state before and after.
TEST_P(EditRoundTrip, UndoRestoresAndRedoReapplies)
{
    openFixture();
    const DocumentState before = DocumentState::of(*viewModel);
    GetParam().edit(*this);
    turn();
    const DocumentState after = DocumentState::of(*viewModel);
    // A row that did nothing would pass each comparison below, so it is stopped here.
    ASSERT_FALSE(DocumentState::differences(before, after).isEmpty()) << "the edit changes the document";
    EXPECT_EQ(manager->undoActionName(), GetParam().actionName);

    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
    EXPECT_EQ(manager->redoActionName(), GetParam().actionName);
    // One undo must use up the history: an edit that registered two steps fails here even if the
    // document looks right.
    EXPECT_FALSE(manager->canUndo());
    manager->redo();
    EXPECT_DOCUMENT(*viewModel, after);
    EXPECT_EQ(manager->undoActionName(), GetParam().actionName);
    // The second round tests the steps that undo and redo registered themselves, which may hold
    // other values than the first one.
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
    manager->redo();
    EXPECT_DOCUMENT(*viewModel, after);
}

// Rows that must round trip. Where a row registers its own step, the old values have to be read
// before the document is changed, and the new ones are passed along so that redo can write them.
const EditCase editCases[] = {
    { "Rename", "Rename", [](EditRoundTrip &t) { ArtboardListEdits(t.c()).renameArtboard(t.list()->id(), "Browse"); } },
    { "RenameUntrimmed", "Rename",
        [](EditRoundTrip &t) { ArtboardListEdits(t.c()).renameArtboard(t.list()->id(), "  Browse "); } },
    { "RenameSeveral", "Rename",
        [](EditRoundTrip &t) {
            // Two artboards in one call have to share one step, since the test allows a single
            // undo.
            ArtboardListEdits(t.c()).renameArtboards({ t.home()->id(), t.list()->id() }, " Same ");
        } },
    { "Reorder", "Reorder Screenshots",
        [](EditRoundTrip &t) {
            // The second list is the order the caller believes is current: home, list, detail. It
            // has to match the document; the ReorderAfterGroupChanged row passes a wrong one and
            // nothing happens. The German variant is in neither list.
            ArtboardListEdits(t.c()).reorderArtboards({ t.detail()->id(), t.home()->id(), t.list()->id() },
                QList<QUuid> { t.home()->id(), t.list()->id(), t.detail()->id() });
        } },
    { "DeleteWithVariant", "Delete Screenshot",
        [](EditRoundTrip &t) { ArtboardListEdits(t.c()).deleteArtboards({ t.home()->id() }, "Delete Screenshot"); } },
    { "DeleteMiddle", "Delete Group",
        [](EditRoundTrip &t) { ArtboardListEdits(t.c()).deleteArtboards({ t.list()->id() }, "Delete Group"); } },
    { "DeleteTwo", "Delete Screenshot",
        [](EditRoundTrip &t) {
            // Named against document order, detail before home, so undo has to find each
            // artboard's old place without relying on the order of this list.
            ArtboardListEdits(t.c()).deleteArtboards({ t.detail()->id(), t.home()->id() }, "Delete Screenshot");
        } },
    { "BackgroundBurst", "Background Color",
        [](EditRoundTrip &t) {
            // Red and green follow each other without a pause and merge, so one undo goes past red
            // to the original background.
            t.changeBackground(t.home()->id(), "Background Color", Color::rgba(1, 0, 0, 1));
            t.changeBackground(t.home()->id(), "Background Color", Color::rgba(0, 1, 0, 1));
            t.quiet();
        } },
    { "VariantBackground", "Gradient Top Color",
        [](EditRoundTrip &t) {
            // Edits the variant itself, not its base, so the step must restore the variant's own
            // background.
            t.changeBackground(t.german()->id(), "Gradient Top Color", Color::rgba(0, 0, 1, 1));
            t.quiet();
        } },
    { "CapturedBackgroundImage", "Background Image",
        [](EditRoundTrip &t) {
            // Taken before the style is set below; read afterwards, it would hold the new image
            // and undo would do nothing.
            BackgroundEdits::StyleMap before { { t.list()->id(), t.list()->backgroundStyle() } };
            const auto image = VXArtboardBackgroundStyle::image(ImageRef::document("sky.png"), FillMode::fill);
            t.list()->setBackgroundStyle(image);
            BackgroundEdits::StyleMap after { { t.list()->id(), image } };
            // The step outlives this lambda. Holding the coordinator weakly keeps a step from
            // extending its life, and a step run after it is gone does nothing.
            std::weak_ptr<UndoCoordinator> weak = t.coordinator;
            t.c().registerUndoStep("Background Image", [weak, before, after] {
                // The first map is what undo writes; the last is handed on so that redo can write
                // it back.
                if (const auto c = weak.lock())
                    BackgroundEdits(*c).restoreBackgroundStates(before, "Background Image", after);
            });
        } },
    { "GeneratedBackground", "Dynamic Background",
        [](EditRoundTrip &t) {
            const QUuid id = t.detail()->id();
            // Style and recipe travel as a pair, and nullopt records that there was no recipe.
            // Restoring the style alone would leave the new recipe on the artboard.
            BackgroundEdits::DynamicMap before { { id, { t.detail()->backgroundStyle(), std::nullopt } } };
            DynamicBackgroundRecipe recipe;
            recipe.seed = 7;
            const auto style = VXArtboardBackgroundStyle::image(ImageRef::document("baked.png"), FillMode::fill);
            t.detail()->setBackgroundStyle(style);
            t.detail()->setDynamicBackground(recipe);
            BackgroundEdits::DynamicMap after { { id, { style, recipe } } };
            std::weak_ptr<UndoCoordinator> weak = t.coordinator;
            t.c().registerUndoStep("Dynamic Background", [weak, before, after] {
                if (const auto c = weak.lock())
                    BackgroundEdits(*c).restoreDynamicBackgroundStates(before, "Dynamic Background", after);
            });
        } },
    { "Resize", "Resize Artboard",
        [](EditRoundTrip &t) {
            // One side is given and the other left open. Home measures 1280 by 2560, the sizes the
            // ResizeToCurrent row passes as no change, so 1290 is a real change for it.
            ArtboardSizeEdits(t.c()).resizeArtboards({ t.home()->id(), t.list()->id() }, 1290, std::nullopt);
        } },
    { "Camera", "Change Camera",
        [](EditRoundTrip &t) {
            ArtboardSizeEdits(t.c()).changeCamera({ t.list()->id() }, VXCameraProjection::orthographic);
        } },
    { "DeviceOverflow", "Device Overflow",
        [](EditRoundTrip &t) {
            // Home starts with overflow off, as the OverflowUnchanged row relies on, so true
            // changes it.
            ArtboardSizeEdits(t.c()).setDeviceOverflow({ t.home()->id(), t.detail()->id() }, true);
        } },
    { "BasicStateEdit", "Apply Preset",
        [](EditRoundTrip &t) {
            // The callback says nothing about what it touches. Here it changes preset, position
            // and device scale on each artboard, so undo cannot work from a single old value and
            // needs the artboards' whole state.
            WholeArtboardSnapshots(t.c()).registerDocumentEdit("Apply Preset", [](VXCanvasViewModel &vm) {
                for (const auto &artboard : vm.artboards()) {
                    artboard->setSizePresetID(QStringLiteral("app_store_iphone"));
                    artboard->setPosition({ 9, 9, 0 });
                    for (const auto &device : artboard->models())
                        device->setScale({ 2, 2, 2 });
                }
            });
        } },
    { "Typing", "Edit Text",
        [](EditRoundTrip &t) {
            // Two keystrokes in one burst: undo must return to the text before L, not stop at L.
            TextEdits(t.c()).recordTextEdit(t.list()->id(), t.title(t.list()), "L");
            TextEdits(t.c()).recordTextEdit(t.list()->id(), t.title(t.list()), "Li");
            t.quiet();
        } },
    { "Phrase", "Edit Translation Phrase",
        [](EditRoundTrip &t) {
            TextEdits(t.c()).recordPhraseEdit(t.home()->id(), t.title(t.home()), "P");
            // Committing closes the burst at once, so this row needs no quiet time.
            TextEdits(t.c()).commitPhraseEdit(t.home()->id(), t.title(t.home()));
        } },
    { "VariantTranslation", "Edit Text",
        [](EditRoundTrip &t) {
            // A variant's text has its own record and commit pair but shares the action name with
            // ordinary typing.
            TextEdits(t.c()).recordVariantTextEdit(t.german()->id(), t.title(t.german()), "Startseite");
            TextEdits(t.c()).commitVariantTextEdit(t.german()->id(), t.title(t.german()));
        } },
    { "ChangeFont", "Change Font",
        [](EditRoundTrip &t) {
            TextStyleEdits(t.c()).changeFont("Change Font", { { t.list()->id(), t.title(t.list()) } }, "Avenir");
        } },
    { "StyleOfSeveralArtboards", "Edit Text Style",
        [](EditRoundTrip &t) {
            // One style change over three blocks on home, its German variant and detail must come
            // back with one undo. For detail the last text block is used, not the title.
            TextStyleEdits(t.c()).applyTextStyleChange("Edit Text Style",
                { { t.home()->id(), t.title(t.home()) }, { t.german()->id(), t.title(t.german()) },
                    { t.detail()->id(), t.detail()->textBlocks().back().id } },
                [](VXTextBlock &b) {
                    // Runs on each listed block and changes a plain value and a list, so the step
                    // has to restore both kinds.
                    b.color = Color::rgba(0, 0.5, 0, 1);
                    b.textShadows = { VXTextShadow { Color::black(), 2, 1, 1 } };
                });
        } },
    { "StyleSlider", "Change Font Size",
        [](EditRoundTrip &t) {
            // Three slider values under one name merge: undo goes from 70 straight to the size
            // before 50.
            for (double size : { 50.0, 60.0, 70.0 })
                TextStyleEdits(t.c()).recordTextStyleEdit(
                    t.home()->id(), t.title(t.home()), "Change Font Size", [size](VXTextBlock &b) { b.sizePt = size; });
            t.quiet();
        } },
    { "DeleteLocalization", "Delete Localization",
        [](EditRoundTrip &t) {
            // The fixture has no French variant, as the LocalizationWithoutVariants row shows.
            // Naming it here checks that such a language does not keep the German one from being
            // deleted.
            LanguageDeletion(t.c()).deleteLocalization({ "de", "fr" }, std::make_shared<LanguageLayerManager>(), {},
                std::make_shared<BasicAppStoreMetadataStore>());
        } },
    { "AddDevice", "Add Device",
        [](EditRoundTrip &t) { DeviceEdits(t.c()).addDevice(t.list()->id(), "iPhone16Pro"); } },
    { "DeleteDeviceWithVariants", "Delete Device",
        [](EditRoundTrip &t) { DeviceEdits(t.c()).deleteDevice(t.device(t.home())->id(), t.home()->id()); } },
    { "DeleteDeviceOfAVariant", "Delete Device",
        [](EditRoundTrip &t) { DeviceEdits(t.c()).deleteDevice(t.device(t.german())->id(), t.german()->id()); } },
    { "DeviceStyle", "Device Style",
        [](EditRoundTrip &t) {
            // The device starts out realistic, which the DeviceStyleUnchanged row depends on, so
            // clay is a change.
            DeviceEdits(t.c()).setDeviceStyle(t.list()->id(), t.device(t.list())->id(), VXDeviceStyle::clay);
        } },
    { "ClayColor", "Clay Color",
        [](EditRoundTrip &t) {
            DeviceEdits(t.c()).setClayColor(t.list()->id(), t.device(t.list())->id(), Color::rgba(1, 0, 1, 1));
        } },
    { "BezelSize", "Bezel Size",
        [](EditRoundTrip &t) { DeviceEdits(t.c()).setBezelSize(t.list()->id(), t.device(t.list())->id(), 0.02f); } },
    { "PasteDevice", "Paste Device",
        [](EditRoundTrip &t) {
            // A newly made device has an identifier of its own. The same call with a duplicate of
            // a present device is refused in the InsertPresentIdentifier row.
            DeviceEdits(t.c()).insertDevice(std::make_shared<VXModelInstance>("iPhone16Pro", QStringLiteral("Phone")),
                t.home()->id(), "Paste Device", true);
        } },
    { "DuplicateDevice", "Duplicate Device",
        [](EditRoundTrip &t) { DeviceEdits(t.c()).duplicateDevice(*t.device(t.home()), t.home()->id()); } },
    { "CopyDevice", "Copy Device",
        [](EditRoundTrip &t) { DeviceEdits(t.c()).copyDeviceToArtboard(*t.device(t.home()), t.detail()->id()); } },
    { "DeviceFinish", "Device Finish",
        [](EditRoundTrip &t) {
            // The list artboard's device must be of this model, as the finish is taken from this
            // model's catalog entry. The last finish has to differ from the device's current one,
            // or the test stops at its first check.
            const auto finishes = VXDeviceFinishCatalog::finishes("iPhone18ProMax");
            DevicePoseEdits(t.c()).changeDeviceFinish(
                t.list()->id(), t.device(t.list())->id(), finishes->finishes.back().id);
        } },
    { "CameraCutout", "Camera Cutout",
        [](EditRoundTrip &t) {
            // Uses the detail device because it supports the cutout; the home device does not, and
            // the CutoutUnsupported row shows the call ignored there.
            DevicePoseEdits(t.c()).changeCameraCutout(t.detail()->id(), t.device(t.detail())->id(), true);
        } },
    { "HingeAngle", "Hinge Angle",
        [](EditRoundTrip &t) {
            const auto d = t.device(t.detail());
            // Must be read first, because setHingeAngle changes the device at once.
            const auto before = d->hingeAngleDeg();
            DevicePoseEdits::setHingeAngle(t.c(), 200, d->id(), t.detail()->id());
            // The new angle is read back from the device, not written as 200: the setter limits it
            // to 180, and the step has to hold what was really stored.
            DevicePoseEdits(t.c()).registerHingeAngleChange(d->id(), t.detail()->id(), before, d->hingeAngleDeg());
        } },
    { "MoveDevice", "Move Device",
        [](EditRoundTrip &t) {
            const auto d = t.device(t.list());
            const Float3 before = d->positionOffset();
            d->setPositionOffset({ 0.1f, 0.2f, 0 });
            // The device has already been moved, as after a drag, so the call receives both
            // offsets. Equal offsets register nothing, as in the MoveBackToStart row.
            DevicePoseEdits(t.c()).moveDevice(t.selection(t.list()), before, d->positionOffset());
        } },
    { "TiltDevice", "Tilt Device",
        [](EditRoundTrip &t) {
            const auto d = t.device(t.list());
            const Float3 before = d->rotationEuler();
            d->setRotationEuler({ 0.3f, 0, 0 });
            // The last argument picks the step's name: true gives Tilt Device, and false in the
            // next row gives Rotate Device.
            DevicePoseEdits(t.c()).rotateDevice(t.selection(t.list()), before, d->rotationEuler(), true);
        } },
    { "RotateDevice", "Rotate Device",
        [](EditRoundTrip &t) {
            const auto d = t.device(t.list());
            const Float3 before = d->rotationEuler();
            d->setRotationEuler({ 0, 0, 1 });
            DevicePoseEdits(t.c()).rotateDevice(t.selection(t.list()), before, d->rotationEuler(), false);
        } },
    { "PosePreset", "Pose: Open Book",
        [](EditRoundTrip &t) {
            const auto d = t.device(t.detail());
            // A pose is rotation and hinge angle together, so both are read before either is set.
            const DevicePoseEdits::Pose before { d->rotationEuler(), d->hingeAngleDeg() };
            d->setRotationEuler({ 0, 0.5f, 0 });
            d->setHingeAngleDeg(120);
            // The asset name ties the step to this kind of device. The device tests show that undo
            // does nothing once the device has another asset.
            DevicePoseEdits(t.c()).registerDevicePoseChange(t.selection(t.detail()), "iPhoneDuo", true, before,
                { d->rotationEuler(), d->hingeAngleDeg() }, "Pose: Open Book");
        } },
    { "AgentDeviceEdit", "Edit Device",
        [](EditRoundTrip &t) {
            const auto d = t.device(t.home());
            // A copy of the whole device, taken before the edit. It keeps the device's identifier,
            // and editDevice gets no separate one, so the copies are what tells it which device to
            // restore.
            const auto before = d->duplicate();
            d->setScale({ 1.5f, 1.5f, 1.5f });
            d->setInstanceLabel("Hero");
            DevicePoseEdits(t.c()).editDevice(t.home()->id(), before, d->duplicate());
        } },
    { "AddScreenImage", "Add Screen Image",
        [](EditRoundTrip &t) {
            // Setting the primary screen names the step Add Screen Image; the cover role in the
            // next row names it Cover Screen Image.
            ScreenImageEdits(t.c()).setScreenImage(
                t.list()->id(), t.device(t.list())->id(), t.image("list.png"), VXScreenRole::primary);
        } },
    { "CoverScreenImage", "Cover Screen Image",
        [](EditRoundTrip &t) {
            ScreenImageEdits(t.c()).setScreenImage(
                t.detail()->id(), t.device(t.detail())->id(), t.image("cover.png"), VXScreenRole::cover);
        } },
    { "ScreenImageOnSelectedArtboards", "Add Screen Image",
        [](EditRoundTrip &t) {
            const QUrl url = t.image("both.png");
            for (const auto &a : { t.home(), t.german() })
                t.device(a)->setScreenImageURL(url);
            // Only the home device's identifier is passed for both artboards, so the German copy
            // has to be found from it. The nullopt says that neither device had a screen image
            // before.
            ScreenImageEdits(t.c()).registerScreenImageChange({ t.home()->id(), t.german()->id() },
                t.device(t.home())->id(), VXScreenRole::primary, std::nullopt, url);
        } },
    { "LinkScreenshots", "Link Screenshots",
        [](EditRoundTrip &t) {
            std::vector<ScreenImageSnapshot> before;
            std::vector<ScreenImageSnapshot> after;
            for (const auto &a : { t.home(), t.list() }) {
                // Named after the artboard, so the two devices get different files and a mix-up
                // between them would show.
                const QUrl url = t.image(a->name() + ".png");
                before.push_back({ a->id(), t.device(a)->id(), std::nullopt, VXScreenRole::primary });
                after.push_back({ a->id(), t.device(a)->id(), url, VXScreenRole::primary });
                t.device(a)->setScreenImageURL(url);
            }
            // The two lists run in parallel, one entry per artboard, with the images already set
            // on the devices.
            ScreenImageEdits(t.c()).linkScreenshots(before, after);
        } },
    { "ReplaceImage", "Replace Image",
        [](EditRoundTrip &t) {
            // This row writes no file for the URL. Unlike a device's screen image, the block's
            // reference changes all the same.
            ImageBlockEdits(t.c()).replaceImage(
                t.list()->id(), t.photo(t.list()), ImageRef::fromUrl(QUrl("file:///photo.png")));
        } },
    { "RenameImage", "Rename Image",
        [](EditRoundTrip &t) { ImageBlockEdits(t.c()).renameImageBlock(t.list()->id(), t.photo(t.list()), "Hero"); } },
    { "InspectorTransform", "Scale Image",
        [](EditRoundTrip &t) {
            const QUuid id = t.list()->id();
            const QUuid block = t.photo(t.list());
            // The member pointer chooses which value of the block is set, and the revert below
            // names the same one. There, 60 is the scale the fixture starts with and 250 the one
            // set here.
            ImageBlockEdits(t.c()).setImageTransform(id, block, &VXImageBlock::scalePct, 250);
            std::weak_ptr<UndoCoordinator> weak = t.coordinator;
            t.c().registerUndoStep("Scale Image", [weak, id, block] {
                if (const auto c = weak.lock())
                    ImageBlockEdits(*c).revertImageTransform(
                        id, block, &VXImageBlock::scalePct, "Scale Image", 60, 250);
            });
        } },
    { "ResetImage", "Reset Image",
        [](EditRoundTrip &t) { ImageBlockEdits(t.c()).resetImage(t.list()->id(), t.photo(t.list())); } },
    { "DeleteImage", "Delete Image",
        [](EditRoundTrip &t) {
            ImageBlockEdits(t.c()).deleteImageBlock(t.home()->id(), t.photo(t.home()), "Delete Image");
        } },
    { "DeleteImageOfAVariant", "Delete Shape",
        [](EditRoundTrip &t) {
            // Deletes a block on the variant itself, not on the base. The step's name is the
            // caller's choice.
            ImageBlockEdits(t.c()).deleteImageBlock(t.german()->id(), t.plain(t.german()), "Delete Shape");
        } },
    { "AddShape", "Add Shape",
        [](EditRoundTrip &t) {
            const QUuid id = t.detail()->id();
            // Made once and captured by value in the step, so redo brings back this very block
            // with the same identifier.
            VXImageBlock shape;
            shape.role = "Rectangle 1";
            ImageBlockEdits(t.c()).insertImageBlock(id, shape, 2);
            std::weak_ptr<UndoCoordinator> weak = t.coordinator;
            // The revert gets the same index 2 as the insertion, so redo puts the shape back where
            // it was.
            t.c().registerUndoStep("Add Shape", [weak, id, shape] {
                if (const auto c = weak.lock())
                    ImageBlockEdits(*c).revertImageBlockInsertion(id, shape, "Add Shape", 2);
            });
        } },
    { "ReorderImages", "Reorder Images",
        [](EditRoundTrip &t) {
            const QUuid id = t.list()->id();
            // Both orders are built before the new one is applied. The helpers read the first and
            // last block, so afterwards they would name them the other way round.
            const QList<QUuid> before { t.photo(t.list()), t.plain(t.list()) };
            const QList<QUuid> after { t.plain(t.list()), t.photo(t.list()) };
            ImageBlockEdits(t.c()).applyImageOrder(id, after);
            std::weak_ptr<UndoCoordinator> weak = t.coordinator;
            t.c().registerUndoStep("Reorder Images", [weak, id, before, after] {
                if (const auto c = weak.lock())
                    ImageBlockEdits(*c).revertImageOrder(id, before, after);
            });
        } },
    { "MoveText", "Move Text",
        [](EditRoundTrip &t) {
            const auto a = t.home();
            // Two blocks take part in the move but only the first changes, so the second must come
            // through undo and redo untouched.
            MoveSessions(t.c()).beginTextMove(a->id(), { t.title(a), a->textBlocks().back().id });
            auto blocks = a->textBlocks();
            // The small fraction belongs to the state after the move, so a redo that rounded it to
            // 20 would give a different document.
            blocks.front().paddingTop = 20.0002;
            a->setTextBlocks(blocks);
            MoveSessions(t.c()).endTextMove(a->id());
        } },
    { "MoveImage", "Move Image",
        [](EditRoundTrip &t) {
            const auto a = t.detail();
            MoveSessions(t.c()).beginImageMove(a->id(), { t.photo(a), t.plain(a) });
            // Changes the block directly while the move is open; no step exists until the move
            // ends.
            a->setImageBlockValue(12, &VXImageBlock::yPct, t.plain(a));
            MoveSessions(t.c()).endImageMove(a->id());
        } },
    { "ShadowBurst", "Shadow Angle",
        [](EditRoundTrip &t) {
            // A burst over two artboards at once: 30 and then 40 merge, and one undo gives both
            // their first angle back.
            const QList<QUuid> ids { t.home()->id(), t.list()->id() };
            for (float angle : { 30.0f, 40.0f }) {
                ShadowEdits(t.c()).recordShadowEdit(ids, "Shadow Angle");
                for (const QUuid &id : ids) {
                    // Works on a copy of the artboard's shadow with just the angle changed. Both
                    // artboards must have a shadow, since the optional is read without a check.
                    VXShadowStyle style = *t.viewModel->artboard(id)->shadowStyle();
                    style.angleDeg = angle;
                    t.viewModel->artboard(id)->setShadowStyle(style);
                }
                ShadowEdits(t.c()).recordShadowEdit(ids, "Shadow Angle");
            }
            t.quiet();
        } },
    { "CastShadow", "Cast Shadow",
        [](EditRoundTrip &t) {
            // Having no shadow is a state of its own, stored as nullopt in the after list, so redo
            // removes the shadow again.
            const ShadowEdits::States before { { t.list()->id(), t.list()->shadowStyle() } };
            t.list()->setShadowStyle(std::nullopt);
            const ShadowEdits::States after { { t.list()->id(), std::nullopt } };
            std::weak_ptr<UndoCoordinator> weak = t.coordinator;
            t.c().registerUndoStep("Cast Shadow", [weak, before, after] {
                if (const auto c = weak.lock())
                    ShadowEdits(*c).restoreShadowStates(before, "Cast Shadow", after);
            });
        } },
    { "AddCallout", "Add Callout",
        [](EditRoundTrip &t) {
            VXCallout callout;
            callout.sourceRect = QRectF(0, 0, 0.5, 0.5);
            // The device identifier comes first, then the artboard's, the reverse of the order in
            // which setScreenImage takes them.
            CalloutInsertion(t.c()).addCallout(
                t.device(t.list())->id(), t.list()->id(), callout, std::nullopt, "Add Callout");
        } },
    { "RemoveCallout", "Remove Callout",
        [](EditRoundTrip &t) {
            CalloutInsertion(t.c()).removeCallout(
                t.device(t.home())->id(), t.home()->id(), t.device(t.home())->callouts().front().id, "Remove Callout");
        } },
    { "CopyCalloutStyleToAll", "Copy Callout Style to All",
        [](EditRoundTrip &t) {
            // A style is a value apart from any callout, so it carries no identifier or crop into
            // the callouts it is copied to.
            VXCallout::Style style;
            style.cornerRadius = 0.3f;
            CalloutInsertion(t.c()).copyCalloutStyleToAll(style);
        } },
    { "InspectorScale", "Scale Device",
        [](EditRoundTrip &t) {
            const QList<QUuid> ids { t.home()->id(), t.german()->id() };
            // The step gets the home device's identifier for both artboards, though the German
            // copy was scaled as well. In the revert, 1 is the scale before and 2 the one after.
            const QUuid device = t.device(t.home())->id();
            for (const auto &a : { t.home(), t.german() })
                t.device(a)->setScale({ 2, 2, 2 });
            std::weak_ptr<UndoCoordinator> weak = t.coordinator;
            t.c().registerUndoStep("Scale Device", [weak, ids, device] {
                if (const auto c = weak.lock())
                    DeviceValueSteps(*c).revertDeviceScale(ids, device, 1, 2);
            });
        } },
    { "InspectorRotationAxis", "Rotate Device",
        [](EditRoundTrip &t) {
            const QUuid device = t.device(t.list())->id();
            t.device(t.list())->setRotationEuler({ 0, 0.7f, 0 });
            std::weak_ptr<UndoCoordinator> weak = t.coordinator;
            const QList<QUuid> ids { t.list()->id() };
            t.c().registerUndoStep("Rotate Device", [weak, ids, device] {
                // Reverts a single component: index 1, the second value of the rotation, goes from
                // 0.7 back to 0. The other two components are not part of the step.
                if (const auto c = weak.lock())
                    DeviceValueSteps(*c).revertDeviceComponent(
                        DeviceValueSteps::Vector::rotation, ids, device, 1, 0, 0.7f);
            });
        } },
    { "InspectorCornerRadius", "Corner Radius",
        [](EditRoundTrip &t) {
            const QUuid device = t.device(t.list())->id();
            // Read before the factor is set, because the step needs the old value and 0.4 replaces
            // it on the device.
            const float before = t.device(t.list())->uiOnlyOverlayCornerRadiusFactor();
            DeviceValueSteps(t.c()).setDeviceCornerRadiusFactor({ t.list()->id() }, device, 0.4f);
            std::weak_ptr<UndoCoordinator> weak = t.coordinator;
            const QList<QUuid> ids { t.list()->id() };
            t.c().registerUndoStep("Corner Radius", [weak, ids, device, before] {
                if (const auto c = weak.lock())
                    DeviceValueSteps(*c).revertDeviceCornerRadius(ids, device, before, 0.4f);
            });
        } },
    { "LinkTextStyles", "Link Text Styles",
        [](EditRoundTrip &t) { VariantLinkToggles(t.c()).setLinkTextStyles(t.german()->id(), true); } },
    { "LinkImages", "Link Images",
        [](EditRoundTrip &t) { VariantLinkToggles(t.c()).setLinkImages(t.german()->id(), true); } },
    { "LinkCallouts", "Link Callouts",
        [](EditRoundTrip &t) { VariantLinkToggles(t.c()).setLinkCallouts(t.german()->id(), true); } },
    { "LinkBackground", "Link Background",
        [](EditRoundTrip &t) { VariantLinkToggles(t.c()).setLinkBackground(t.german()->id(), true); } },
    { "AddTextBlockWithTranslation", "Add Text Block",
        [](EditRoundTrip &t) {
            const VXTextBlock block = VXTextBlock::makeDefault("caption", 0, "Caption");
            // Goes in at index 1, with the German text passed in the same call, so one undo has to
            // take away both block and translation.
            TextBlockEdits(t.c()).addTextBlock(t.home()->id(), block, 1, { { t.german()->id(), "Bildunterschrift" } });
        } },
    { "DeleteTextBlockKeepsTranslations", "Delete Text Block",
        [](EditRoundTrip &t) { TextBlockEdits(t.c()).deleteTextBlock(t.home()->id(), t.title(t.home())); } },
    { "RenameTextBlock", "Rename Text Block",
        [](EditRoundTrip &t) {
            TextBlockEdits(t.c()).renameTextBlock(t.list()->id(), t.title(t.list()), "headline");
        } },
    { "DoNotTranslate", "Do Not Translate",
        [](EditRoundTrip &t) {
            // Two blocks on different artboards, set by one call and undone by one step.
            TextBlockEdits(t.c()).setDoNotTranslate(
                { { t.home()->id(), t.title(t.home()) }, { t.list()->id(), t.title(t.list()) } }, true,
                "Do Not Translate");
        } },
    { "ReorderTextBlocks", "Reorder Text Blocks",
        [](EditRoundTrip &t) {
            // Both identifiers are read before the reorder. Detail must have at least two text
            // blocks, or first and last would be the same one.
            const QUuid first = t.title(t.detail());
            const QUuid second = t.detail()->textBlocks().back().id;
            TextBlockEdits(t.c()).reorderTextBlocks(t.detail()->id(), { first, second }, { second, first });
        } },
    { "EditShape", "Edit Shape",
        [](EditRoundTrip &t) {
            // The callback changes recipe and image reference together, and undo must restore
            // both, or the block would show an image that does not match its shape.
            ShapeBlockEdits(t.c()).editShapeBlock(t.list()->id(), t.plain(t.list()), "Edit Shape", [](VXImageBlock &b) {
                VXShapeRecipe recipe;
                recipe.kindRaw = "ellipse";
                b.shape = recipe;
                b.ref = ImageRef::document("shape-baked.png");
            });
        } },
    { "ResizeShape", "Resize Shape",
        [](EditRoundTrip &t) {
            ShapeBlockEdits(t.c()).resizeShapeBlock(t.list()->id(), t.photo(t.list()), "Resize Shape", 20, 30, 500, 2);
        } },
    { "ResizeImage", "Resize Image",
        [](EditRoundTrip &t) {
            const QUuid id = t.detail()->id();
            const QUuid block = t.photo(t.detail());
            const auto &b = t.detail()->imageBlocks().front();
            // The old geometry is copied out before setImageGeometry runs, in the order x, y,
            // scale; after, it would read 10, 20, 90.
            const ShapeBlockEdits::Geometry before { b.xPct, b.yPct, b.scalePct };
            const ShapeBlockEdits::Geometry after { 10, 20, 90 };
            ShapeBlockEdits(t.c()).setImageGeometry(id, block, after);
            std::weak_ptr<UndoCoordinator> weak = t.coordinator;
            t.c().registerUndoStep("Resize Image", [weak, id, block, before, after] {
                if (const auto c = weak.lock())
                    ShapeBlockEdits(*c).restoreImageGeometry(id, block, "Resize Image", before, after);
            });
        } },
};

// Names each test after its row instead of its index, so a failure points to the row and stays the
// same when rows are added.
INSTANTIATE_TEST_SUITE_P(Families, EditRoundTrip, testing::ValuesIn(editCases),
    [](const testing::TestParamInfo<EditCase> &info) { return std::string(info.param.name); });

// Edits whose inputs change nothing register no step and leave the document alone.
class NoStep : public EditRoundTrip
{
};

// Passes when the document matches its state before the edit and there is nothing to undo, so an
// edit that changed something without registering it fails too.
TEST_P(NoStep, LeavesNoStepAndNoChange)
{
    openFixture();
    const DocumentState before = DocumentState::of(*viewModel);
    GetParam().edit(*this);
    // Gives a pending burst time to close. Checked right away, a step that is registered only at
    // the end of a burst would be missed.
    scheduler->advance(1s);
    EXPECT_DOCUMENT(*viewModel, before);
    EXPECT_FALSE(manager->canUndo());
}

// Rows that must come to nothing: unknown or unsuitable targets, values that are already set, and
// bursts or moves that end where they began.
const EditCase noStepCases[] = {
    { "RenameToSameName", "",
        [](EditRoundTrip &t) { ArtboardListEdits(t.c()).renameArtboard(t.list()->id(), "List"); } },
    { "RenameUnknown", "",
        [](EditRoundTrip &t) { ArtboardListEdits(t.c()).renameArtboard(QUuid::createUuid(), "X"); } },
    { "RenameSeveralBlank", "",
        [](EditRoundTrip &t) { ArtboardListEdits(t.c()).renameArtboards({ t.list()->id() }, "  \n"); } },
    { "ReorderEmpty", "", [](EditRoundTrip &t) { ArtboardListEdits(t.c()).reorderArtboards({}, std::nullopt); } },
    { "ReorderStartingWithVariant", "",
        [](EditRoundTrip &t) {
            // The list starts with the German variant, so the whole reorder is refused, including
            // the base artboard after it.
            ArtboardListEdits(t.c()).reorderArtboards({ t.german()->id(), t.list()->id() }, std::nullopt);
        } },
    { "ReorderAfterGroupChanged", "",
        [](EditRoundTrip &t) {
            // The expected order says list, home, detail, but the document has home, list, detail.
            // The mismatch means the caller worked from an old order, and the reorder is dropped.
            ArtboardListEdits(t.c()).reorderArtboards({ t.detail()->id(), t.home()->id(), t.list()->id() },
                QList<QUuid> { t.list()->id(), t.home()->id(), t.detail()->id() });
        } },
    { "DeleteListWithVariant", "",
        [](EditRoundTrip &t) {
            // The list artboard alone can be deleted, as the DeleteMiddle row shows. Naming a
            // variant beside it stops the deletion for both.
            ArtboardListEdits(t.c()).deleteArtboards({ t.list()->id(), t.german()->id() }, "Delete Screenshot");
        } },
    { "ResizeWithoutSides", "",
        [](EditRoundTrip &t) {
            ArtboardSizeEdits(t.c()).resizeArtboards({ t.home()->id() }, std::nullopt, std::nullopt);
        } },
    { "ResizeToCurrent", "",
        [](EditRoundTrip &t) { ArtboardSizeEdits(t.c()).resizeArtboards({ t.home()->id() }, 1280, 2560); } },
    { "PerspectiveAgain", "",
        [](EditRoundTrip &t) {
            ArtboardSizeEdits(t.c()).changeCamera({ t.home()->id() }, VXCameraProjection::perspective);
        } },
    { "OverflowUnchanged", "",
        [](EditRoundTrip &t) { ArtboardSizeEdits(t.c()).setDeviceOverflow({ t.home()->id() }, false); } },
    { "BasicStateUnchanged", "",
        [](EditRoundTrip &t) {
            // The callback leaves the document as it was, so no step may appear although an edit
            // was asked for.
            WholeArtboardSnapshots(t.c()).registerDocumentEdit("Apply Template", [](VXCanvasViewModel &) {});
        } },
    { "BackgroundBackToStart", "",
        [](EditRoundTrip &t) {
            // Home's background must be a plain colour for this read. The value is kept before the
            // burst turns it red, and the second change puts it back.
            const Color start = t.home()->backgroundStyle().asColor()->color;
            t.changeBackground(t.home()->id(), "Background Color", Color::rgba(1, 0, 0, 1));
            t.changeBackground(t.home()->id(), "Background Color", start);
        } },
    { "TypingBackToStart", "",
        [](EditRoundTrip &t) {
            // Copied before typing starts. The burst goes to x and back to this text, so it has
            // nothing to undo when it closes.
            const QString start = t.list()->textBlocks().front().string;
            TextEdits(t.c()).recordTextEdit(t.list()->id(), t.title(t.list()), "x");
            TextEdits(t.c()).recordTextEdit(t.list()->id(), t.title(t.list()), start);
        } },
    { "TypingUnknownBlock", "",
        [](EditRoundTrip &t) { TextEdits(t.c()).recordTextEdit(t.list()->id(), QUuid::createUuid(), "x"); } },
    { "LocalizationWithoutVariants", "",
        [](EditRoundTrip &t) {
            LanguageDeletion(t.c()).deleteLocalization(
                { "fr" }, std::make_shared<LanguageLayerManager>(), {}, std::make_shared<BasicAppStoreMetadataStore>());
        } },
    { "StyleBackToStart", "",
        [](EditRoundTrip &t) {
            // The slider goes to 50 and back to the first size within one burst, which leaves no
            // step.
            const double start = t.home()->textBlocks().front().sizePt;
            for (double size : { 50.0, start })
                TextStyleEdits(t.c()).recordTextStyleEdit(
                    t.home()->id(), t.title(t.home()), "Change Font Size", [size](VXTextBlock &b) { b.sizePt = size; });
        } },
    { "DeviceStyleUnchanged", "",
        [](EditRoundTrip &t) {
            DeviceEdits(t.c()).setDeviceStyle(t.list()->id(), t.device(t.list())->id(), VXDeviceStyle::realistic);
        } },
    { "FinishWithoutCatalog", "",
        [](EditRoundTrip &t) {
            // The home device's model offers no finishes, so any finish identifier is turned down,
            // x included.
            DevicePoseEdits(t.c()).changeDeviceFinish(t.home()->id(), t.device(t.home())->id(), "x");
        } },
    { "CutoutUnsupported", "",
        [](EditRoundTrip &t) {
            DevicePoseEdits(t.c()).changeCameraCutout(t.home()->id(), t.device(t.home())->id(), true);
        } },
    { "MoveBackToStart", "",
        [](EditRoundTrip &t) {
            DevicePoseEdits(t.c()).moveDevice(t.selection(t.list()), { 1, 1, 0 }, { 1, 1, 0 });
        } },
    { "InsertIntoVariant", "",
        [](EditRoundTrip &t) {
            // A variant does not take a pasted device of its own, although one of its devices can
            // be deleted, as the DeleteDeviceOfAVariant row shows.
            DeviceEdits(t.c()).insertDevice(
                std::make_shared<VXModelInstance>("iPhone16Pro"), t.german()->id(), "Paste Device", true);
        } },
    { "InsertPresentIdentifier", "",
        [](EditRoundTrip &t) {
            // The duplicate keeps the identifier of the device already on the artboard, and an
            // identifier may not appear there twice.
            DeviceEdits(t.c()).insertDevice(t.device(t.home())->duplicate(), t.home()->id(), "Paste Device", true);
        } },
    { "ScreenImageUnchanged", "",
        [](EditRoundTrip &t) {
            // The device has no screen image yet, so clearing it changes nothing.
            ScreenImageEdits(t.c()).setScreenImage(
                t.list()->id(), t.device(t.list())->id(), std::nullopt, VXScreenRole::primary);
        } },
    { "ReplaceWithSameReference", "",
        [](EditRoundTrip &t) {
            // The photo block already refers to this document image.
            ImageBlockEdits(t.c()).replaceImage(t.list()->id(), t.photo(t.list()), ImageRef::document("photo.png"));
        } },
    { "ResetAtResetPlacement", "",
        [](EditRoundTrip &t) { ImageBlockEdits(t.c()).resetImage(t.list()->id(), t.plain(t.list())); } },
    { "DragWithoutMoving", "",
        [](EditRoundTrip &t) {
            const auto a = t.home();
            MoveSessions(t.c()).beginTextMove(a->id(), { t.title(a) });
            auto blocks = a->textBlocks();
            const double start = blocks.front().paddingTop;
            // A shift of 0.00005 is too small to count as a move, while the MoveText row's change
            // is registered.
            blocks.front().paddingTop += 0.00005;
            a->setTextBlocks(blocks);
            MoveSessions(t.c()).endTextMove(a->id());
            // Ending the move leaves the tiny shift in place. It is taken out by hand, since the
            // test compares the document with its state before.
            blocks.front().paddingTop = start;
            a->setTextBlocks(blocks);
        } },
    { "DragEndedOnAnotherArtboard", "",
        [](EditRoundTrip &t) {
            MoveSessions(t.c()).beginImageMove(t.home()->id(), { t.photo(t.home()) });
            // The move began on home, so ending it on the list artboard must not produce a step
            // for either.
            MoveSessions(t.c()).endImageMove(t.list()->id());
        } },
    { "ShadowBurstBackToStart", "",
        [](EditRoundTrip &t) {
            const VXShadowStyle start = *t.home()->shadowStyle();
            // Turns to 30 and back to the starting angle. Each pass builds on the saved shadow, so
            // nothing but the angle ever differs.
            for (float angle : { 30.0f, start.angleDeg }) {
                ShadowEdits(t.c()).recordShadowEdit({ t.home()->id() }, "Shadow Angle");
                VXShadowStyle style = start;
                style.angleDeg = angle;
                t.home()->setShadowStyle(style);
                ShadowEdits(t.c()).recordShadowEdit({ t.home()->id() }, "Shadow Angle");
            }
        } },
    { "AddCalloutPresentIdentifier", "",
        [](EditRoundTrip &t) {
            // Passes a callout the device already has. Its identifier is taken, so it is not added
            // a second time.
            CalloutInsertion(t.c()).addCallout(
                t.device(t.home())->id(), t.home()->id(), t.device(t.home())->callouts().front(), 0, "Add Callout");
        } },
    { "CalloutStyleUnchanged", "",
        [](EditRoundTrip &t) {
            // The style comes from a callout already in the document, so the copy finds nothing to
            // write.
            CalloutInsertion(t.c()).copyCalloutStyleToAll(t.device(t.home())->callouts().front().style());
        } },
    { "LinkOfABaseArtboard", "",
        [](EditRoundTrip &t) { VariantLinkToggles(t.c()).setLinkImages(t.home()->id(), true); } },
    { "RenameTextBlockToItsName", "",
        [](EditRoundTrip &t) { TextBlockEdits(t.c()).renameTextBlock(t.list()->id(), t.title(t.list()), "title"); } },
    { "ReorderToTheSameOrder", "",
        [](EditRoundTrip &t) {
            // Old and new order are the same list, so there is no difference to register.
            const QList<QUuid> order { t.title(t.detail()), t.detail()->textBlocks().back().id };
            TextBlockEdits(t.c()).reorderTextBlocks(t.detail()->id(), order, order);
        } },
    { "CustomSizeWithoutPreset", "",
        [](EditRoundTrip &t) { ArtboardSizeEdits(t.c()).applyCustomSize(t.list()->id()); } },
    { "ShapeRenameOnly", "",
        [](EditRoundTrip &t) {
            // Sets just the block's name. That is not a change of the shape, and the new name must
            // not reach the document either.
            ShapeBlockEdits(t.c()).editShapeBlock(
                t.list()->id(), t.plain(t.list()), "Edit Shape", [](VXImageBlock &b) { b.role = "Renamed"; });
        } },
    { "CommitWithoutRecord", "",
        [](EditRoundTrip &t) { TextEdits(t.c()).commitTextEdit(t.list()->id(), t.title(t.list())); } },
};

// These rows run the no-step test alone: googletest ties a parameterised test to the fixture named
// in TEST_P, so the round trip is not inherited from the base class.
INSTANTIATE_TEST_SUITE_P(Families, NoStep, testing::ValuesIn(noStepCases),
    [](const testing::TestParamInfo<EditCase> &info) { return std::string(info.param.name); });

} // namespace
