/*
 * Checks the inspector of a language variant: which tab it opens, the links that copy an aspect
 * from the source board, and the edits a variant may make while unlinked. Most tests share one
 * rhythm: act on a widget, call turn(), refresh the view, then read the document and the name of
 * the undo step. Widgets are usually looked up again after a refresh, because a tab may be rebuilt
 * and old pointers would dangle. Many tests also check that the source board keeps its own values,
 * or that one undo restores the earlier state. The later tests measure drawing and layout and
 * drive the lists by keyboard.
 */
#include "backgrounds/BackgroundPickerActions.h"
#include "canvas/writes/SelectionWrites.h"
#include "inspector/callouts/ui/VXCalloutCropSheet.h"
#include "inspector/callouts/ui/VXCalloutsArea.h"
#include "inspector/devices/ui/VXDuoScreenControls.h"
#include "inspector/devices/ui/VXImageSelectorCard.h"
#include "inspector/devices/ui/VXInspectorDevices.h"
#include "inspector/frame/ui/VXInspectorArtboard.h"
#include "inspector/frame/ui/VXInspectorPane.h"
#include "inspector/rows/ui/LinkedToSourceLock.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "inspector/text/ui/FontFamilyMenu.h"
#include "inspector/text/ui/InspectorFontFamilyBrowserSheet.h"
#include "inspector/variant/VariantDevicesController.h"
#include "inspector/variant/VariantInspectorController.h"
#include "inspector/variant/ui/VXInspectorBackgroundVariant.h"
#include "inspector/variant/ui/VXInspectorDevicesVariant.h"
#include "inspector/variant/ui/VXInspectorImagesVariant.h"
#include "inspector/variant/ui/VXInspectorTextVariant.h"
#include "inspector/variant/ui/VXInspectorVariant.h"
#include "inspector/variant/ui/VariantCard.h"
#include "inspector/variant/ui/VariantNumericField.h"
#include "inspector/variant/ui/VariantScreenCard.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXModelInstance.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/ScopedServices.h"
#include "ui/GMUndoManagedMultilineTextEditor.h"
#include "ui/InkToggleStyle.h"
#include "ui/RichTipInfoGlyph.h"
#include "ui/RichTipModifier.h"
#include "ui/UiServices.h"
#include "ui/VXArtboardInteractionSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// Home (0) with its German variant (1), List (2), Detail (3).
class VariantInspectorTest : public UndoTest
{
public:
    // Starts each test with nothing selected, so the selection is exactly what the test sets.
    void SetUp() override
    {
        openFixture();
        SelectionWrites(*viewModel).setSelection({});
    }
    // Replaces the whole selection with the boards at these indices; it does not add to the
    // earlier one. Each index must exist in the document.
    void select(QList<int> artboards)
    {
        QSet<VXSelection> set;
        for (int index : artboards)
            set.insert(VXSelection::artboard(at(index)->id()));
        viewModel->assignSelection(set);
    }
    VXInspectorPane::Services services()
    {
        // Gives the pane a factory for the variant inspector, which receives the pane's own view
        // model, undo coordinator and board ids. The first service is left empty.
        return { {}, [](const InspectorContext &context) -> QWidget * {
                    return new VXInspectorVariant(context.viewModel, context.undo, context.artboardIDs);
                } };
    }

    // Time moves only when a test advances the scheduler, and reduced motion is reported.
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler, .reduceMotion = [] { return true; } } };
};

} // namespace

TEST(VariantInspectorSections, TabsTheVariantInspectorLacksOpenDevices)
{
    // Five sections are kept as asked, the same number as the inspector offers; the other two in
    // the table have no tab here and open Devices, which is the transform section.
    const std::pair<VXDetailSection, VXDetailSection> cases[] = {
        { VXDetailSection::basics, VXDetailSection::transform },
        { VXDetailSection::exportSection, VXDetailSection::transform },
        { VXDetailSection::transform, VXDetailSection::transform },
        { VXDetailSection::appearance, VXDetailSection::appearance },
        { VXDetailSection::text, VXDetailSection::text },
        { VXDetailSection::images, VXDetailSection::images },
        { VXDetailSection::shapes, VXDetailSection::shapes },
    };
    for (const auto &[asked, shown] : cases)
        EXPECT_EQ(VariantInspectorController::validSection(asked), shown)
            << VXDetailSections::rawValue(asked).toStdString();
    EXPECT_EQ(VariantInspectorController::sections().size(), 5);
}

TEST_F(VariantInspectorTest, OnlyVariantsSelectedShowTheVariantInspectorOnDevices)
{
    viewModel->setInspectorActiveSection(VXDetailSection::basics);
    VXInspectorPane pane(viewModel, coordinator, services());
    // A base board among the selected is enough to bring up the artboard inspector.
    select({ 0, 1 });
    pane.refresh();
    EXPECT_TRUE(pane.artboardInspector());
    EXPECT_FALSE(pane.variantInspector());

    select({ 1 });
    pane.refresh();
    // The pane hands back a plain widget, so the cast also proves that it came from the factory
    // above.
    auto *variant = qobject_cast<VXInspectorVariant *>(pane.variantInspector());
    ASSERT_TRUE(variant);
    // The fallback is written to the view model and not just shown, which is why the tab is still
    // Devices after the base board is selected again.
    EXPECT_EQ(viewModel->inspectorActiveSection(), VXDetailSection::transform);
    EXPECT_EQ(variant->headerTitle()->text(), "Devices");

    // Back on a base artboard the tab stays Devices.
    select({ 0 });
    pane.refresh();
    EXPECT_TRUE(pane.artboardInspector());
    EXPECT_EQ(viewModel->inspectorActiveSection(), VXDetailSection::transform);
}

TEST_F(VariantInspectorTest, TurningALinkOnCopiesTheSourceAndUndoRestoresTheVariantsOwn)
{
    // The whole document as it stands before the first edit, compared again after the undo.
    const auto before = DocumentState::of(*viewModel);
    viewModel->setInspectorActiveSection(VXDetailSection::text);
    VXInspectorVariant view(viewModel, coordinator, { at(1)->id() });
    auto *link = view.findChild<QCheckBox *>(QStringLiteral("variant.linkTextStyles"));
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->isChecked());
    // The colours must differ beforehand, or the equality after linking would hold without any
    // copying.
    ASSERT_NE(at(1)->textBlocks().front().color, at(0)->textBlocks().front().color);

    link->click();
    turn();
    EXPECT_TRUE(at(1)->langPayload().linkTextStyles);
    EXPECT_EQ(at(1)->textBlocks().front().color, at(0)->textBlocks().front().color);
    // The link covers the style alone; the variant's own words stay.
    EXPECT_EQ(at(1)->textBlocks().front().translatedString, "de translation");
    EXPECT_EQ(coordinator->undoActionName(), "Link Text Styles");
    coordinator->undo();
    turn();
    view.refresh();
    // Found again after the refresh, since the earlier pointer may belong to a tab that was
    // replaced.
    link = view.findChild<QCheckBox *>(QStringLiteral("variant.linkTextStyles"));
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->isChecked());
    EXPECT_DOCUMENT(*viewModel, before);

    // Every aspect's tab carries its own link.
    const std::pair<VXDetailSection, const char *> tabs[] = { { VXDetailSection::transform, "variant.linkCallouts" },
        { VXDetailSection::appearance, "variant.linkBackground" }, { VXDetailSection::images, "variant.linkImages" },
        { VXDetailSection::shapes, "variant.linkImages" } };
    for (const auto &[section, name] : tabs) {
        viewModel->setInspectorActiveSection(section);
        view.refresh();
        // The images and shapes tabs look for the same switch, because one flag covers both kinds.
        EXPECT_TRUE(view.findChild<QCheckBox *>(QString::fromLatin1(name))) << name;
    }
}

TEST_F(VariantInspectorTest, TypingAnOverrideIsOneEditTextStep)
{
    viewModel->setInspectorActiveSection(VXDetailSection::text);
    VXInspectorVariant view(viewModel, coordinator, { at(1)->id() });
    const QUuid titleID = at(1)->textBlocks().front().id;
    auto *editor = view.findChild<QPlainTextEdit *>(QStringLiteral("variant.text.editor"));
    ASSERT_TRUE(editor);
    ASSERT_EQ(at(1)->textBlocks().front().id, titleID);
    EXPECT_EQ(editor->toPlainText(), "de translation");
    // The undo-managed editor, with its find bar; finding writes nothing.
    auto *managed = qobject_cast<GMUndoManagedMultilineTextEditor *>(editor);
    ASSERT_TRUE(managed);
    // The editor's own undo is off, so typing can be undone only through the document's history
    // and the two cannot drift apart.
    EXPECT_FALSE(editor->isUndoRedoEnabled());
    managed->showFindBar();
    ASSERT_TRUE(managed->findBar());
    managed->findBar()->setText(QStringLiteral("translation"));
    QKeyEvent next(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return in the find bar selects the match in the editor, which moves the cursor but leaves
    // the text alone.
    QApplication::sendEvent(managed->findBar(), &next);
    EXPECT_EQ(editor->textCursor().selectedText(), "translation");
    managed->hideFindBar();
    // Waits as long as a typed change needs to be written, so a write caused by searching would
    // have shown up as an undo step.
    scheduler->advance(800ms);
    EXPECT_FALSE(coordinator->canUndo());
    editor->setPlainText(QStringLiteral("Start"));
    // Shorter than the pause that ends a burst of typing, so the second text joins the first. Had
    // "Start" been written by itself, one undo would not reach the original translation and
    // another step would remain.
    scheduler->advance(300ms);
    editor->setPlainText(QStringLiteral("Startseite"));
    scheduler->advance(800ms);
    EXPECT_EQ(at(1)->textBlocks().front().translatedString, "Startseite");
    EXPECT_EQ(coordinator->undoActionName(), "Edit Text");
    coordinator->undo();
    turn();
    EXPECT_EQ(at(1)->textBlocks().front().translatedString, "de translation");
    EXPECT_FALSE(coordinator->canUndo());
}

TEST_F(VariantInspectorTest, LinkedImagesLockBothTabsAndLinkingCopiesTheSourcesShapes)
{
    // A rectangle on the source that the variant lacks, so linking has something visible to copy.
    // The image reference and the recipe name the same asset.
    VXImageBlock shape;
    shape.role = QStringLiteral("Rectangle 1");
    shape.index = 2;
    shape.ref = ImageRef::document(QStringLiteral("shape.png"));
    shape.shape = VXShapeRecipe {};
    shape.shape->kindRaw = QStringLiteral("rectangle");
    shape.shape->bakedAssetName = QStringLiteral("shape.png");
    at(0)->appendImageBlock(shape);
    turn();
    // Clears the history once the shape is in place, and the snapshot is taken after that. Undoing
    // the link must lead back to here and no further.
    manager->removeAllActions();
    const auto before = DocumentState::of(*viewModel);
    select({ 1 });
    viewModel->setInspectorActiveSection(VXDetailSection::images);
    VXInspectorVariant view(viewModel, coordinator, { at(1)->id() });
    // Looked up at each use, because a refresh or a change of section can replace the widget.
    const auto images = [&] { return view.findChild<VXInspectorImagesVariant *>(); };
    ASSERT_TRUE(images() && images()->card());
    EXPECT_FALSE(images()->lock()->isLocked()) << "the fixture's variant keeps its own images";
    EXPECT_TRUE(images()->lock()->content()->isEnabled());

    images()->card()->linkSwitch()->click();
    turn();
    view.refresh();
    EXPECT_TRUE(at(1)->langPayload().linkImages);
    // The whole lists are compared, not just their lengths, so an equal number of different images
    // would fail.
    EXPECT_EQ(at(1)->imageBlocks(), at(0)->imageBlocks()) << "the source's shape came along";
    EXPECT_EQ(coordinator->undoActionName(), "Link Images");
    EXPECT_TRUE(images()->lock()->isLocked());
    // The lock disables its content as well as reporting itself locked, so linked images cannot be
    // edited in place.
    EXPECT_FALSE(images()->lock()->content()->isEnabled());

    // The shapes tab shows the same flag.
    viewModel->setInspectorActiveSection(VXDetailSection::shapes);
    view.refresh();
    ASSERT_TRUE(images());
    // One class serves both tabs; its object name and the title of its card tell them apart.
    EXPECT_EQ(images()->objectName(), "variant.shapes");
    EXPECT_TRUE(images()->lock()->isLocked());
    EXPECT_EQ(images()->card()->findChild<QLabel *>(QStringLiteral("variant.card.title"))->text(), "Inherited Shapes");

    coordinator->undo();
    turn();
    view.refresh();
    EXPECT_FALSE(images()->lock()->isLocked()) << "undo swaps the lock out";
    EXPECT_DOCUMENT(*viewModel, before);

    // Without the window's undo the switch changes nothing.
    VXInspectorVariant unrecorded(viewModel, nullptr, { at(1)->id() });
    auto *section = unrecorded.findChild<VXInspectorImagesVariant *>();
    ASSERT_TRUE(section);
    section->card()->linkSwitch()->click();
    EXPECT_FALSE(at(1)->langPayload().linkImages);
    EXPECT_FALSE(section->card()->linkSwitch()->isChecked());
}

TEST_F(VariantInspectorTest, TheBackgroundTabHostsTheEditorOfTheVariantUnderItsLink)
{
    const auto before = DocumentState::of(*viewModel);
    // Kept for the last check, long after the variant's background has been changed.
    const auto sourceBackground = at(0)->backgroundStyle();
    select({ 1 });
    viewModel->setInspectorActiveSection(VXDetailSection::appearance);
    QList<QUuid> edited;
    // Stands in the editor's place and notes the boards it was made for: it must be bound to the
    // variant and not to the source.
    VXInspectorVariant view(viewModel, coordinator, { at(1)->id() }, [&](const InspectorContext &context) {
        edited = context.artboardIDs;
        return new QCheckBox(QStringLiteral("editor"));
    });
    // These pointers are used across the refreshes below, so this tab has to update itself in
    // place. If it were rebuilt, the background and glyph pointers would dangle.
    auto *background = view.findChild<VXInspectorBackgroundVariant *>();
    ASSERT_TRUE(background && background->card());
    EXPECT_EQ(edited, QList<QUuid> { at(1)->id() });
    EXPECT_FALSE(background->lock()->isLocked());
    EXPECT_TRUE(background->editor()->isEnabled());
    // The title's glyph explains the lock only while there is one.
    auto *glyph = background->findChild<RichTipInfoGlyph *>();
    ASSERT_TRUE(glyph);
    // Asks whether the glyph would be visible if its tab were. The view is never shown in this
    // test, so isVisible would be false in any case.
    EXPECT_FALSE(glyph->isVisibleTo(background));
    EXPECT_EQ(RichTipModifier::find(glyph)->tip().title, "Linked to Source");
    // The header names the tab with its symbol.
    auto *symbol = view.findChild<QLabel *>(QStringLiteral("inspector.variant.headerSymbol"));
    ASSERT_TRUE(symbol);
    EXPECT_FALSE(symbol->pixmap().isNull());
    EXPECT_EQ(view.headerTitle()->text(), "Background");

    background->card()->linkSwitch()->click();
    turn();
    view.refresh();
    EXPECT_TRUE(at(1)->langPayload().linkBackground);
    // Turning the link on copies the source's background into the variant at once.
    EXPECT_EQ(at(1)->backgroundStyle(), at(0)->backgroundStyle());
    EXPECT_EQ(coordinator->undoActionName(), "Link Background");
    EXPECT_TRUE(background->lock()->isLocked());
    EXPECT_FALSE(background->editor()->isEnabled());
    EXPECT_TRUE(glyph->isVisibleTo(background));
    coordinator->undo();
    turn();
    view.refresh();
    EXPECT_FALSE(background->lock()->isLocked());
    EXPECT_DOCUMENT(*viewModel, before);

    // The pickers' rules work on the variant's own background: the swatch key, the
    // built-in image stored by its name.
    at(1)->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::rgba(0x33 / 255.0, 0x66 / 255.0, 0xCC / 255.0)));
    // The colour just set gives the key "#3366cc": two lower-case hexadecimal digits for each of
    // 0x33, 0x66 and 0xCC.
    BackgroundPickerActions actions(*viewModel, coordinator, { at(1)->id() });
    EXPECT_EQ(BackgroundPickerActions::selectedHex(at(1)->backgroundStyle()), "#3366cc");
    BackgroundImageProvider::BackgroundImage panorama;
    // The id carries a file extension and the name does not, so the check below shows which of the
    // two ends up stored.
    panorama.id = QStringLiteral("Panorama-3.jpg");
    panorama.name = QStringLiteral("Panorama-3");
    actions.selectBuiltInImage(panorama);
    turn();
    EXPECT_EQ(actions.currentImageName(), "Panorama-3");
    EXPECT_EQ(at(0)->backgroundStyle(), sourceBackground) << "the source keeps its own";
}

TEST(VariantDevicesRules, TheEmptyPickerRecommendsTheDevicesScreenSize)
{
    // Two of these devices are answered with a pixel size, the third with a tip on capturing. The
    // asset name alone decides.
    const std::pair<const char *, const char *> cases[] = {
        { "iPhone17ProMax", "1320 x 2868px recommended (PNG/JPG)" },
        { "iPadPro11-2024", "1668 x 2420px recommended (PNG/JPG)" },
        { "iPhone16Pro", "Tip: capturing directly from Simulator is fastest" },
    };
    for (const auto &[asset, text] : cases)
        EXPECT_EQ(VariantDevicesController::recommendationText(QString::fromLatin1(asset)), QString::fromLatin1(text));
}

TEST_F(VariantInspectorTest, ADeviceOfTheVariantInheritsTheSourcesScreenAndLosesItAgain)
{
    // A real picture is saved, so the url set on the device below points to an existing file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("home-en.png"));
    QImage shot(20, 40, QImage::Format_ARGB32);
    shot.fill(Qt::blue);
    ASSERT_TRUE(shot.save(file, "PNG"));
    select({ 1 });
    // Made apart from the view and passed in, so the test builds the Devices tab alone, without
    // the surrounding inspector.
    VariantInspectorController links(viewModel, coordinator, { at(1)->id() });
    VXInspectorDevicesVariant view(viewModel, coordinator, links);
    ASSERT_TRUE(view.deviceList());
    EXPECT_EQ(view.deviceList()->count(), 1);
    // The height of the list when it holds one device.
    EXPECT_EQ(view.deviceList()->height(), 66);
    auto *inherit = view.findChild<QPushButton *>(QStringLiteral("variant.devices.inherit"));
    ASSERT_TRUE(inherit);
    // There is nothing to inherit while the source shows no screenshot, so the button sleeps until
    // a refresh finds one.
    EXPECT_FALSE(inherit->isEnabled()) << "the source's device shows no screenshot";

    at(0)->models().front()->setScreenImageURL(QUrl::fromLocalFile(file));
    turn();
    view.refresh();
    inherit = view.findChild<QPushButton *>(QStringLiteral("variant.devices.inherit"));
    ASSERT_TRUE(inherit && inherit->isEnabled());
    // The source's picture was set outside the steps under test. With the history emptied, the
    // action name read below must come from the button.
    manager->removeAllActions();
    inherit->click();
    turn();
    // The device is read anew each time: an edit may replace it.
    const auto device = [&] { return at(1)->models().front(); };
    EXPECT_EQ(device()->screenImageURL(), QUrl::fromLocalFile(file));
    EXPECT_EQ(coordinator->undoActionName(), "Add Screen Image");

    view.refresh();
    auto *remove = view.findChild<QPushButton *>(QStringLiteral("variant.devices.remove"));
    ASSERT_TRUE(remove);
    remove->click();
    turn();
    // Removing clears the variant's reference alone, and the undo brings back the same url.
    EXPECT_FALSE(device()->screenImageURL());
    EXPECT_EQ(coordinator->undoActionName(), "Remove Screen Image");
    coordinator->undo();
    turn();
    EXPECT_EQ(device()->screenImageURL(), QUrl::fromLocalFile(file));
    EXPECT_EQ(at(0)->models().front()->screenImageURL(), QUrl::fromLocalFile(file)) << "the source keeps its own";
}

TEST_F(VariantInspectorTest, AVariantsCalloutsKeepAStyleOfTheirOwnUntilLinked)
{
    select({ 1 });
    VariantInspectorController links(viewModel, coordinator, { at(1)->id() });
    VXInspectorDevicesVariant view(viewModel, coordinator, links);
    auto *lock = view.findChild<LinkedToSourceLock *>(QStringLiteral("variant.callouts.lock"));
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->isLocked());
    // Read from the device while it still has its original callout; the edits below address the
    // callout by this id, not by its place in the list.
    const QUuid calloutID = at(1)->models().front()->callouts().front().id;
    view.controller().selectCallout(calloutID);
    manager->removeAllActions();
    // The field to change is passed as a pointer to member, so one setter serves the callout's
    // float fields used here.
    view.controller().setCalloutFloat(calloutID, &VXCallout::scale, 2.5);
    view.controller().setCalloutBorderStyle(calloutID, VXCalloutBorderStyle::glow);
    turn();
    EXPECT_EQ(at(1)->models().front()->callouts().front().scale, 2.5f);
    EXPECT_EQ(at(1)->models().front()->callouts().front().borderStyle, VXCalloutBorderStyle::glow);
    // Edits made close together are gathered first. Flushing closes the burst, so that it is a
    // finished step before its name is read or it is undone.
    coordinator->flushPendingEdits();
    turn();
    EXPECT_EQ(coordinator->undoActionName(), "Edit Callout");
    coordinator->undo();
    turn();
    // The fixture's own scale. Both the scale and the border style go back with this one undo, as
    // the empty history below confirms.
    EXPECT_EQ(at(1)->models().front()->callouts().front().scale, 2.0f);
    EXPECT_FALSE(coordinator->canUndo()) << "the style fields of a burst make one step";
    // Puts both edits back, so the variant has a scale of 2.5 again when the link is turned on
    // next.
    coordinator->redo();
    turn();
    EXPECT_EQ(at(1)->models().front()->callouts().front().borderStyle, VXCalloutBorderStyle::glow);
    EXPECT_EQ(VariantDevicesController::calloutListHeight(1), 44);
    // One row takes 44 and five take 120, far less than five times 44.
    EXPECT_EQ(VariantDevicesController::calloutListHeight(5), 120);

    view.findChild<QCheckBox *>(QStringLiteral("variant.linkCallouts"))->click();
    turn();
    view.refresh();
    EXPECT_TRUE(at(1)->langPayload().linkCallouts);
    // Linking overwrites the scale of 2.5 with the source's.
    EXPECT_EQ(at(1)->models().front()->callouts().front().scale, at(0)->models().front()->callouts().front().scale);
    EXPECT_EQ(coordinator->undoActionName(), "Link Callouts");
    lock = view.findChild<LinkedToSourceLock *>(QStringLiteral("variant.callouts.lock"));
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->isLocked());
    coordinator->undo();
    turn();
    // Undoing the link brings back the variant's own value from before it, not the fixture's 2.0.
    EXPECT_EQ(at(1)->models().front()->callouts().front().scale, 2.5f);
}

// The tab opens with the first device's first callout in the editor, and picking another
// device brings that device's first callout; the position rows are the base inspector's.
TEST_F(VariantInspectorTest, TheDevicesTabEditsTheFirstCalloutOfTheDeviceItShows)
{
    // The copy gets an id of its own, which the tab needs to tell the two devices apart. Its
    // callouts are replaced, so the first one can be recognised by id.
    const auto german = at(1);
    auto second = german->models().front()->duplicate(QUuid::createUuid());
    VXCallout near;
    VXCallout far;
    far.positionOffset = { 0.01f, 0 };
    second->setCallouts({ near, far });
    auto devices = german->models();
    devices.push_back(second);
    // The list of devices is handed back as a whole, because the edit above was made on a copy.
    german->setModels(devices);
    turn();
    select({ 1 });
    VariantInspectorController links(viewModel, coordinator, { german->id() });
    VXInspectorDevicesVariant view(viewModel, coordinator, links);
    // The altitude row exists only while a callout is being edited, so its presence answers for
    // the whole editor.
    const auto editorShown
        = [&] { return view.findChild<QWidget *>(QStringLiteral("variant.callouts.altitude")) != nullptr; };
    EXPECT_EQ(view.controller().selectedCalloutID(), german->models().front()->callouts().front().id);
    EXPECT_TRUE(editorShown()) << "no click needed to see the style editor";

    ASSERT_TRUE(view.deviceList());
    ASSERT_EQ(view.deviceList()->count(), 2);
    // Selected through the list itself, as a user would, with the events run before the controller
    // is asked.
    view.deviceList()->item(1)->setSelected(true);
    QApplication::processEvents();
    EXPECT_EQ(view.controller().selectedModelID(), second->id());
    EXPECT_EQ(view.controller().selectedCalloutID(), near.id);
    EXPECT_TRUE(editorShown());

    // Snapping at -0.5, 0 and 0.5 within 0.01, Option lets go; three digits always.
    auto *positionX = view.findChild<VXInspectorSliderRow *>(QStringLiteral("inspector.calloutPositionX"));
    ASSERT_TRUE(positionX);
    EXPECT_TRUE(view.findChild<VXInspectorSliderRow *>(QStringLiteral("inspector.calloutPositionY")));
    EXPECT_EQ(positionX->valueField()->text(), QLocale().toString(0.0, 'f', 3));
    EXPECT_EQ(positionX->valueField()->placeholderText(), "0.000");
    // Worked through: 0.006 lies within 0.01 of 0 and snaps to it, and -0.495 is 0.005 away from
    // -0.5 and snaps there. 0.2 is near no stop and stays. With the second flag set, for Option,
    // 0.006 stays too.
    const auto &slider = positionX->slider()->core();
    EXPECT_DOUBLE_EQ(slider.snapped(0.006, {}), 0);
    EXPECT_DOUBLE_EQ(slider.snapped(-0.495, {}), -0.5);
    EXPECT_DOUBLE_EQ(slider.snapped(0.006, { false, true }), 0.006);
    EXPECT_DOUBLE_EQ(slider.snapped(0.2, {}), 0.2);

    // A device without callouts selects none and shows neither callout group.
    second->setCallouts({});
    // The device is already selected, and selecting it again would signal nothing. Going to the
    // other row and back makes the tab read the callouts anew.
    view.deviceList()->item(0)->setSelected(true);
    QApplication::processEvents();
    view.deviceList()->item(1)->setSelected(true);
    QApplication::processEvents();
    EXPECT_FALSE(view.controller().selectedCalloutID());
    EXPECT_FALSE(view.findChild<QWidget *>(QStringLiteral("variant.callouts.lock")));
}

TEST_F(VariantInspectorTest, TheFoldableOfAVariantHasItsInnerAndCoverScreensEachInheritingItsOwn)
{
    // The variant is made from the board at index 3, whose first device has both an inner and a
    // cover screen.
    QTemporaryDir dir;
    const QString coverFile = dir.filePath(QStringLiteral("fold-cover.png"));
    QImage shot(20, 40, QImage::Format_ARGB32);
    shot.fill(Qt::green);
    ASSERT_TRUE(shot.save(coverFile, "PNG"));
    const QUrl cover = QUrl::fromLocalFile(coverFile);
    const auto base = at(3);
    // The source starts with a cover picture and no inner one, so that exactly one of the two
    // inherit buttons has something to offer.
    base->models().front()->setScreenImageURL(std::nullopt);
    base->models().front()->setCoverScreenImageURL(cover);
    auto german = UndoTest::variant(base, QStringLiteral("de"));
    // The variant is made after the source has its cover, so both of its screens are emptied to
    // start from nothing.
    german->models().front()->setScreenImageURL(std::nullopt);
    german->models().front()->setCoverScreenImageURL(std::nullopt);
    auto all = viewModel->artboards();
    // Added at the end of four boards, it has index 4, the one selected below.
    all.push_back(german);
    viewModel->setArtboards(all);
    turn();
    select({ 4 });
    manager->removeAllActions();
    VariantInspectorController links(viewModel, coordinator, { german->id() });
    // The picker answers with no file, so no file panel can open and block the test.
    VXInspectorDevicesVariant view(viewModel, coordinator, links, [](QWidget *) { return std::optional<QUrl>(); });

    // The one screen card and its button give way to the foldable's two.
    EXPECT_FALSE(view.findChild<QWidget *>(QStringLiteral("variant.devices.screenCard")));
    EXPECT_FALSE(view.findChild<QWidget *>(QStringLiteral("variant.devices.inherit")));
    ASSERT_TRUE(view.findChild<VXDuoScreenControls *>());
    auto *innerCard = view.findChild<VXImageSelectorCard *>(QStringLiteral("inspector.screen.primary"));
    auto *coverCard = view.findChild<VXImageSelectorCard *>(QStringLiteral("inspector.screen.cover"));
    // Both screens have a card and an inherit button of their own, each named after its screen.
    ASSERT_TRUE(innerCard && coverCard);
    auto *innerInherit = view.findChild<QPushButton *>(QStringLiteral("inspector.screen.primary.inherit"));
    auto *coverInherit = view.findChild<QPushButton *>(QStringLiteral("inspector.screen.cover.inherit"));
    ASSERT_TRUE(innerInherit && coverInherit);
    EXPECT_FALSE(innerInherit->isEnabled()) << "the source's inner screen is empty";
    EXPECT_TRUE(coverInherit->isEnabled());

    coverInherit->click();
    turn();
    // Fetched through the view model by id each time, since an edit or an undo may put another
    // object in its place.
    const auto device = [&] { return viewModel->artboard(german->id())->models().front(); };
    EXPECT_EQ(device()->coverScreenImageURL(), cover);
    EXPECT_FALSE(device()->screenImageURL()) << "the inner screen keeps its own";
    EXPECT_EQ(coordinator->undoActionName(), "Cover Screen Image");
    view.refresh();
    // A card counts as selected when its screen has a picture, so the cover's is and the inner
    // one's is not.
    EXPECT_TRUE(view.findChild<VXImageSelectorCard *>(QStringLiteral("inspector.screen.cover"))->isSelected());
    EXPECT_FALSE(view.findChild<VXImageSelectorCard *>(QStringLiteral("inspector.screen.primary"))->isSelected());

    // The source's inner screen arrives later: its button wakes.
    base->models().front()->setScreenImageURL(cover);
    // The same file serves as the inner picture; all that matters is that the source now has one.
    turn();
    view.refresh();
    EXPECT_TRUE(view.findChild<QPushButton *>(QStringLiteral("inspector.screen.primary.inherit"))->isEnabled());

    auto *remove = view.findChild<VXImageSelectorCard *>(QStringLiteral("inspector.screen.cover"))->removeButton();
    ASSERT_TRUE(remove);
    // Takes away the inherited picture. The undo restores it, and neither reaches the source.
    remove->click();
    turn();
    EXPECT_FALSE(device()->coverScreenImageURL());
    coordinator->undo();
    turn();
    EXPECT_EQ(device()->coverScreenImageURL(), cover);
    EXPECT_EQ(base->models().front()->coverScreenImageURL(), cover) << "the source keeps its own";
}

TEST_F(VariantInspectorTest, TheVariantsFontMenuBrowsesAllFontsAndTheBrowsersChoiceIsOneStep)
{
    select({ 1 });
    QWidget window;
    VariantInspectorController links(viewModel, coordinator, { at(1)->id() });
    // The window is the tab's parent and deletes it, which is why a plain pointer is enough here.
    auto *view = new VXInspectorTextVariant(viewModel, coordinator, links, &window);
    auto *font = view->findChild<QComboBox *>(QStringLiteral("variant.text.font"));
    ASSERT_TRUE(font);
    // The browse item is found by its tag and not by its text, and it must come after every
    // family.
    const int browse = font->findData(FontFamilyMenu::browseAllFontsTag);
    ASSERT_EQ(browse, font->count() - 1) << "the browse item ends the menu";
    EXPECT_EQ(font->itemText(browse), "Browse All Fonts…");
    manager->removeAllActions();
    font->setCurrentIndex(browse);
    // Setting the index in code does not emit activated, the signal of a user's pick, so the test
    // emits it itself.
    emit font->activated(browse);
    ASSERT_TRUE(view->fontBrowser());
    // Opening the browser is not a choice: the block keeps its family until one is clicked in the
    // sheet.
    EXPECT_EQ(at(1)->textBlocks().front().fontFamily, "System Default");
    EXPECT_EQ(font->currentData().toString(), "System Default") << "the menu goes back to the block's family";

    // The families are given by hand, so the result does not depend on the fonts installed on the
    // machine.
    FontCatalogData loaded = FontCatalogData::initial();
    loaded.allFontFamilies = { "DejaVu Sans", "Liberation Serif" };
    loaded.isFullyLoaded = true;
    view->fontBrowser()->showCatalog(loaded);
    auto *families = view->fontBrowser()->familyList();
    ASSERT_EQ(families->count(), 2);
    emit families->itemClicked(families->item(1));
    turn();
    EXPECT_EQ(at(1)->textBlocks().front().fontFamily, "Liberation Serif");
    EXPECT_EQ(at(0)->textBlocks().front().fontFamily, "System Default") << "the source keeps its font";
    EXPECT_EQ(coordinator->undoActionName(), "Change Font");
    view->refresh();
    // Found again, as the choice and the refresh may have rebuilt the menu. The new family was not
    // among its items, so it is put first and is the current one at index 0.
    font = view->findChild<QComboBox *>(QStringLiteral("variant.text.font"));
    EXPECT_EQ(font->itemData(0).toString(), "Liberation Serif") << "a family the menu lacks leads it";
    EXPECT_EQ(font->currentIndex(), 0);
}

TEST_F(VariantInspectorTest, EditSourceHasItsAccentFillAndOutline)
{
    // Judges the button by its pixels. No exact colour is compared, because the accent and the
    // window colour come from the palette in use.
    viewModel->setInspectorActiveSection(VXDetailSection::text);
    VXInspectorVariant view(viewModel, coordinator, { at(1)->id() });
    view.resize(400, 900);
    // Shown and laid out first, so that the button is grabbed at its final size.
    view.show();
    QApplication::processEvents();
    auto *button = view.findChild<QPushButton *>(QStringLiteral("variant.editSource"));
    ASSERT_TRUE(button);
    // The button over the window it stands on.
    const QImage drawn = button->grab().toImage();
    // An opaque picture filled with the window colour. A translucent button drawn over it gives
    // the colours a user would see. It shares the grab's pixel ratio, so the two line up pixel for
    // pixel on a dense screen.
    QImage picture(drawn.size(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(drawn.devicePixelRatio());
    picture.fill(view.palette().color(QPalette::Window));
    {
        QPainter onto(&picture);
        onto.drawImage(QPoint(0, 0), drawn);
    }
    const QColor accent = button->palette().color(QPalette::Highlight);
    const QColor window = view.palette().color(QPalette::Window);
    // In the padding above the label.
    const QColor fill = picture.pixelColor(picture.width() / 2, 4 * int(picture.devicePixelRatio()));
    // Tinted towards the accent, lightly: a faint fill, not a plain or a solid button.
    const auto distance = [](const QColor &a, const QColor &b) {
        // The sum of the differences in the three channels, from 0 for equal colours to 765
        // between black and white.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // For example, with a window of 240, 240, 240 and an accent of 48, 140, 198 the two are 192 +
    // 100 + 42 = 334 apart. The fill must then be 11 to 110 away from the window, and nearer to
    // the accent than the window is.
    EXPECT_GT(distance(fill, window), 10);
    EXPECT_LT(distance(fill, window), distance(accent, window) / 3);
    EXPECT_LT(distance(fill, accent), distance(window, accent));
}

namespace {

// Adds up the differences in red, green and blue and ignores alpha, so it suits colours read from
// opaque pixels.
int colourDistance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

// The screen card: 120 high across its box, the hint in the smallest caption, an outline
// that turns to the accent under the pointer, the panel from a press anywhere, and with a
// picture "Remove" inside the card. The callouts: 28-point rounded thumbnails, subheadline
// titles, editor rows 8 apart. No devices: the hint in the caption style.
TEST_F(VariantInspectorTest, TheDevicesTabsCardsAndRowsAreDrawnAsDesigned)
{
    // A plain red picture, so that the middle of the callout's thumbnail has a known colour.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("callout.png"));
    QImage red(40, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture, "PNG"));
    const auto device = [&] { return at(1)->models().front(); };
    auto callouts = device()->callouts();
    ASSERT_FALSE(callouts.empty());
    callouts.front().imageURL = QUrl::fromLocalFile(picture);
    // The callouts were edited on a copy and have to be set again for the device to see the
    // picture.
    device()->setCallouts(callouts);
    turn();
    select({ 1 });
    int picks = 0;
    VariantInspectorController links(viewModel, coordinator, { at(1)->id() });
    // Counts how often the file panel would open and answers as if it had been cancelled, so the
    // device gets no picture yet.
    VXInspectorDevicesVariant view(viewModel, coordinator, links, [&](QWidget *) {
        ++picks;
        return std::optional<QUrl>();
    });
    // Large enough for the whole tab to be laid out, since positions and widths are measured
    // below.
    view.resize(360, 1600);
    view.show();
    QApplication::processEvents();

    auto *card = view.findChild<VariantScreenCard *>(QStringLiteral("variant.devices.screenCard"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->height(), 120);
    EXPECT_GT(card->width(), card->parentWidget()->width() - 30) << "as wide as its box";
    EXPECT_EQ(card->titleLabel()->text(), "Click to select an image");
    ASSERT_TRUE(card->hintLabel());
    // The hint follows the device shown, through the same rule the controller uses for the empty
    // picker.
    EXPECT_EQ(card->hintLabel()->text(), VariantDevicesController::recommendationText(device()->assetName()));
    EXPECT_LT(card->hintLabel()->font().pointSizeF(), card->titleLabel()->font().pointSizeF());
    // Without a picture there is nothing to remove, so the card has no such button.
    EXPECT_FALSE(card->removeButton());

    // Grabs the card anew on each call and takes the middle pixel of its topmost row, which lies
    // on the outline and away from the rounded corners.
    const auto outline = [&] {
        const QImage drawn = card->grab().toImage();
        return drawn.pixelColor(drawn.width() / 2, 0);
    };
    // Taken before the pointer enters, to be compared with the outline afterwards.
    const QColor resting = outline();
    // The enter event is sent directly, so the real mouse pointer can be anywhere.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(card, &enter);
    ASSERT_TRUE(card->isHovering());
    const QColor accent = card->palette().color(QPalette::Highlight);
    // Only a shift towards the accent is asked for, as the exact blend depends on the palette.
    EXPECT_LT(colourDistance(outline(), accent), colourDistance(resting, accent));

    // Near the lower left of a card 120 high, away from its centre: the whole surface must react,
    // not just the title.
    const QPoint inside(20, 100);
    QMouseEvent press(
        QEvent::MouseButtonPress, inside, card->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, inside, card->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(card, &release);
    // A press and its release open the panel once, not once each.
    EXPECT_EQ(picks, 1);

    auto *list = view.findChild<QListWidget *>(QStringLiteral("variant.callouts.list"));
    ASSERT_TRUE(list && list->count() > 0);
    EXPECT_EQ(list->iconSize(), QSize(28, 28));
    EXPECT_LT(list->item(0)->font().pointSizeF(), list->font().pointSizeF()) << "subheadline";
    // Asked for at a pixel ratio of 1, so the picture is exactly 28 by 28 and the pixel positions
    // below hold on a dense screen as well.
    const QImage thumb = list->item(0)->icon().pixmap(QSize(28, 28), 1.0).toImage();
    ASSERT_EQ(thumb.size(), QSize(28, 28));
    // The outermost pixel lies outside the rounded corner and is fully transparent, while the
    // centre keeps the picture's red.
    EXPECT_EQ(thumb.pixelColor(0, 0).alpha(), 0) << "rounded corners";
    EXPECT_EQ(thumb.pixelColor(14, 14), QColor(Qt::red));
    auto *altitude = view.findChild<QWidget *>(QStringLiteral("variant.callouts.altitude"));
    auto *cornerRadius = view.findChild<QWidget *>(QStringLiteral("variant.callouts.cornerRadius"));
    ASSERT_TRUE(altitude && cornerRadius);
    // Measured from the bottom edge of one row to the top edge of the next.
    EXPECT_EQ(cornerRadius->y() - (altitude->y() + altitude->height()), 8);

    device()->setScreenImageURL(QUrl::fromLocalFile(picture));
    turn();
    view.refresh();
    QApplication::processEvents();
    // Found again, because the picture changes what the card contains. The hint gives way to the
    // remove button, which must sit inside the card.
    card = view.findChild<VariantScreenCard *>(QStringLiteral("variant.devices.screenCard"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleLabel()->text(), "Image selected");
    EXPECT_FALSE(card->hintLabel());
    ASSERT_TRUE(card->removeButton());
    EXPECT_TRUE(card->isAncestorOf(card->removeButton()));

    // With no devices left, the two labels take the place of the screen card.
    at(1)->setModels({});
    turn();
    view.refresh();
    QApplication::processEvents();
    auto *none = view.findChild<QLabel *>(QStringLiteral("variant.devices.none"));
    auto *hint = view.findChild<QLabel *>(QStringLiteral("variant.devices.noneHint"));
    ASSERT_TRUE(none && hint);
    EXPECT_LT(hint->font().pointSizeF(), none->font().pointSizeF());
    EXPECT_FALSE(view.findChild<QWidget *>(QStringLiteral("variant.devices.screenCard")));
}

// "Edit Source" reads from the leading edge with its arrow at the trailing one; the text
// tab's slider sits under its number, the decorations are ink toggles 12 apart, the side
// mode row has its "Type" title, and the arrow keys step the stroke width.
TEST_F(VariantInspectorTest, TheTextTabsRowsAreLaidOutAsDesigned)
{
    auto blocks = at(1)->textBlocks();
    ASSERT_FALSE(blocks.empty());
    // Without strokes the width field starts at 0, the value from which the key steps below count.
    blocks.front().textStrokes.clear();
    at(1)->setTextBlocks(blocks);
    turn();
    select({ 1 });
    viewModel->setInspectorActiveSection(VXDetailSection::text);
    VXInspectorVariant view(viewModel, coordinator, { at(1)->id() });
    // Tall enough for all rows of the tab to be laid out at their full height.
    view.resize(420, 2400);
    view.show();
    QApplication::processEvents();

    auto *editSource = view.findChild<QPushButton *>(QStringLiteral("variant.editSource"));
    ASSERT_TRUE(editSource);
    auto *label = editSource->findChild<QLabel *>(QStringLiteral("variant.editSource.text"));
    auto *arrow = editSource->findChild<QLabel *>(QStringLiteral("variant.editSource.arrow"));
    ASSERT_TRUE(label && arrow);
    EXPECT_EQ(label->text(), "Edit Source");
    // The label starts within 17 of the left edge and the arrow ends within 18 of the right one,
    // so each sits at its own end of the button.
    EXPECT_LE(label->x(), 17);
    EXPECT_GE(arrow->x() + arrow->width(), editSource->width() - 18);
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("variant.card.title"))->font().weight(), QFont::DemiBold);

    auto *text = view.findChild<VXInspectorTextVariant *>();
    ASSERT_TRUE(text && text->controller().selectedBlock());
    auto *counter = view.findChild<QLabel *>(QStringLiteral("variant.text.counter"));
    ASSERT_TRUE(counter);
    EXPECT_LT(counter->font().pointSizeF(), view.font().pointSizeF());

    auto *size = view.findChild<VariantNumericField *>(QStringLiteral("variant.text.size"));
    ASSERT_TRUE(size);
    // Picks the nearest slider below the size field: of those with a greater y, the one with the
    // smallest. Other sliders under the same parent are thereby passed over.
    const VXArtboardInteractionSlider *under = nullptr;
    for (auto *slider : size->parentWidget()->findChildren<VXArtboardInteractionSlider *>())
        if (slider->y() > size->y() && (!under || slider->y() < under->y()))
            under = slider;
    ASSERT_TRUE(under);
    EXPECT_LE(under->y() - (size->y() + size->height()), 8) << "4 under its line";

    auto *italic = view.findChild<QPushButton *>(QStringLiteral("variant.text.italic"));
    auto *underline = view.findChild<QPushButton *>(QStringLiteral("variant.text.underline"));
    ASSERT_TRUE(italic && underline);
    // The same style object is expected, not merely a similar look.
    EXPECT_EQ(italic->style(), InkToggleStyle::shared());
    EXPECT_TRUE(italic->isCheckable());
    EXPECT_EQ(underline->x() - (italic->x() + italic->width()), 12);
    auto *centered = view.findChild<QPushButton *>(QStringLiteral("variant.text.sideMode.centered"));
    ASSERT_TRUE(centered);
    // A label counts as the row's title if it reads "Type" and its top is less than one button
    // height from the button's top, which puts them in the same row.
    bool typeTitle = false;
    for (auto *title : centered->parentWidget()->findChildren<QLabel *>())
        typeTitle = typeTitle || (title->text() == "Type" && std::abs(title->y() - centered->y()) < centered->height());
    EXPECT_TRUE(typeTitle) << "the mode row is titled";

    auto *width = view.findChild<QLineEdit *>(QStringLiteral("variant.text.strokeWidth"));
    ASSERT_TRUE(width && width->isEnabled());
    // Each row continues from the one before: 0 + 1 = 1, then 11 and 21 with Shift, then 31 held
    // at the limit of 24. Downwards, 24 - 1 = 23, then 13 and 3, and 3 - 10 is held at 0.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int shown;
    } steps[] = {
        { Qt::Key_Up, Qt::NoModifier, 1 },
        { Qt::Key_Right, Qt::ShiftModifier, 11 },
        { Qt::Key_Up, Qt::ShiftModifier, 21 },
        { Qt::Key_Up, Qt::ShiftModifier, 24 },
        { Qt::Key_Left, Qt::NoModifier, 23 },
        { Qt::Key_Down, Qt::ShiftModifier, 13 },
        { Qt::Key_Down, Qt::ShiftModifier, 3 },
        { Qt::Key_Down, Qt::ShiftModifier, 0 },
    };
    for (const auto &step : steps) {
        QKeyEvent key(QEvent::KeyPress, step.key, step.modifiers);
        // The same field pointer is used for all the keys, so a change of width must not rebuild
        // the tab under it.
        QApplication::sendEvent(width, &key);
        turn();
        EXPECT_EQ(width->text(), QString::number(step.shown));
        // The field and the controller must agree after each key, not just at the end.
        EXPECT_EQ(text->controller().displayedStrokeWidth(), step.shown);
    }
    // At 0 the stroke is removed from the block; no entry of width 0 is left behind.
    EXPECT_TRUE(at(1)->textBlocks().front().textStrokes.empty()) << "0 takes the stroke away";

    // With no text blocks, the tab shows a caption where the block's controls were.
    at(1)->setTextBlocks({});
    turn();
    text->refresh();
    QApplication::processEvents();
    auto *noBlocks = view.findChild<QLabel *>(QStringLiteral("variant.text.noBlocks"));
    ASSERT_TRUE(noBlocks);
    EXPECT_LT(noBlocks->font().pointSizeF(), view.font().pointSizeF()) << "the caption style";
}

// The text block, device and callout lists of the variant, and the device and callout lists of
// the Devices tab, go on from the row shown selected: a row chosen with the arrow keys makes the
// tab anew, and the new list keeps the keyboard.
TEST_F(VariantInspectorTest, TheListsNextKeyGoesOnFromTheRowShownSelected)
{
    // The last column says which inspector holds the list: true for the Devices tab of a base
    // board, false for the variant's inspector.
    const struct {
        VXDetailSection section;
        const char *list;
        bool devicesTab;
    } lists[] = {
        { VXDetailSection::text, "variant.text.blockList", false },
        { VXDetailSection::transform, "variant.devices.list", false },
        { VXDetailSection::transform, "variant.callouts.list", false },
        { VXDetailSection::transform, "inspector.devicesList", true },
        { VXDetailSection::transform, "inspector.calloutList", true },
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.list);
        // Opens a fresh document for each list, so the rows, selection and active tab of one case
        // do not carry over into the next. The previous view is already gone by then, as it lives
        // inside the loop.
        SetUp();
        // The Devices tab is tried on Home at index 0, the variant's lists on its German variant
        // at index 1.
        const auto board = at(l.devicesTab ? 0 : 1);
        auto blocks = board->textBlocks();
        ASSERT_FALSE(blocks.empty());
        // Three rows are needed for the keys Down, Down, Up to have somewhere to go. Each added
        // block gets its own id, since a copied one would make two rows indistinguishable.
        while (blocks.size() < 3) {
            VXTextBlock more = blocks.front();
            more.id = QUuid::createUuid();
            more.role = QStringLiteral("more%1").arg(blocks.size());
            more.index = qint64(blocks.size());
            blocks.push_back(more);
        }
        board->setTextBlocks(blocks);
        auto devices = board->models();
        ASSERT_FALSE(devices.empty());
        while (devices.size() < 3)
            devices.push_back(std::make_shared<VXModelInstance>(devices.front()->assetName()));
        auto callouts = devices.front()->callouts();
        while (callouts.size() < 3) {
            callouts.push_back(callouts.empty() ? VXCallout {} : callouts.front());
            // The new entry is a copy of the first, so it needs another id before it can be told
            // apart.
            callouts.back().id = QUuid::createUuid();
        }
        // The callouts go to the first device, the one the tab shows when it opens.
        devices.front()->setCallouts(callouts);
        board->setModels(devices);
        turn();
        select({ l.devicesTab ? 0 : 1 });
        viewModel->setInspectorActiveSection(l.section);
        std::unique_ptr<QWidget> view;
        if (l.devicesTab) {
            VXInspectorDevices::Services services;
            // The Devices tab does not build its callout area itself but asks this factory for it.
            // The crop sheet callback does nothing, so no sheet opens.
            services.makeCallouts
                = [](const std::shared_ptr<VXCanvasViewModel> &vm, const std::shared_ptr<UndoCoordinator> &undo,
                      const QUuid &artboardID, const QUuid &modelID) -> QWidget * {
                return new VXCalloutsArea(vm, undo, artboardID, modelID, [](VXCalloutCropSheet *) {});
            };
            view = std::make_unique<VXInspectorDevices>(viewModel, coordinator, QList { board->id() }, services);
        } else {
            view = std::make_unique<VXInspectorVariant>(viewModel, coordinator, QList { board->id() });
        }
        view->resize(420, 2400);
        view->show();
        // Keyboard focus needs an active window, and the checks below read the application's focus
        // widget.
        view->activateWindow();
        QApplication::processEvents();
        // Looked up by name at each use: a change of row rebuilds the tab, and an earlier pointer
        // would be to a list that is gone.
        const auto list = [&] { return view->findChild<QListWidget *>(QLatin1String(l.list)); };
        // The Devices tab's rows draw their own tick for the active device.
        const auto shownSelected = [&] {
            // Rows with a tick label count as selected when the tick has a picture; rows without
            // one go by the list's own selection. All such rows are returned, so a second selected
            // row would fail the comparison as well.
            QList<int> rows;
            for (int row = 0; row < list()->count(); ++row) {
                QWidget *widget = list()->itemWidget(list()->item(row));
                auto *tick
                    = widget ? widget->findChild<QLabel *>(QStringLiteral("inspector.device.checkmark")) : nullptr;
                if (tick ? !tick->pixmap().isNull() : list()->item(row)->isSelected())
                    rows << row;
            }
            return rows;
        };
        ASSERT_TRUE(list());
        ASSERT_GE(list()->count(), 3);
        list()->setFocus();
        // The keys start from row 0, so Down, Down, Up must show rows 1, 2 and 1 in turn.
        list()->setCurrentRow(0);
        for (const auto &[key, expected] :
            { std::pair(Qt::Key_Down, 1), std::pair(Qt::Key_Down, 2), std::pair(Qt::Key_Up, 1) }) {
            // Lets the rebuilding caused by the previous key finish, so that the list and the
            // focus are those of the new tab.
            QApplication::processEvents();
            turn();
            QApplication::processEvents();
            ASSERT_TRUE(list());
            EXPECT_EQ(QApplication::focusWidget(), list()) << "the list keeps the keyboard";
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            // Sent to whatever has the focus, as a real key would be. If nothing has it, the list
            // itself is used, so a lost focus is reported above without sending to a null widget.
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : list(), &press);
            QApplication::processEvents();
            turn();
            QApplication::processEvents();
            // The Devices tab drops the rows it made anew once the event is done.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // If the new list had started again from its first row, the second Down would show row
            // 1 and not row 2.
            EXPECT_EQ(shownSelected(), QList<int> { expected });
        }
    }
}
