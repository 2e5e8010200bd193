/*
 * Exercises the capture widget's palette, controls and placeholder, and the grouping of target
 * artboards, without the full panel. The control cases build a widget directly, push state in
 * through its setters and read the result back from accessors, grabbed pixels or window masks.
 * User choices come out through callbacks, which the cases collect in lists or counters so that a
 * missing or repeated report shows up. The grouping cases install artboards in the fixture's view
 * model and compare the order that comes back. The placeholder cases share one process-wide window
 * manager, so each resets it before building its widget.
 */
#include "../../canvas/editing/EditingSupport.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/TargetArtboardGroups.h"
#include "capture/ui/CaptureWidgetBlocks.h"
#include "capture/ui/CaptureWidgetControls.h"
#include "capture/ui/CaptureWidgetPalette.h"
#include "capture/ui/CaptureWidgetPlaceholder.h"
#include "capture/ui/CaptureWidgetSurface.h"
#include "tests/support/NameOrderCases.h"
#include "ui/LineLimitedLabel.h"
#include "ui/TextStyles.h"

#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

using Phase = CaptureWidgetCaptureButton::Phase;

// Sets the window colour and the text colour together, so that the two agree on whether the
// appearance is dark: 30 with white text, or 240 with black. The other roles keep the defaults of
// a fresh QPalette.
QPalette kitPalette(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
    palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    return palette;
}

// Delivers a left press and release at the widget's centre, straight to the widget and before
// returning, so no window system or pointer is involved. The widget needs its size first, because
// the centre is computed from it. The release passes no held buttons, since Qt reports the button
// state as it is after the event.
void kitClick(QWidget &widget)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(&widget, &release);
}

} // namespace

TEST(CaptureWidgetPalette, EachRoleHasItsDarkAndLightColour)
{
    using P = CaptureWidgetPalette;
    // Holds a getter as a pointer to member, so one loop can call the same getter on the dark and
    // the light palette. A new colour role needs just one more row.
    struct Case {
        const char *role;
        QColor (P::*get)() const;
        QColor dark;
        QColor light;
    };
    // Builds the expected colours from fractions because QColor compares its stored 16-bit
    // components. For 0.36, fromRgbF stores 23593, while the rounded 8-bit value 92 would be
    // stored as 23644, and the two would not compare equal.
    const auto rgb = [](double r, double g, double b, double a = 1) {
        return QColor::fromRgbF(float(r), float(g), float(b), float(a));
    };
    const Case cases[] = {
        { "dividerLine", &P::dividerLine, rgb(1, 1, 1, 0.10), rgb(0, 0, 0, 0.09) },
        { "actionAccent", &P::actionAccent, rgb(0.36, 0.62, 1.00), rgb(0.00, 0.42, 0.92) },
        { "fieldFill", &P::fieldFill, rgb(0.23, 0.23, 0.23), rgb(1, 1, 1) },
        { "fieldStroke", &P::fieldStroke, rgb(1, 1, 1, 0.08), rgb(0, 0, 0, 0.12) },
        { "trackFill", &P::trackFill, rgb(0.12, 0.12, 0.12), rgb(0.92, 0.92, 0.92) },
        { "selectedSegmentFill", &P::selectedSegmentFill, rgb(0.32, 0.32, 0.32), rgb(1, 1, 1) },
        { "selectedSegmentShadow", &P::selectedSegmentShadow, rgb(0, 0, 0, 0.30), rgb(0, 0, 0, 0.12) },
        { "surfaceFill", &P::surfaceFill, rgb(0.17, 0.17, 0.17), rgb(0.98, 0.98, 0.98) },
        { "surfaceBorder", &P::surfaceBorder, rgb(1, 1, 1, 0.10), rgb(0, 0, 0, 0.08) },
    };
    const P dark = P::of(kitPalette(true)), light = P::of(kitPalette(false));
    // Stops here if either palette was classified wrongly, since each colour row below would then
    // fail for the same single reason.
    ASSERT_TRUE(dark.dark);
    ASSERT_FALSE(light.dark);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ((dark.*c.get)(), c.dark);
        EXPECT_EQ((light.*c.get)(), c.light);
    }
}

TEST(CaptureWidgetSurface, TheCardFollowsTheAppearanceAndCutsItsCorners)
{
    for (const bool dark : { true, false }) {
        CaptureWidgetSurface surface;
        surface.setPalette(kitPalette(dark));
        surface.resize(200, 120);
        // Content that fills the card.
        auto *content = new QWidget(&surface);
        // The child reaches into the corners of the card. A rounded fill painted by the parent
        // would not clip it there, which is why the mask is tested as well as the colour.
        content->setGeometry(0, 0, 200, 120);
        const QImage image = surface.grab().toImage();
        SCOPED_TRACE(dark ? "dark" : "light");
        // These are the surfaceFill greys in 8 bits: 0.17 * 255 is about 43 and 0.98 * 255 is
        // about 250. The tolerance of 2 leaves room for rounding while painting.
        const int expected = dark ? 43 : 250;
        EXPECT_NEAR(qRed(image.pixel(100, 60)), expected, 2);
        // The corner lies outside the rounded card.
        EXPECT_FALSE(surface.mask().contains(QPoint(1, 1)));
        EXPECT_TRUE(surface.mask().contains(QPoint(100, 60)));
    }
}

TEST(CaptureWidgetHeader, TheMenuMarksOnlyTheSelectedDeviceAndReportsChoices)
{
    CaptureWidgetHeader header;
    QStringList chosen;
    header.onSelectDevice = [&](const QString &id) { chosen << id; };
    // With no devices to offer, the menu stays empty even though a selected id is given, and the
    // button still shows the name passed in.
    header.setContent("iPhone 16", {}, "A", std::nullopt, Qt::green);
    EXPECT_TRUE(header.simulatorMenu()->menu()->actions().isEmpty());
    EXPECT_EQ(header.simulatorMenu()->text(), "iPhone 16");
    // Asks isHidden and not isVisible because the header is never shown: isVisible would be false
    // for its children in any case, while isHidden tells whether the label itself is hidden.
    EXPECT_TRUE(header.osLabel()->isHidden());

    // The id "none" belongs to neither device, although the displayed name equals the first one's.
    // Neither action may be checked, so the mark has to be matched by id and not by name.
    header.setContent("iPhone 16", { { "A", "iPhone 16" }, { "B", "iPad Air" } }, "none", "iOS 18.0", Qt::green);
    const auto actions = header.simulatorMenu()->menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_FALSE(actions[1]->isChecked());
    actions[1]->trigger();
    EXPECT_EQ(chosen, QStringList { "B" });
    EXPECT_FALSE(header.osLabel()->isHidden());
    EXPECT_EQ(header.osLabel()->text(), "iOS 18.0");

    // The mark moves only with a new selected id from the panel.
    header.setContent("iPad Air", { { "A", "iPhone 16" }, { "B", "iPad Air" } }, "B", "iOS 18.0", Qt::green);
    EXPECT_TRUE(header.simulatorMenu()->menu()->actions()[1]->isChecked());

    // Refreshes run every few seconds for as long as the panel is open: they reuse one group.
    for (int i = 0; i < 20; ++i)
        header.setContent("iPad Air", { { "A", "iPhone 16" }, { "B", "iPad Air" } }, "B", "iOS 18.0", Qt::green);
    EXPECT_EQ(header.findChildren<QActionGroup *>().size(), 1);
    // Checking one action must clear the other, which shows that after all the refreshes both
    // still belong to one exclusive group.
    header.simulatorMenu()->menu()->actions()[0]->setChecked(true);
    EXPECT_FALSE(header.simulatorMenu()->menu()->actions()[1]->isChecked());
}

TEST(CaptureWidgetSectionHeader, TheLinkNeedsBothItsTitleAndItsAction)
{
    int calls = 0;
    CaptureWidgetSectionHeader both("Simulator Overrides", QString("Reset"), [&] { ++calls; });
    // An empty callback counts as no action, so a title alone gives no link, and actionLink()
    // returns null. The same holds for an action without a title.
    CaptureWidgetSectionHeader titleOnly("Simulator Overrides", QString("Reset"), {});
    CaptureWidgetSectionHeader actionOnly("Simulator Overrides", std::nullopt, [&] { ++calls; });
    ASSERT_TRUE(both.actionLink());
    EXPECT_FALSE(titleOnly.actionLink());
    EXPECT_FALSE(actionOnly.actionLink());
    both.actionLink()->click();
    EXPECT_EQ(calls, 1);
}

TEST(CaptureWidgetMenu, ThePlaceholderIconIsAGreySquareBeforeTheTitle)
{
    CaptureWidgetMenu field;
    // In the light palette fieldFill is pure white, which gives the bare slot a known colour to
    // compare against.
    field.setPalette(kitPalette(false));
    field.resize(200, CaptureWidgetMenu::fieldHeight);
    field.setTitle("Select App");
    const QImage bare = field.grab().toImage();
    field.setIcon(CaptureWidgetFieldIcon::placeholder());
    const QImage placeholder = field.grab().toImage();
    // One point serves both grabs: 7 pixels past the inset and half way down the field, inside the
    // icon's slot and ahead of the title text.
    const QPoint inSlot(CaptureWidgetMenu::inset + 7, CaptureWidgetMenu::fieldHeight / 2);
    // Without an icon the slot is the white field; with the placeholder it is grey.
    EXPECT_EQ(bare.pixelColor(inSlot), QColor(Qt::white));
    EXPECT_NE(placeholder.pixelColor(inSlot), QColor(Qt::white));
    EXPECT_EQ(qRed(placeholder.pixel(inSlot)), qGreen(placeholder.pixel(inSlot)));
}

TEST(CaptureWidgetSegmentedControl, ClicksReportTheValueAndTheHighlightFollowsTheSelection)
{
    // Each segment carries its own value beside its title and symbol. Selections and reports use
    // that value, while segmentButton() and selectedIndex() use the position; here the two happen
    // to be equal.
    CaptureWidgetSegmentedControl control({ { 0, "Light", "sun.max" }, { 1, "Dark", "moon" } });
    control.resize(200, 26);
    QList<int> chosen;
    control.onSelect = [&](const QVariant &value) { chosen << value.toInt(); };
    // Absent, or a value no segment has: nothing is selected, and clicks still report.
    for (const std::optional<QVariant> &selection : { std::optional<QVariant>(), std::optional<QVariant>(7) }) {
        control.setSelection(selection);
        // The index is optional, so this asks for no selection at all. Segment 0 being selected
        // would make the check fail, because an optional holding 0 is still true.
        EXPECT_FALSE(control.selectedIndex());
        EXPECT_FALSE(control.segmentButton(0)->isChecked());
    }
    control.segmentButton(1)->click();
    EXPECT_EQ(chosen, QList<int> { 1 });
    // The control never selects by itself; clicking the selected one reports it again.
    EXPECT_FALSE(control.selectedIndex());
    control.setSelection(QVariant(1));
    EXPECT_EQ(control.selectedIndex(), 1);
    EXPECT_TRUE(control.segmentButton(1)->isChecked());
    control.segmentButton(1)->click();
    EXPECT_EQ(chosen, (QList<int> { 1, 1 }));
}

TEST(CaptureWidgetStepSlider, RangeAndRounding)
{
    // Seven steps have the indexes 0 to 6, so the maximum is the count less one. It is held at 1
    // or more: counts of 1 and 0 would otherwise give 0 and -1 and leave the slider without a
    // range.
    EXPECT_EQ(CaptureWidgetStepSlider::maximumFor(7), 6);
    EXPECT_EQ(CaptureWidgetStepSlider::maximumFor(1), 1);
    EXPECT_EQ(CaptureWidgetStepSlider::maximumFor(0), 1);
    // Halves go up: 2.5 becomes 3 and 0.5 becomes 1. Rounding halves to even would give 2 and 0,
    // so these two values tell the rules apart.
    EXPECT_EQ(CaptureWidgetStepSlider::indexFor(2.5), 3);
    EXPECT_EQ(CaptureWidgetStepSlider::indexFor(2.49), 2);
    EXPECT_EQ(CaptureWidgetStepSlider::indexFor(0.5), 1);
}

TEST(CaptureWidgetStepSlider, ADragChangesTheIndexAtEveryStepAndCommitsOnce)
{
    CaptureWidgetStepSlider slider(7);
    slider.setIndex(3);
    QList<int> changes, commits;
    // The callbacks are attached after setIndex(3), so the lists hold just what the drag causes.
    slider.onIndexChanged = [&](int index) { changes << index; };
    slider.onCommit = [&](int index) { commits << index; };
    QSlider *inner = slider.slider();
    EXPECT_EQ(inner->maximum(), 6 * CaptureWidgetStepSlider::resolution);
    // Holding the slider down through this call stands for the mouse button during a drag. Letting
    // it go further down is what triggers the commit.
    inner->setSliderDown(true);
    // The inner slider counts in index times resolution, with 600 standing for index 6. From index
    // 3, 320 still rounds to 3 and reports nothing; 380 gives 4, 449 stays at 4, 450 gives 5 and
    // 560 gives 6. QSlider bounds 610 to its maximum of 600, which is still 6. Six positions
    // therefore make three changes.
    for (int raw : { 320, 380, 449, 450, 560, 610 })
        inner->setSliderPosition(raw);
    EXPECT_EQ(changes, (QList<int> { 4, 5, 6 }));
    EXPECT_TRUE(commits.isEmpty());
    inner->setSliderDown(false);
    EXPECT_EQ(commits, QList<int> { 6 });
    EXPECT_EQ(inner->value(), 600);
    EXPECT_EQ(slider.index(), 6);
}

TEST(CaptureWidgetCaptureButton, EachPhaseHasItsLook)
{
    // One row for each phase, compared with what the static look() returns, so no button has to be
    // built or shown. The label and border columns are opacities.
    struct Case {
        Phase phase;
        QString text;
        QString symbol;
        bool horizontal;
        double label;
        double border;
        bool clearShadow;
    };
    const Case cases[] = {
        { Phase::ready, "Capture", "camera", false, 1.0, 0.18, false },
        { Phase::unavailable, "Capture", "camera", false, 0.85, 0.08, true },
        { Phase::capturing, "Capturing...", "", true, 1.0, 0.18, false },
        { Phase::added, "Added", "checkmark", true, 1.0, 0.18, false },
    };
    for (const Case &c : cases) {
        const auto look = CaptureWidgetCaptureButton::look(c.phase);
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.symbol, c.symbol);
        EXPECT_EQ(look.horizontal, c.horizontal);
        EXPECT_DOUBLE_EQ(look.labelOpacity, c.label);
        EXPECT_DOUBLE_EQ(look.borderOpacity, c.border);
        // Compares just whether the shadow is fully transparent. That holds for the unavailable
        // phase alone; the others keep a shadow of some opacity.
        EXPECT_EQ(look.shadow.alpha() == 0, c.clearShadow);
    }
    EXPECT_EQ(CaptureWidgetCaptureButton::look(Phase::ready).gradientStart, QColor::fromRgbF(0.30f, 0.56f, 0.99f));
}

TEST(CaptureWidgetCaptureButton, OnlyAReadyButtonTakesClicksAndHighlightsOnHover)
{
    CaptureWidgetCaptureButton button;
    button.resize(240, 42);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    button.show();
    // Sends the enter and leave events by hand, so the result does not depend on where the real
    // pointer is while the test runs.
    const auto hover = [&](bool on) {
        if (on) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QApplication::sendEvent(&button, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&button, &leave);
        }
    };
    // In these three phases the button must ignore both the pointer and the click, keeping its
    // resting blur of 7. Each pass ends with a leave event, so the next phase starts without a
    // hover carried over.
    for (const Phase phase : { Phase::unavailable, Phase::capturing, Phase::added }) {
        button.setPhase(phase);
        hover(true);
        kitClick(button);
        EXPECT_FALSE(button.hoverHighlight());
        EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
        EXPECT_DOUBLE_EQ(button.shadowBlur(), 7);
        hover(false);
    }
    EXPECT_EQ(clicks, 0);
    button.setPhase(Phase::ready);
    hover(true);
    EXPECT_TRUE(button.hoverHighlight());
    // Hovering a ready button raises the blur from 7 to 11 and the scale from 1.0 to 1.01. Both
    // values belong to the highlight and have to go away with it.
    EXPECT_DOUBLE_EQ(button.shadowBlur(), 11);
    EXPECT_DOUBLE_EQ(button.scale(), 1.01);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    kitClick(button);
    EXPECT_EQ(clicks, 1);
    // The pointer stays while a capture starts: the highlight goes with the phase.
    button.setPhase(Phase::capturing);
    EXPECT_FALSE(button.hoverHighlight());
    EXPECT_DOUBLE_EQ(button.scale(), 1.0);
}

namespace {

class TargetArtboardGroupsTest : public EditingTest
{
protected:
    // Copies the preset, sequence index and name of the given artboard, so the two tie on all of
    // these. What then separates them in a sorted group is that this one is a tone variation with
    // a parent.
    static std::shared_ptr<VXArtboard> tone(const std::shared_ptr<VXArtboard> &of)
    {
        auto board = shot(of->sizePresetID().value_or(QString()), of->sequenceIndex(), of->name());
        board->setParentID(of->id());
        board->setVariation(VXVariation { VXVariationKind::tone, "dark" });
        return board;
    }
    static QStringList titles(const TargetArtboardGroups::PresetGroup &group)
    {
        QStringList out;
        for (const auto &board : group.artboards)
            out << board->displayTitle();
        return out;
    }
};

} // namespace

TEST_F(TargetArtboardGroupsTest, ArtboardsGoByLanguageThenBySizeInCatalogOrder)
{
    // A missing view model and one without artboards both give an empty list, so callers need no
    // check of their own.
    EXPECT_TRUE(TargetArtboardGroups::languageGroups(nullptr).empty());
    EXPECT_TRUE(TargetArtboardGroups::languageGroups(vm.get()).empty());

    auto ten = shot("app_store_iphone", std::nullopt, "Shot 10");
    auto two = shot("app_store_iphone", std::nullopt, "Shot 2");
    // Both numbered artboards are called "Zebra", which would sort after "Shot 2" and "Shot 10" by
    // name. Finding them ahead of those proves that the index is compared before the name.
    auto second = shot("app_store_iphone", 2, "Zebra");
    auto first = shot("app_store_iphone", 1, "Zebra");
    auto firstDark = tone(first);
    auto ipad = shot("app_store_ipad", 1, "Tablet");
    auto custom = shot("custom", 1, "Free");
    auto german = variant(first, "de");
    auto unknown = variant(first, "qq");
    // Installed out of order on purpose: 10 before 2, index 2 before 1 and the dark tone before
    // its base. Keeping the document's order would fail the checks below.
    install({ ten, two, second, firstDark, first, ipad, custom, german, unknown });

    // Without a language manager: the source group is "Base", names stay as the locale gives them.
    vm->setLanguageManager(nullptr);
    auto groups = TargetArtboardGroups::languageGroups(vm.get());
    ASSERT_EQ(groups.size(), 3u);
    // The id is "lang:" and the language code, with a fixed word in place of the code for the
    // source group. The tone variant opens no group of its own, as it is no language.
    EXPECT_EQ(groups[0].id, "lang:__base__");
    EXPECT_EQ(groups[0].displayName, "Base");
    EXPECT_EQ(groups[1].displayName, "German (de)");
    EXPECT_EQ(groups[1].id, "lang:de");
    EXPECT_EQ(groups[2].displayName, "qq (qq)");

    const auto &sizes = groups[0].presetGroups;
    ASSERT_GE(sizes.size(), 3u);
    // Catalog order: the iPhone before the iPad; "Custom" after every catalog size.
    EXPECT_EQ(sizes[0].id, "app_store_iphone");
    EXPECT_EQ(sizes[1].id, "app_store_ipad");
    EXPECT_EQ(sizes.back().id, "custom");
    EXPECT_EQ(sizes.back().displayName, "Custom");
    // Indexed first, the base before its tone variant, then names with numbers by value.
    ASSERT_EQ(sizes[0].artboards.size(), 5u);
    // Artboards are compared by pointer, so two with the same name, such as the Zebras, cannot be
    // mistaken for each other.
    EXPECT_EQ(sizes[0].artboards[0], first);
    EXPECT_EQ(sizes[0].artboards[1], firstDark);
    EXPECT_EQ(sizes[0].artboards[2], second);
    EXPECT_EQ(sizes[0].artboards[3], two);
    EXPECT_EQ(sizes[0].artboards[4], ten);

    // With a language manager and a base language: capitalized names, unknown codes
    // upper-cased; the source group by its code's language alone.
    auto languages = std::make_shared<LanguageLayerManager>();
    // The region is dropped from the source group's name: "en-US" gives "English", without the
    // code in brackets that the variant groups carry.
    LanguageLayerWrites(*languages).setBaseLanguage(QString("en-US"));
    vm->setLanguageManager(languages);
    groups = TargetArtboardGroups::languageGroups(vm.get());
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].displayName, "English");
    EXPECT_EQ(groups[1].displayName, "German (de)");
    EXPECT_EQ(groups[2].displayName, "QQ (qq)");
}

TEST_F(TargetArtboardGroupsTest, UnnumberedArtboardsComeAsTheFileBrowserOrdersNamesInTheUsersLocale)
{
    VXCanvasViewModel::ArtboardList artboards;
    // The same size and no sequence index for each artboard leave the name as the one thing to
    // sort by.
    for (const QString &name : TestSupport::mixedNames)
        artboards.push_back(shot("app_store_iphone", std::nullopt, name));
    install(artboards);
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // This has to be a named object that lives through the pass. An unnamed temporary would be
        // gone before languageGroups() runs, and the names would be sorted in the previous locale.
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        const auto groups = TargetArtboardGroups::languageGroups(vm.get());
        ASSERT_EQ(groups.size(), 1u);
        ASSERT_EQ(groups[0].presetGroups.size(), 1u);
        EXPECT_EQ(titles(groups[0].presetGroups[0]), row.standardOrder);
    }
}

TEST_F(TargetArtboardGroupsTest, KeysOutsideTheCatalogComeLastInStringOrder)
{
    auto a = shot("app_store_iphone", 1, "A");
    auto b = shot("app_store_iphone", 2, "B");
    // Both artboards share one size preset, yet different purposes split them into two groups, so
    // the purpose takes part in the group key. "zeta" is passed first, so input order cannot
    // produce the expected result.
    a->setAssetPurpose(QString("zeta"));
    b->setAssetPurpose(QString("alpha"));
    const auto groups = TargetArtboardGroups::sizeGroups({ a, b });
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_LT(groups[0].id, groups[1].id);
    // A key that the catalog does not know has no title to show, so the id serves as the name.
    EXPECT_EQ(groups[0].displayName, groups[0].id);
}

TEST(CaptureWidgetPlaceholder, CountsThePendingSimulators)
{
    auto &windows = SharedCaptureWidgetWindowManager::shared();
    // Clears what an earlier test may have registered. It has to happen before the placeholder is
    // built, or the first count might not be 0.
    windows.reset();
    CaptureWidgetPlaceholder placeholder(windows);
    auto *pending = placeholder.findChild<QLabel *>("capture.placeholder.pending");
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->text(), "Pending: 0");
    windows.registerAttachment({ "SIM-1", "iPhone 16" });
    windows.registerAttachment({ "SIM-2", "iPad Air" });
    EXPECT_EQ(placeholder.pendingText(), "Pending: 2");
    // Logging the manager's state changes nothing.
    placeholder.findChild<QAbstractButton *>("capture.placeholder.debugInfo")->click();
    EXPECT_EQ(windows.attachments().size(), 2u);
    // Registering a second simulator does not take over: the first one registered stays current.
    EXPECT_EQ(windows.currentAttachment()->simulatorUDID, "SIM-1");
    windows.reset();
}

// The placeholder's lines in their text styles; the status stays on one line.
TEST(CaptureWidgetPlaceholder, EachLineHasItsTextStyle)
{
    auto &windows = SharedCaptureWidgetWindowManager::shared();
    windows.reset();
    CaptureWidgetPlaceholder placeholder(windows);
    const struct {
        const char *name;
        TextStyles::Style style;
    } lines[] = {
        { "capture.placeholder.title", TextStyles::Style::headline },
        { "capture.placeholder.status", TextStyles::Style::caption },
        { "capture.placeholder.focus", TextStyles::Style::caption2 },
        { "capture.placeholder.pending", TextStyles::Style::caption2 },
        { "capture.placeholder.debugInfo", TextStyles::Style::caption2 },
    };
    for (const auto &line : lines) {
        // Looked up as a plain QWidget because the lines are of different kinds: the debug line is
        // a button, the status a label.
        auto *widget = placeholder.findChild<QWidget *>(line.name);
        ASSERT_TRUE(widget) << line.name;
        // The style is applied to the parent's font, not to the widget's own, which already
        // carries the style.
        const QFont expected = TextStyles::font(line.style, widget->parentWidget()->font());
        EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), expected.pointSizeF()) << line.name;
        EXPECT_EQ(widget->font().weight(), expected.weight()) << line.name;
    }
    auto *status = placeholder.findChild<LineLimitedLabel *>("capture.placeholder.status");
    ASSERT_TRUE(status);
    // The label may shorten what it displays to keep to one line, so the message is read from
    // fullText().
    EXPECT_EQ(status->maximumLines(), 1);
    EXPECT_EQ(status->fullText(), "No simulator attached");
}
