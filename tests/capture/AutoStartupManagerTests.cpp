/*
 * Steps the simulator scanner and the capture panel's window manager by hand. Scan work is queued
 * until runBackground() runs it, and its results, ticks and pauses wait on a manual scheduler, so
 * a scan that lists devices completes only after both have been moved on. A fake simulator
 * supplies the listing; new devices come out as notifications, and gone ones lose their
 * attachments in the window manager. The scanner, the window managers and the user defaults are
 * shared by the whole process, so state left by one test reaches the next unless it is reset.
 */
#include "FakeHostApplications.h"
#include "FakeSimulator.h"
#include "canvas/CaptureAutoAttachment.h"
#include "capture/AutoStartupManager.h"
#include "capture/OpenCaptureWidgetWindow.h"
#include "capture/SecurityManager.h"
#include "capture/SecurityScopedAccess.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/SimplifiedCaptureWidgetWindowManager.h"
#include "capture/SimulatorCommands.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tests/support/NameOrderCases.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The devices stand in neither name order nor announcement order, so a test can tell sorting from
// passing the input through.
const char *threeBooted = R"({"devices": {"iOS-18-0": [
  {"udid": "U-B", "isAvailable": true, "state": "Booted", "name": "iPhone B"},
  {"udid": "U-A", "isAvailable": true, "state": "Booted", "name": "iPhone A"},
  {"udid": "U-Z", "isAvailable": true, "state": "Booted", "name": "iPhone Z"}]}})";

class AutoStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved grants, the auto-attachment switch and the preferred simulator live in the shared
        // defaults, and each of them changes what a scan does.
        for (const QString &k : { SecurityManager::xcodeBookmarkKey, SecurityManager::developerFolderBookmarkKey,
                 CaptureAutoAttachment::key, SharedCaptureWidgetWindowManager::preferredSimulatorKey })
            UserDefaults::standard().remove(k);
        SharedCaptureWidgetWindowManager::shared().reset();
        // Makes the process look sandboxed to code that checks this variable; TearDown() unsets it
        // so that later tests do not inherit it.
        qputenv("APP_SANDBOX_CONTAINER_ID", "test");
        // A Mac's tools: xcrun is there, though the sandbox never runs it.
        fake.installXcrun({ FakeSimulator::rule({ "**" }, 1) });
        // The last field replaces the background runner: work is kept instead of run, so a test
        // can act between the start of a scan and its listing.
        AutoStartupManager::shared().configure({ scheduler,
            std::make_shared<SimulatorCommands>(SimulatorCommands::Environment { SimctlInvoker(fake.xcrunPath()) }),
            nullptr, [this](std::function<void()> work) { background.push_back(std::move(work)); } });
        // Records the manual clock's time beside each identifier, so that spacing can be checked
        // as well as order.
        observer = NotificationCenter::defaultCenter().addObserver(
            OpenCaptureWidgetWindow::notificationName(), nullptr, [this](const Notification &n) {
                posted << OpenCaptureWidgetWindow::simulator(n)->id;
                postedAt.push_back(scheduler->now());
            });
    }
    void TearDown() override
    {
        // The scanner outlives the fixture, so the background callback, which captures this, has
        // to be taken out of it here.
        AutoStartupManager::shared().configure({});
        SharedCaptureWidgetWindowManager::shared().reset();
        qunsetenv("APP_SANDBOX_CONTAINER_ID");
    }
    // Gives the scanner both grants it asks for, Xcode and the Developer folder. The directories
    // are created before their bookmarks are saved.
    void grant()
    {
        QDir().mkpath(fake.xcodePath());
        QDir().mkpath(fake.developerFolder());
        SecurityManager::shared().saveBookmark(fake.xcodePath(), SecurityManager::xcodeBookmarkKey);
        SecurityManager::shared().saveBookmark(fake.developerFolder(), SecurityManager::developerFolderBookmarkKey);
    }
    void runBackground()
    {
        // The queue is emptied before its work runs, so work that queues more does not disturb the
        // loop; new items wait for the next call.
        for (auto &work : std::exchange(background, {}))
            work();
    }

    // One object for the whole process, so scanCount() may start above zero and is compared with a
    // value read beforehand.
    AutoStartupManager &scanner = AutoStartupManager::shared();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::vector<std::function<void()>> background;
    FakeSimulator fake;
    Cancellable observer;
    QStringList posted;
    std::vector<Clock::TimePoint> postedAt;
};

} // namespace

// Without Xcode's tools (no xcrun, as on Linux) nothing starts or scans, whatever is granted,
// and no error asks the user for Xcode; a caller waiting for a scan is answered at once.
TEST_F(AutoStartupTest, ASystemWithoutXcodesToolsNeverScans)
{
    grant();
    // The listing would answer if it were asked, so the empty directCalls() at the end shows that
    // the scanner never got that far.
    fake.installDirect({ FakeSimulator::rule({ "list", "devices", "-j" }, 0, threeBooted) });
    // Replaces the tools configured in SetUp() with a path that has no xcrun.
    scanner.configure({ scheduler,
        std::make_shared<SimulatorCommands>(
            SimulatorCommands::Environment { SimctlInvoker(fake.root() + "/no-such/xcrun") }),
        nullptr, [this](std::function<void()> work) { background.push_back(std::move(work)); } });
    EXPECT_FALSE(scanner.canCapture());
    const int scans = scanner.scanCount();
    scanner.start();
    EXPECT_FALSE(scanner.isRunning());
    bool answered = false;
    scanner.performScan([&] { answered = true; });
    // Neither the scheduler nor the background queue has been run yet, so the callback must have
    // been called inside performScan() itself.
    EXPECT_TRUE(answered);
    EXPECT_TRUE(background.empty());
    // Long enough for two scan periods of thirty seconds.
    scheduler->advance(Clock::fromSeconds(60));
    EXPECT_EQ(scanner.scanCount(), scans);
    EXPECT_FALSE(scanner.lastDiscoveryMessage());
    EXPECT_FALSE(scanner.lastCheckTime());
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_TRUE(fake.directCalls().empty());
}

TEST_F(AutoStartupTest, MissingGrantsAreReported)
{
    // The report is read without running the background queue, so a missing grant has to be
    // noticed before any listing is queued.
    scanner.performScan();
    EXPECT_EQ(scanner.lastDiscoveryMessage(), "Glimmet couldn’t access Xcode. Select Xcode.app again below.");
    EXPECT_EQ(scanner.lastDiscoveryError(), scanner.lastDiscoveryMessage());
    EXPECT_TRUE(scanner.lastCheckTime());
    EXPECT_FALSE(scanner.isChecking());
    QDir().mkpath(fake.xcodePath());
    SecurityManager::shared().saveBookmark(fake.xcodePath(), SecurityManager::xcodeBookmarkKey);
    // With Xcode granted, the check moves on to the second grant; a listing needs both.
    scanner.performScan();
    EXPECT_EQ(scanner.lastDiscoveryMessage(), "Glimmet couldn’t access your Developer folder. Select it again below.");
    // Whatever access was opened for Xcode must be closed again, even though the scan ended at the
    // Developer folder.
    EXPECT_EQ(SecurityScopedAccess::runningCount(), 0);
}

TEST_F(AutoStartupTest, NewSimulatorsAreAnnouncedInTargetOrderOneTenthApart)
{
    grant();
    fake.installDirect({ FakeSimulator::rule({ "list", "devices", "-j" }, 0, threeBooted) });
    // Already attached, so U-B is not new: three booted devices give two announcements.
    SharedCaptureWidgetWindowManager::shared().registerAttachment({ "U-B", "iPhone B", true });
    // Being preferred puts U-Z ahead of U-A, although its name sorts later.
    UserDefaults::standard().setValue(SharedCaptureWidgetWindowManager::preferredSimulatorKey, "U-Z");
    int finished = 0;
    scanner.performScan([&] { ++finished; });
    // A second caller with the same grants shares the scan.
    scanner.performScan([&] { ++finished; });
    ASSERT_EQ(background.size(), 1u);
    runBackground();
    scheduler->runPending();
    // The first announcement has no delay, since the clock has not moved yet.
    EXPECT_EQ(posted, QStringList { "U-Z" });
    scheduler->advance(Clock::fromSeconds(0.1));
    EXPECT_EQ(posted, (QStringList { "U-Z", "U-A" }));
    EXPECT_EQ(postedAt[1] - postedAt[0], Clock::fromSeconds(0.1));
    // The callbacks also wait out the step after the last announcement: posts go out at 0 and 0.1
    // s, and both callers are answered by 0.2 s.
    EXPECT_EQ(finished, 0);
    scheduler->advance(Clock::fromSeconds(0.1));
    EXPECT_EQ(finished, 2);
    // All booted devices count as found, including U-B, which was not announced.
    EXPECT_EQ(scanner.foundSimulators().size(), 3u);
    EXPECT_TRUE(scanner.lastDiscoveryDetails()->startsWith("Found 3 booted simulator(s)."));
    EXPECT_EQ(SecurityScopedAccess::runningCount(), 0);
}

TEST_F(AutoStartupTest, StopDuringTheListingPublishesNothing)
{
    grant();
    fake.installDirect({ FakeSimulator::rule({ "list", "devices", "-j" }, 0, threeBooted) });
    scanner.start();
    EXPECT_TRUE(scanner.isRunning());
    // start() begins a scan at once instead of waiting for the first period; its listing now sits
    // in the background queue.
    EXPECT_TRUE(scanner.isChecking());
    scanner.stop();
    EXPECT_FALSE(scanner.isChecking());
    // The queued work still runs after stop(). Its result must be dropped and any access held for
    // it released.
    runBackground();
    scheduler->advance(Clock::fromSeconds(60));
    EXPECT_TRUE(scanner.foundSimulators().empty());
    EXPECT_FALSE(scanner.lastCheckTime());
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(SecurityScopedAccess::runningCount(), 0);
}

TEST_F(AutoStartupTest, TimedOutAndFailedListings)
{
    grant();
    struct Case {
        QJsonObject rule;
        QString message;
    };
    QJsonObject slow = FakeSimulator::rule({ "**" });
    // Holds the answer back for 10,000 ms, longer than the listing is expected to wait.
    slow["delayMs"] = 10000;
    const std::vector<Case> cases = {
        { slow,
            "Xcode’s simulator tools didn’t respond in time. Finish opening Xcode and your simulator, then Check "
            "Again." },
        { FakeSimulator::rule({ "**" }, 1, "", "boom"),
            "Glimmet couldn’t read the simulators from Xcode. Open Xcode to finish setup, then Check Again. Copy "
            "Details includes the error for support." },
    };
    for (const Case &c : cases) {
        // The scanner keeps its state from one pass to the next, so the second message has to
        // replace the first.
        fake.installDirect({ c.rule });
        scanner.performScan();
        runBackground();
        scheduler->runPending();
        EXPECT_EQ(scanner.lastDiscoveryMessage(), c.message);
        EXPECT_TRUE(scanner.foundSimulators().empty());
    }
}

TEST_F(AutoStartupTest, ScansEveryThirtySecondsUntilStoppedOrSwitchedOff)
{
    grant();
    fake.installDirect({ FakeSimulator::rule({ "list", "devices", "-j" }, 0, R"({"devices": {}})") });
    scanner.start();
    // A second start() adds neither a scan nor another series of ticks: one listing is made now
    // and one more after thirty seconds, not two each time.
    scanner.start();
    runBackground();
    scheduler->runPending();
    EXPECT_EQ(fake.directCalls().size(), 1u);
    // At 29.9 s the period is not yet over; another 0.2 s brings the clock to 30.1 s, and the
    // second listing falls in between.
    scheduler->advance(Clock::fromSeconds(29.9));
    runBackground();
    EXPECT_EQ(fake.directCalls().size(), 1u);
    scheduler->advance(Clock::fromSeconds(0.2));
    runBackground();
    scheduler->runPending();
    EXPECT_EQ(fake.directCalls().size(), 2u);

    // Switched off: the next tick stops the scanner.
    UserDefaults::standard().setValue(CaptureAutoAttachment::key, false);
    // The clock goes from 30.1 s to 60.1 s and passes the next tick. The call count stays at two
    // because the switch is read before a listing is made.
    scheduler->advance(Clock::fromSeconds(30));
    runBackground();
    EXPECT_FALSE(scanner.isRunning());
    EXPECT_EQ(fake.directCalls().size(), 2u);
}

TEST_F(AutoStartupTest, GoneSimulatorsLoseTheirAttachments)
{
    grant();
    auto &windows = SharedCaptureWidgetWindowManager::shared();
    // Registered first, so U-GONE is the current attachment, and dropping it must also move the
    // panel on to U-A.
    windows.registerAttachment({ "U-GONE", "iPhone Old", true });
    windows.registerAttachment({ "U-A", "iPhone A", true });
    fake.installDirect({ FakeSimulator::rule({ "list", "devices", "-j" }, 0,
        R"({"devices": {"r": [{"udid": "U-A", "isAvailable": true, "state": "Booted", "name": "iPhone A"}]}})") });
    scanner.performScan();
    runBackground();
    scheduler->runPending();
    ASSERT_EQ(windows.attachments().size(), 1u);
    EXPECT_EQ(windows.currentAttachment()->simulatorUDID, "U-A");
    // U-A was attached before the scan, so finding it again announces nothing.
    EXPECT_TRUE(posted.isEmpty());
}

TEST(CaptureWindowManager, SortedAttachmentsAndSelection)
{
    auto &windows = SharedCaptureWidgetWindowManager::shared();
    windows.reset();
    UserDefaults::standard().remove(SharedCaptureWidgetWindowManager::preferredSimulatorKey);
    // Numbers in names compare by value, so "iPhone 9" comes before "iPhone 10"; equal names are
    // ordered by identifier, so U0 comes before U1. Registration runs in the reverse of the
    // expected order.
    windows.registerAttachment({ "U2", "iPhone 10" });
    windows.registerAttachment({ "U1", "iPhone 9" });
    windows.registerAttachment({ "U0", "iPhone 9" });
    const auto sorted = windows.sortedAttachments();
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].simulatorUDID, "U0");
    EXPECT_EQ(sorted[1].simulatorUDID, "U1");
    EXPECT_EQ(sorted[2].simulatorUDID, "U2");
    // Selecting does two things: it makes U1 current and saves it as the preferred simulator.
    windows.selectSimulator("U1");
    EXPECT_EQ(windows.currentAttachment()->simulatorUDID, "U1");
    EXPECT_EQ(UserDefaults::standard().stringValue(SharedCaptureWidgetWindowManager::preferredSimulatorKey), "U1");
    // An identifier that was never registered is ignored, and the current attachment stays.
    windows.selectSimulator("NOPE");
    EXPECT_EQ(windows.currentAttachment()->simulatorUDID, "U1");
    windows.reset();
}

TEST(CaptureWindowManager, SimulatorsComeAsTheFileBrowserOrdersNamesInTheUsersLocale)
{
    auto &windows = SharedCaptureWidgetWindowManager::shared();
    windows.reset();
    for (const QString &name : TestSupport::mixedNames)
        windows.registerAttachment({ QStringLiteral("U-") + name, name });
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        QStringList names;
        // The names were registered once, before the loop, so the order has to be worked out at
        // each call from the default locale of that moment.
        for (const auto &attachment : windows.sortedAttachments())
            names << attachment.simulatorName;
        EXPECT_EQ(names, row.standardOrder);
    }
    windows.reset();
}

namespace {

// A panel without a real window, where showing and hiding only flip a flag. The counter lives
// outside it because the manager owns the panel and can destroy it before the test ends.
struct CountingPanel : SharedCaptureWidgetWindowManager::PanelWindow {
    int *presented;
    bool visible = false;
    explicit CountingPanel(int *counter)
        : presented(counter)
    {
    }
    void present() override
    {
        ++*presented;
        visible = true;
    }
    void hide() override { visible = false; }
    bool isVisible() const override { return visible; }
};

class CaptureWindowManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().remove(SharedCaptureWidgetWindowManager::preferredSimulatorKey);
        UserDefaults::standard().remove(CaptureAutoAttachment::key);
        windows.reset();
        // Counting in the factory lets a test tell a reused panel from a new one.
        windows.configure({ scheduler, hosts, [this] {
                               ++made;
                               return std::make_unique<CountingPanel>(&presented);
                           } });
    }
    void TearDown() override
    {
        windows.reset();
        // The manager outlives the fixture, so the factory, which captures this, must not stay in
        // it.
        windows.configure({});
        UserDefaults::standard().remove(SharedCaptureWidgetWindowManager::preferredSimulatorKey);
        UserDefaults::standard().remove(CaptureAutoAttachment::key);
    }
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeHostApplications> hosts = std::make_shared<FakeHostApplications>();
    SharedCaptureWidgetWindowManager &windows = SharedCaptureWidgetWindowManager::shared();
    // Stands for an application other than the Simulator; activating it starts the pause that ends
    // in hiding the panel.
    const HostApplications::Application other { QString("org.example.editor"), QString("Editor"), {}, 7 };
    int made = 0;
    int presented = 0;
};

} // namespace

TEST_F(CaptureWindowManagerTest, ThePanelShowsBesideTheFocusedSimulatorAndHidesAfterAPause)
{
    windows.registerAttachment({ "U1", "iPhone 16" });
    // Registering makes the panel but does not show it, as the Simulator has not been focused yet.
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(windows.isPanelVisible());

    hosts->activateFromOutside(FakeHostApplications::simulatorApp());
    EXPECT_TRUE(windows.isPanelVisible());
    // A quick trip through another application keeps it on screen.
    hosts->activateFromOutside(other);
    scheduler->advance(Clock::fromSeconds(0.2));
    EXPECT_TRUE(windows.isPanelVisible());
    hosts->activateFromOutside(FakeHostApplications::simulatorApp());
    // Well beyond the pause, so the return after 0.2 s must have cancelled the pending hide and
    // not just put it off.
    scheduler->advance(Clock::fromSeconds(1));
    EXPECT_TRUE(windows.isPanelVisible());
    // Staying away hides it after 0.3 s.
    hosts->activateFromOutside(other);
    // 0.29 s falls short of the pause; 0.02 s more makes 0.31 s, and the panel goes.
    scheduler->advance(Clock::fromSeconds(0.29));
    EXPECT_TRUE(windows.isPanelVisible());
    scheduler->advance(Clock::fromSeconds(0.02));
    EXPECT_FALSE(windows.isPanelVisible());

    // With the tool off, focus does not bring it back, but a switch beside the focused
    // Simulator does.
    UserDefaults::standard().setValue(CaptureAutoAttachment::key, false);
    hosts->activateFromOutside(FakeHostApplications::simulatorApp());
    EXPECT_FALSE(windows.isPanelVisible());
    windows.registerAttachment({ "U2", "iPad Air" });
    windows.selectSimulator("U2");
    EXPECT_TRUE(windows.isPanelVisible());

    // Closing everything drops the panel; the next registration makes a new one.
    windows.closeAllWidgets();
    EXPECT_FALSE(windows.hasPanel());
    EXPECT_TRUE(windows.attachments().empty());
    windows.registerAttachment({ "U3", "iPhone 15" });
    // One panel served all the showing and hiding above; a second is made only because
    // closeAllWidgets() dropped the first.
    EXPECT_EQ(made, 2);
}

TEST_F(CaptureWindowManagerTest, RegistrationAndSuccessionFollowThePreferredSimulator)
{
    UserDefaults::standard().setValue(SharedCaptureWidgetWindowManager::preferredSimulatorKey, QString("U-PREF"));
    // Nothing current: the first registration takes the panel whatever the preference.
    windows.registerAttachment({ "U-B", "iPhone B" });
    windows.registerAttachment({ "U-A", "iPhone A" });
    // U-A is not the preferred one, so registering it leaves U-B in place.
    EXPECT_EQ(windows.currentAttachment()->simulatorUDID, "U-B");
    // The preferred simulator takes it over when it registers later.
    windows.registerAttachment({ "U-PREF", "iPhone Z" });
    EXPECT_EQ(windows.currentAttachment()->simulatorUDID, "U-PREF");
    windows.selectSimulator("U-B");
    // Selecting overwrites the preference, so U-PREF is no longer preferred from here on.
    EXPECT_EQ(UserDefaults::standard().stringValue(SharedCaptureWidgetWindowManager::preferredSimulatorKey), "U-B");

    // The current one shuts down: the preferred one, else the first by name, follows.
    windows.pruneAttachments({ "U-A", "U-PREF" });
    EXPECT_EQ(windows.currentAttachment()->simulatorUDID, "U-A");
    UserDefaults::standard().setValue(SharedCaptureWidgetWindowManager::preferredSimulatorKey, QString("U-PREF"));
    windows.registerAttachment({ "U-C", "iPhone C" });
    windows.selectSimulator("U-C");
    // selectSimulator() has just saved U-C as the preference. Without setting it back, pruning U-C
    // would leave no preferred simulator and U-A would follow.
    UserDefaults::standard().setValue(SharedCaptureWidgetWindowManager::preferredSimulatorKey, QString("U-PREF"));
    windows.pruneAttachments({ "U-A", "U-PREF" });
    EXPECT_EQ(windows.currentAttachment()->simulatorUDID, "U-PREF");

    // None left: no current attachment and the panel hides.
    hosts->activateFromOutside(FakeHostApplications::simulatorApp());
    EXPECT_TRUE(windows.isPanelVisible());
    windows.pruneAttachments({});
    EXPECT_FALSE(windows.currentAttachment());
    EXPECT_FALSE(windows.isPanelVisible());
    // Running out of attachments only hides the panel, whereas closeAllWidgets() drops it.
    EXPECT_TRUE(windows.hasPanel());
}

TEST(SimplifiedCaptureWidgetWindowManager, DropsOnlyItsDetachedAttachmentsAndClosesThroughTheSharedManager)
{
    auto &windows = SharedCaptureWidgetWindowManager::shared();
    auto &facade = SimplifiedCaptureWidgetWindowManager::shared();
    windows.reset();
    // The shared manager gets three simulators and the facade's own list only two, so SIM-3 is
    // unknown to the facade.
    windows.registerAttachment({ "SIM-1", "iPhone 16" });
    windows.registerAttachment({ "SIM-2", "iPad Air" });
    windows.registerAttachment({ "SIM-3", "iPhone SE" });
    // The last field decides what removeDetachedAttachments() does: SIM-1 with false is dropped,
    // SIM-2 with true stays.
    facade.activeAttachments.insert("SIM-1", { "SIM-1", "iPhone 16", false });
    facade.activeAttachments.insert("SIM-2", { "SIM-2", "iPad Air", true });
    facade.removeDetachedAttachments();
    EXPECT_EQ(facade.activeAttachments.keys(), QStringList { "SIM-2" });
    // The removal must reach the shared manager too, not only the facade's list.
    EXPECT_FALSE(windows.hasAttachment("SIM-1"));
    // The removed one was current: the panel moves to the first remaining by name.
    ASSERT_TRUE(windows.currentAttachment());
    // "iPad Air" sorts before "iPhone SE", so SIM-2 takes over and not SIM-3.
    EXPECT_EQ(windows.currentAttachment()->simulatorUDID, "SIM-2");

    facade.closeAllWidgets();
    EXPECT_TRUE(facade.activeAttachments.isEmpty());
    // SIM-3 was never in the facade's list, yet it is gone as well: closing through the facade
    // empties the shared manager.
    EXPECT_TRUE(windows.attachments().empty());
    EXPECT_FALSE(windows.currentAttachment());
}
