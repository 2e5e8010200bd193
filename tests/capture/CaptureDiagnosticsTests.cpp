/*
 * Tests the capture tool's diagnosis from three sides: how a health record turns into a status and
 * message, how a whole check runs against a fake simulator and a hand-driven clock, and how the
 * folder bookmarks behind it are resolved. A check goes from the granted folders through simulator
 * discovery to the attachment, then publishes a health record and a text report. The state
 * involved is partly process-wide (user defaults, singletons, an environment variable), so the
 * fixture clears it before a case and unhooks the startup manager afterwards.
 */
#include "FakeHostApplications.h"
#include "FakeSimulator.h"
#include "canvas/CaptureAutoAttachment.h"
#include "canvas/SecurityScopedBookmark.h"
#include "canvas/ports/ActiveViewModelProviding.h"
#include "capture/AutoStartupManager.h"
#include "capture/CaptureToolDiagnostics.h"
#include "capture/SecurityManager.h"
#include "capture/SecurityScopedAccess.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/SimctlLog.h"
#include "capture/SimulatorCommands.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

using Status = CaptureToolHealth::Status;

// A healthy chain; each case breaks one link.
CaptureToolHealth healthyChain()
{
    // currentDeviceID has to be one of bootedDeviceIDs for the chain to count as attached; both
    // say U1 here, and the case with U9 breaks just that match while isAttached stays true.
    CaptureToolHealth h;
    h.hasProject = true;
    h.bootedDeviceIDs = { "U1" };
    h.hostName = "Simulator";
    h.hostRunning = true;
    h.hostWindowCount = 1;
    h.windowScanAvailable = true;
    h.hostFrontmost = true;
    h.currentDeviceID = QString("U1");
    h.isAttached = true;
    h.panelExists = true;
    h.panelVisible = true;
    return h;
}

// Hands the check whatever model a test stores. The null default means that no project is open,
// and willChange is never fired here, so the tests set model before they start a check.
class FakeActiveModels : public ActiveViewModelProviding
{
public:
    std::shared_ptr<VXCanvasViewModel> model;
    Subject<bool> willChange;
    std::shared_ptr<VXCanvasViewModel> activeViewModel() const override { return model; }
    Subject<bool> &activeViewModelWillChange() override { return willChange; }
};

// The members are built before SetUp runs, so the scheduler and the fake's paths exist when the
// startup manager is configured with them. That manager is a singleton that outlives the fixture,
// which is why TearDown has to replace its environment: it would otherwise keep this case's
// scheduler and paths for the next test.
class CaptureDiagnosticsTest : public ::testing::Test
{
protected:
    // The check only asks whether a project is open, so it gets a handle that owns and
    // shows nothing (an aliasing pointer, never dereferenced).
    static std::shared_ptr<VXCanvasViewModel> openProject()
    {
        // The address of a static is never null and stays valid for the whole run, so the handle
        // tests true. Aliasing an empty shared_ptr leaves no control block, so nothing is ever
        // deleted through it.
        static int project;
        return std::shared_ptr<VXCanvasViewModel>(
            std::shared_ptr<void>(), reinterpret_cast<VXCanvasViewModel *>(&project));
    }

protected:
    void SetUp() override
    {
        // These values are process-wide and outlast a case. Without the removal, folders granted
        // by one test would still count in the next, and the switch that SwitchedOffChecksNothing
        // turns off would stay off.
        UserDefaults::standard().remove(SecurityManager::xcodeBookmarkKey);
        UserDefaults::standard().remove(SecurityManager::developerFolderBookmarkKey);
        UserDefaults::standard().remove(CaptureAutoAttachment::key);
        SharedCaptureWidgetWindowManager::shared().reset();
        // macOS sets this variable for sandboxed apps. With it set, the tests expect simctl to be
        // called directly from the granted Xcode instead of through xcrun.
        qputenv("APP_SANDBOX_CONTAINER_ID", "test");
        // A Mac's tools: xcrun is there, though the sandbox never runs it.
        fake.installXcrun({ FakeSimulator::rule({ "**" }, 1) });
        // The last entry runs background work at once on the calling thread, so the outcome never
        // depends on thread timing.
        AutoStartupManager::shared().configure({ scheduler,
            std::make_shared<SimulatorCommands>(SimulatorCommands::Environment { SimctlInvoker(fake.xcrunPath()) }),
            nullptr, [](std::function<void()> work) { work(); } });
    }
    void TearDown() override
    {
        AutoStartupManager::shared().configure({});
        SharedCaptureWidgetWindowManager::shared().reset();
        qunsetenv("APP_SANDBOX_CONTAINER_ID");
    }

    // Reproduces the state after a user has picked both folders. Only the folders themselves are
    // made, so access is granted but there is no simctl to run until a test calls installDirect.
    void grant()
    {
        QDir().mkpath(fake.xcodePath());
        QDir().mkpath(fake.developerFolder());
        SecurityManager::shared().saveBookmark(fake.xcodePath(), SecurityManager::xcodeBookmarkKey);
        SecurityManager::shared().saveBookmark(fake.developerFolder(), SecurityManager::developerFolderBookmarkKey);
    }

    std::unique_ptr<CaptureToolDiagnostics> makeDiagnostics()
    {
        // The scheduler, hosts and models are shared with the fixture and not copied, so a test
        // can still change them after the diagnostics object exists.
        return std::make_unique<CaptureToolDiagnostics>(
            CaptureToolDiagnostics::Environment { scheduler, hosts, models, nullptr, nullptr, nullptr });
    }

    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeHostApplications> hosts = std::make_shared<FakeHostApplications>();
    std::shared_ptr<FakeActiveModels> models = std::make_shared<FakeActiveModels>();
    FakeSimulator fake;
};

} // namespace

// Each case damages a fresh healthy chain and compares the resulting status and text. Breaking one
// link pins its message; breaking two also pins which of them is reported. The last case breaks
// nothing and proves that the starting chain really is ready.
TEST(CaptureToolHealthStatus, FirstBrokenLinkDecides)
{
    struct Case {
        const char *name;
        std::function<void(CaptureToolHealth &)> breakIt;
        Status status;
        QString message;
    };
    const std::vector<Case> cases = {
        { "discovery error",
            [](auto &h) {
                // The project is taken away as well, so this case passes only if a discovery error
                // outranks a missing project.
                h.discoveryError = QString("simctl/xcrun not available");
                h.hasProject = false;
            },
            Status::needsAttention, "simctl/xcrun not available" },
        { "files",
            [](auto &h) {
                // healthyChain leaves this field at its default, so the ready case also relies on
                // that default meaning accessible.
                h.simulatorFilesAccessible = false;
                h.hasProject = false;
            },
            Status::needsAttention,
            "Simulators were found, but their files aren’t accessible in the selected Developer folder. Select your "
            "Library/Developer folder again below." },
        { "no project", [](auto &h) { h.hasProject = false; }, Status::waiting,
            "Open a Glimmet project to use the Capture Tool." },
        { "no device", [](auto &h) { h.bootedDeviceIDs.clear(); }, Status::waiting,
            "Start a simulated device in Simulator. A connected physical device does not enable the Capture Tool." },
        { "no host", [](auto &h) { h.hostRunning = false; }, Status::waiting,
            "Open Simulator to show your simulator." },
        { "no window list", [](auto &h) { h.windowScanAvailable = false; }, Status::needsAttention,
            "Glimmet couldn’t read the window list. Check Again, or copy the details for support." },
        { "no window", [](auto &h) { h.hostWindowCount = 0; }, Status::waiting,
            "Bring a Simulator window onto this desktop. Check other Spaces or minimized windows." },
        { "not attached", [](auto &h) { h.isAttached = false; }, Status::needsAttention,
            "A simulator is running, but the Capture Tool couldn’t attach. Check Again, or copy the details for "
            "support." },
        { "attached to a gone device", [](auto &h) { h.currentDeviceID = QString("U9"); }, Status::needsAttention,
            "A simulator is running, but the Capture Tool couldn’t attach. Check Again, or copy the details for "
            "support." },
        { "host behind",
            [](auto &h) {
                // With Simulator in the background a hidden panel is expected, so the two together
                // give waiting. The next case hides the panel while Simulator is in front, and
                // that needs attention.
                h.hostFrontmost = false;
                h.panelVisible = false;
            },
            Status::waiting,
            "The Capture Tool is attached. Focus Simulator to show it; it stays hidden while Settings is active." },
        { "panel hidden", [](auto &h) { h.panelVisible = false; }, Status::needsAttention,
            "The Capture Tool is attached, but its window is hidden. Check Again, or copy the details for support." },
        { "ready", [](auto &) {}, Status::ready, "The Capture Tool is attached and ready to capture." },
    };
    for (const Case &c : cases) {
        CaptureToolHealth h = healthyChain();
        c.breakIt(h);
        const auto [status, message] = h.statusMessage();
        // All cases share one test, so the name tells which one failed, and EXPECT lets the others
        // still run.
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
}

TEST_F(CaptureDiagnosticsTest, AnXcodeWithoutItsSimulatorToolIsTheDiscoveryError)
{
    grant();
    models->model = openProject();
    auto diagnostics = makeDiagnostics();
    bool done = false;
    // This only starts the check; done stays false until the scheduler has run the work.
    diagnostics->runCheck([&] { done = true; });
    scheduler->runPending();
    ASSERT_TRUE(done);
    ASSERT_TRUE(diagnostics->health());
    // The fake Xcode holds no simulator tool.
    EXPECT_EQ(diagnostics->health()->discoveryError,
        "The selected Xcode doesn’t contain accessible simulator tools. Select a complete Xcode installation below.");
    // The startup manager keeps the raw tool error, and the report repeats it for support, while
    // the health record carries a sentence the user can act on.
    EXPECT_EQ(AutoStartupManager::shared().lastDiscoveryError(),
        "Error running simctl list devices (Code: 127). "
        "Stderr: simctl not executable in selected Xcode path");
    // Splitting the report allows whole lines to be compared, so a label with extra text after its
    // value would fail. The status has to come first and the panel line last.
    const QStringList lines = diagnostics->details().split('\n');
    EXPECT_EQ(lines.value(0), "Capture Tool: needsAttention");
    EXPECT_TRUE(lines.contains("Selected Xcode: " + fake.xcodePath()));
    EXPECT_TRUE(lines.contains("Simulator tool executable: false"));
    EXPECT_TRUE(lines.contains("Developer folder: " + fake.developerFolder()));
    // Discovery failed, so no device is known: the label stays in the report with an empty value
    // after its space.
    EXPECT_TRUE(lines.contains("Booted simulators: "));
    EXPECT_TRUE(lines.contains("Discovery error: Error running simctl list devices (Code: 127). Stderr: simctl not "
                               "executable in selected Xcode path"));
    // The time comes from the manual clock and not from the system, so the exact text can be
    // compared.
    EXPECT_TRUE(lines.contains("Checked: 2026-01-01T00:00:00Z"));
    // The system is named for what it is, never as macOS.
    EXPECT_TRUE(lines.contains("System: " + QSysInfo::prettyProductName()));
    EXPECT_FALSE(diagnostics->details().contains("macOS"));
    EXPECT_TRUE(lines.contains("Current target: None [None]"));
    EXPECT_EQ(lines.last(), "Panel visible: false");
    // Access to the granted folders must be ended on the failure path too. The count covers the
    // whole process, so a leak here would also upset later tests.
    EXPECT_EQ(SecurityScopedAccess::runningCount(), 0);
    EXPECT_FALSE(diagnostics->isChecking());
}

TEST_F(CaptureDiagnosticsTest, WaitsUpToFifteenTimesForAnAttachment)
{
    grant();
    // One available, booted device. Its name and udid come back in the report below as iPhone
    // [U1].
    fake.installDirect({ FakeSimulator::rule({ "list", "devices", "-j" }, 0,
        R"({"devices": {"iOS-18-0": [{"udid": "U1", "isAvailable": true, "state": "Booted", "name": "iPhone"}]}})") });
    QDir().mkpath(fake.xcodePath() + "/Contents/Developer/Applications/Simulator.app");
    fake.addDevice("U1");
    models->model = openProject();
    hosts->running = { FakeHostApplications::simulatorApp() };
    hosts->windows = std::vector { FakeHostApplications::window(42) };
    auto diagnostics = makeDiagnostics();
    bool done = false;
    diagnostics->runCheck([&] { done = true; });
    scheduler->runPending();
    EXPECT_FALSE(done);
    EXPECT_TRUE(diagnostics->isChecking());
    // The scan ends after its one announcement's 0.1 s pause, then 15 waits of 0.1 s.
    scheduler->advance(Clock::fromSeconds(1.55));
    EXPECT_FALSE(done);
    // The check needs 0.1 + 15 × 0.1 = 1.6 s. At 1.55 s the last wait is still open, and this step
    // to 1.65 s passes its end; the margin of 0.05 s on both sides keeps rounding from deciding
    // the result.
    scheduler->advance(Clock::fromSeconds(0.1));
    ASSERT_TRUE(done);
    EXPECT_EQ(diagnostics->health()->statusMessage().second,
        "A simulator is running, but the Capture Tool couldn’t attach. Check Again, or copy the details for support.");
    EXPECT_EQ(diagnostics->health()->hostName, "Simulator");
    // The newlines around the text make it match a complete line in the middle of the report.
    EXPECT_TRUE(diagnostics->details().contains("\nBooted simulators: iPhone [U1]\n"));
    EXPECT_TRUE(diagnostics->details().contains("\nRunning hosts: Simulator | com.apple.iphonesimulator | "
                                                "/Applications/Simulator.app\n"));
    EXPECT_EQ(SecurityScopedAccess::runningCount(), 0);

    // Reset during the waits: the check stops without publishing.
    bool second = false;
    diagnostics->runCheck([&] { second = true; });
    scheduler->runPending();
    // 0.35 s is well short of the 1.6 s a full run takes, so the reset arrives while waits are
    // still left.
    scheduler->advance(Clock::fromSeconds(0.35));
    diagnostics->resetCheck();
    // The reset acts at once, with no scheduler run, and also clears the health and report that
    // the first check had published.
    EXPECT_FALSE(diagnostics->isChecking());
    EXPECT_FALSE(diagnostics->health());
    EXPECT_TRUE(diagnostics->details().isEmpty());
    // Longer than a whole check, so a wait that had survived the reset would have set lastChecked
    // by now.
    scheduler->advance(Clock::fromSeconds(3));
    EXPECT_FALSE(diagnostics->lastChecked());
    // With no health record there is nothing to report on, so a refresh must leave the details
    // empty.
    diagnostics->refreshSupportReport();
    EXPECT_TRUE(diagnostics->details().isEmpty());
}

TEST_F(CaptureDiagnosticsTest, SwitchedOffChecksNothing)
{
    UserDefaults::standard().setValue(CaptureAutoAttachment::key, false);
    auto diagnostics = makeDiagnostics();
    bool done = false;
    // The completion is called inside runCheck, before the scheduler has run anything, so a caller
    // waiting for it is not left hanging when the tool is off.
    diagnostics->runCheck([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(diagnostics->isChecking());
    EXPECT_FALSE(diagnostics->health());
}

// Takes one key through its states in turn: missing, freshly saved, stale and unusable. The steps
// build on each other, since calls and log keep growing. There is no fixture here, so the test
// clears the key itself.
TEST(SecurityManagerBookmarks, ResolveRefreshAndRemove)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("Xcode.app");
    QDir().mkpath(target);
    auto &defaults = UserDefaults::standard();
    auto &security = SecurityManager::shared();
    const QString key = SecurityManager::xcodeBookmarkKey;
    defaults.remove(key);
    // The count is needed next to the value: a nullopt in got could also mean that the completion
    // never ran.
    int calls = 0;
    std::optional<QString> got;
    auto completion = [&](std::optional<QString> path) {
        ++calls;
        got = path;
    };

    EXPECT_EQ(security.resolveXcodeURL(), std::nullopt);
    security.resolveBookmark(key, completion);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, std::nullopt);

    security.saveBookmark(target, key);
    // The result is compared with the canonical path, because a temporary folder may itself be
    // reached through a link.
    const auto resolved = security.resolveXcodeURL();
    ASSERT_EQ(resolved, QFileInfo(target).canonicalFilePath());
    // resolveXcodeURL begins access on behalf of its caller, who has to end it with stop. Without
    // the stop below, the final count of 0 would fail.
    EXPECT_EQ(SecurityScopedAccess::runningCount(*resolved), 1);
    SecurityScopedAccess::stop(*resolved);

    // Stale: the saved path now leads elsewhere.
    const QString link = dir.filePath("Link.app");
    const QString other = dir.filePath("Other.app");
    QDir().mkpath(other);
    ASSERT_TRUE(QFile::link(target, link));
    // Written by hand so that the stored path is the link itself. It resolves to Xcode.app, and
    // that difference between stored and resolved path is what makes the bookmark stale.
    defaults.setValue(key, QByteArray(R"({"version":1,"path":")" + link.toUtf8() + R"("})"));
    QStringList log;
    SimctlLog::setListener([&](const QString &l) { log << l; });
    security.resolveBookmark(key, completion);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(got, QFileInfo(target).canonicalFilePath());
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].endsWith("is stale. Attempting to refresh."));
    EXPECT_EQ(log[1], "Successfully refreshed stale bookmark for key: xcodeBookmarkKey");
    // The refresh has written a new bookmark under the same key, so reading it back is no longer
    // stale.
    EXPECT_FALSE(SecurityScopedBookmark::resolve(defaults.dataValue(key))->isStale);

    // Unusable data: kept by the plain resolve, removed by the refreshing one.
    defaults.setValue(key, QByteArray("garbage"));
    EXPECT_EQ(security.resolveXcodeURL(), std::nullopt);
    EXPECT_TRUE(defaults.contains(key));
    security.resolveBookmark(key, completion);
    // The listener is process-wide and refers to the local log, so it has to be taken off before
    // log goes out of scope.
    SimctlLog::setListener({});
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(got, std::nullopt);
    EXPECT_FALSE(defaults.contains(key));
    EXPECT_TRUE(log.last().startsWith("Error resolving bookmark for key 'xcodeBookmarkKey': "));
    // Unlike resolveXcodeURL, resolveBookmark leaves no access open: it found a path in the stale
    // step, nothing was stopped after that, and the count is still 0.
    EXPECT_EQ(SecurityScopedAccess::runningCount(), 0);
}
