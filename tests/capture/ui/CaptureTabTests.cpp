#include "../FakeHostApplications.h"
#include "../FakeSimulator.h"
#include "canvas/CaptureAutoAttachment.h"
#include "capture/AutoStartupManager.h"
#include "capture/SecurityManager.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/SimulatorCommands.h"
#include "capture/ui/CaptureTab.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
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
        AutoStartupManager::shared().configure({ scheduler,
            std::make_shared<SimulatorCommands>(SimulatorCommands::Environment { SimctlInvoker(fake.xcrunPath()) }),
            nullptr, [](std::function<void()> work) { work(); } });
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
    std::unique_ptr<CaptureTab> makeTab()
    {
        CaptureTab::Desktop desktop { [this](
                                          QWidget *, const QString &) { return std::optional(fake.developerFolder()); },
            [this](QWidget *, const QString &) { return std::optional(fake.xcodePath()); } };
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
    tab->copyDetails();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Capture Tool: waiting\n"));

    // Clearing a location switches the tool off and resets the check.
    tab->clearXcodeApp();
    EXPECT_FALSE(tab->isCaptureToolEnabled());
    EXPECT_FALSE(UserDefaults::standard().boolValue(CaptureAutoAttachment::key, true));
    EXPECT_FALSE(AutoStartupManager::shared().isRunning());
    EXPECT_EQ(tab->statusText(), "Not checked");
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

TEST(CaptureTabXcode, VersionText)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("Xcode.app/Contents"));
    EXPECT_EQ(CaptureTab::xcodeVersionText(dir.filePath("Xcode.app")), std::nullopt);
    QFile info(dir.filePath("Xcode.app/Contents/Info.plist"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key>"
               "<string>16.2</string></dict></plist>");
    info.close();
    EXPECT_EQ(CaptureTab::xcodeVersionText(dir.filePath("Xcode.app")), "Xcode 16.2");
}
