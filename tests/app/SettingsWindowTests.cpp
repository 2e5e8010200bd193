/*
 * Checks the settings window from its tab router down to single controls. A tab is chosen by a
 * sidebar click or through the router, and the window answers by building that tab's page with the
 * factory it was given, so the tests watch the factory calls, the rows and the page. The General
 * page is tested on a defaults suite of its own, with callbacks that count or record instead of
 * acting. The last test uses the real pages and the process's shared preferences and agent
 * service, so it puts the theme back and turns the service off when it ends. A router has to be
 * declared before its window, which uses it throughout.
 */
#include "app/settings/GeneralTab.h"
#include "app/settings/SettingsPages.h"
#include "app/settings/SettingsSidebarRow.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/ThemePicker.h"
#include "app/settings/UserPreferences.h"
#include "capture/ui/CaptureTab.h"
#include "platform/FileLocations.h"
#include "platform/PlatformServices.h"
#include "platform/UserDefaults.h"
#include "tests/app/WidgetEvents.h"
#include "tests/support/ScopedServices.h"
#include "ui/TextStyles.h"
#include "ui/TipStore.h"
#include "ui/UiServices.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>
#include <sys/time.h>

namespace {

using Tab = SettingsRouter::Tab;

// A router of the test's own, so the process's shared one keeps its selection.
struct WindowFixture {
    // The order of these members matters: building the window already calls the factory for the
    // General page, which writes to made, so router, made and the services have to exist first.
    SettingsRouter router;
    QList<Tab> made;
    // Turns reduced motion off whatever the system says, so a test can expect the selection to
    // animate.
    ScopedServices<UiServices> ui { [](UiServices &s) { s.reduceMotion = [] { return false; }; } };
    SettingsWindow window { [this](Tab tab) {
                               made.push_back(tab);
                               // A blank page stands in for the real one. The window owns it and
                               // destroys it when another tab is chosen.
                               return new QWidget;
                           },
        router };
};

// Selecting the current tab again sends no signal. open() does two things, selecting the tab and
// running the opener, so one call raises each counter by one.
TEST(SettingsRouter, TellsOnlyOfARealChangeAndOpensAtTheTabAsked)
{
    SettingsRouter router;
    EXPECT_EQ(router.selected(), Tab::general);
    int changes = 0;
    QObject::connect(&router, &SettingsRouter::selectedChanged, [&changes] { ++changes; });
    router.setSelected(Tab::general);
    EXPECT_EQ(changes, 0);
    int opened = 0;
    router.setOpener([&] { ++opened; });
    router.open(Tab::publish);
    EXPECT_EQ(router.selected(), Tab::publish);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(opened, 1);
}

TEST(SettingsWindow, ListsSixTabsAndShowsTheRoutersChoice)
{
    WindowFixture fixture;
    QStringList titles;
    for (auto *row : fixture.window.rows())
        titles << row->text();
    // This order fixes the row indices used in these tests: 0 is General, 2 Capture Tool and 4
    // Shortcuts.
    EXPECT_EQ(titles,
        (QStringList { "General", "Translate", "Capture Tool", "Integrations", "Shortcuts", "AI Agents (MCP)" }));
    EXPECT_EQ(fixture.window.size(), QSize(720, 560));
    // The first page is built by the constructor, before the window is shown.
    EXPECT_EQ(fixture.made, QList<Tab> { Tab::general });
    EXPECT_TRUE(fixture.window.rows()[0]->isSelected());

    // A click on a row makes its page anew; the one before is dropped.
    QPointer<QWidget> general = fixture.window.page();
    fixture.window.show();
    WidgetEvents::click(fixture.window.rows()[4], QPoint(20, 10));
    EXPECT_EQ(fixture.router.selected(), Tab::shortcuts);
    EXPECT_EQ(fixture.made, (QList<Tab> { Tab::general, Tab::shortcuts }));
    EXPECT_TRUE(general.isNull());
    EXPECT_TRUE(fixture.window.rows()[4]->isSelected());
    EXPECT_FALSE(fixture.window.rows()[0]->isSelected());
    // Has to be asked right after the click, while the selection is still moving, and relies on
    // the fixture turning reduced motion off.
    EXPECT_TRUE(fixture.window.rows()[4]->isAnimating());
    // Each row reads as a page tab, the chosen one as selected.
    for (const int index : { 0, 4 }) {
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(fixture.window.rows()[index]);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->role(), QAccessible::PageTab);
        EXPECT_EQ(row->text(QAccessible::Name), fixture.window.rows()[index]->text());
        // The state is a bit field, hence the conversion to bool; of the two rows asked, just row
        // 4 may report itself selected.
        EXPECT_EQ(bool(row->state().selected), index == 4);
    }

    // The row already chosen changes nothing.
    WidgetEvents::click(fixture.window.rows()[4], QPoint(20, 10));
    // Still two pages made, General and Shortcuts: choosing the current tab must not rebuild its
    // page, which would lose what the user had entered there.
    EXPECT_EQ(fixture.made.size(), 2);

    // Another window asking for a tab switches the open window.
    fixture.router.open(Tab::publish);
    EXPECT_EQ(fixture.made.back(), Tab::publish);
    // The window keeps one size whichever tab is open.
    EXPECT_EQ(fixture.window.size(), QSize(720, 560));
}

TEST(SettingsWindow, ReducedMotionMovesTheSelectionWithoutAnimation)
{
    WindowFixture fixture;
    // Laid over the fixture's setting after the window was built, so the rows have to ask about
    // reduced motion when the selection moves, not once at construction. Being declared later, it
    // is also undone first.
    ScopedServices<UiServices> reduced { [](UiServices &s) { s.reduceMotion = [] { return true; }; } };
    fixture.router.setSelected(Tab::capture);
    EXPECT_TRUE(fixture.window.rows()[2]->isSelected());
    EXPECT_FALSE(fixture.window.rows()[2]->isAnimating());
}

TEST(SettingsSidebarRow, TheLookFollowsSelectionHoverAndContrast)
{
    using Look = SettingsSidebarRow::Look;
    using Scheme = StudioChrome::ColorScheme;
    // The inputs of one case and the look expected from them.
    struct Row {
        bool selected, hovered;
        Scheme scheme;
        bool contrast;
        Look look;
    };
    // Selection sets the first and third numbers and hover alone sets the second. Contrast
    // strengthens a selected row, in dark from 0.1 and 0.18 to 0.2 and 0.65, but leaves a plain
    // row at zero.
    for (const Row &row : {
             Row { true, false, Scheme::light, false, { 0.14, 0, 0.18 } },
             Row { true, false, Scheme::dark, false, { 0.1, 0, 0.18 } },
             Row { true, false, Scheme::dark, true, { 0.2, 0, 0.65 } },
             Row { true, true, Scheme::light, false, { 0.14, 0, 0.18 } }, // selected wins over hover
             Row { false, true, Scheme::light, false, { 0, 0.05, 0 } },
             Row { false, false, Scheme::dark, true, { 0, 0, 0 } },
         })
        EXPECT_EQ(SettingsSidebarRow::look(row.selected, row.hovered, row.scheme, row.contrast), row.look)
            << row.selected << row.hovered << int(row.scheme) << row.contrast;
}

// Gives each test an empty defaults suite and a set of actions that only leave a trace in the
// members below. A test steers the reset through confirm, the answer to the confirmation question,
// and through now, the clock used to judge the age of imported files.
class GeneralTabTest : public ::testing::Test
{
protected:
    GeneralTabTest()
    {
        // Clears what an interrupted run may have left, and has to come before the suite is
        // opened.
        QFile::remove(UserDefaults::filePathForSuite(suite));
        defaults = std::make_unique<UserDefaults>(suite);
        preferences = std::make_unique<UserPreferences>(*defaults);
        actions.confirmReset = [this](QWidget *) {
            ++confirmations;
            return confirm;
        };
        actions.setAnalyticsEnabled = [this](bool enabled) { analytics.push_back(enabled); };
        actions.removeThumbnailCache = [this] { ++thumbnailResets; };
        actions.pruneAgentStaging = [this] { ++stagingPrunes; };
        // One fixed instant serves both the reset and imported(), so a file's age does not shift
        // while the test runs.
        actions.now = [this] { return now; };
    }
    ~GeneralTabTest() override
    {
        // The preferences were built on the defaults, so they go first. The file is removed last,
        // when neither object is left to write it again.
        preferences.reset();
        defaults.reset();
        QFile::remove(UserDefaults::filePathForSuite(suite));
    }

    // An imported image last modified `days` ago.
    QString imported(const QString &name, int days)
    {
        const QString folder = FileLocations::importedImages();
        QDir().mkpath(folder);
        const QString path = folder + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        const qint64 when = now.addDays(-days).toSecsSinceEpoch();
        // utimes() takes the access time first and the modification time second. It is called
        // after the file is closed, since a later write would set the modification time to the
        // present again.
        const timeval times[2] = { { when, 0 }, { when, 0 } };
        EXPECT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
        return path;
    }

    const QString suite = QStringLiteral("general-tab-tests");
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<UserPreferences> preferences;
    GeneralTab::Actions actions;
    QDateTime now = QDateTime::currentDateTimeUtc();
    bool confirm = true;
    int confirmations = 0, thumbnailResets = 0, stagingPrunes = 0;
    QList<bool> analytics;
};

// Runs the reset twice, first declined and then confirmed, and checks both what goes and what
// stays.
TEST_F(GeneralTabTest, ResetClearsOnboardingTipsCountersAndOldImports)
{
    // The keys probe the edges of the match: "tip.canvas" goes, while "tips.kept" (no dot after
    // "tip") and "Tip.kept" (capital letter) stay.
    for (const char *key : { "hasSeenOnboarding", "hasSeenOnboarding.v2", "tip.canvas", "coachmark.drag", "tips.kept",
             "Tip.kept", "tdEnabled" })
        defaults->setValue(QString::fromLatin1(key), true);
    defaults->setValue("onboarding.version.seen", 2);
    preferences->setArtboardsCreatedCount(12);
    preferences->setHasPannedCanvas(true);
    preferences->setTheme(UserPreferences::Theme::dark);
    // The age limit lies between these two files: at 31 days a file goes and at 29 it stays. The
    // hidden file is far older and stays all the same, as does the subfolder.
    const QString old = imported("old.png", 31);
    const QString recent = imported("recent.png", 29);
    const QString hidden = imported(".hidden.png", 90);
    QDir().mkpath(FileLocations::importedImages() + "/folder");

    GeneralTab tab(*preferences, *defaults, actions);
    confirm = false;
    tab.requestReset();
    EXPECT_TRUE(defaults->contains("tip.canvas")) << "a cancelled reset changes nothing";

    confirm = true;
    tab.requestReset();
    // Both requests asked, the declined one too.
    EXPECT_EQ(confirmations, 2);
    for (const char *gone :
        { "hasSeenOnboarding", "hasSeenOnboarding.v2", "onboarding.version.seen", "tip.canvas", "coachmark.drag" })
        EXPECT_FALSE(defaults->contains(QString::fromLatin1(gone))) << gone;
    for (const char *kept : { "tips.kept", "Tip.kept", "tdEnabled" })
        EXPECT_TRUE(defaults->contains(QString::fromLatin1(kept))) << kept;
    // The reset clears the tip keys and leaves this flag set in the same defaults, so the flag has
    // to survive the clearing.
    EXPECT_TRUE(defaults->boolValue(TipStore::pendingResetKey));
    EXPECT_EQ(preferences->artboardsCreatedCount(), 0);
    EXPECT_FALSE(preferences->hasPannedCanvas());
    EXPECT_EQ(preferences->theme(), UserPreferences::Theme::dark) << "the theme is not the reset's";
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(recent));
    EXPECT_TRUE(QFile::exists(hidden));
    EXPECT_TRUE(QFileInfo(FileLocations::importedImages() + "/folder").isDir());
    // One and not two: the declined request ran neither this action nor the next.
    EXPECT_EQ(thumbnailResets, 1);
    EXPECT_EQ(stagingPrunes, 1);
}

// Calls the static reset directly, with no page and no question. Pruning the staging files must
// still happen when there is no folder of imports to go through.
TEST_F(GeneralTabTest, AResetWithoutAnImportsFolderStillFinishes)
{
    QDir(FileLocations::importedImages()).removeRecursively();
    defaults->setValue("tip.one", true);
    GeneralTab::resetCacheAndOnboarding(*preferences, *defaults, actions);
    EXPECT_FALSE(defaults->contains("tip.one"));
    EXPECT_EQ(stagingPrunes, 1);
}

TEST_F(GeneralTabTest, ControlsWriteThePreferencesAndFollowThem)
{
    GeneralTab tab(*preferences, *defaults, actions);
    tab.resize(600, 500);
    tab.show();
    // Absent, the opt-in reads as on; turning it off goes to the client at once.
    EXPECT_TRUE(tab.analyticsToggle()->isChecked());
    tab.analyticsToggle()->click();
    // Exactly one entry, so building and showing the page reported nothing by itself.
    EXPECT_EQ(analytics, QList<bool> { false });

    ThemePicker *picker = tab.themePicker();
    // Option 2, counted from 0, is the dark theme.
    WidgetEvents::click(picker, picker->optionRect(2).center());
    EXPECT_EQ(preferences->theme(), UserPreferences::Theme::dark);
    EXPECT_EQ(picker->selection(), UserPreferences::Theme::dark);

    // setCurrentIndex() does not send activated(), which QComboBox keeps for a choice made by the
    // user, so the signal is sent by hand on the next line.
    tab.qualityPicker()->setCurrentIndex(0);
    emit tab.qualityPicker()->activated(0);
    EXPECT_EQ(preferences->renderQuality(), RenderQuality::regular);

    // A change from elsewhere shows in the page.
    preferences->setRoundArtboardCorners(!preferences->roundArtboardCorners());
    // The preference was flipped, not set to a fixed value, so the toggle has to change whatever
    // the default is.
    EXPECT_EQ(tab.roundCornersToggle()->isChecked(), preferences->roundArtboardCorners());
    preferences->setTheme(UserPreferences::Theme::light);
    EXPECT_EQ(picker->selection(), UserPreferences::Theme::light);
    preferences->setTheme(UserPreferences::Theme::system);
}

// Samples pixels two in from opposite corners: (2, 2) and, as the last pixel of a 150 by 80 image
// is (149, 79), (147, 77). Lightness runs from 0 to 255, so 128 parts light from dark.
TEST(ThemePicker, EachPreviewIsDrawnInItsOwnAppearance)
{
    const QSize size(150, 80);
    const QImage light = ThemePicker::preview(UserPreferences::Theme::light, size);
    const QImage dark = ThemePicker::preview(UserPreferences::Theme::dark, size);
    const QImage system = ThemePicker::preview(UserPreferences::Theme::system, size);
    EXPECT_GT(light.pixelColor(2, 2).lightness(), 128);
    EXPECT_LT(dark.pixelColor(2, 2).lightness(), 128);
    // The system preview is light above the diagonal and dark below it.
    EXPECT_EQ(system.pixelColor(2, 2), light.pixelColor(2, 2));
    EXPECT_EQ(system.pixelColor(147, 77), dark.pixelColor(147, 77));
}

} // namespace

namespace {

// The window at its General page draws; GLIMMET_GRABS_DIR=docs/grabs/settings keeps the grab.
TEST_F(GeneralTabTest, TheGeneralPageInTheWindowForReview)
{
    SettingsRouter router;
    // The factory ignores the tab it is asked for, as this test never leaves the General page.
    SettingsWindow window([this](Tab) { return new GeneralTab(*preferences, *defaults, actions); }, router);
    window.show();
    const QImage grab = window.grab().toImage();
    // A grab is measured in device pixels: at a ratio of 2 the window's 720 by 560 becomes 1440 by
    // 1120.
    EXPECT_EQ(grab.size(), QSize(720, 560) * window.devicePixelRatioF());
    // Unset and empty are treated alike, and then no file is written.
    const QString folder = qEnvironmentVariable("GLIMMET_GRABS_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(grab.save(folder + "/general.png"));
    }
}

} // namespace

#include "app/settings/ShortcutsTab.h"
#include "ui/KeyboardShortcut.h"

namespace {

// The card's rows by title, with their caps and what a screen reader says.
struct CardRow {
    // One entry per key, so Ctrl+comma gives "Ctrl" and ",".
    QStringList caps;
    QString spoken;
};
// Keyed by title, so of two rows with the same title in a section the later would replace the
// earlier. Looking up a missing title with value() gives an empty CardRow.
QMap<QString, CardRow> cardRows(const ShortcutsTab::Section &section)
{
    QMap<QString, CardRow> rows;
    for (const auto &row : section.rows)
        rows.insert(row.title,
            { KeyboardShortcut::glyphString(row.shortcut), KeyboardShortcut::spokenDescription(row.shortcut) });
    return rows;
}

// Checks the card's data first and then the widgets built from it. The sections are addressed by
// index below, so the order of the titles is checked before anything else.
TEST(ShortcutsTab, TheCardShowsTheCatalogsKeysAndTheInspectorsTabs)
{
    const auto sections = ShortcutsTab::sections();
    QStringList titles;
    for (const auto &section : sections)
        titles << section.title;
    EXPECT_EQ(titles, (QStringList { "Document", "View", "Editing", "Inspector", "Canvas Navigation" }));

    const auto document = cardRows(sections[0]);
    EXPECT_EQ(document.value("Open Settings").caps.size(), 2);
    EXPECT_EQ(document.value("Open Settings").caps.back(), ",");
    EXPECT_EQ(document.value("New Artboard").caps.size(), 3);
    EXPECT_EQ(cardRows(sections[1]).value("Zoom Out").caps.back(), "-");
    const auto editing = cardRows(sections[2]);
    EXPECT_EQ(editing.value("Delete Selection").caps.size(), 1);
    EXPECT_EQ(editing.value("Delete Selection").spoken, "Backspace");
    // This platform's key names, as the menus show them, in the caps and the notes.
    EXPECT_EQ(document.value("Open Settings").caps, (QStringList { "Ctrl", "," }));
    EXPECT_EQ(document.value("Open Settings").spoken, "Ctrl+,");
    EXPECT_TRUE(sections[2].note.contains("On the canvas, Backspace removes"));
    EXPECT_TRUE(sections[3].leadNote.startsWith("Ctrl+number selects"));
    EXPECT_EQ(cardRows(sections[4]).value("Pan, hold Space and drag").caps, QStringList { "Space" });

    // "Devices" is the second tab of a base artboard and the first of a variant.
    const auto &groups = sections[3].groups;
    ASSERT_EQ(groups.size(), 2);
    // The digit is the last cap of the shortcut. A title missing from the group gives an empty
    // string, which matches no digit and fails the comparison.
    const auto digitOf = [](const ShortcutsTab::Group &group, const QString &title) {
        for (const auto &row : group.rows) {
            if (row.title == title)
                return KeyboardShortcut::glyphString(row.shortcut).back();
        }
        return QString();
    };
    EXPECT_EQ(digitOf(groups[0], "Devices"), "2");
    EXPECT_EQ(digitOf(groups[1], "Devices"), "1");
    EXPECT_EQ(groups[0].rows.size(), 6);
    EXPECT_EQ(groups[1].rows.size(), 5);

    ShortcutsTab tab;
    // 33 rows in all; the 6 and the 5 after the 7 are the inspector's two groups, whose rows are
    // drawn like the others.
    EXPECT_EQ(tab.findChildren<QWidget *>("shortcuts.row").size(), 5 + 6 + 7 + 6 + 5 + 4);
    // The inspector groups' titles in the subheadline size at semibold weight.
    const auto groupTitles = tab.findChildren<QLabel *>("shortcuts.groupTitle");
    ASSERT_EQ(groupTitles.size(), 2);
    for (const QLabel *title : groupTitles) {
        // The expected size is scaled from the tab's own font, so the check holds whatever the
        // system's font size is. The 0.01 allows for rounding.
        EXPECT_NEAR(title->font().pointSizeF(),
            TextStyles::scale(TextStyles::Style::subheadline) * tab.font().pointSizeF(), 0.01);
        EXPECT_EQ(title->font().weight(), QFont::DemiBold);
    }
}

} // namespace
TEST(SettingsPages, TheCaptureTabIsTheCaptureSettings)
{
    // No window takes over this page, so the test has to own it.
    std::unique_ptr<QWidget> page(applicationSettingsPages()(Tab::capture));
    EXPECT_TRUE(qobject_cast<CaptureTab *>(page.get()));
}

namespace {

TEST(SettingsWindow, EscapeAndCtrlWCloseIt)
{
    // Each shortcut gets a fresh window, because the one before has just been closed.
    for (const auto &keys : { QKeyCombination(Qt::Key_Escape), Qt::CTRL | Qt::Key_W }) {
        WindowFixture fixture;
        ASSERT_TRUE(WidgetEvents::showExposed(&fixture.window));
        // The window is made active and its events handled before the key is sent, so that a
        // shortcut bound to the active window can fire.
        fixture.window.activateWindow();
        QApplication::processEvents();
        WidgetEvents::keyClick(&fixture.window, keys.key(), keys.keyboardModifiers());
        QApplication::processEvents();
        EXPECT_FALSE(fixture.window.isVisible()) << QKeySequence(keys).toString().toStdString();
    }
}

} // namespace

#include "agent/MCPService.h"
#include "app/settings/AppearanceCoordinator.h"
#include "tests/support/LayoutChecks.h"
#include "translation/TranslationsTabModel.h"
#include "translation/ui/TranslationsTab.h"

namespace {

// Every tab of the real window, at the window's one (fixed) size, in both themes: nothing is
// drawn over anything else or cut off, and a theme chosen while it is open reaches it at once.
TEST(SettingsWindow, EveryTabReadsAtTheWindowsSizeInBothThemes)
{
    SettingsRouter router;
    // Turned on before the window is built, so the agents' page is checked with its service
    // enabled.
    MCPService::shared().setEnabled(true);
    SettingsWindow window(applicationSettingsPages(), router);
    ASSERT_TRUE(WidgetEvents::showExposed(&window));
    // The theme belongs to the shared preferences, which outlive this test, so it is kept here and
    // put back at the end.
    const auto savedTheme = UserPreferences::shared().theme();
    for (const auto theme : { UserPreferences::Theme::dark, UserPreferences::Theme::light }) {
        // Chosen as the user does, on the General page of the open window.
        router.setSelected(Tab::general);
        // Fetched again in each round, because every change of tab destroys the page and the
        // picker with it. Only the General page is searched, hence the selection just before.
        auto *picker = window.page()->findChild<ThemePicker *>();
        ASSERT_TRUE(picker);
        emit picker->picked(theme);
        QApplication::processEvents();
        // Taken from the palette of the chosen theme, not from the window, so a window that kept
        // its old colours would not pass.
        const QColor background = AppearanceCoordinator::palette(theme).color(QPalette::Window);
        for (const auto &entry : SettingsWindow::entries()) {
            SCOPED_TRACE(entry.title.toStdString());
            router.setSelected(entry.tab);
            // The cast gives null on the other pages. Here four status lines are added, so the
            // layout is checked with text in it and not just empty.
            if (auto *translations = qobject_cast<TranslationsTab *>(window.page())) {
                for (int i = 0; i < 4; ++i)
                    translations->model().appendStatus(QStringLiteral("Model %1: Connection succeeded").arg(i));
            }
            // Lets layout and painting settle, or the checks would measure the page before its
            // widgets have their places.
            QApplication::processEvents();
            const QStringList problems = LayoutChecks::problems(&window);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
            const QImage grab = window.grab().toImage();
            // The page's own background, below its last row and left of any scroll bar.
            const QColor shown = grab.pixelColor(grab.width() / 2, grab.height() - 3);
            // Lightness runs from 0 to 255, so 24 allows small differences of shade but not a page
            // left in the opposite theme.
            EXPECT_LE(std::abs(shown.lightness() - background.lightness()), 24)
                << "the window follows the theme: " << shown.name().toStdString() << " for "
                << background.name().toStdString();
        }
    }
    UserPreferences::shared().setTheme(savedTheme);
    AppearanceCoordinator::apply(savedTheme);
    MCPService::shared().setEnabled(false);
}

} // namespace
