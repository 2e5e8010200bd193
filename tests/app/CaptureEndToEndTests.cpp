// A capture as a user makes it on a machine with Xcode: both locations chosen in the
// Capture tab, a document window open, the Simulator in front, Space in the capture panel.
// The simulator is the scripted stand-in, the desktop's windows and its notification
// service are fakes; everything between them is the application's own.
#include "app/settings/UserPreferences.h"
#include "app/shell/AppNotifications.h"
#include "app/studio/VXStudioView.h"
#include "canvas/CanvasServices.h"
#include "canvas/CaptureAutoAttachment.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "capture/AutoStartupManager.h"
#include "capture/CaptureServices.h"
#include "capture/ModifiedCaptureWidgetContentView.h"
#include "capture/SecurityManager.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/SimulatorCommands.h"
#include "capture/ui/CaptureTab.h"
#include "capture/ui/CaptureWidgetPanel.h"
#include "capture/ui/SharedCaptureWidgetContentView.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/FileLocations.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/gui/FreedesktopNotificationSink.h"
#include "templates/CanvasViewModelService.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/capture/FakeHostApplications.h"
#include "tests/capture/FakeSimulator.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The environment variables of a home of its own, put back afterwards.
class CaptureTemporaryHome
{
public:
    // Saves each variable before clearing it, and keeps "not set" apart from "set but empty", as
    // the two must be restored differently. The XDG variables are cleared and not redirected: by
    // the XDG convention, an unset XDG_DATA_HOME falls back to .local/share under HOME, which then
    // lies in the temporary folder.
    explicit CaptureTemporaryHome(const QString &home)
    {
        for (const char *name : { "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME" }) {
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            qunsetenv(name);
        }
        qputenv("HOME", home.toUtf8());
    }
    ~CaptureTemporaryHome()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    // Plain pointers are enough for the names, since they are string literals and live as long as
    // the program.
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

// The device listing that the scripted simctl prints: a single available, booted device. Its UDID
// must match the one given to addDevice and the one expected in the panel's attachment.
const char *captureBootedDevice = R"({"devices": {"com.apple.CoreSimulator.SimRuntime.iOS-18-0": [
  {"udid": "E2E-UDID", "isAvailable": true, "state": "Booted", "name": "iPhone 16 Pro"}]}})";

class CaptureEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The notification travels over a real session bus, so without one the test is skipped and
        // not failed.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (the test command runs the suite under dbus-run-session)";
        ASSERT_TRUE(service.start());

        // These keys live in the standard defaults, which the whole test process shares. A
        // location or preferred simulator left by another test would let the capture tool start
        // before this test has chosen anything.
        for (const QString &key : { SecurityManager::xcodeBookmarkKey, SecurityManager::developerFolderBookmarkKey,
                 SharedCaptureWidgetWindowManager::preferredSimulatorKey })
            UserDefaults::standard().remove(key);
        SharedCaptureWidgetWindowManager::shared().reset();
        // A Mac's tools: a stand-in xcrun beside the fake Xcode's simctl.
        fake.installXcrun({ FakeSimulator::rule({ "**" }, 1) });
        AutoStartupManager::shared().configure({ nullptr,
            std::make_shared<SimulatorCommands>(SimulatorCommands::Environment { SimctlInvoker(fake.xcrunPath()) }) });

        QFile::remove(UserDefaults::filePathForSuite(suite));
        defaults = std::make_unique<UserDefaults>(suite);
        preferences = std::make_unique<UserPreferences>(*defaults);
        // The sink is the real one, so the message crosses the bus to the fake service. The
        // scheduler is the manual one, so the delay of a capture passes only when settle()
        // advances it.
        notifications = std::make_unique<AppNotifications>(
            *preferences, std::make_shared<FreedesktopNotificationSink>(), scheduler);
        // The user looks at the Simulator, not at Glimmet.
        notifications->isApplicationActive = [] { return false; };
        // As the application wires its capture notifications.
        previousServices = CaptureServices::install(
            { [this](const std::optional<QString> &name, const std::optional<QString> &language) {
                 notifications->postCaptureComplete(name, language);
             },
                {} });
    }
    // The window goes first, while the managers and services it was using are still configured.
    // The shared managers are then closed and emptied, and the capture callback is replaced before
    // the notifications it calls are reset. The preferences and defaults follow in the reverse of
    // the order they were built.
    void TearDown() override
    {
        studio.reset();
        SharedCaptureWidgetWindowManager::shared().closeAllWidgets();
        SharedCaptureWidgetWindowManager::shared().configure({});
        AutoStartupManager::shared().configure({});
        CaptureServices::install(previousServices);
        for (const QString &key : { SecurityManager::xcodeBookmarkKey, SecurityManager::developerFolderBookmarkKey,
                 CaptureAutoAttachment::key, SharedCaptureWidgetWindowManager::preferredSimulatorKey })
            UserDefaults::standard().remove(key);
        notifications.reset();
        preferences.reset();
        defaults.reset();
        QFile::remove(UserDefaults::filePathForSuite(suite));
    }
    // Main-thread work of the real clock and of the window's manual one.
    bool settle(const std::function<bool()> &condition)
    {
        // Two clocks are in play: spinning lets real events and processes make progress, while
        // each check also moves the manual clock by 50 ms. Three checks make 150 ms of manual
        // time, however long they really took. The condition is tested after the advance, so it
        // sees work that has just become due.
        return TestSupport::spinUntil([&] {
            scheduler->advance(std::chrono::milliseconds(50));
            return condition();
        });
    }

    const QString suite = QStringLiteral("capture-end-to-end-test");
    QTemporaryDir homeFolder;
    // Declared after the folder it points to and before the members that follow, so the
    // environment is switched before those are built and restored after they are gone, while the
    // folder still exists.
    CaptureTemporaryHome home { homeFolder.path() };
    FakeSimulator fake;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeHostApplications> hosts = std::make_shared<FakeHostApplications>();
    FakeNotificationService service { QStringLiteral("capture-notifications") };
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<UserPreferences> preferences;
    std::unique_ptr<AppNotifications> notifications;
    CaptureServices previousServices;
    // The window services' registry, as the application installs it.
    ScopedServices<CanvasServices> registry { [](CanvasServices &services) {
        services.activeViewModels = CanvasViewModelService::shared();
    } };
    std::unique_ptr<VXStudioView> studio;

private:
};

} // namespace

TEST_F(CaptureEndToEnd, SpaceInThePanelPutsTheSimulatorsScreenIntoCaptureOneAndTellsTheDesktop)
{
    // Runs the whole path in the order a user would: choose locations, enable the tool, show the
    // panel, open a document, press Space. Each stage waits for the state that the next one needs.
    fake.addDevice("E2E-UDID");
    QJsonObject png = FakeSimulator::rule({ "io", "*", "screenshot", "*" });
    // An unusual size and a flat colour make the picture recognisable when it is read back from
    // the artboard's image at the end.
    png["png"] = QJsonObject { { "arg", -1 }, { "width", 1179 }, { "height", 2556 }, { "color", "#2266aa" } };
    fake.installDirect({ FakeSimulator::rule({ "list", "devices", "-j" }, 0, captureBootedDevice),
        FakeSimulator::rule({ "io", "*", "enumerate" }, 1), png });

    // Settings, Capture: the user picks the Developer folder and Xcode, then turns the tool on.
    CaptureTab tab({ [this](QWidget *, const QString &) { return std::optional(fake.developerFolder()); },
                       [this](QWidget *, const QString &) { return std::optional(fake.xcodePath()); }, {} },
        scheduler, CaptureToolDiagnostics::Environment { scheduler, hosts, nullptr, nullptr, nullptr, nullptr });
    tab.show();
    // The choosers given to the tab return the fake's paths at once, so no dialog opens. Both
    // locations must be chosen before the tool can be enabled.
    tab.selectDeveloperFolder();
    tab.selectXcodeApp();
    QCheckBox *enable = nullptr;
    for (auto *box : tab.findChildren<QCheckBox *>()) {
        // The box is looked up by its accessible name, so the test does not depend on its position
        // among the tab's other check boxes.
        if (box->accessibleName() == "Enable Capture Tool")
            enable = box;
    }
    ASSERT_TRUE(enable);
    ASSERT_TRUE(tab.canEnableCaptureTool());
    // Changing the check state emits the box's signals as a click would, and the next line
    // confirms that the choice reached the setting.
    enable->setChecked(true);
    EXPECT_TRUE(CaptureAutoAttachment::isEnabled());

    // The application's one panel, beside the Simulator's window on the fake desktop.
    auto &windows = SharedCaptureWidgetWindowManager::shared();
    windows.configure({ scheduler, hosts, [] { return std::make_unique<SharedCaptureWidgetContentView>(); } });
    // The number 42 ties the running application to its window; with different numbers the window
    // would belong to some other process.
    hosts->running = { FakeHostApplications::simulatorApp(42) };
    hosts->windows = std::vector { FakeHostApplications::window(42) };

    // A document window: it makes its document the active one and asks the start-up to scan.
    auto viewModel = GlimmetDocument::startViewModel(std::make_shared<FakeRenderEngine>(), { scheduler, nullptr });
    VXStudioView::Environment environment;
    environment.scheduler = scheduler;
    studio = std::make_unique<VXStudioView>(viewModel, nullptr, environment);
    studio->resize(1000, 700);
    studio->show();
    // Attaching takes several asynchronous steps, so the test waits for it. The ASSERT also guards
    // the next line, which dereferences the optional.
    ASSERT_TRUE(settle([&] { return windows.currentAttachment().has_value(); }));
    EXPECT_EQ(windows.currentAttachment()->simulatorUDID, "E2E-UDID");
    // Brings the Simulator to the front on the fake desktop, as it is when a user takes a capture
    // from the panel.
    hosts->activateFromOutside(FakeHostApplications::simulatorApp(42));
    auto *shared = dynamic_cast<SharedCaptureWidgetContentView *>(windows.panel());
    ASSERT_TRUE(shared);
    // The window having an attachment does not mean that its content shows it yet. The panel
    // pointer is tested first because it may still be null during the wait.
    ASSERT_TRUE(settle([&] { return shared->panel() && shared->panel()->content()->attachment.isAttached; }));
    CaptureWidgetPanel *panel = shared->panel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->content()->xcodeURLCached);

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Sent straight to the panel and handled before the call returns, so the key arrives without
    // the panel needing keyboard focus from the window system.
    QApplication::sendEvent(panel, &space);
    std::shared_ptr<VXArtboard> captured;
    ASSERT_TRUE(settle([&] {
        // The artboard can exist before its picture does, so all the conditions are checked in
        // turn: the name, then a model, and only then the image address of the first model.
        for (const auto &board : viewModel->artboards()) {
            if (board->name() == "Capture 1" && !board->models().empty() && board->models().front()->screenImageURL())
                captured = board;
        }
        return captured != nullptr;
    }));

    // The device shows the stand-in's picture, and the screenshot stays in the home's folder.
    const QImage screen(captured->models().front()->screenImageURL()->toLocalFile());
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(screen.size(), QSize(1179, 2556));
    // The middle of the picture: half of 1179 is 589.5, taken as 590, and half of 2556 is 1278.
    EXPECT_EQ(screen.pixelColor(590, 1278).name(), "#2266aa");
    EXPECT_TRUE(FileLocations::capturedScreenshots().startsWith(homeFolder.path()));
    // Exactly one file shows that a single key press made a single capture, and that it was stored
    // in the temporary home.
    EXPECT_EQ(QDir(FileLocations::capturedScreenshots()).entryList({ "*.png" }, QDir::Files).size(), 1);

    // The artboard can be complete before the message is due, so this waits again and lets the
    // manual clock pass the delivery delay.
    ASSERT_TRUE(settle([&] { return !service.shown.empty(); }));
    EXPECT_EQ(service.shown[0].summary, "Screenshot captured 👍");
    // The name is taken from the captured artboard, which ties the message to this capture, while
    // "Default" is the fallback for a capture without a localization.
    EXPECT_EQ(service.shown[0].body, "Artboard: " + captured->displayTitle() + "  Localization: Default");
}
