/*
 * Works out whether the capture panel can be used, and if not, what stands in the way, as one
 * status with a message and as a plain-text report. runCheck() re-reads the configuration, lets
 * discovery scan, and has waitForAttachment() look repeatedly until publish() stamps the time and
 * builds the report. Each check has its own token in m_checkID; a callback whose token is no
 * longer current ends without publishing. makeHealth() reads live state on each call, while the
 * Xcode and folder details remain as refreshConfiguration() last stored them.
 */
#include "capture/CaptureToolDiagnostics.h"

#include "canvas/CaptureAutoAttachment.h"
#include "canvas/ports/ActiveViewModelProviding.h"
#include "capture/AutoStartupManager.h"
#include "capture/PropertyList.h"
#include "capture/SecurityManager.h"
#include "capture/SecurityScopedAccess.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "platform/ApplicationActivation.h"
#include "platform/CaptureHost.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTimeZone>

namespace {

// At 0.1 s per wait this allows about 1.5 s, with up to 16 looks counting the first.
constexpr int maxAttachmentWaits = 15;

QString diagnosticsBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Returns "Unknown" for an unreadable file, a file that isn't a dictionary, a missing key and a
// value that isn't a string, so the report has text to show in each case.
QString xcodeInfoString(const QString &xcodePath, const QString &key)
{
    const auto plist = PropertyList::readFile(QDir(xcodePath).filePath(QStringLiteral("Contents/Info.plist")));
    if (plist && plist->metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariant v = plist->toMap().value(key);
        if (v.metaType() == QMetaType::fromType<QString>())
            return v.toString();
    }
    return QStringLiteral("Unknown");
}

} // namespace

// The first condition that isn't met decides, so the order is a ranking. With neither a project
// nor a booted device, the user is told to open a project first. A new condition has to go where
// its advice makes sense given that those above it hold.
std::pair<CaptureToolHealth::Status, QString> CaptureToolHealth::statusMessage() const
{
    const QString &host = hostName;
    if (discoveryError)
        return { Status::needsAttention, *discoveryError };
    // makeHealth() clears this only for a simulator it has found, which is why the message can say
    // that simulators were found.
    if (!simulatorFilesAccessible)
        return { Status::needsAttention,
            QCoreApplication::translate("CaptureToolHealth",
                "Simulators were found, but their files aren’t accessible in the selected Developer folder. Select "
                "your Library/Developer folder again below.") };
    if (!hasProject)
        return { Status::waiting,
            QCoreApplication::translate("CaptureToolHealth", "Open a Glimmet project to use the Capture Tool.") };
    if (bootedDeviceIDs.isEmpty())
        return { Status::waiting,
            QCoreApplication::translate("CaptureToolHealth",
                "Start a simulated device in %1. A connected physical device does not enable the Capture Tool.")
                .arg(host) };
    if (!hostRunning)
        return { Status::waiting,
            QCoreApplication::translate("CaptureToolHealth", "Open %1 to show your simulator.").arg(host) };
    // Has to precede the window count: an unreadable list also leaves no windows counted, and the
    // advice to bring a window forward would then mislead.
    if (!windowScanAvailable)
        return { Status::needsAttention,
            QCoreApplication::translate("CaptureToolHealth",
                "Glimmet couldn’t read the window list. Check Again, or copy the details for support.") };
    if (hostWindowCount == 0)
        return { Status::waiting,
            QCoreApplication::translate(
                "CaptureToolHealth", "Bring a %1 window onto this desktop. Check other Spaces or minimized windows.")
                .arg(host) };
    // The device id is compared with the booted ones as well, so an attachment left over from a
    // device that has since shut down doesn't pass.
    if (!panelExists || !isAttached || !currentDeviceID || !bootedDeviceIDs.contains(*currentDeviceID))
        return { Status::needsAttention,
            QCoreApplication::translate("CaptureToolHealth",
                "A simulator is running, but the Capture Tool couldn’t attach. Check Again, or copy the details for "
                "support.") };
    // Tested before visibility because the panel is expected to be hidden while the host isn't in
    // front; only after this does a hidden panel count as a problem.
    if (!hostFrontmost)
        return { Status::waiting,
            QCoreApplication::translate("CaptureToolHealth",
                "The Capture Tool is attached. Focus %1 to show it; it stays hidden while Settings is active.")
                .arg(host) };
    if (!panelVisible)
        return { Status::needsAttention,
            QCoreApplication::translate("CaptureToolHealth",
                "The Capture Tool is attached, but its window is hidden. Check Again, or copy the details for "
                "support.") };
    return { Status::ready,
        QCoreApplication::translate("CaptureToolHealth", "The Capture Tool is attached and ready to capture.") };
}

// Names for the support report, left untranslated so that they read the same in every language.
QString CaptureToolHealth::statusName(Status status)
{
    switch (status) {
    case Status::ready:
        return QStringLiteral("ready");
    case Status::waiting:
        return QStringLiteral("waiting");
    case Status::needsAttention:
        return QStringLiteral("needsAttention");
    }
    // Reached only by a value outside the enumeration. With no default label, a compiler can point
    // out an enumerator that was added without a name.
    return {};
}

CaptureToolDiagnostics::CaptureToolDiagnostics(Environment environment)
    : m_env(std::move(environment))
{
    // Later code uses the scheduler without a null check, so the fallback has to be in place from
    // the start.
    if (!m_env.scheduler)
        m_env.scheduler = Scheduler::mainThread();
}

CaptureToolDiagnostics::~CaptureToolDiagnostics()
{
    *m_alive = false;
}

// An instance from the environment wins over the shared one; the three accessors below work the
// same way.
HostApplications &CaptureToolDiagnostics::hosts() const
{
    return m_env.hosts ? *m_env.hosts : *HostApplications::shared();
}

AutoStartupManager &CaptureToolDiagnostics::discovery() const
{
    return m_env.discovery ? *m_env.discovery : AutoStartupManager::shared();
}

SharedCaptureWidgetWindowManager &CaptureToolDiagnostics::windows() const
{
    return m_env.windows ? *m_env.windows : SharedCaptureWidgetWindowManager::shared();
}

SecurityManager &CaptureToolDiagnostics::security() const
{
    return m_env.security ? *m_env.security : SecurityManager::shared();
}

// Converts to UTC first, because the "Z" in the pattern is quoted text and converts nothing by
// itself. 14:30 at UTC+2 comes out as 12:30:00Z.
QString CaptureToolDiagnostics::reportDate(const QDateTime &date)
{
    return date.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

void CaptureToolDiagnostics::setHealth(std::optional<CaptureToolHealth> health)
{
    m_health.replace(std::move(health));
}

// Examines the selected Xcode and Developer folder, and stores the report's lines, a possible
// error and the host's name for makeHealth() and refreshSupportReport() to use later.
void CaptureToolDiagnostics::refreshConfiguration()
{
    QStringList lines;
    std::optional<QString> configurationError;
    // Stays like this if no Xcode can be resolved or it contains neither app.
    QString hostName = QStringLiteral("Simulator or Device Hub");
    if (const std::optional<QString> xcode = security().resolveXcodeURL()) {
        const QDir dir(*xcode);
        const QString version = xcodeInfoString(*xcode, QStringLiteral("CFBundleShortVersionString"));
        const QString build = xcodeInfoString(*xcode, QStringLiteral("CFBundleVersion"));
        const bool deviceHub = QFileInfo::exists(dir.filePath(QStringLiteral("Contents/Applications/DeviceHub.app")));
        const bool simulator
            = QFileInfo::exists(dir.filePath(QStringLiteral("Contents/Developer/Applications/Simulator.app")));
        const QString tool = dir.filePath(QStringLiteral("Contents/Developer/usr/bin/simctl"));
        // Device Hub takes precedence when both apps are present.
        if (deviceHub)
            hostName = QStringLiteral("Device Hub");
        else if (simulator)
            hostName = QStringLiteral("Simulator");
        // A directory can count as executable too, hence the additional test for a file.
        const bool executable = QFileInfo(tool).isFile() && QFileInfo(tool).isExecutable();
        // Missing tools are reported ahead of missing host apps, since one error is all that is
        // kept.
        if (!executable)
            configurationError = QCoreApplication::translate("CaptureToolDiagnostics",
                "The selected Xcode doesn’t contain accessible simulator tools. Select a complete Xcode installation "
                "below.");
        else if (!deviceHub && !simulator)
            configurationError = QCoreApplication::translate("CaptureToolDiagnostics",
                "Simulator and Device Hub weren’t found in the selected Xcode. Open Xcode to finish setup, or select "
                "another Xcode installation below.");
        lines << QStringLiteral("Selected Xcode: ") + *xcode
              << QStringLiteral("Xcode version: %1 (%2)").arg(version, build)
              << QStringLiteral("Simulator tool: ") + tool
              << QStringLiteral("Simulator tool executable: ")
                + diagnosticsBool(QFileInfo(tool).isFile() && QFileInfo(tool).isExecutable())
              << QStringLiteral("Device Hub installed: ") + diagnosticsBool(deviceHub)
              << QStringLiteral("Simulator installed: ") + diagnosticsBool(simulator);
        // Comes after the last look into the bundle: the file checks above need the access to be
        // still open.
        SecurityScopedAccess::stop(*xcode);
    } else {
        lines << QStringLiteral("Selected Xcode: missing or inaccessible");
    }
    if (const std::optional<QString> developer = security().resolveDeveloperFolderURL()) {
        lines << QStringLiteral("Developer folder: ") + *developer;
        SecurityScopedAccess::stop(*developer);
    } else {
        lines << QStringLiteral("Developer folder: missing or inaccessible");
    }
    m_configurationDetails.replace(lines);
    // Written only on a difference, so an unchanged result doesn't count as a new value.
    if (m_configurationError.peek() != configurationError)
        m_configurationError.replace(configurationError);
    if (m_selectedHostName.peek() != hostName)
        m_selectedHostName.replace(hostName);
}

std::vector<HostApplications::Application> CaptureToolDiagnostics::runningHosts() const
{
    std::vector<HostApplications::Application> found;
    for (const auto &app : hosts().runningApplications()) {
        if (CaptureHost::isHostApp(app.bundleID, app.localizedName))
            found.push_back(app);
    }
    return found;
}

// Tells whether a window belongs to a simulator host, by its owner's bundle id and name.
bool CaptureToolDiagnostics::isHostWindow(const HostApplications::Window &window) const
{
    // On macOS ordinary windows lie on layer 0; menus, overlays and floating panels have other
    // layers and don't count.
    if (window.layer != 0)
        return false;
    // Remains empty if the window names no process or the process is no longer found. The owner's
    // name is then all there is to go by.
    std::optional<QString> bundleID;
    if (window.ownerProcessID) {
        if (const auto owner = hosts().application(*window.ownerProcessID))
            bundleID = owner->bundleID;
    }
    return CaptureHost::kind(bundleID, window.ownerName).has_value();
}

// Takes a snapshot of all that statusMessage() judges. It changes nothing, so waitForAttachment()
// can call it on each look.
CaptureToolHealth CaptureToolDiagnostics::makeHealth() const
{
    const AutoStartupManager &scanner = discovery();
    const SharedCaptureWidgetWindowManager &manager = windows();
    const auto &attachment = manager.currentAttachment();
    CaptureToolHealth h;
    // A fault in the selected Xcode outranks the scan's message, as it may well be the cause.
    h.discoveryError = m_configurationError.peek() ? m_configurationError.peek() : scanner.lastDiscoveryMessage();
    const auto models = m_env.activeViewModels ? m_env.activeViewModels : ActiveViewModelProviding::shared();
    h.hasProject = models && models->activeViewModel() != nullptr;
    for (const SimulatorInfo &s : scanner.foundSimulators()) {
        h.bootedDeviceIDs.insert(s.id);
        // One device with unreadable files is enough to turn this false: with three found and one
        // unreadable, the result is false.
        h.simulatorFilesAccessible = h.simulatorFilesAccessible && s.isPlistAccessible;
    }
    const auto running = runningHosts();
    // Uses the running app's own name only if exactly one host runs and has a name. With none or
    // several, the name derived from the selected Xcode stands in.
    h.hostName = running.size() == 1 && running.front().localizedName ? *running.front().localizedName
                                                                      : m_selectedHostName.peek();
    h.hostRunning = !running.empty();
    // Without a list the scan counts as unavailable, which is different from a list without host
    // windows.
    if (const auto list = hosts().onScreenWindows()) {
        h.windowScanAvailable = true;
        h.hostWindowCount = std::count_if(
            list->begin(), list->end(), [this](const HostApplications::Window &w) { return isHostWindow(w); });
    }
    const auto front = hosts().frontmostApplication();
    h.hostFrontmost = front && CaptureHost::isHostApp(front->bundleID, front->localizedName);
    if (attachment) {
        h.currentDeviceID = attachment->simulatorUDID;
        h.isAttached = attachment->isAttached;
    }
    h.panelExists = manager.hasPanel();
    h.panelVisible = manager.isPanelVisible();
    h.screenRecordingAllowed = hosts().screenCaptureAllowed();
    return h;
}

// Ends the checking state only for the check that is still current. An overtaken check must not
// lower the flag while a newer one is at work.
void CaptureToolDiagnostics::finishCheck(const QUuid &token)
{
    if (m_checkID.peek() == token && m_checking.peek())
        m_checking.replace(false);
}

// Starts a check and gives it a new token, which overtakes a check still under way.
void CaptureToolDiagnostics::runCheck(std::function<void()> done)
{
    // Shared because several callbacks carry it along, and whichever ends the check calls it.
    auto finished = std::make_shared<std::function<void()>>(std::move(done));
    auto callDone = [finished] {
        if (*finished)
            (*finished)();
    };
    // With the feature switched off, the caller is still told that the check is over, and the
    // state stays untouched.
    if (!CaptureAutoAttachment::isEnabled())
        return callDone();
    const QUuid token = QUuid::createUuid();
    m_checkID.replace(token);
    if (!m_checking.peek())
        m_checking.replace(true);
    // Drops the old verdict so that it doesn't stand as current while the check runs.
    setHealth(std::nullopt);
    // Must precede the looks at the health, which take the configuration error and the host name
    // from here.
    refreshConfiguration();
    // The callback holds a bare `this`. The weak pointer expires together with m_alive, so it is
    // tested before any member is touched.
    std::weak_ptr<bool> alive = m_alive;
    discovery().performScan([this, alive, token, finished] {
        if (alive.expired())
            return;
        // Both may have changed while the scan ran. finishCheck() compares the token again, so a
        // newer check keeps its checking state.
        if (m_checkID.peek() != token || !CaptureAutoAttachment::isEnabled()) {
            finishCheck(token);
            if (*finished)
                (*finished)();
            return;
        }
        waitForAttachment(token, 0, finished);
    });
}

// Gives the panel a moment to attach after a scan. If it is attached at the third look, the result
// is published after about 0.2 s; if it doesn't attach, after the last permitted wait.
void CaptureToolDiagnostics::waitForAttachment(QUuid token, int waits, std::shared_ptr<std::function<void()>> done)
{
    const CaptureToolHealth h = makeHealth();
    // Waiting is worthwhile only if the attachment is the one thing missing. With no project, no
    // booted device or no host window, the result is published at once.
    const bool aboutToAttach = !h.discoveryError && h.hasProject && !h.bootedDeviceIDs.isEmpty() && h.hostRunning
        && h.hostWindowCount > 0 && !h.isAttached;
    if (!aboutToAttach || waits >= maxAttachmentWaits)
        return publish(token, done);
    std::weak_ptr<bool> alive = m_alive;
    m_sleep = m_env.scheduler->schedule(Clock::fromSeconds(0.1), [this, alive, token, waits, done] {
        if (alive.expired())
            return;
        if (m_checkID.peek() != token || !CaptureAutoAttachment::isEnabled()) {
            finishCheck(token);
            if (*done)
                (*done)();
            return;
        }
        waitForAttachment(token, waits + 1, done);
    });
}

// The order counts: refreshSupportReport() returns early without a check time, and the checking
// state ends only when the report is there. `done` comes last and so finds everything in place.
void CaptureToolDiagnostics::publish(const QUuid &token, const std::shared_ptr<std::function<void()>> &done)
{
    m_lastChecked.replace(m_env.scheduler->clock()->wallNow());
    refreshSupportReport();
    finishCheck(token);
    if (*done)
        (*done)();
}

void CaptureToolDiagnostics::resetCheck()
{
    m_sleep.cancel();
    // A scan under way isn't stopped here. The new token makes its callback see that it has been
    // overtaken, and it publishes nothing.
    m_checkID.replace(QUuid::createUuid());
    if (m_checking.peek())
        m_checking.replace(false);
    setHealth(std::nullopt);
    // With no check time, refreshSupportReport() does nothing until another check has been
    // published.
    if (m_lastChecked.peek())
        m_lastChecked.replace(std::nullopt);
    if (!m_details.peek().isEmpty())
        m_details.mutate([](QString &details) { details.clear(); });
}

QString CaptureToolDiagnostics::hostAppSummary(const HostApplications::Application &app)
{
    return app.localizedName.value_or(QStringLiteral("Unknown")) + QStringLiteral(" | ")
        + app.bundleID.value_or(QStringLiteral("Unknown")) + QStringLiteral(" | ")
        + app.bundlePath.value_or(QStringLiteral("Unknown path"));
}

// Rebuilds the verdict and the report from the present state without a new scan. "Checked" keeps
// the time of the last check, while "Runtime snapshot" shows the time of this call.
void CaptureToolDiagnostics::refreshSupportReport()
{
    if (!CaptureAutoAttachment::isEnabled() || !m_lastChecked.peek())
        return;
    // Taken afresh and used for both the stored health and the report, so the two can't contradict
    // each other.
    const CaptureToolHealth h = makeHealth();
    setHealth(h);
    const AutoStartupManager &scanner = discovery();
    const SharedCaptureWidgetWindowManager &manager = windows();
    const auto &attachment = manager.currentAttachment();
    const auto [status, message] = h.statusMessage();
    const QString version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("Unknown")
                                                                             : QCoreApplication::applicationVersion();
    QStringList booted;
    for (const SimulatorInfo &s : scanner.foundSimulators())
        booted << s.name + QStringLiteral(" [") + s.id + QLatin1Char(']');
    QStringList hostsRunning;
    for (const auto &app : runningHosts())
        hostsRunning << hostAppSummary(app);
    const QString preferred
        = UserDefaults::standard().stringValue(SharedCaptureWidgetWindowManager::preferredSimulatorKey);

    QStringList lines;
    lines << QStringLiteral("Capture Tool: ") + CaptureToolHealth::statusName(status) << message
          << QStringLiteral("Checked: ") + reportDate(*m_lastChecked.peek())
          << QStringLiteral("Runtime snapshot: ") + reportDate(m_env.scheduler->clock()->wallNow())
          << QStringLiteral("Glimmet: %1 (%2)").arg(version, version)
          << QStringLiteral("Bundle: ") + ApplicationActivation::bundleIdentifier
          << QStringLiteral("System: ") + QSysInfo::prettyProductName();
    // Adds the stored lines one by one; they date from the last refreshConfiguration(), not from
    // this call.
    lines << m_configurationDetails.peek();
    lines << QStringLiteral("Project open: ") + diagnosticsBool(h.hasProject)
          << QStringLiteral("Automatic discovery running: ") + diagnosticsBool(scanner.isRunning())
          << QStringLiteral("Discovery in progress: ") + diagnosticsBool(scanner.isChecking())
          << QStringLiteral("Last discovery: ")
            + (scanner.lastCheckTime() ? reportDate(*scanner.lastCheckTime()) : QStringLiteral("None"))
          << QStringLiteral("Discovery error: ") + scanner.lastDiscoveryError().value_or(QStringLiteral("None"))
          << QStringLiteral("Discovery details: ") + scanner.lastDiscoveryDetails().value_or(QStringLiteral("None"))
          << QStringLiteral("Booted simulators: ") + booted.join(QStringLiteral(", "))
          << QStringLiteral("Simulator files accessible: ") + diagnosticsBool(h.simulatorFilesAccessible)
          << QStringLiteral("Running hosts: ") + hostsRunning.join(QStringLiteral("; "))
          << QStringLiteral("Window list available: ") + diagnosticsBool(h.windowScanAvailable)
          << QStringLiteral("Visible host windows: ") + QString::number(h.hostWindowCount)
          << QStringLiteral("Host frontmost: ") + diagnosticsBool(h.hostFrontmost)
          << QStringLiteral("Screen Recording allowed (window-title metadata only; not required for simctl "
                            "screenshots): ")
            + diagnosticsBool(h.screenRecordingAllowed)
          << QStringLiteral("Attachments: ") + QString::number(manager.attachments().size())
          << QStringLiteral("Current target: ") + (attachment ? attachment->simulatorName : QStringLiteral("None"))
            + QStringLiteral(" [") + h.currentDeviceID.value_or(QStringLiteral("None")) + QLatin1Char(']')
          << QStringLiteral("Attached: ") + diagnosticsBool(h.isAttached)
          << QStringLiteral("Picked target: ") + (preferred.isEmpty() ? QStringLiteral("None") : preferred)
          << QStringLiteral("Attachment status: ") + (attachment ? attachment->statusMessage : QStringLiteral("None"))
          << QStringLiteral("Panel created: ") + diagnosticsBool(h.panelExists)
          << QStringLiteral("Panel visible: ") + diagnosticsBool(h.panelVisible);
    const QString report = lines.join(QLatin1Char('\n'));
    // The snapshot time is written to the second, so two calls within one second can give the same
    // text, which is then not stored again.
    if (report != m_details.peek())
        m_details.replace(report);
}
