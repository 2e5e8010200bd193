/*
 * Tests the list of a device's callouts: selection, adding, removing, restyling, re-cropping, and
 * how each of these lands on the undo stack. A test builds a VXCalloutsArea on the fixture's
 * phone, acts through its widgets or its CalloutListController, lets turn() run, and then reads
 * the callouts back from the model. Crop sheets are collected instead of being opened, and toast
 * titles are recorded, so both can be checked without a user. Style edits close into one step only
 * after the typing debounce has passed, which the tests bring about by advancing the scheduler.
 * The saved default style lives in UserDefaults, outside the document, and is cleared around each
 * test.
 */
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/undo/ArtboardSizeEdits.h"
#include "inspector/callouts/CalloutListController.h"
#include "inspector/callouts/ui/VXCalloutCropSheet.h"
#include "inspector/callouts/ui/VXCalloutsArea.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "model/devices/CalloutStyleDefaults.h"
#include "platform/ProductLinks.h"
#include "platform/UserDefaults.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/TextStyleExpectations.h"
#include "ui/UiServices.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The three callouts made with this in SetUp() differ in scale, border and region, so a test can
// tell whose style ended up where. Their scales 1, 2 and 1.5 are exact in float, which allows
// comparing with EXPECT_EQ.
VXCallout styledCallout(float scale, VXCalloutBorderStyle border, QRectF region)
{
    VXCallout callout;
    callout.scale = scale;
    callout.borderStyle = border;
    callout.sourceRect = region;
    return callout;
}

// Home's phone shows a plain screenshot and holds three callouts of different styles.
class CalloutListTest : public UndoTest
{
public:
    // The saved default outlives a test, so it is removed here as well as in TearDown(), in case
    // an earlier run stopped halfway. One test calls this method again for each of its cases, so
    // everything in it must bear repeating; titles is not emptied and keeps growing.
    void SetUp() override
    {
        UserDefaults::standard().remove(CalloutStyleDefaults::key);
        openFixture();
        QImage screen(200, 400, QImage::Format_RGB32);
        screen.fill(Qt::blue);
        screenPath = files.filePath(QStringLiteral("screen.png"));
        ASSERT_TRUE(screen.save(screenPath, "PNG"));
        device()->setScreenImageURL(QUrl::fromLocalFile(screenPath));
        device()->setCallouts({ styledCallout(1.0f, VXCalloutBorderStyle::glow, { 0.1, 0.1, 0.2, 0.2 }),
            styledCallout(2.0f, VXCalloutBorderStyle::solid, { 0.5, 0.5, 0.2, 0.2 }),
            styledCallout(1.5f, VXCalloutBorderStyle::none, { 0.2, 0.6, 0.3, 0.1 }) });
        toasts = StudioToastRequest::observe([this](const StudioToastRequest &toast) { titles << toast.title; });
    }
    void TearDown() override { UserDefaults::standard().remove(CalloutStyleDefaults::key); }

    std::shared_ptr<VXModelInstance> device() const { return at(0)->models().front(); }
    // Looks the index up in the current list, so the same index can mean another callout after a
    // removal. Save the id first when it is needed later.
    QUuid idAt(size_t index) const { return device()->callouts().at(index).id; }
    // The presenter given to the area just records the sheet. A test that wants it on screen calls
    // show() itself.
    std::unique_ptr<VXCalloutsArea> makeArea()
    {
        auto area = std::make_unique<VXCalloutsArea>(viewModel, coordinator, at(0)->id(), device()->id(),
            [this](VXCalloutCropSheet *sheet) { sheets.push_back(sheet); });
        return area;
    }
    // Returns null when the name is missing and also when the widget has that name but is not a T.
    template <class T> static T *child(QWidget &area, const char *name)
    {
        return area.findChild<T *>(QLatin1String(name));
    }

    QTemporaryDir files;
    QString screenPath;
    QStringList titles;
    // Declared after titles and therefore destroyed before it, because the observer appends to
    // titles.
    Cancellable toasts;
    std::vector<VXCalloutCropSheet *> sheets;
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler, .reduceMotion = [] { return true; } } };
};

} // namespace

// A row counts 36 points and the sum is held between 44 and 120: 2 × 36 = 72 and 3 × 36 = 108
// stand as they are, 1 × 36 is raised to 44, and 4 × 36 = 144 is cut to 120.
TEST(CalloutListRulesTest, TheListGrowsByRowsBetweenOneAndFourCallouts)
{
    const std::pair<int, int> cases[] = { { 0, 44 }, { 1, 44 }, { 2, 72 }, { 3, 108 }, { 4, 120 }, { 5, 120 } };
    for (const auto &[count, height] : cases)
        EXPECT_EQ(CalloutListController::listHeight(count), height) << count;
}

// A small negative value such as -0.0001 rounds to zero at three digits and must then lose its
// minus. Trailing zeros are kept, and the decimal separator comes from the locale, a comma in
// German.
TEST(CalloutListRulesTest, FixedFieldsShowTheirDigitsAndNoSignlessMinus)
{
    const QLocale c = QLocale::c();
    EXPECT_EQ(InspectorSliderRowRules::formattedFixed(0.25, 3, c), "0.250");
    EXPECT_EQ(InspectorSliderRowRules::formattedFixed(-0.0001, 3, c), "0.000");
    EXPECT_EQ(InspectorSliderRowRules::formattedFixed(0.0018, 4, c), "0.0018");
    EXPECT_EQ(InspectorSliderRowRules::formattedFixed(2, 2, QLocale(QLocale::German)), "2,00");
}

TEST_F(CalloutListTest, TheSelectionFollowsRemovalsAndTheLastRemovalShowsTheEmptyState)
{
    auto area = makeArea();
    auto &controller = area->controller();
    ASSERT_EQ(area->list()->count(), 3);
    EXPECT_EQ(area->list()->height(), 108);
    EXPECT_EQ(controller.selectedCalloutID(), idAt(0)) << "the group opens on the first callout";
    ASSERT_TRUE(child<QWidget>(*area, "inspector.calloutStyle"));

    // Removing a callout that is not selected keeps the selection.
    const QUuid first = idAt(0);
    // The last callout goes first, which leaves the indexes 0 and 1 valid for the steps that
    // follow.
    controller.deleteCallout(idAt(2));
    turn();
    area->refresh();
    EXPECT_EQ(controller.selectedCalloutID(), first);
    EXPECT_EQ(coordinator->undoActionName(), "Remove Callout");

    // Removing the selected one moves the selection to the first that is left.
    controller.select(idAt(1));
    // Index 1 is the selected callout here, and its id is read before the removal. Only the first
    // callout is left afterwards, so the selection has to fall back to it.
    controller.deleteCallout(idAt(1));
    turn();
    area->refresh();
    EXPECT_EQ(controller.selectedCalloutID(), first);

    controller.deleteCallout(first);
    turn();
    area->refresh();
    EXPECT_FALSE(controller.selectedCalloutID());
    EXPECT_TRUE(child<QWidget>(*area, "inspector.calloutsEmpty"));
    EXPECT_TRUE(child<QWidget>(*area, "inspector.calloutIllustration"));
    // The explanation is an arrow link to the callouts help page, read out with "Learn more".
    auto *explanation = child<QLabel>(*area, "inspector.calloutsExplanation");
    ASSERT_TRUE(explanation);
    const auto help = ProductLinks::shipped().url(ProductLinks::Link::CalloutsHelp);
    ASSERT_TRUE(help);
    // The visible text is rich text that begins with the link, so the accessible name is checked
    // separately: it must be the plain sentence without markup.
    EXPECT_TRUE(explanation->text().startsWith(QStringLiteral("<a href=\"%1\"").arg(help->toString())))
        << explanation->text().toStdString();
    EXPECT_TRUE(explanation->text().contains(
        "Draw attention to what matters most with floating callouts that highlight UI details."));
    EXPECT_EQ(explanation->accessibleName(),
        "Draw attention to what matters most with floating callouts that highlight UI details. Learn more");
    // One toast for each of the three removals, whether or not the removed callout was selected.
    EXPECT_EQ(titles.count(QStringLiteral("Callout removed")), 3);

    coordinator->undo();
    turn();
    area->refresh();
    // The selection was empty after the last removal, so this id can only have been chosen again
    // once the undo brought the callout back.
    EXPECT_EQ(controller.selectedCalloutID(), first) << "a callout coming back is selected again";
}

// The group's caption, its rows' titles and notes, the copy button, the empty state's add
// button and the crop sheet's display name read in their own sizes and colours.
TEST_F(CalloutListTest, TheCalloutTextsStandInTheirStyles)
{
    using Style = TextStyles::Style;
    // A cover callout on this phone is what makes the display name and the hidden mark appear, and
    // both labels are in the table below.
    VXCallout cover;
    cover.screenRole = VXScreenRole::cover;
    device()->setCallouts({ styledCallout(1.0f, VXCalloutBorderStyle::glow, { 0.1, 0.1, 0.2, 0.2 }), cover });
    auto area = makeArea();
    const ExpectedTextStyle listTexts[] = {
        { "inspector.calloutsCaption", Style::caption, true },
        { "inspector.calloutTitle", Style::subheadline, false },
        { "inspector.calloutDisplay", Style::caption, true },
        { "inspector.calloutHidden", Style::caption, true },
        { "inspector.copyCalloutStyle", Style::subheadline, false },
    };
    for (const auto &expected : listTexts)
        EXPECT_TRUE(hasTextStyle(child<QWidget>(*area, expected.objectName), expected));

    device()->setCallouts({});
    // A second area is built because the empty state replaces the list, and the add button is
    // styled differently there, with a medium weight.
    auto empty = makeArea();
    ASSERT_TRUE(child<QWidget>(*empty, "inspector.calloutsEmpty"));
    EXPECT_TRUE(hasTextStyle(empty->addButton(), { "inspector.addCallout", Style::subheadline, false, QFont::Medium }));

    // The display name is passed in here, where the other sheets built by hand get an empty
    // string, because the label under test shows that name.
    VXCalloutCropSheet sheet(
        QUrl::fromLocalFile(screenPath), std::nullopt, QStringLiteral("Inner"), 0, [](const VXCallout &) {});
    EXPECT_TRUE(hasTextStyle(child<QWidget>(sheet, "callout.sourceScreen"), { "source", Style::subheadline, false }));
}

TEST_F(CalloutListTest, ANewCalloutTakesTheSavedDefaultStyleButNotItsPlaceAndIsSelected)
{
    auto area = makeArea();
    auto &controller = area->controller();
    VXCallout moved = device()->callouts().at(1);
    // Gives the callout a place of its own before its style is saved. Without this offset, the
    // later check for a zero offset would pass even if the place were saved too.
    moved.positionOffset = { 0.2f, 0.1f };
    auto callouts = device()->callouts();
    callouts[1] = moved;
    device()->setCallouts(callouts);
    controller.saveDefaultCalloutStyle(idAt(1));
    // The default is stored outside the document, so saving it must not add an undo step.
    EXPECT_FALSE(coordinator->canUndo()) << "a default is no document change";

    ASSERT_TRUE(area->addButton()->isEnabled());
    area->addButton()->click();
    ASSERT_EQ(sheets.size(), 1u);
    sheets.front()->show();
    sheets.front()->confirm();
    turn();
    ASSERT_EQ(device()->callouts().size(), 4u);
    const VXCallout added = device()->callouts().back();
    // Scale 2 and the solid border belong to the second callout, while the selected one has scale
    // 1 and a glow, so the new callout can only have got them from the saved default.
    EXPECT_EQ(added.scale, 2.0f);
    EXPECT_EQ(added.borderStyle, VXCalloutBorderStyle::solid);
    EXPECT_EQ(added.positionOffset, Float2 {});
    EXPECT_EQ(controller.selectedCalloutID(), added.id);
    EXPECT_EQ(coordinator->undoActionName(), "Add Callout");
    EXPECT_TRUE(titles.contains(QStringLiteral("Default callout style saved")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Callout added")));
}

TEST_F(CalloutListTest, ARowsMenuCopiesThatRowsStyleToEveryCalloutAsOneStep)
{
    auto area = makeArea();
    const auto before = device()->callouts();
    QMenu *menu = area->rowMenu(idAt(1), area.get());
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "Copy Style to All Callouts");
    EXPECT_EQ(actions[1]->text(), "Set as Default for New Callouts");
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), "Delete");
    // The first row is selected while the menu belongs to the second. The copy must start from the
    // menu's row: every callout gets scale 2, and taking the selection instead would give 1.
    EXPECT_EQ(area->controller().selectedCalloutID(), idAt(0)) << "the menu is of an unselected row";
    actions[0]->trigger();
    turn();
    for (const VXCallout &callout : device()->callouts()) {
        EXPECT_EQ(callout.scale, 2.0f);
        EXPECT_EQ(callout.borderStyle, VXCalloutBorderStyle::solid);
    }
    EXPECT_EQ(coordinator->undoActionName(), "Copy Callout Style to All");
    EXPECT_TRUE(titles.contains(QStringLiteral("Style copied to all callouts")));
    coordinator->undo();
    turn();
    // Compares the complete list, so the single undo must restore each callout's own style, not
    // just the two fields checked above.
    EXPECT_EQ(device()->callouts(), before);
    coordinator->redo();
    turn();
    EXPECT_EQ(device()->callouts().front().scale, 2.0f);
}

TEST_F(CalloutListTest, StyleFieldsAreOneMergedStepAndTypedValuesPassTheSliderBounds)
{
    auto area = makeArea();
    const QUuid id = idAt(0);
    const VXCallout original = device()->callouts().at(0);
    auto *altitude = child<VXInspectorSliderRow>(*area, "inspector.callout.Altitude");
    ASSERT_TRUE(altitude);
    EXPECT_EQ(altitude->valueField()->text(), "0.005") << "three fraction digits";
    const struct {
        const char *row;
        const char *typed;
        CalloutListController::Field field;
        double stored;
    } cases[] = {
        { "inspector.callout.Altitude", "0.3", CalloutListController::Field::magnification, 0.3 },
        { "inspector.callout.CornerRadius", "0.2", CalloutListController::Field::cornerRadius, 0.2 },
        { "inspector.callout.Scale", "2.5", CalloutListController::Field::scale, 2.5 },
        { "inspector.callout.BorderThickness", "0.01", CalloutListController::Field::borderWidth, 0.01 },
    };
    for (const auto &c : cases) {
        auto *row = child<VXInspectorSliderRow>(*area, c.row);
        ASSERT_TRUE(row) << c.row;
        // setText() clears the field's modified flag and does not emit editingFinished, so both
        // are done by hand to imitate a user who typed a value and left the field.
        row->valueField()->setText(QLatin1String(c.typed));
        row->valueField()->setModified(true);
        Q_EMIT row->valueField()->editingFinished();
        EXPECT_NEAR(area->controller().fieldValue(id, c.field), c.stored, 1e-6) << c.row;
    }
    // A fifth change, made through the controller, joins the four typed ones in the same burst.
    area->controller().setBorderStyle(id, VXCalloutBorderStyle::none);
    turn();
    // The burst stays open until the debounce time has passed on the scheduler. Advancing it here
    // closes the step, so that the undo below takes back all five changes together.
    scheduler->advance(UndoCoordinator::typingDebounce);
    EXPECT_EQ(coordinator->undoActionName(), "Edit Callout");
    const VXCallout edited = device()->callouts().at(0);
    coordinator->undo();
    EXPECT_EQ(device()->callouts().at(0), original) << "one step takes back the whole burst";
    // Nothing is left to undo, so the five changes made one step and not several.
    EXPECT_FALSE(coordinator->canUndo());
    coordinator->redo();
    EXPECT_EQ(device()->callouts().at(0), edited);
    area->refresh();
    EXPECT_TRUE(child<QWidget>(*area, "inspector.colorHex")) << "a border of None keeps its colour row";
    EXPECT_TRUE(child<QWidget>(*area, "inspector.callout.BorderThickness"));
}

// Each style control after an earlier step of the artboard: Undo takes back the style, not
// the earlier step, and undoing and redoing both keeps the style.
TEST_F(CalloutListTest, AStyleChangeAfterACustomSizeSurvivesUndoAndRedoOfBoth)
{
    // Each row makes one kind of style change with a value that differs from the first callout's
    // own, for example liquidGlass where SetUp() gave it a glow.
    const struct {
        const char *name;
        std::function<void(CalloutListController &, const QUuid &)> change;
    } cases[] = {
        { "Altitude",
            [](auto &c, const QUuid &id) { c.setFieldValue(id, CalloutListController::Field::magnification, 0.3); } },
        { "Corner Radius",
            [](auto &c, const QUuid &id) { c.setFieldValue(id, CalloutListController::Field::cornerRadius, 0.2); } },
        { "Scale", [](auto &c, const QUuid &id) { c.setFieldValue(id, CalloutListController::Field::scale, 2.5); } },
        { "Border Style", [](auto &c, const QUuid &id) { c.setBorderStyle(id, VXCalloutBorderStyle::liquidGlass); } },
        { "Border Color", [](auto &c, const QUuid &id) { c.setBorderColor(id, Color::rgba(1, 0, 0, 1)); } },
        { "Border Thickness",
            [](auto &c, const QUuid &id) { c.setFieldValue(id, CalloutListController::Field::borderWidth, 0.01); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the fixture afresh for each case, so no case sees the edits of the one before. The
        // undo stack is cleared separately on the next line.
        SetUp();
        manager->removeAllActions();
        // Written straight to the artboard, so that the step for the custom size has a preset to
        // take away. The last line of the loop checks that it is gone again after both redos.
        at(0)->setSizePresetID(QStringLiteral("app_store_iphone"));
        ArtboardSizeEdits(*coordinator).applyCustomSize(at(0)->id());
        turn();
        ASSERT_EQ(coordinator->undoActionName(), "Custom Size");
        auto area = makeArea();
        const VXCallout original = device()->callouts().at(0);
        c.change(area->controller(), idAt(0));
        turn();
        // Ends the debounce so that the style change is a finished step before anything is undone.
        scheduler->advance(UndoCoordinator::typingDebounce);
        const VXCallout edited = device()->callouts().at(0);
        // Stops here if the change did nothing, since the undo check below would then pass without
        // proving anything.
        ASSERT_NE(edited, original);
        EXPECT_EQ(coordinator->undoActionName(), "Edit Callout");

        coordinator->undo();
        EXPECT_EQ(device()->callouts().at(0), original);
        // The earlier step is on top again, so the first undo took back the style and nothing
        // else.
        EXPECT_EQ(coordinator->undoActionName(), "Custom Size");
        // Undoes the size step as well and then redoes both in order. The style must survive the
        // artboard passing through its earlier state.
        coordinator->undo();
        coordinator->redo();
        coordinator->redo();
        EXPECT_EQ(device()->callouts().at(0), edited) << "the style change is not lost";
        EXPECT_FALSE(at(0)->sizePresetID().has_value());
    }
}

TEST_F(CalloutListTest, EditReCropsTheSelectedCalloutKeepingItsStyleAsOneStep)
{
    auto area = makeArea();
    auto &controller = area->controller();
    controller.select(idAt(1));
    area->refresh();
    auto *edit = child<QPushButton>(*area, "inspector.editCalloutCrop");
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->isEnabled());
    edit->click();
    ASSERT_EQ(sheets.size(), 1u);
    VXCalloutCropSheet *sheet = sheets.front();
    sheet->show();
    const QRectF image = sheet->imageDisplayRect();
    // A quarter of the displayed image on each side, whatever its size in points. The callout's
    // old width was 0.2, so reading 0.25 below shows that the region was replaced.
    sheet->setSelection(QRectF(image.x(), image.y(), image.width() / 4, image.height() / 4));
    sheet->confirm();
    turn();
    const VXCallout edited = device()->callouts().at(1);
    EXPECT_NEAR(edited.sourceRect.width(), 0.25, 1e-6);
    EXPECT_EQ(edited.scale, 2.0f);
    // Still three: the confirmed crop replaces the edited callout and does not add another.
    EXPECT_EQ(device()->callouts().size(), 3u);
    EXPECT_EQ(coordinator->undoActionName(), "Edit Callout");
}

TEST_F(CalloutListTest, ACoverCalloutOffTheFoldableIsMarkedHiddenAndCannotBeReCropped)
{
    auto callouts = device()->callouts();
    // The first callout is the one selected when the area opens, so the edit button below refers
    // to this cover callout.
    callouts[0].screenRole = VXScreenRole::cover;
    device()->setCallouts(callouts);
    auto area = makeArea();
    EXPECT_FALSE(area->controller().sourceImageAvailable(device()->callouts()[0]));
    // The inner screenshot is present, so only the callout that needs the cover loses its source
    // image.
    EXPECT_TRUE(area->controller().sourceImageAvailable(device()->callouts()[1]));
    auto *display = child<QLabel>(*area, "inspector.calloutDisplay");
    ASSERT_TRUE(display);
    EXPECT_EQ(display->text(), "Cover");
    EXPECT_TRUE(child<QLabel>(*area, "inspector.calloutHidden"));
    EXPECT_FALSE(child<QPushButton>(*area, "inspector.editCalloutCrop")->isEnabled());
    EXPECT_FALSE(area->editSelectedCallout());
    EXPECT_FALSE(area->controller().requestNewCallout(VXScreenRole::cover)) << "a cover is the foldable's alone";

    // Without a screenshot there is nothing to cut from, so the add button is disabled and its
    // tooltip says what is needed.
    device()->setScreenImageURL(std::nullopt);
    area->refresh();
    EXPECT_FALSE(area->addButton()->isEnabled());
    EXPECT_EQ(area->addButton()->toolTip(), "Add a screen image first.");
}

TEST_F(CalloutListTest, TheFoldablesAddMenuOffersEachDisplayWithAnImageAndCropsTheCover)
{
    const auto foldable = at(3)->models().front();
    QImage cover(120, 240, QImage::Format_RGB32);
    // The cover is red and the inner screenshot blue, so one pixel of a crop tells which picture
    // it was cut from.
    cover.fill(Qt::red);
    const QString coverPath = files.filePath(QStringLiteral("cover.png"));
    ASSERT_TRUE(cover.save(coverPath, "PNG"));
    const struct {
        const char *name;
        bool inner;
        bool cover;
    } cases[] = { { "inner only", true, false }, { "cover only", false, true }, { "neither", false, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        foldable->setCallouts({});
        foldable->setScreenImageURL(c.inner ? std::optional(QUrl::fromLocalFile(screenPath)) : std::nullopt);
        foldable->setCoverScreenImageURL(c.cover ? std::optional(QUrl::fromLocalFile(coverPath)) : std::nullopt);
        VXCalloutsArea area(viewModel, coordinator, at(3)->id(), foldable->id(),
            [this](VXCalloutCropSheet *sheet) { sheets.push_back(sheet); });
        // The button is handed out as a more general type, and menu() exists on QPushButton. The
        // check below tests the cast before the menu, so a null pointer is not followed.
        auto *add = qobject_cast<QPushButton *>(area.addButton());
        ASSERT_TRUE(add && add->menu());
        // One picture is enough to enable the button. Inside the menu each entry depends on its
        // own display: the first on the inner one, the second on the cover.
        EXPECT_EQ(add->isEnabled(), c.inner || c.cover);
        EXPECT_EQ(add->toolTip(), c.inner || c.cover ? "Add Callout" : "Add a screen image first.");
        const auto actions = add->menu()->actions();
        ASSERT_EQ(actions.size(), 2);
        EXPECT_EQ(actions[0]->isEnabled(), c.inner);
        EXPECT_EQ(actions[1]->isEnabled(), c.cover);
    }

    // Only the cover shows a picture: its callout is cut from the cover image.
    sheets.clear();
    // The last case above left the foldable without pictures, so setting the cover alone makes it
    // the only source. The area is built after this, and its menu reflects it.
    foldable->setCoverScreenImageURL(QUrl::fromLocalFile(coverPath));
    VXCalloutsArea area(viewModel, coordinator, at(3)->id(), foldable->id(),
        [this](VXCalloutCropSheet *sheet) { sheets.push_back(sheet); });
    // Triggering a disabled action does nothing in Qt, so this line also needs the cover entry to
    // be enabled.
    qobject_cast<QPushButton *>(area.addButton())->menu()->actions()[1]->trigger();
    ASSERT_EQ(sheets.size(), 1u);
    sheets.front()->show();
    sheets.front()->confirm();
    turn();
    ASSERT_EQ(foldable->callouts().size(), 1u);
    const VXCallout added = foldable->callouts().front();
    EXPECT_EQ(added.screenRole, VXScreenRole::cover);
    ASSERT_TRUE(added.imageURL);
    const QImage crop(added.imageURL->toLocalFile());
    ASSERT_FALSE(crop.isNull());
    // The region is the sheet's own starting one, so the crop's size is not fixed here, and its
    // middle pixel is taken relative to whatever size it has.
    EXPECT_EQ(crop.pixelColor(crop.width() / 2, crop.height() / 2), QColor(Qt::red)) << "cut from the cover's picture";
    EXPECT_EQ(coordinator->undoActionName(), "Add Callout");
    coordinator->undo();
    turn();
    EXPECT_TRUE(foldable->callouts().empty());
}
