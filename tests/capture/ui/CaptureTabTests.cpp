#include "../FakeHostApplications.h"
#include "../FakeSimulator.h"
#include "canvas/CaptureAutoAttachment.h"
#include "capture/AutoStartupManager.h"
#include "capture/SecurityManager.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/SimulatorCommands.h"
#include "capture/ui/CaptureTab.h"
#include "platform/ManualScheduler.h"
#include "platform/ProductLinks.h"
#include "platform/UserDefaults.h"
#include "ui/LineLimitedLabel.h"
#include "ui/TextStyles.h"
#include "ui/illustrations/IllustrationView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class CaptureTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString &k : { SecurityManager::xcodeBookmarkKey, SecurityManager::developerFolderBookmarkKey })
            UserDefaults::standard().remove(k);
        UserDefaults::standard().setValue(CaptureAutoAttachment::key, false);
        SharedCaptureWidgetWindowManager::shared().reset();
        qputenv("APP_SANDBOX_CONTAINER_ID", "test");
        // A Mac's tools: xcrun is there (the sandbox never runs it), so the tab is the capture one.
        fake.installXcrun({ FakeSimulator::rule({ "**" }, 1) });
        onASystemThatCanCapture(true);
        QDir().mkpath(fake.xcodePath() + "/Contents/Developer/Applications/Simulator.app");
        QDir().mkpath(fake.developerFolder());
        fake.installDirect({ FakeSimulator::rule({ "list", "devices", "-j" }, 0, R"({"devices": {}})") });
    }
    void TearDown() override
    {
        AutoStartupManager::shared().configure({});
        UserDefaults::standard().remove(CaptureAutoAttachment::key);
        qunsetenv("APP_SANDBOX_CONTAINER_ID");
    }
    // A system without Xcode's tools is one whose xcrun is missing.
    void onASystemThatCanCapture(bool capable)
    {
        AutoStartupManager::shared().configure({ scheduler,
            std::make_shared<SimulatorCommands>(SimulatorCommands::Environment {
                SimctlInvoker(capable ? fake.xcrunPath() : fake.root() + "/no-such/xcrun") }),
            nullptr, [](std::function<void()> work) { work(); } });
    }
    std::unique_ptr<CaptureTab> makeTab()
    {
        CaptureTab::Desktop desktop { [this](
                                          QWidget *, const QString &) { return std::optional(fake.developerFolder()); },
            [this](QWidget *, const QString &) { return std::optional(fake.xcodePath()); }, {} };
        auto tab = std::make_unique<CaptureTab>(desktop, scheduler,
            CaptureToolDiagnostics::Environment { scheduler, hosts, nullptr, nullptr, nullptr, nullptr });
        tab->show();
        QApplication::processEvents();
        return tab;
    }

    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeHostApplications> hosts = std::make_shared<FakeHostApplications>();
    FakeSimulator fake;
};

} // namespace

TEST_F(CaptureTabTest, ChoosingBothLocationsLetsTheToolRunItsCheck)
{
    auto tab = makeTab();
    EXPECT_FALSE(tab->isCaptureToolEnabled());
    EXPECT_EQ(tab->captureToolRequirementMessage(),
        "Select your Developer folder and Xcode.app to turn on the Capture Tool.");
    tab->selectDeveloperFolder();
    EXPECT_EQ(tab->captureToolRequirementMessage(), "Select Xcode.app to turn on the Capture Tool.");
    tab->selectXcodeApp();
    EXPECT_TRUE(tab->canEnableCaptureTool());
    EXPECT_EQ(tab->statusText(), "Not checked");

    tab->setCaptureToolEnabled(true);
    scheduler->runPending();
    EXPECT_TRUE(AutoStartupManager::shared().isRunning());
    ASSERT_TRUE(tab->diagnostics().health());
    // No document is open in this test.
    EXPECT_EQ(tab->statusText(), "Waiting");
    EXPECT_EQ(tab->messageText(), "Open a Glimmet project to use the Capture Tool.");
    // The status line shows the state's glyph in its tint beside the label; no spinner once checked.
    const auto glyph = tab->statusGlyph();
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->symbol, "clock");
    tab->show();
    EXPECT_FALSE(tab->findChild<QLabel *>("capture.check.glyph")->isHidden());
    EXPECT_TRUE(tab->findChild<QProgressBar *>("capture.check.progress")->isHidden());
    const auto *message = tab->findChild<QLabel *>("capture.check.message");
    EXPECT_LE(message->maximumHeight(), 4 * message->fontMetrics().lineSpacing());
    // Four lines at most, shortened with "…" rather than cut through a line.
    const auto *limited = qobject_cast<const LineLimitedLabel *>(message);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->maximumLines(), 4);
    EXPECT_EQ(limited->fullText(), tab->messageText());
    EXPECT_DOUBLE_EQ(message->font().pointSizeF(),
        TextStyles::font(TextStyles::Style::callout, message->parentWidget()->font()).pointSizeF());
    // "Check Again" and "Copy Details" stand 12 points apart.
    const QPushButton *again = nullptr;
    const QPushButton *copy = nullptr;
    for (const auto *button : tab->findChildren<QPushButton *>()) {
        if (button->text() == "Check Again")
            again = button;
        else if (button->text() == "Copy Details")
            copy = button;
    }
    ASSERT_TRUE(again && copy);
    EXPECT_EQ(copy->geometry().left() - again->geometry().right() - 1, 12);
    tab->copyDetails();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Capture Tool: waiting\n"));

    // Clearing a location switches the tool off and resets the check.
    tab->clearXcodeApp();
    EXPECT_FALSE(tab->isCaptureToolEnabled());
    EXPECT_FALSE(UserDefaults::standard().boolValue(CaptureAutoAttachment::key, true));
    EXPECT_FALSE(AutoStartupManager::shared().isRunning());
    EXPECT_EQ(tab->statusText(), "Not checked");
    EXPECT_FALSE(tab->statusGlyph());
}

TEST_F(CaptureTabTest, StoredGrantsAreRestoredWhenShown)
{
    SecurityManager::shared().saveBookmark(fake.developerFolder(), SecurityManager::developerFolderBookmarkKey);
    SecurityManager::shared().saveBookmark(fake.xcodePath(), SecurityManager::xcodeBookmarkKey);
    auto tab = makeTab();
    EXPECT_EQ(tab->developerFolderURL(), QFileInfo(fake.developerFolder()).canonicalFilePath());
    EXPECT_EQ(tab->xcodeAppURL(), QFileInfo(fake.xcodePath()).canonicalFilePath());
    EXPECT_EQ(tab->captureToolRequirementMessage(), std::nullopt);
}

TEST(CaptureTabXcode, VersionTextComesFromTheBundlesNameAndShortVersion)
{
    struct Case {
        const char *dict; // the Info.plist's dictionary, or null for no file
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { nullptr, std::nullopt },
        { "<key>CFBundleName</key><string>Xcode-beta</string><key>CFBundleShortVersionString</key>"
          "<string>16.3</string>",
            "Xcode-beta 16.3" },
        { "<key>CFBundleShortVersionString</key><string>16.2</string>", "Xcode 16.2" },
        { "<key>CFBundleName</key><integer>3</integer><key>CFBundleShortVersionString</key><string>15.4</string>",
            "Xcode 15.4" },
        { "<key>CFBundleName</key><string>Xcode</string>", "Xcode-16.app" },
        { "<key>CFBundleShortVersionString</key><integer>16</integer>", "Xcode-16.app" },
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString bundle = dir.filePath("Xcode-16.app");
        QDir().mkpath(bundle + "/Contents");
        if (c.dict) {
            QFile info(bundle + "/Contents/Info.plist");
            ASSERT_TRUE(info.open(QIODevice::WriteOnly));
            info.write(QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>") + c.dict + "</dict></plist>");
        }
        EXPECT_EQ(CaptureTab::xcodeVersionText(bundle), c.expected) << (c.dict ? c.dict : "no Info.plist");
    }
}

TEST_F(CaptureTabTest, TheIntroductionShowsTheIllustrationAndOpensTheCaptureGuide)
{
    QList<QUrl> opened;
    CaptureTab::Desktop desktop;
    desktop.openUrl = [&](const QUrl &url) { opened.push_back(url); };
    CaptureTab tab(desktop, scheduler, CaptureToolDiagnostics::Environment { scheduler, hosts });
    auto *picture = tab.findChild<IllustrationView *>("capture.illustration");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->sizeHint(), QSize(56, 56));
    auto *learnMore = tab.findChild<QLabel *>("capture.learnMore");
    ASSERT_TRUE(learnMore);
    const auto guide = CaptureTab::learnMoreUrl();
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->path(),
        ProductLinks::shipped().url(ProductLinks::Link::Documentation)->path() + "/capture/capturing-from-xcode/");
    EXPECT_EQ(guide->query(), "utm_source=macapp");
    emit learnMore->linkActivated(guide->toString());
    EXPECT_EQ(opened, QList<QUrl> { *guide });
}

// What the tab shows on a system with Xcode's tools and on one without: there, only the notice
// that this system cannot capture and how screenshots come in, with the tool off for good, on a
// fresh profile as after the tool was set up and switched on elsewhere; nothing asks for Xcode,
// checks or needs attention.
TEST_F(CaptureTabTest, OnASystemThatCannotCaptureTheTabShowsOnlyWhatIsTrue)
{
    struct Case {
        const char *what;
        bool capable;
        std::optional<bool> setting; // none: a fresh profile, where the setting reads as on
        bool granted;
    };
    const Case cases[] = {
        { "no tools, fresh profile", false, std::nullopt, false },
        { "no tools, set up and on", false, true, true },
        { "tools, fresh profile", true, std::nullopt, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &k : { SecurityManager::xcodeBookmarkKey, SecurityManager::developerFolderBookmarkKey })
            UserDefaults::standard().remove(k);
        if (c.setting)
            UserDefaults::standard().setValue(CaptureAutoAttachment::key, *c.setting);
        else
            UserDefaults::standard().remove(CaptureAutoAttachment::key);
        if (c.granted) {
            SecurityManager::shared().saveBookmark(fake.developerFolder(), SecurityManager::developerFolderBookmarkKey);
            SecurityManager::shared().saveBookmark(fake.xcodePath(), SecurityManager::xcodeBookmarkKey);
        }
        onASystemThatCanCapture(c.capable);
        auto tab = makeTab();
        scheduler->runPending();
        QApplication::processEvents();

        QStringList shown;
        for (const QLabel *label : tab->findChildren<QLabel *>()) {
            if (label->isVisible() && !label->text().isEmpty())
                shown << label->text();
        }
        const QString all = shown.join(" | ");
        const auto *notice = tab->findChild<QLabel *>("capture.platformNotice");
        const auto *enable = tab->findChild<QCheckBox *>();
        ASSERT_TRUE(enable);
        const auto visible = [&](const char *name) {
            const auto *child = tab->findChild<QWidget *>(name);
            return child && child->isVisible();
        };
        if (!c.capable) {
            ASSERT_TRUE(notice && notice->isVisible());
            EXPECT_EQ(notice->text(), CaptureTab::platformNotice());
            for (const char *part : { "needs macOS", "drag and drop", "linked screenshots folder", "agent tools" })
                EXPECT_TRUE(notice->text().contains(part)) << part;
            EXPECT_FALSE(enable->isChecked()) << "the tool is off";
            EXPECT_FALSE(enable->isEnabled()) << "and cannot be turned on";
            EXPECT_FALSE(visible("capture.locations"));
            EXPECT_FALSE(visible("capture.check.status"));
            EXPECT_FALSE(AutoStartupManager::shared().isRunning());
            EXPECT_FALSE(AutoStartupManager::shared().lastDiscoveryMessage()) << "no scan ran";
            for (const char *untrue : { "Select", "Xcode.app", "Needs attention", "couldn’t access", "Quickly capture",
                     "give Glimmet access" })
                EXPECT_FALSE(all.contains(untrue)) << untrue << ": " << all.toStdString();
            EXPECT_EQ(all.count("macOS"), 1) << all.toStdString();
        } else {
            EXPECT_FALSE(notice) << "a system that captures has nothing to excuse";
            EXPECT_TRUE(all.contains("Quickly capture screenshots directly from Xcode Device Hub and iOS Simulators."));
            EXPECT_TRUE(visible("capture.locations"));
            EXPECT_TRUE(visible("capture.footer"));
            EXPECT_TRUE(enable->isChecked()) << "an absent setting reads as on";
            EXPECT_TRUE(
                all.contains("The Capture Tool cannot run until you select your Developer folder and Xcode.app."))
                << all.toStdString();
        }
        AutoStartupManager::shared().stop();
    }
}

// On a system with Xcode's tools the line under the switch asks for what the tool still lacks.
TEST_F(CaptureTabTest, TheLineUnderTheSwitchAsksForTheMissingLocations)
{
    struct Case {
        bool developer;
        bool xcode;
        bool enabled;
        const char *shown; // null: no line
    };
    const Case cases[] = {
        { false, false, false, "Select your Developer folder and Xcode.app to turn on the Capture Tool." },
        { false, true, false, "Select your Developer folder to turn on the Capture Tool." },
        { true, false, false, "Select Xcode.app to turn on the Capture Tool." },
        { false, false, true, "The Capture Tool cannot run until you select your Developer folder and Xcode.app." },
        { false, true, true, "The Capture Tool cannot run until you select your Developer folder." },
        { true, false, true, "The Capture Tool cannot run until you select Xcode.app." },
        { true, true, false, nullptr },
    };
    for (const Case &c : cases) {
        for (const QString &k : { SecurityManager::xcodeBookmarkKey, SecurityManager::developerFolderBookmarkKey })
            UserDefaults::standard().remove(k);
        // A switch left on from an earlier run, with a location cleared since.
        UserDefaults::standard().setValue(CaptureAutoAttachment::key, c.enabled);
        auto tab = makeTab();
        if (c.developer)
            tab->selectDeveloperFolder();
        if (c.xcode)
            tab->selectXcodeApp();
        const auto *line = tab->findChild<QLabel *>("capture.requirement");
        ASSERT_TRUE(line);
        const std::string which = std::to_string(c.developer) + std::to_string(c.xcode) + std::to_string(c.enabled);
        EXPECT_EQ(line->isVisible(), c.shown != nullptr) << which;
        if (c.shown) {
            EXPECT_EQ(line->text().toStdString(), c.shown) << which;
        }
        // A switch that cannot be turned on is greyed, title and box alike.
        const bool canTick = (c.developer && c.xcode) || c.enabled;
        const auto *box = tab->findChild<QCheckBox *>();
        const auto *title = tab->findChild<QLabel *>("capture.enable.title");
        ASSERT_TRUE(box && title);
        EXPECT_EQ(box->isEnabled(), canTick) << which;
        EXPECT_EQ(title->isEnabled(), canTick) << which;
        AutoStartupManager::shared().stop();
    }
}

// The status glyph the user sees is drawn in its state's tint: orange for a check that needs
// attention, the secondary grey while waiting.
TEST_F(CaptureTabTest, TheStatusGlyphIsDrawnInItsStatesTint)
{
    struct Case {
        const char *state;
        int listingExit;
        QColor tint; // invalid: the palette's secondary colour
    };
    const Case cases[] = { { "Needs attention", 1, QColor(0xff, 0x95, 0x00) }, { "Waiting", 0, QColor() } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        for (const QString &k : { SecurityManager::xcodeBookmarkKey, SecurityManager::developerFolderBookmarkKey })
            UserDefaults::standard().remove(k);
        UserDefaults::standard().setValue(CaptureAutoAttachment::key, false);
        fake.installDirect({ FakeSimulator::rule({ "list", "devices", "-j" }, c.listingExit, R"({"devices": {}})") });
        auto tab = makeTab();
        tab->selectDeveloperFolder();
        tab->selectXcodeApp();
        tab->setCaptureToolEnabled(true);
        scheduler->runPending();
        QApplication::processEvents();
        ASSERT_EQ(tab->statusText(), c.state);
        const auto *glyph = tab->findChild<QLabel *>("capture.check.glyph");
        ASSERT_TRUE(glyph && glyph->isVisible());
        const QImage drawn = glyph->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(drawn.isNull());
        const QColor tint = c.tint.isValid() ? c.tint : tab->palette().color(QPalette::PlaceholderText);
        int solid = 0;
        int inTint = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor p = drawn.pixelColor(x, y);
                // The glyph's body, drawn at its tint's own opacity.
                if (p.alpha() < tint.alpha() * 4 / 5)
                    continue;
                ++solid;
                inTint += std::abs(p.red() - tint.red()) + std::abs(p.green() - tint.green())
                        + std::abs(p.blue() - tint.blue())
                    < 40;
            }
        }
        EXPECT_GT(solid, 10) << "a glyph, not an empty picture";
        EXPECT_GT(inTint, solid * 3 / 4);
        AutoStartupManager::shared().stop();
    }
}

// Each location row shows a status glyph read out as done or not, and its detail on one line
// shortened in the middle, so a deep path keeps both its start and its end and never widens the tab.
TEST_F(CaptureTabTest, LocationRowsShowTheirStateAndKeepLongPathsOnOneLine)
{
    const QString deep = fake.root()
        + "/Users/someone/with a rather long name/Library/Containers/"
          "an.application.with.a.long.identifier/Data/Library/Developer";
    QDir().mkpath(deep);
    QString chosen = deep;
    CaptureTab::Desktop desktop { [&](QWidget *, const QString &) { return std::optional(chosen); },
        [this](QWidget *, const QString &) { return std::optional(fake.xcodePath()); }, {} };
    CaptureTab tab(desktop, scheduler, CaptureToolDiagnostics::Environment { scheduler, hosts });
    tab.resize(520, 600);
    tab.show();
    QApplication::processEvents();

    struct Row {
        const char *name;
        std::function<void()> select;
        std::function<QString()> shownWhenSet;
    };
    const Row rows[] = {
        { "developer", [&] { tab.selectDeveloperFolder(); }, [&] { return deep; } },
        { "xcode", [&] { tab.selectXcodeApp(); },
            [&] { return tab.xcodeVersionString().value_or(QFileInfo(fake.xcodePath()).fileName()); } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto *glyph = tab.findChild<QLabel *>(QStringLiteral("capture.%1.glyph").arg(row.name));
        auto *detail = tab.findChild<QLabel *>(QStringLiteral("capture.%1.detail").arg(row.name));
        ASSERT_TRUE(glyph && detail);
        EXPECT_EQ(glyph->property("symbol").toString(), "circle");
        EXPECT_EQ(glyph->accessibleName(), "Not done");
        EXPECT_EQ(glyph->width(), 20);
        EXPECT_EQ(detail->text(), "Not selected");

        row.select();
        QApplication::processEvents();
        EXPECT_EQ(glyph->property("symbol").toString(), "checkmark.circle.fill");
        EXPECT_EQ(glyph->accessibleName(), "Done");
        EXPECT_EQ(detail->accessibleName(), row.shownWhenSet());
        EXPECT_EQ(detail->height(), detail->fontMetrics().lineSpacing());
        EXPECT_LE(detail->fontMetrics().horizontalAdvance(detail->text()), detail->width());
    }
    auto *path = tab.findChild<QLabel *>("capture.developer.detail");
    ASSERT_GT(path->fontMetrics().horizontalAdvance(deep), path->width()) << "the case needs a path too long";
    const QString shown = path->text();
    EXPECT_FALSE(shown.contains('\n'));
    EXPECT_TRUE(shown.contains(u'…')) << shown.toStdString();
    EXPECT_TRUE(deep.startsWith(shown.section(u'…', 0, 0))) << shown.toStdString();
    EXPECT_TRUE(deep.endsWith(shown.section(u'…', 1))) << shown.toStdString();
    EXPECT_LE(tab.findChild<QWidget *>("capture.locations")->width(), 520);
    const int widthWithDeepPath = tab.minimumSizeHint().width();
    chosen = fake.developerFolder();
    tab.selectDeveloperFolder();
    QApplication::processEvents();
    EXPECT_EQ(path->text(), QFileInfo(fake.developerFolder()).filePath());
    EXPECT_EQ(tab.minimumSizeHint().width(), widthWithDeepPath) << "the path does not widen the tab";
}
