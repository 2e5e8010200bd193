/*
 * Checks the frame around the inspector's editors: what the pane shows for a selection, how tabs,
 * shortcuts and header follow the section held by the view model, how a background is copied to
 * every artboard, and how the divider, the selection glass and small texts are drawn. Most tests
 * change the selection or section on the view model, call turn(), and read the controller or
 * widget back. The tab bar's own tests need no document; they hand the bar callbacks or compare
 * pixels.
 */
#include "canvas/VXDetailSection.h"
#include "canvas/VXShortcutCatalog.h"
#include "canvas/writes/SelectionWrites.h"
#include "inspector/basics/ui/VXInspectorBasics.h"
#include "inspector/frame/ArtboardInspectorController.h"
#include "inspector/frame/ui/VXInspectorArtboard.h"
#include "inspector/frame/ui/VXInspectorPane.h"
#include "inspector/frame/ui/VXInspectorTabBar.h"
#include "inspector/text/ui/VXInspectorText.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/TextStyleExpectations.h"
#include "ui/UiServices.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Home with its German variant, List and Detail, with the widgets on the test's clock.
class InspectorFrameTest : public UndoTest
{
public:
    void SetUp() override
    {
        openFixture();
        // Tests start with nothing selected, so what they see comes from their own select() calls.
        SelectionWrites(*viewModel).setSelection({});
    }
    // Selects artboards by their index in the document. The set keeps no order, so the order of
    // the list has no effect, and an empty list clears the selection.
    void select(QList<int> artboards)
    {
        QSet<VXSelection> set;
        for (int index : artboards)
            set.insert(VXSelection::artboard(at(index)->id()));
        viewModel->assignSelection(set);
    }
    // Each call makes a new controller, so a check reads the view model as it is now and cannot
    // rest on state kept by an earlier one.
    ArtboardInspectorController controller() { return ArtboardInspectorController(viewModel, coordinator); }

    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler, .reduceMotion = [] { return true; } } };
};

} // namespace

TEST(VXDetailSectionTest, RawValuesTitlesAndShortcutsOfTheTabs)
{
    // The raw value is neither the title nor always the enumerator's name: "Devices" stands for
    // transform, and appearance carries the title "Background".
    EXPECT_EQ(VXDetailSections::fromRawValue(u"Appearance"), VXDetailSection::appearance);
    EXPECT_EQ(VXDetailSections::fromRawValue(u"Devices"), VXDetailSection::transform);
    // Matching is exact. A title, a lower-case spelling, an empty string and an enumerator's name
    // are all refused, not mapped to a default.
    for (const char16_t *none : { u"Background", u"basics", u"", u"Transform" })
        EXPECT_FALSE(VXDetailSections::fromRawValue(none)) << QString::fromUtf16(none).toStdString();
    for (VXDetailSection section : VXDetailSections::allCases())
        EXPECT_EQ(VXDetailSections::fromRawValue(VXDetailSections::rawValue(section)), section);
    EXPECT_EQ(VXDetailSections::title(VXDetailSection::appearance), "Background");
    EXPECT_EQ(VXDetailSections::symbolName(VXDetailSection::exportSection), "square.and.arrow.up.fill");

    const auto &tabs = VXDetailSections::artboardTabs();
    ASSERT_EQ(tabs.size(), 6);
    EXPECT_FALSE(tabs.contains(VXDetailSection::exportSection));
    // The shortcut follows the position in the list: index 0 gives Ctrl+1 and index 5 gives
    // Ctrl+6. Qt's digit keys have consecutive codes, so adding the index is enough. Reordering
    // the tabs moves their shortcuts.
    for (qsizetype i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(VXShortcuts::inspectorTabShortcut(tabs[i], tabs), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
    // A section missing from the list has no position and so gets no shortcut.
    EXPECT_FALSE(VXShortcuts::inspectorTabShortcut(VXDetailSection::exportSection, tabs));
}

TEST_F(InspectorFrameTest, ThePaneShowsTheInspectorThatTheSelectionAsksFor)
{
    using Content = ArtboardInspectorController::PaneContent;
    const struct {
        const char *name;
        QList<int> selected;
        bool unknown;
        Content content;
    } cases[] = {
        { "nothing", {}, false, Content::noSelection },
        { "only deleted artboards", {}, true, Content::noSelection },
        { "a base artboard", { 0 }, false, Content::artboard },
        { "a base and its variant", { 0, 1 }, false, Content::artboard },
        { "only a variant", { 1 }, false, Content::variant },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.selected);
        // Replaces the empty selection with an id that no artboard has, as is left when a selected
        // artboard is deleted. The selection is then not empty, yet it must count as none.
        if (c.unknown)
            viewModel->assignSelection({ VXSelection::artboard(QUuid::createUuid()) });
        EXPECT_EQ(controller().paneContent(), c.content);
    }

    // Without a variant inspector installed a variant shows the empty state.
    select({});
    VXInspectorPane pane(viewModel, coordinator, {});
    // Read without a turn(), so the pane must settle its content while it is being constructed.
    EXPECT_EQ(pane.content(), Content::noSelection);
    select({ 0 });
    turn();
    ASSERT_EQ(pane.content(), Content::artboard);
    ASSERT_TRUE(pane.artboardInspector());
    select({ 1 });
    turn();
    // The controller answers variant for this selection, as the table above shows, but the pane
    // falls back to noSelection when it has nothing to show for it.
    EXPECT_EQ(pane.content(), Content::noSelection);
    EXPECT_FALSE(pane.artboardInspector());
}

TEST_F(InspectorFrameTest, CopyToAllCopiesTheFirstArtboardsBackgroundEverywhereAsOneStep)
{
    const auto red = VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0));
    at(2)->setBackgroundStyle(red);
    // Taken after the third artboard was made red, so undoing the copy must leave that one red and
    // give the others their earlier backgrounds back.
    const auto before = DocumentState::of(*viewModel);
    // List comes before Detail in artboard order, whatever the set's order.
    select({ 3, 2 });
    // The controller sorts the selected ids by artboard order. The first one is the source of the
    // copy, so this order decides which background wins.
    ASSERT_EQ(controller().selectedIDs().front(), at(2)->id());
    QList<QUuid> published;
    auto watch = viewModel->artboardChangeSubject().subscribe([&](const QUuid &id) { published << id; });
    ASSERT_TRUE(controller().canCopyBackgroundToAll());
    controller().copyBackgroundToAll();
    turn();
    for (int i : { 0, 1, 3 })
        EXPECT_EQ(at(i)->backgroundStyle(), red) << i;
    // The variant at index 1 does take the new background; the final check after redo reads it.
    // Only the announcement is left out for it.
    EXPECT_FALSE(published.contains(at(1)->id())) << "a variant is not announced";
    EXPECT_TRUE(published.contains(at(0)->id()));
    EXPECT_EQ(coordinator->undoActionName(), "Copy Background");
    // One undo has to restore the whole document. If the copy registered a step for each artboard,
    // some would still be red here.
    coordinator->undo();
    turn();
    EXPECT_DOCUMENT(*viewModel, before);
    EXPECT_EQ(coordinator->redoActionName(), "Copy Background");
    coordinator->redo();
    turn();
    EXPECT_EQ(at(1)->backgroundStyle(), red);

    // One artboard alone has nothing to copy to.
    open({ board(QStringLiteral("Alone"), 1) });
    // The document now holds a single artboard, so the selected one is both the source and the
    // only possible target.
    select({ 0 });
    EXPECT_FALSE(controller().canCopyBackgroundToAll());
}

TEST_F(InspectorFrameTest, TabsSwitchTheSharedSectionAndTheHeaderFollows)
{
    select({ 0 });
    QWidget window;
    int made = 0;
    InspectorEditors editors;
    // Stands in for a real editor and counts how often it is asked for. The check on the context
    // runs inside the factory, so it is repeated each time the editor is made.
    editors.insert(VXDetailSection::basics, [&](const InspectorContext &context) -> QWidget * {
        ++made;
        EXPECT_EQ(context.artboardIDs, QList<QUuid> { at(0)->id() });
        auto *label = new QLabel(QStringLiteral("basics editor"));
        label->setObjectName(QStringLiteral("test.basicsEditor"));
        return label;
    });
    auto *inspector = new VXInspectorArtboard(viewModel, coordinator, editors, &window);
    window.show();
    // The editor exists without a turn(): the inspector makes it while being constructed or shown.
    ASSERT_EQ(made, 1);
    EXPECT_TRUE(inspector->editor());
    EXPECT_EQ(inspector->headerTitle()->text(), "Basics");
    EXPECT_TRUE(inspector->copyToAllMenu()->isHidden());

    // Ctrl+3 chooses the third tab, Background, whose header carries "Copy to All".
    auto *third = inspector->tabBar()->buttons().at(2);
    // The shortcut's signal is emitted directly, because Qt delivers a key press to a shortcut
    // only while its window is active, which a test run cannot count on.
    for (QShortcut *shortcut : inspector->tabBar()->findChildren<QShortcut *>()) {
        if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_3))
            emit shortcut->activated();
    }
    turn();
    EXPECT_EQ(viewModel->inspectorActiveSection(), VXDetailSection::appearance);
    EXPECT_TRUE(third->isSelected());
    EXPECT_EQ(inspector->headerTitle()->text(), "Background");
    EXPECT_FALSE(inspector->copyToAllMenu()->isHidden());
    // No factory was registered for this section, so the editor is null while the header and tab
    // still change.
    EXPECT_FALSE(inspector->editor());

    // Export is in no tab: the header alone, no tab highlighted.
    viewModel->setInspectorActiveSection(VXDetailSection::exportSection);
    turn();
    EXPECT_EQ(inspector->headerTitle()->text(), "Export");
    for (auto *button : inspector->tabBar()->buttons())
        EXPECT_FALSE(button->isSelected());

    // Coming back makes the editor anew.
    viewModel->setInspectorActiveSection(VXDetailSection::basics);
    turn();
    // The count goes from 1 to 2, so editors are not kept when their tab is left. Anything that
    // must outlast a change of tab has to live outside the editor.
    EXPECT_EQ(made, 2);
}

TEST_F(InspectorFrameTest, AnotherArtboardInTheDevicesTabActivatesItsFirstDevice)
{
    // Set before the inspector is made, so that the Devices tab is the first one it shows.
    viewModel->setInspectorActiveSection(VXDetailSection::transform);
    select({ 0 });
    QWidget window;
    auto *inspector = new VXInspectorArtboard(viewModel, coordinator, {}, &window);
    window.show();
    turn();
    // Opening the tab activates nothing; a change to another artboard while the tab is showing
    // does.
    EXPECT_FALSE(viewModel->activeDeviceSelection()) << "not on first appearance";
    select({ 2 });
    turn();
    // Refreshed by hand, so the check does not depend on whether the inspector has already
    // refreshed itself.
    inspector->refresh();
    const DeviceSelection expected { at(2)->id(), at(2)->models().front()->id() };
    EXPECT_EQ(viewModel->activeDeviceSelection(), expected);

    // Elsewhere than the Devices tab nothing is activated.
    viewModel->setInspectorActiveSection(VXDetailSection::basics);
    turn();
    inspector->refresh();
    select({ 3 });
    turn();
    inspector->refresh();
    // The fourth artboard is selected now, but the active device is still the one from the third,
    // because the change happened in the Basics tab.
    EXPECT_EQ(viewModel->activeDeviceSelection(), expected);
}

TEST(VXInspectorTabBarTest, TheSelectionGlassSlidesToTheChosenTabOrJumpsWithReducedMotion)
{
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "motion");
        // Replaced anew for each round and before the bar is made, so the bar finds the right
        // motion setting.
        ScopedServices<UiServices> ui { UiServices { .reduceMotion = [reduced] { return reduced; } } };
        VXDetailSection current = VXDetailSection::basics;
        QWidget window;
        // The bar is given no section of its own: it reads the current one through the first
        // callback and reports a click through the second. The variable stands in for the view
        // model.
        auto *bar = new VXInspectorTabBar(
            VXDetailSections::artboardTabs(), [&] { return current; },
            [&](VXDetailSection section) { current = section; }, &window);
        window.resize(80, 500);
        window.show();
        // Lets the layout run, since the buttons have no final geometry before that and the
        // comparison below would mean nothing.
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->selectionGlass()->geometry(), bar->buttons().at(0)->geometry());
        EXPECT_TRUE(bar->selectionGlass()->isVisible());

        bar->buttons().at(2)->click();
        EXPECT_EQ(current, VXDetailSection::appearance);
        // No events are processed after the click. A slide has therefore only just begun and the
        // glass cannot have arrived, while with reduced motion it must already be in place.
        EXPECT_EQ(bar->isGlassSliding(), !reduced);
        if (reduced)
            EXPECT_EQ(bar->selectionGlass()->geometry(), bar->buttons().at(2)->geometry());
        else
            EXPECT_NE(bar->selectionGlass()->geometry(), bar->buttons().at(2)->geometry()) << "still on its way";

        // A section in no tab: no glass.
        current = VXDetailSection::exportSection;
        // The variable was changed without the bar being told, so it has to be asked to read it
        // again.
        bar->refresh();
        EXPECT_FALSE(bar->selectionGlass()->isVisible());
    }
}

TEST(VXInspectorTabBarTest, TheFramedWorkspacesDividerIsDrawnAtAThirdOfItsColour)
{
    // What a faint line on the column's colour looks like when drawn apart and laid
    // over at the same opacity.
    const auto picture = [](QFrame *divider) {
        QWidget column;
        // The column paints its own background, so the blend has a known colour behind it and does
        // not depend on the platform's theme.
        column.setAutoFillBackground(true);
        QPalette palette = column.palette();
        palette.setColor(QPalette::Window, QColor(236, 236, 236));
        palette.setColor(QPalette::WindowText, QColor(20, 40, 60));
        column.setPalette(palette);
        // The column takes ownership and dies at the end of the call, taking the divider with it.
        // Every call therefore needs a new divider, and callers must not touch theirs afterwards.
        divider->setParent(&column);
        divider->setGeometry(4, 0, 9, 60);
        column.resize(20, 60);
        return column.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage drawn = picture(new VXInspectorTabDivider(true));
    auto *reference = new QFrame;
    reference->setFrameShape(QFrame::VLine);
    reference->setFrameShadow(QFrame::Plain);
    // The reference leaves 16 pixels free at the bottom, which ends its line at row 44 of 60.
    reference->setContentsMargins(0, 0, 0, 16);
    auto *faint = new QGraphicsOpacityEffect(reference);
    faint->setOpacity(0.35);
    reference->setGraphicsEffect(faint);
    const QImage expected = picture(reference);

    // Sizes must agree first, because reading a pixel outside an image is invalid.
    ASSERT_EQ(drawn.size(), expected.size());
    int worst = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            const int channel = std::max(
                { std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
            worst = std::max(worst, channel);
        }
    }
    // One level of difference per channel is allowed, since two ways of blending may round
    // differently.
    EXPECT_LE(worst, 1);
    // The divider covers columns 4 to 12, so its centre line is in column 8, while column 1 shows
    // only the background. Row 10 lies on the line and row 50 lies in the bottom margin.
    EXPECT_NE(drawn.pixel(8, 10), drawn.pixel(1, 10)) << "a line is drawn";
    EXPECT_EQ(drawn.pixel(8, 50), drawn.pixel(1, 50)) << "it stops short of the bottom margin";
    const QRgb line = drawn.pixel(8, 10);
    // Red blends to 0.35 * 20 + 0.65 * 236 = 160.4, so 159, 160 and 161 pass. This pins the
    // opacity itself and not only the likeness to the reference.
    EXPECT_NEAR(qRed(line), 0.35 * 20 + 0.65 * 236, 1.5);
}

// The classic workspace draws the rule solid and down to the bottom; the pane hands the
// studio's choice to the inspector it makes.
TEST_F(InspectorFrameTest, TheClassicWorkspacesDividerIsSolidAndFull)
{
    select({ 0 });
    for (const bool framed : { true, false }) {
        SCOPED_TRACE(framed);
        VXInspectorPane::Services services;
        // The choice is made on the pane's services alone, so the divider can only learn of it if
        // the pane passes it on.
        services.framedWorkspace = framed;
        VXInspectorPane pane(viewModel, coordinator, services);
        turn();
        ASSERT_TRUE(pane.artboardInspector());
        auto *divider = pane.artboardInspector()->findChild<VXInspectorTabDivider *>();
        ASSERT_TRUE(divider);
        // Only the bottom margin is read here: 16 pixels when framed, none otherwise. The opacity
        // of the solid rule is not measured.
        EXPECT_EQ(divider->contentsMargins().bottom(), framed ? 16 : 0);
    }
}

// The small texts of the Basics and Text tabs read in their own sizes and colours, and the
// Background header's menu is drawn in the secondary colour.
TEST_F(InspectorFrameTest, HintsAndAxisLettersStandInTheirStyles)
{
    using Style = TextStyles::Style;
    select({ 2 });
    // Without text blocks the Text tab has its hint about adding one to show, which is looked up
    // below.
    at(2)->setTextBlocks({});
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *basics = new VXInspectorBasics(viewModel, coordinator, { at(2)->id() }, {});
    auto *text = new VXInspectorText(viewModel, coordinator, { at(2)->id() });
    layout->addWidget(basics);
    layout->addWidget(text);
    window.show();
    QApplication::processEvents();
    // Each expected text is paired with the tab it belongs to, as the search by object name covers
    // only the children of that widget.
    const std::pair<QWidget *, ExpectedTextStyle> texts[] = {
        { basics, { "inspector.basics.width.axis", Style::callout, true } },
        { basics, { "inspector.basics.height.axis", Style::callout, true } },
        { text, { "inspector.text.addHint", Style::caption, true } },
    };
    for (const auto &[root, expected] : texts)
        EXPECT_TRUE(hasTextStyle(root->findChild<QWidget *>(QLatin1String(expected.objectName)), expected));

    // The section is chosen first, because the menu for copying belongs to the Background header
    // and is hidden in Basics.
    viewModel->setInspectorActiveSection(VXDetailSection::appearance);
    VXInspectorArtboard inspector(viewModel, coordinator, {});
    turn();
    EXPECT_TRUE(isSecondaryInk(inspector.copyToAllMenu()->icon()));
}
