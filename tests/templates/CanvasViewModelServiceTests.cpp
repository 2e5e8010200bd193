/*
 * Drives the registry of canvas view models with a fake desktop, fake engines and a manual clock,
 * and checks which window is active and which engines were paused or resumed. A test registers
 * windows, then calls the service directly or fires the handlers the service gave to the fake
 * activation. The outcome is read from activeViewModel(), from the calls recorded by the engines
 * and from the captured log lines. Time moves only when a test advances the scheduler, so the
 * spacing of input pings can be tested exactly.
 */
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "platform/CaptureHost.h"
#include "platform/ManualScheduler.h"
#include "templates/CanvasViewModelService.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The desktop as a test sets it: which application is in front and whether this one is
// active; the handlers the registry installed, to fire by hand.
class FakeActivation final : public ApplicationActivation
{
public:
    bool isApplicationActive() const override { return active; }
    std::optional<Application> frontmostApplication() const override { return front; }
    std::optional<QString> ownBundleIdentifier() const override { return bundleIdentifier; }
    Cancellable observe(Handlers given) override
    {
        handlers = std::move(given);
        // The cancel action holds a bare pointer to this fake, so the fake must still exist when
        // it runs. Afterwards the handlers are empty and there is nothing left for a test to fire.
        return Cancellable([this] { handlers = {}; });
    }

    bool active = true;
    // In front by default is an application with the identifier ownBundleIdentifier() returns, so
    // a test that changes nothing has this application in front.
    std::optional<Application> front = Application { bundleIdentifier, QStringLiteral("Glimmet") };
    Handlers handlers;
};

const ApplicationActivation::Application simulator { QStringLiteral("com.apple.iphonesimulator"),
    QStringLiteral("Simulator") };
const ApplicationActivation::Application browser { QStringLiteral("org.example.browser"), QStringLiteral("Browser") };

// At file level because a Qt message handler is a plain function and cannot reach the fixture. It
// outlives each test, so SetUp() empties it.
QStringList logged;
void capture(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category) == QLatin1String("glimmet.templates.viewmodels"))
        logged << message;
}

class RegistryTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeActivation> activation = std::make_shared<FakeActivation>();
    std::shared_ptr<CanvasViewModelService> service
        = std::make_shared<CanvasViewModelService>(activation, scheduler->manualClock());
    struct Window {
        std::shared_ptr<FakeRenderEngine> engine;
        std::shared_ptr<VXCanvasViewModel> viewModel;
    };
    std::vector<Window> windows;
    // Declared last, so the handler goes in after the service is built and before SetUp() runs;
    // TearDown() puts the earlier one back.
    QtMessageHandler previous = qInstallMessageHandler(capture);

    void SetUp() override
    {
        logged.clear();
        for (int i = 0; i < 3; ++i) {
            // Each window gets an engine of its own, kept beside its view model, so that a pause
            // or resume can be traced to one window.
            auto engine = std::make_shared<FakeRenderEngine>();
            windows.push_back({ engine,
                GlimmetDocument::startViewModel(engine, { scheduler, std::make_shared<FakeThumbnailQueue>() }) });
        }
    }
    void TearDown() override { qInstallMessageHandler(previous); }

    const std::shared_ptr<VXCanvasViewModel> &vm(int i) const { return windows[std::size_t(i)].viewModel; }
    void registerWindow(int i) { service->registerViewModel(vm(i), windows[std::size_t(i)].engine); }
    void clearCalls()
    {
        for (auto &window : windows)
            window.engine->calls.clear();
    }
    // "resume", "pause" or "-" (untouched) for each window's engine since the last clear.
    QStringList engines() const
    {
        // Repeated calls are joined, so two resumes read "resume,resume" and fail against
        // "resume": an expected word also means it was told exactly once.
        QStringList states;
        for (const auto &window : windows)
            states << (window.engine->calls.isEmpty() ? QStringLiteral("-") : window.engine->calls.join(u','));
        return states;
    }
};

} // namespace

// Either the identifier or the name is enough to match. The bare name "simulator" is not.
TEST(CaptureHosts, AreTheSimulatorAndDeviceHub)
{
    EXPECT_TRUE(CaptureHost::isHostApp(QStringLiteral("com.apple.iphonesimulator"), std::nullopt));
    EXPECT_TRUE(CaptureHost::isHostApp(QStringLiteral("com.apple.dt.Devices"), std::nullopt));
    EXPECT_TRUE(CaptureHost::isHostApp(std::nullopt, QStringLiteral("iOS Simulator")));
    EXPECT_FALSE(CaptureHost::isHostApp(std::nullopt, QStringLiteral("simulator")));
    EXPECT_FALSE(CaptureHost::isHostApp(QStringLiteral("org.example"), QStringLiteral("Browser")));
    EXPECT_FALSE(CaptureHost::isHostApp(std::nullopt, std::nullopt));
}

TEST_F(RegistryTest, FollowsTheDecisionTable)
{
    struct Row {
        const char *trigger;
        // Both steps reach the service and the activation through the fixture, so they work on the
        // pair the loop makes for their row, not on the one present when the table is built.
        std::function<void()> arrange;
        std::function<void()> act;
        // Which window is active afterwards (-1: none) and what each engine was told.
        int active;
        QStringList engines;
    };
    // Window 2 is never registered here, so its "-" in each row shows that strangers' engines are
    // left alone. Two ways of losing focus differ: resigning main to another application clears
    // the active window, while the application resigning active pauses the engines of both
    // registered windows but keeps window 0 active. For example, unregistering window 0 while
    // window 1 remains pauses engine 0, resumes engine 1 and makes window 1 active.
    const std::vector<Row> rows {
        { "register into an empty registry", [] {}, [&] { registerWindow(0); }, 0, { "resume", "-", "-" } },
        { "register while one is active", [&] { registerWindow(0); }, [&] { registerWindow(1); }, 0,
            { "-", "-", "-" } },
        { "unregister the active one with others left", [&] { registerWindow(0), registerWindow(1); },
            [&] { service->unregisterViewModel(*vm(0)); }, 1, { "pause", "resume", "-" } },
        { "unregister the last one", [&] { registerWindow(0); }, [&] { service->unregisterViewModel(*vm(0)); }, -1,
            { "pause", "-", "-" } },
        { "unregister another one", [&] { registerWindow(0), registerWindow(1); },
            [&] { service->unregisterViewModel(*vm(1)); }, 0, { "-", "pause", "-" } },
        { "activate a new one", [&] { registerWindow(0), registerWindow(1); }, [&] { service->activate(vm(1)); }, 1,
            { "pause", "resume", "-" } },
        { "activate the active one", [&] { registerWindow(0), registerWindow(1); }, [&] { service->activate(vm(0)); },
            0, { "resume", "pause", "-" } },
        { "activate none", [&] { registerWindow(0); }, [&] { service->activate(nullptr); }, -1, { "pause", "-", "-" } },
        { "clear", [&] { registerWindow(0), registerWindow(1); }, [&] { service->clearActive(); }, -1,
            { "pause", "pause", "-" } },
        { "resign main with a capture host in front", [&] { registerWindow(0), activation->front = simulator; },
            [&] { service->handleWindowResignedMain(); }, 0, { "-", "-", "-" } },
        { "resign main with this application in front", [&] { registerWindow(0); },
            [&] { service->handleWindowResignedMain(); }, 0, { "-", "-", "-" } },
        { "resign main with another application in front", [&] { registerWindow(0), activation->front = browser; },
            [&] { service->handleWindowResignedMain(); }, -1, { "pause", "-", "-" } },
        { "resign main with none in front", [&] { registerWindow(0), activation->front.reset(); },
            [&] { service->handleWindowResignedMain(); }, -1, { "pause", "-", "-" } },
        { "a capture host activated", [&] { registerWindow(0), registerWindow(1); },
            [&] { activation->handlers.didActivateApplication(simulator); }, 0, { "resume", "pause", "-" } },
        { "another application activated", [&] { registerWindow(0); },
            [&] { activation->handlers.didActivateApplication(browser); }, 0, { "-", "-", "-" } },
        { "resigned active with a capture host in front",
            [&] { registerWindow(0), registerWindow(1), activation->front = simulator; },
            [&] { activation->handlers.didResignActive(); }, 0, { "resume", "pause", "-" } },
        { "resigned active otherwise", [&] { registerWindow(0), registerWindow(1), activation->front.reset(); },
            [&] { activation->handlers.didResignActive(); }, 0, { "pause", "pause", "-" } },
        { "became active with an active one", [&] { registerWindow(0), registerWindow(1); },
            [&] { activation->handlers.didBecomeActive(); }, 0, { "resume", "pause", "-" } },
        { "became active without: the last active comes back",
            [&] { registerWindow(0), registerWindow(1), service->activate(vm(1)), service->clearActive(); },
            [&] { activation->handlers.didBecomeActive(); }, 1, { "pause", "resume", "-" } },
        { "input while active restores", [&] { registerWindow(0), service->clearActive(); },
            [&] { activation->handlers.userInput(); }, 0, { "resume", "-", "-" } },
        { "input while inactive does nothing",
            [&] { registerWindow(0), service->clearActive(), activation->active = false; },
            [&] { activation->handlers.userInput(); }, -1, { "-", "-", "-" } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.trigger);
        // A fresh service per row keeps registrations and the last active window from leaking into
        // the next one. The windows are reused, which is why their recorded calls must be cleared.
        activation = std::make_shared<FakeActivation>();
        service = std::make_shared<CanvasViewModelService>(activation, scheduler->manualClock());
        row.arrange();
        scheduler->advance(1s);
        // Comes after the arrangement, whose own registrations and activations also call the
        // engines; only what the act causes may be compared.
        clearCalls();
        row.act();
        EXPECT_EQ(service->activeViewModel(), row.active < 0 ? nullptr : vm(row.active));
        EXPECT_EQ(engines(), row.engines);
    }
}

TEST_F(RegistryTest, InputPingsActAtMostEveryFifthOfASecond)
{
    registerWindow(0);
    service->clearActive();
    activation->handlers.userInput();
    EXPECT_EQ(service->activeViewModel(), vm(0));
    service->clearActive();
    // The ping at 100 ms is ignored and the one at 200 ms acts. So the limit is inclusive, and an
    // ignored ping does not restart the wait, or the last one would come only 100 ms after it.
    scheduler->advance(100ms);
    activation->handlers.userInput();
    EXPECT_FALSE(service->activeViewModel());
    scheduler->advance(100ms);
    activation->handlers.userInput();
    EXPECT_EQ(service->activeViewModel(), vm(0));
}

TEST_F(RegistryTest, TheRegistryHoldsItsWindowsUntilTheyUnregister)
{
    std::weak_ptr<VXCanvasViewModel> weak = vm(2);
    registerWindow(2);
    // Drops the fixture's own references to window 2, the last in the list, leaving the registry
    // to keep the view model alive.
    windows.pop_back();
    ASSERT_FALSE(weak.expired());
    // The locked pointer lasts until the call returns, so the view model cannot vanish while it is
    // being unregistered. That it has expired right after shows the registry kept no reference,
    // not even as its last active window.
    service->unregisterViewModel(*weak.lock());
    EXPECT_TRUE(weak.expired());
}

TEST_F(RegistryTest, ActivatingNoneKeepsTheLastActiveAndLogsNothing)
{
    registerWindow(0);
    registerWindow(1);
    service->activate(vm(1));
    logged.clear();
    service->activate(nullptr);
    EXPECT_TRUE(logged.isEmpty());
    // Window 1 must come back although window 0 was registered first, so the choice follows the
    // last activation and not the order of registration.
    service->handleAppBecameActive();
    EXPECT_EQ(service->activeViewModel(), vm(1));
}

// Every menu and sheet a window opens takes its focus: losing it to our own window or the
// simulator changes nothing, so the default log stays quiet about it.
TEST_F(RegistryTest, LosingFocusWithoutAChangeLogsNothingByDefault)
{
    registerWindow(0);
    logged.clear();
    // First this application is in front, then the simulator; neither may add a line. Qt passes a
    // handler only the messages its logging rules let through, so a line switched off by those
    // rules does not count.
    for (int i = 0; i < 3; ++i)
        service->handleWindowResignedMain();
    activation->front = simulator;
    service->handleWindowResignedMain();
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    EXPECT_EQ(service->activeViewModel(), vm(0));
}

TEST_F(RegistryTest, UnregisteringTheLastWindowLogsTheClearingAfterTheUnregistration)
{
    registerWindow(0);
    logged.clear();
    service->unregisterViewModel(*vm(0));
    // An assertion that ends the test, since the lines below index both entries.
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged[0].startsWith("[CanvasViewModelService] Unregistered viewModel: "));
    EXPECT_EQ(logged[1], "[CanvasViewModelService] Cleared active viewModel - all rendering paused");
}

TEST_F(RegistryTest, EveryAssignmentIsAnnouncedBeforeItHappens)
{
    std::vector<std::shared_ptr<VXCanvasViewModel>> seen;
    // The subscriber reads the service during the announcement and so sees the value about to be
    // replaced: none before registering, window 0 before activating window 1, window 1 before
    // clearing. Announced afterwards, the list would be window 0, window 1, none.
    Cancellable watch
        = service->activeViewModelWillChange().subscribe([&](bool) { seen.push_back(service->activeViewModel()); });
    registerWindow(0);
    // Window 1 was never registered here; activating it still makes it the active one.
    service->activate(vm(1));
    service->clearActive();
    EXPECT_EQ(seen, (std::vector<std::shared_ptr<VXCanvasViewModel>> { nullptr, vm(0), vm(1) }));
}
