/*
 * Exercises editing an artboard's name, size, preset, overflow and camera at two levels: a
 * controller built from a list of artboard ids, and the widget tab that shows those values.
 * Controller tests make an edit, call turn(), then read the document and the coordinator's undo
 * action; several also undo once to prove that an edit of many boards was a single step. Widget
 * tests show the tab in a window, change the model behind it and compare what its fields and
 * pickers hold after a refresh. The document, coordinator and scheduler come from the UndoTest
 * fixture, whose boards are reached by index through at().
 */
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/writes/SelectionWrites.h"
#include "inspector/basics/ArtboardBasicsController.h"
#include "inspector/basics/ui/VXInspectorBasics.h"
#include "inspector/frame/ui/InspectorRefresh.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/templates/IPhoneScreenshotResize.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace {

// Home (1280 × 2560 pixels, custom), its German variant, List and Detail.
class ArtboardBasicsTest : public UndoTest
{
public:
    void SetUp() override { openFixture(); }
    // Turns fixture indices into ids in the order given. The order matters: the preset test
    // expects the first board to take the focus and to be the one that custom changes. Passing
    // false for withUndo hands the controller a null coordinator.
    ArtboardBasicsController basics(QList<int> artboards, bool withUndo = true)
    {
        QList<QUuid> ids;
        for (int index : artboards)
            ids << at(index)->id();
        return ArtboardBasicsController(viewModel, withUndo ? coordinator : nullptr, ids);
    }
    // Width first, then height, in whole pixels, so a test can compare both sides or just one of
    // them.
    std::pair<long long, long long> pixels(int artboard) const
    {
        return IPhoneScreenshotResize::pixelSize(at(artboard)->size());
    }
};

} // namespace

TEST(ArtboardBasicsSizeText, OnlyAPositiveIntegerUpToTheLimitIsASize)
{
    // A leading plus and leading zeros are accepted, but blanks on either side are not. The limit
    // is inclusive: 16384 parses and 16385 does not. The 23-digit row doesn't fit in 64 bits, so
    // it must come back as no value and not as a wrapped or clamped number.
    const struct {
        const char *text;
        std::optional<qint64> value;
    } cases[] = {
        { "640", 640 },
        { "+640", 640 },
        { "abc", std::nullopt },
        { "0", std::nullopt },
        { "-5", std::nullopt },
        { "12.5", std::nullopt },
        { " 640", std::nullopt },
        { "640 ", std::nullopt },
        { "", std::nullopt },
        { "+", std::nullopt },
        { "+-3", std::nullopt },
        { "16384", 16384 },
        { "16385", std::nullopt },
        { "20000", std::nullopt },
        { "99999999999999999999999", std::nullopt },
        { "0007", 7 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ArtboardBasicsController::parseSizeText(QString::fromLatin1(c.text)), c.value);
    }
}

TEST_F(ArtboardBasicsTest, ACommittedWidthResizesOnlyThatSideAsOneStepAndNoValueChangesNothing)
{
    auto controller = basics({ 0, 2 });
    // Both boards are now 1280 wide but 2560 and 2000 high, so a commit that touched the heights
    // too would show. This has to come before the snapshot, which the undo at the end is compared
    // with.
    at(2)->setPixelSize(1280, 2000);
    const auto before = DocumentState::of(*viewModel);
    for (const char *ignored : { "abc", "0", "-5", "12.5", " 640", "20000" }) {
        SCOPED_TRACE(ignored);
        EXPECT_FALSE(controller.commitWidth(QString::fromLatin1(ignored)));
        turn();
        EXPECT_FALSE(coordinator->canUndo());
        EXPECT_DOCUMENT(*viewModel, before);
    }
    // The sign is accepted, and 1280 × 2560 becomes 640 × 2560 while 1280 × 2000 becomes 640 ×
    // 2000.
    EXPECT_TRUE(controller.commitWidth(QStringLiteral("+640")));
    turn();
    EXPECT_EQ(pixels(0), (std::pair<long long, long long>(640, 2560)));
    EXPECT_EQ(pixels(2), (std::pair<long long, long long>(640, 2000)));
    EXPECT_EQ(coordinator->undoActionName(), "Resize Artboard");
    coordinator->undo();
    turn();
    EXPECT_DOCUMENT(*viewModel, before);
    // One undo restored both boards and left nothing more to undo, so the two resizes were
    // grouped.
    EXPECT_FALSE(coordinator->canUndo());
}

TEST_F(ArtboardBasicsTest, MixedValuesShowAsMixedOnlyForSeveralArtboards)
{
    // Name, overflow and height now differ between boards 0 and 2, while the width stays 1280 on
    // both. That gives one shared value next to the mixed ones.
    at(2)->setName(QStringLiteral("Other"));
    at(2)->setSpanDevicesEnabled(true);
    at(2)->setPixelSize(1280, 2000);
    auto several = basics({ 0, 2 });
    EXPECT_TRUE(several.isNameMixed());
    EXPECT_FALSE(several.isWidthMixed());
    EXPECT_EQ(several.sharedPixelWidth(), 1280);
    EXPECT_TRUE(several.isHeightMixed());
    EXPECT_TRUE(several.isOverflowMixed());
    // Two custom sizes: no shared preset, so mixed, and no template library.
    EXPECT_TRUE(several.isPresetMixed());
    EXPECT_EQ(several.presetSelection(), ArtboardBasicsController::mixedPresetTag);
    EXPECT_FALSE(several.showsTemplateLibrary());

    auto one = basics({ 0 });
    EXPECT_FALSE(one.isNameMixed());
    EXPECT_FALSE(one.isPresetMixed());
    EXPECT_EQ(one.presetSelection(), ArtboardBasicsController::customPresetTag);
    EXPECT_TRUE(one.showsTemplateLibrary());
    // An id that no preset has counts as custom; it is neither shown as it stands nor taken for
    // mixed.
    at(0)->setSizePresetID(QStringLiteral("no_such_preset"));
    EXPECT_EQ(one.presetSelection(), ArtboardBasicsController::customPresetTag);
}

TEST_F(ArtboardBasicsTest, TurningOverflowOnOverAMixedSelectionIsOneStepForAll)
{
    // Board 2 starts with overflow on and the others with it off. Undo must therefore bring back
    // each board's own earlier value, not simply turn all three off.
    at(2)->setSpanDevicesEnabled(true);
    auto controller = basics({ 0, 2, 3 });
    controller.setDeviceOverflow(true);
    turn();
    for (int i : { 0, 2, 3 })
        EXPECT_TRUE(at(i)->spanDevicesEnabled());
    EXPECT_EQ(coordinator->undoActionName(), "Device Overflow");
    coordinator->undo();
    turn();
    EXPECT_FALSE(at(0)->spanDevicesEnabled());
    EXPECT_TRUE(at(2)->spanDevicesEnabled());
    EXPECT_FALSE(coordinator->canUndo());
}

TEST_F(ArtboardBasicsTest, OrthographicTakesTheHeightOfTheFieldOfViewAndPerspectiveKeepsIt)
{
    // 0.6 × tan(35° × 3.1415925 / 180 × 0.5) in single precision.
    at(0)->setPerspectiveFOVDeg(35);
    auto controller = basics({ 0 });
    controller.chooseCamera(VXCameraProjection::orthographic);
    turn();
    EXPECT_EQ(at(0)->cameraProjection(), VXCameraProjection::orthographic);
    // The comparison is exact, not within a tolerance. Changing the value of pi, the precision or
    // the order of the arithmetic can alter the last bit and fail here.
    EXPECT_EQ(at(0)->orthoHeight(), 0.18917927f);
    EXPECT_EQ(coordinator->undoActionName(), "Change Camera");
    controller.chooseCamera(VXCameraProjection::perspective);
    turn();
    EXPECT_EQ(at(0)->orthoHeight(), 0.18917927f);
    // An empty choice, as opposed to a projection, leaves the camera as it was: still perspective.
    controller.chooseCamera(std::nullopt);
    turn();
    EXPECT_EQ(at(0)->cameraProjection(), VXCameraProjection::perspective);
}

TEST_F(ArtboardBasicsTest, ANameIsTrimmedAndABlankNameChangesNothing)
{
    auto controller = basics({ 0, 2 });
    // Blanks and a newline trim down to nothing, which is refused, so no undo step appears either.
    EXPECT_FALSE(controller.commitName(QStringLiteral("  \n ")));
    turn();
    EXPECT_FALSE(coordinator->canUndo());
    EXPECT_TRUE(controller.commitName(QStringLiteral("  Launch  ")));
    turn();
    EXPECT_EQ(at(0)->name(), "Launch");
    EXPECT_EQ(at(2)->name(), "Launch");
    EXPECT_EQ(coordinator->undoActionName(), "Rename");
    coordinator->undo();
    turn();
    EXPECT_EQ(at(2)->name(), "List");
    EXPECT_FALSE(coordinator->canUndo());
}

TEST_F(ArtboardBasicsTest, APresetFillsTheSizeAndFocusesThePrimaryArtboardLaterAndCustomLeavesOnlyIt)
{
    const ArtboardSizePreset &preset = ArtboardSizePreset::all().front();
    QList<QUuid> focused;
    viewModel->setFocusCallback([&](const QUuid &id) { focused << id; });
    auto controller = basics({ 0, 2 });
    // The returned pair is the preset's width and height; for a tag or id that names no preset,
    // the calls further down expect an empty result.
    const auto size = controller.applyPresetSelection(preset.id);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (std::pair<qint64, qint64>(preset.width, preset.height)));
    turn();
    EXPECT_EQ(coordinator->undoActionName(), "Apply Preset");
    // The focus is delayed: nothing has arrived after turn(), and only advancing the test
    // scheduler by 0.2 seconds delivers it. It arrives once, for board 0, although the preset was
    // applied to boards 0 and 2.
    EXPECT_TRUE(focused.isEmpty());
    scheduler->advance(Clock::fromSeconds(0.2));
    EXPECT_EQ(focused, QList<QUuid> { at(0)->id() });

    auto again = basics({ 0, 2 });
    ASSERT_EQ(again.sharedSizePresetID(), preset.id);
    EXPECT_FALSE(again.applyPresetSelection(ArtboardBasicsController::mixedPresetTag));
    EXPECT_FALSE(again.applyPresetSelection(QStringLiteral("no_such_preset")));
    // Custom clears the preset id of the first board alone. The last keeps preset.id, and one
    // board with a preset beside one without reads as mixed.
    again.applyPresetSelection(ArtboardBasicsController::customPresetTag);
    turn();
    EXPECT_EQ(coordinator->undoActionName(), "Custom Size");
    EXPECT_FALSE(viewModel->artboard(again.artboardIDs().front())->sizePresetID());
    EXPECT_EQ(viewModel->artboard(again.artboardIDs().back())->sizePresetID(), preset.id);
    EXPECT_EQ(again.presetSelection(), ArtboardBasicsController::mixedPresetTag);
}

TEST_F(ArtboardBasicsTest, WithoutAnUndoCoordinatorTheEditsStillHappen)
{
    SelectionWrites(*viewModel).setSelection({ VXSelection::artboard(at(0)->id()) });
    auto controller = basics({ 0 }, false);
    EXPECT_TRUE(controller.commitHeight(QStringLiteral("1000")));
    controller.setDeviceOverflow(true);
    turn();
    EXPECT_EQ(pixels(0).second, 1000);
    EXPECT_TRUE(at(0)->spanDevicesEnabled());
    // The fixture's coordinator still exists but was not given to the controller, so the edits
    // must not show up in it.
    EXPECT_FALSE(coordinator->canUndo());
}

// A refresh for a change elsewhere, as an agent renaming another artboard, leaves the tab as
// it stands: its pickers were refilled and its fields set again each time, which laid the
// tab out and repainted it, and moved the cursor of a name being typed.
TEST_F(ArtboardBasicsTest, ARefreshForAnotherArtboardsRenameLeavesTheTabAsItStands)
{
    QWidget window;
    auto *tab = new VXInspectorBasics(viewModel, coordinator, { at(2)->id() }, {}, &window);
    window.show();
    const QString name = tab->nameField()->text();
    ASSERT_FALSE(name.isEmpty());
    // QLineEdit::setText moves the cursor to the end even when the text is the same. For a name
    // such as "List", a needless reset would move it from 1 to 4.
    tab->nameField()->setCursorPosition(1);
    const int preset = tab->presetPicker()->currentIndex();
    const int camera = tab->cameraPicker()->currentIndex();
    // Clearing a combo box removes rows from its model, so counting rowsRemoved catches a refill
    // that ends on the same index, which comparing indexes alone would miss.
    int refills = 0;
    for (QComboBox *picker : { tab->presetPicker(), tab->cameraPicker() })
        QObject::connect(picker->model(), &QAbstractItemModel::rowsRemoved, &window, [&] { ++refills; });

    ArtboardListEdits(*coordinator).renameArtboard(at(3)->id(), QStringLiteral("Elsewhere"));
    tab->refresh();
    EXPECT_EQ(refills, 0);
    EXPECT_EQ(tab->nameField()->cursorPosition(), 1);
    EXPECT_EQ(tab->presetPicker()->currentIndex(), preset);
    EXPECT_EQ(tab->cameraPicker()->currentIndex(), camera);

    // Its own artboard's new name still shows.
    ArtboardListEdits(*coordinator).renameArtboard(at(2)->id(), QStringLiteral("Browse"));
    tab->refresh();
    EXPECT_EQ(tab->nameField()->text(), QStringLiteral("Browse"));
    // A new name reaches the field without the pickers being rebuilt.
    EXPECT_EQ(refills, 0);
}

// Text typed into the name and width fields and not yet committed stays while anything
// else the group reads changes (another hand's edit of the artboard); a change of the name
// or the size itself shows.
TEST_F(ArtboardBasicsTest, TypedTextStaysWhenSomethingElseOfTheArtboardChanges)
{
    QWidget window;
    auto *tab = new VXInspectorBasics(viewModel, coordinator, { at(2)->id() }, {}, &window);
    window.show();
    auto *width = tab->findChild<QLineEdit *>(QStringLiteral("inspector.basics.width"));
    ASSERT_TRUE(width);
    // Setting the text from code does not emit editingFinished, so both values stand in the fields
    // as typed but uncommitted.
    width->setText(QStringLiteral("999"));
    tab->nameField()->setText(QStringLiteral("Typed"));

    at(2)->setSpanDevicesEnabled(!at(2)->spanDevicesEnabled());
    at(2)->setCameraProjection(VXCameraProjection::orthographic);
    tab->refresh();
    EXPECT_EQ(width->text(), QStringLiteral("999"));
    EXPECT_EQ(tab->nameField()->text(), QStringLiteral("Typed"));

    // The fields are judged separately: a new name replaces the typed name, while the typed width
    // survives the same refresh.
    ArtboardListEdits(*coordinator).renameArtboard(at(2)->id(), QStringLiteral("Browse"));
    tab->refresh();
    EXPECT_EQ(tab->nameField()->text(), QStringLiteral("Browse"));
    EXPECT_EQ(width->text(), QStringLiteral("999"));
    // Emitted by hand in place of pressing Return or leaving the field; this is what commits 999
    // to the model.
    Q_EMIT width->editingFinished();
    EXPECT_EQ(pixels(2).first, 999);
    EXPECT_EQ(width->text(), QStringLiteral("999"));
}

// The preset picker blocks the presets that would make a second header, search-results or
// universal artboard. After each edit anywhere in the document its own refresh, on its own
// turn, shows what a tab built anew shows.
TEST_F(ArtboardBasicsTest, AfterEachEditThePresetPickerBlocksWhatAFreshTabBlocks)
{
    // Puts the fixture's scheduler in the UI services, so runPending() below can run the tab's own
    // refresh without a call to refresh().
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler } };
    // Ids are held rather than indices because one case deletes the second board, after which
    // at(3) would no longer name it.
    const QUuid list = at(2)->id();
    const QUuid detail = at(3)->id();
    QWidget window;
    auto *tab = new VXInspectorBasics(viewModel, coordinator, { list }, {}, &window);
    window.show();
    // Flattens the picker into one string per row, marking disabled rows, so a single list
    // comparison covers the order, labels and blocked state.
    const auto entries = [](const VXInspectorBasics &shown) {
        QStringList seen;
        const auto *items = qobject_cast<const QStandardItemModel *>(shown.presetPicker()->model());
        for (int i = 0; i < shown.presetPicker()->count(); ++i)
            seen << shown.presetPicker()->itemText(i) + (items->item(i)->isEnabled() ? QString() : u" (blocked)"_s);
        return seen;
    };
    const QString header = ArtboardSizePreset::withID(u"app_store_header"_s)->label + u" (blocked)"_s;
    const auto applyPreset = [&](const QUuid &id, const QString &preset) {
        ArtboardBasicsController(viewModel, coordinator, { id }).applyPresetSelection(preset);
    };
    // The rows run in order on one document, each starting from what the last one left. For
    // example, "that undone" takes back the screenshot preset, which makes the board a header
    // again and blocks the entry. Moving a row changes what the later ones should expect.
    const struct {
        const char *name;
        std::function<void()> edit;
        bool headerBlocked;
    } cases[] = {
        { "another board renamed", [&] { ArtboardListEdits(*coordinator).renameArtboard(detail, u"Elsewhere"_s); },
            false },
        { "another board made the header", [&] { applyPreset(detail, u"app_store_header"_s); }, true },
        { "the header renamed", [&] { ArtboardListEdits(*coordinator).renameArtboard(detail, u"Banner"_s); }, true },
        { "the header made a screenshot again", [&] { applyPreset(detail, u"app_store_iphone_medium"_s); }, false },
        { "that undone", [&] { manager->undo(); }, true },
        { "the header deleted", [&] { ArtboardListEdits(*coordinator).deleteArtboards({ detail }, u"Delete"_s); },
            false },
        { "the delete undone", [&] { manager->undo(); }, true },
        { "the shown board made the header itself", [&] { applyPreset(list, u"app_store_header"_s); }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        scheduler->runPending();
        const VXInspectorBasics fresh(viewModel, coordinator, { list }, {}, nullptr);
        EXPECT_EQ(entries(*tab), entries(fresh));
        // Matching a fresh tab is not enough, since both could be wrong in the same way; this pins
        // the expected answer for the header preset.
        EXPECT_EQ(entries(*tab).contains(header), c.headerBlocked);
    }
}

// The inspector's refresh follows the edits announced for the boards it read, and the
// changes of what it read; an announced edit of another board (an agent's) leaves it be.
TEST_F(ArtboardBasicsTest, TheRefreshFollowsAnnouncedEditsOfTheBoardsItReadAlone)
{
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler } };
    QObject owner;
    int runs = 0;
    auto *refresh = new InspectorRefresh(
        viewModel,
        [&] {
            // The body reads just the name of board 0, and that read decides which later changes
            // should cause another run.
            ++runs;
            (void)at(0)->name();
        },
        &owner);
    refresh->run();
    ASSERT_EQ(runs, 1);
    // Sends the announcement alone, with no change to the model, so that this route is tested
    // apart from the setName() calls below.
    viewModel->artboardChangeSubject().send(at(2)->id());
    turn();
    EXPECT_EQ(runs, 1) << "another board's edit";
    viewModel->artboardChangeSubject().send(at(0)->id());
    turn();
    EXPECT_EQ(runs, 2) << "the board it read";
    // An id that matches no board still causes a run, unlike that of an existing board that was
    // not read.
    viewModel->artboardChangeSubject().send(QUuid::createUuid());
    turn();
    EXPECT_EQ(runs, 3) << "a board no longer in the document";
    at(2)->setName(u"Elsewhere"_s);
    turn();
    EXPECT_EQ(runs, 3) << "a change of what it did not read";
    at(0)->setName(u"Read"_s);
    turn();
    EXPECT_EQ(runs, 4) << "a change of what it read";
}
