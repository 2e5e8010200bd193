#include "../../canvas/editing/EditingSupport.h"
#include "../FakeSimulator.h"
#include "capture/CaptureServices.h"
#include "capture/ModifiedCaptureWidgetContentView.h"
#include "capture/SecurityManager.h"
#include "capture/SecurityScopedAccess.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/ui/CaptureWidgetPanel.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>

namespace {

class CaptureWidgetPanelTest : public EditingTest
{
protected:
    void SetUp() override
    {
        qputenv("APP_SANDBOX_CONTAINER_ID", "test");
        SharedCaptureWidgetWindowManager::shared().reset();
        UserDefaults::standard().remove(SharedCaptureWidgetWindowManager::preferredSimulatorKey);
        fake.addDevice("SIM-1");
        QJsonObject png = FakeSimulator::rule({ "io", "*", "screenshot", "*" });
        png["png"] = QJsonObject { { "arg", -1 }, { "width", 1179 }, { "height", 2556 }, { "color", "#2266aa" } };
        fake.installDirect({ FakeSimulator::rule({ "io", "*", "enumerate" }, 1), png });
        // The user chose both locations in the Capture tab.
        QDir().mkpath(fake.developerFolder());
        SecurityManager::shared().saveBookmark(fake.xcodePath(), SecurityManager::xcodeBookmarkKey);
        SecurityManager::shared().saveBookmark(fake.developerFolder(), SecurityManager::developerFolderBookmarkKey);
        previous = CaptureServices::install(
            { [this](const std::optional<QString> &name, const std::optional<QString> &) { notified << name; }, {} });
    }
    void TearDown() override
    {
        CaptureServices::install(previous);
        SharedCaptureWidgetWindowManager::shared().reset();
        qunsetenv("APP_SANDBOX_CONTAINER_ID");
    }
    void pressSpace(QWidget &panel)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(&panel, &press);
    }

    FakeSimulator fake;
    QTemporaryDir screenshots;
    CaptureServices previous;
    QList<std::optional<QString>> notified;
};

} // namespace

TEST_F(CaptureWidgetPanelTest, SpaceCapturesIntoANewArtboard)
{
    auto &windows = SharedCaptureWidgetWindowManager::shared();
    windows.registerAttachment({ "SIM-1", "iPhone 16" });
    auto content = ModifiedCaptureWidgetContentView::make(*windows.currentAttachment(),
        { scheduler,
            std::make_shared<SimulatorCommands>(
                SimulatorCommands::Environment { SimctlInvoker(fake.xcrunPath()), screenshots.path() }),
            [this] { return vm; }, [](std::function<void()> work) { work(); } });
    content->observeCaptureRequests();
    content->resolveSettings();
    ASSERT_TRUE(content->xcodeURLCached && content->developerURLCached);
    auto owned = std::make_unique<CaptureWidgetPanel>(content);
    CaptureWidgetPanel &panel = *owned;
    panel.show();

    // Detached: Space is taken but captures nothing.
    pressSpace(panel);
    scheduler->runPending();
    EXPECT_TRUE(vm->artboards().empty());

    windows.updateAttachment("SIM-1", true, "Attached to iPhone 16");
    content->attachment = *windows.currentAttachment();
    EXPECT_EQ(panel.captureButtonText(), "Capture");
    pressSpace(panel);
    scheduler->runPending();
    ASSERT_EQ(vm->artboards().size(), 1u);
    const auto board = vm->artboards()[0];
    EXPECT_EQ(board->name(), "Capture 1");
    ASSERT_TRUE(settle([&] { return !board->models().empty() && board->models().front()->screenImageURL(); }));
    const QImage shown(board->models().front()->screenImageURL()->toLocalFile());
    EXPECT_FALSE(shown.isNull());
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified[0], board->displayTitle());
    EXPECT_EQ(panel.captureButtonText(), "Added");

    // The content ends the access its grants kept.
    const QString xcode = *content->xcodeURLCached;
    EXPECT_EQ(SecurityScopedAccess::runningCount(xcode), 1);
    owned.reset();
    content.reset();
    EXPECT_EQ(SecurityScopedAccess::runningCount(xcode), 0);
}
