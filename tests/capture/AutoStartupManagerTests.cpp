#include "FakeSimulator.h"
#include "canvas/CaptureAutoAttachment.h"
#include "capture/AutoStartupManager.h"
#include "capture/OpenCaptureWidgetWindow.h"
#include "capture/SecurityManager.h"
#include "capture/SecurityScopedAccess.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/SimulatorCommands.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

const char *threeBooted = R"({"devices": {"iOS-18-0": [
  {"udid": "U-B", "isAvailable": true, "state": "Booted", "name": "iPhone B"},
  {"udid": "U-A", "isAvailable": true, "state": "Booted", "name": "iPhone A"},
  {"udid": "U-Z", "isAvailable": true, "state": "Booted", "name": "iPhone Z"}]}})";

class AutoStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString &k : { SecurityManager::xcodeBookmarkKey, SecurityManager::developerFolderBookmarkKey,
                 CaptureAutoAttachment::key, SharedCaptureWidgetWindowManager::preferredSimulatorKey })
            UserDefaults::standard().remove(k);
        SharedCaptureWidgetWindowManager::shared().reset();
        qputenv("APP_SANDBOX_CONTAINER_ID", "test");
        AutoStartupManager::shared().configure({ scheduler,
            std::make_shared<SimulatorCommands>(SimulatorCommands::Environment { SimctlInvoker(fake.xcrunPath()) }),
            nullptr, [this](std::function<void()> work) { background.push_back(std::move(work)); } });
        observer = NotificationCenter::defaultCenter().addObserver(
            OpenCaptureWidgetWindow::notificationName(), nullptr, [this](const Notification &n) {
                posted << OpenCaptureWidgetWindow::simulator(n)->id;
                postedAt.push_back(scheduler->now());
            });
    }
    void TearDown() override
    {
        AutoStartupManager::shared().configure({});
        SharedCaptureWidgetWindowManager::shared().reset();
        qunsetenv("APP_SANDBOX_CONTAINER_ID");
    }
    void grant()
    {
        QDir().mkpath(fake.xcodePath());
        QDir().mkpath(fake.developerFolder());
        SecurityManager::shared().saveBookmark(fake.xcodePath(), SecurityManager::xcodeBookmarkKey);
        SecurityManager::shared().saveBookmark(fake.developerFolder(), SecurityManager::developerFolderBookmarkKey);
    }
    void runBackground()
    {
        for (auto &work : std::exchange(background, {}))
            work();
    }

    AutoStartupManager &scanner = AutoStartupManager::shared();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::vector<std::function<void()>> background;
    FakeSimulator fake;
    Cancellable observer;
    QStringList posted;
    std::vector<Clock::TimePoint> postedAt;
};

} // namespace

TEST_F(AutoStartupTest, MissingGrantsAreReported)
{
    scanner.performScan();
    EXPECT_EQ(scanner.lastDiscoveryMessage(), "Glimmet couldn’t access Xcode. Select Xcode.app again below.");
    EXPECT_EQ(scanner.lastDiscoveryError(), scanner.lastDiscoveryMessage());
    EXPECT_TRUE(scanner.lastCheckTime());
    EXPECT_FALSE(scanner.isChecking());
    QDir().mkpath(fake.xcodePath());
    SecurityManager::shared().saveBookmark(fake.xcodePath(), SecurityManager::xcodeBookmarkKey);
    scanner.performScan();
    EXPECT_EQ(scanner.lastDiscoveryMessage(), "Glimmet couldn’t access your Developer folder. Select it again below.");
    EXPECT_EQ(SecurityScopedAccess::runningCount(), 0);
}

TEST_F(AutoStartupTest, NewSimulatorsAreAnnouncedInTargetOrderOneTenthApart)
{
    grant();
    fake.installDirect({ FakeSimulator::rule({ "list", "devices", "-j" }, 0, threeBooted) });
    SharedCaptureWidgetWindowManager::shared().registerAttachment({ "U-B", "iPhone B", true });
    UserDefaults::standard().setValue(SharedCaptureWidgetWindowManager::preferredSimulatorKey, "U-Z");
    int finished = 0;
    scanner.performScan([&] { ++finished; });
    // A second caller with the same grants shares the scan.
    scanner.performScan([&] { ++finished; });
    ASSERT_EQ(background.size(), 1u);
    runBackground();
    scheduler->runPending();
    EXPECT_EQ(posted, QStringList { "U-Z" });
    scheduler->advance(Clock::fromSeconds(0.1));
    EXPECT_EQ(posted, (QStringList { "U-Z", "U-A" }));
    EXPECT_EQ(postedAt[1] - postedAt[0], Clock::fromSeconds(0.1));
    EXPECT_EQ(finished, 0);
    scheduler->advance(Clock::fromSeconds(0.1));
    EXPECT_EQ(finished, 2);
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
    EXPECT_TRUE(scanner.isChecking());
    scanner.stop();
    EXPECT_FALSE(scanner.isChecking());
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
        fake.installDirect({ c.rule });
        scanner.performScan();
        runBackground();
        scheduler->runPending();
        EXPECT_EQ(scanner.lastDiscoveryMessage(), c.message);
        EXPECT_TRUE(scanner.foundSimulators().empty());
    }
}
