#include "StudioFixture.h"
#include "app/studio/VXStudioView.h"
#include "canvas/CaptureAutoAttachment.h"
#include "canvas/GlimmetDocument.h"
#include "capture/AutoStartupManager.h"
#include "capture/OpenCaptureWidgetWindow.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/SimulatorCommands.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tests/capture/FakeSimulator.h"

#include <QApplication>

namespace {

// Two document windows over their own view models, with a fresh capture panel, on a system
// with Xcode's tools (a stand-in xcrun).
class CaptureHookupTest : public StudioFixture
{
protected:
    std::unique_ptr<VXStudioView> first;
    std::unique_ptr<VXStudioView> second;
    FakeSimulator fake;

    void SetUp() override
    {
        SharedCaptureWidgetWindowManager::shared().reset();
        fake.installXcrun({ FakeSimulator::rule({ "**" }, 1) });
        onASystemWithXcodesTools(true);
    }
    void TearDown() override
    {
        first.reset();
        second.reset();
        scheduler->runPending();
        SharedCaptureWidgetWindowManager::shared().reset();
        AutoStartupManager::shared().configure({});
        UserDefaults::standard().remove(CaptureAutoAttachment::key);
    }
    void onASystemWithXcodesTools(bool tools)
    {
        AutoStartupManager::shared().configure({ scheduler,
            std::make_shared<SimulatorCommands>(SimulatorCommands::Environment {
                SimctlInvoker(tools ? fake.xcrunPath() : fake.root() + "/no-such/xcrun") }),
            nullptr });
    }
    std::unique_ptr<VXStudioView> openWindow()
    {
        auto model = GlimmetDocument::startViewModel(
            std::make_shared<FakeRenderEngine>(), { scheduler, std::make_shared<FakeThumbnailQueue>() });
        VXStudioView::Environment environment;
        environment.scheduler = scheduler;
        auto studio = std::make_unique<VXStudioView>(model, nullptr, environment);
        studio->resize(1000, 700);
        studio->show();
        QApplication::processEvents();
        return studio;
    }
};

TEST_F(CaptureHookupTest, EveryWindowRegistersAnnouncementsButASimulatorKeepsOneAttachment)
{
    const int scans = AutoStartupManager::shared().scanCount();
    first = openWindow();
    second = openWindow();
    EXPECT_TRUE(AutoStartupManager::shared().isRunning());
    scheduler->runPending();
    // Starting the scanner scans once, and each window asks for one scan at once.
    EXPECT_EQ(AutoStartupManager::shared().scanCount(), scans + 3);

    OpenCaptureWidgetWindow::post({ "UDID-1", "iPhone 17 Pro" });
    OpenCaptureWidgetWindow::post({ "UDID-2", "iPhone Air" });
    OpenCaptureWidgetWindow::post({ "UDID-1", "iPhone 17 Pro" });
    // An object of another type is no announcement.
    NotificationCenter::defaultCenter().post(
        OpenCaptureWidgetWindow::notificationName(), nullptr, { { "object", QStringLiteral("UDID-3") } });
    const auto &manager = SharedCaptureWidgetWindowManager::shared();
    ASSERT_EQ(manager.attachments().size(), 2);
    EXPECT_EQ(manager.attachments()[1], (CaptureWidgetAttachment { "UDID-2", "iPhone Air" }));
    EXPECT_EQ(manager.currentAttachment()->simulatorUDID, "UDID-1");

    // Closing one of two windows stops the scanner for the application; the other window
    // still listens, and attachments outlive the window that registered them.
    first->handleDisappear();
    EXPECT_FALSE(AutoStartupManager::shared().isRunning());
    OpenCaptureWidgetWindow::post({ "UDID-4", "iPad Pro" });
    EXPECT_EQ(manager.attachments().size(), 3);
    second->handleDisappear();
    OpenCaptureWidgetWindow::post({ "UDID-5", "iPhone 16e" });
    EXPECT_EQ(manager.attachments().size(), 3);
}

// With automatic attachment off, or on a system without Xcode's tools, a window scans for nothing.
TEST_F(CaptureHookupTest, WithAutomaticAttachmentOffOrNoToolsNothingScansButAnnouncementsStillRegister)
{
    for (const bool tools : { true, false }) {
        SCOPED_TRACE(tools);
        SharedCaptureWidgetWindowManager::shared().reset();
        onASystemWithXcodesTools(tools);
        if (tools)
            UserDefaults::standard().setValue(CaptureAutoAttachment::key, false);
        else
            UserDefaults::standard().remove(CaptureAutoAttachment::key);
        const int scans = AutoStartupManager::shared().scanCount();
        first = openWindow();
        scheduler->runPending();
        EXPECT_FALSE(AutoStartupManager::shared().isRunning());
        EXPECT_EQ(AutoStartupManager::shared().scanCount(), scans);
        OpenCaptureWidgetWindow::post({ "UDID-1", "iPhone 17 Pro" });
        EXPECT_EQ(SharedCaptureWidgetWindowManager::shared().attachments().size(), 1);
        first.reset();
    }
}

} // namespace
