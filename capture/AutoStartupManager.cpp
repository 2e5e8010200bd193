/*
 * Scans for booted simulators and announces, one at a time, those that have no capture window yet.
 * A scan goes from performScan through runScan, which lists on a background thread and returns to
 * the main thread, then through openWidgets and postNext to finishScan, which releases the
 * callbacks waiting in m_waiting. Two tokens guard this path: m_scanGeneration changes with each
 * new scan and m_startupGeneration with each stop(), so late callbacks recognise that they are
 * outdated and change nothing. The grants' bookmarks are read again at each check, so a listing
 * made under other grants is dropped.
 */
#include "capture/AutoStartupManager.h"

#include "canvas/CaptureAutoAttachment.h"
#include "capture/CaptureLogging.h"
#include "capture/OpenCaptureWidgetWindow.h"
#include "capture/SecurityManager.h"
#include "capture/SecurityScopedAccess.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/SimplifiedCaptureWidgetWindowManager.h"
#include "capture/SimulatorCommands.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QSet>
#include <QThreadPool>

namespace {

// In the log (standard error): standard output is the automation script's channel.
void autoStartupLog(const QString &line)
{
    qCInfo(lcAutoStartup).noquote() << QStringLiteral("[AutoStartupManager] ") + line;
}

std::optional<QByteArray> autoStartupBookmark(const QString &key)
{
    // A missing key and an empty value both become nullopt, so the two compare as the same grant.
    const QByteArray data = UserDefaults::standard().dataValue(key);
    return data.isEmpty() ? std::nullopt : std::optional(data);
}

} // namespace

AutoStartupManager &AutoStartupManager::shared()
{
    static AutoStartupManager manager;
    return manager;
}

AutoStartupManager::AutoStartupManager()
{
    m_env.scheduler = Scheduler::mainThread();
    m_env.commands = std::make_shared<SimulatorCommands>();
}

void AutoStartupManager::configure(Environment environment)
{
    // Stops first, while m_env still holds the old scheduler and commands, so timers are cancelled
    // and waiters released before those are replaced. The scheduler and commands get defaults when
    // null; security may stay null and is then looked up in security(). The scan count and the
    // bootedSimulators hook are kept.
    stop();
    if (!environment.scheduler)
        environment.scheduler = Scheduler::mainThread();
    if (!environment.commands)
        environment.commands = std::make_shared<SimulatorCommands>();
    m_env = std::move(environment);
    m_found.clear();
    m_lastCheckTime.reset();
    m_lastError.reset();
    m_lastMessage.reset();
    m_lastDetails.reset();
}

SecurityManager &AutoStartupManager::security() const
{
    return m_env.security ? *m_env.security : SecurityManager::shared();
}

AutoStartupManager::Configuration AutoStartupManager::currentScanConfiguration()
{
    return { autoStartupBookmark(SecurityManager::xcodeBookmarkKey),
        autoStartupBookmark(SecurityManager::developerFolderBookmarkKey) };
}

bool AutoStartupManager::canCapture() const
{
    return m_env.commands && m_env.commands->environment().invoker.hasSystemTools();
}

void AutoStartupManager::start()
{
    if (m_running)
        return;
    if (!canCapture()) {
        autoStartupLog(QStringLiteral("No simulator tools on this system, not starting"));
        return;
    }
    if (!CaptureAutoAttachment::isEnabled()) {
        autoStartupLog(QStringLiteral("Auto-attachment disabled in settings, not starting"));
        return;
    }
    autoStartupLog(QStringLiteral("Starting automatic startup sequence..."));
    // Set before the scan because performScan can call back before it returns: with
    // bootedSimulators set and no new simulator, the whole scan ends inside the call, and the
    // callback needs m_running to be true.
    m_running = true;
    // stop() replaces this token. If a released waiter calls start() again, the callback of the
    // earlier start sees m_running true but a different token, and so does not begin a second
    // chain of timers.
    const QUuid token = m_startupGeneration;
    performScan([this, token] {
        if (m_running && m_startupGeneration == token && CaptureAutoAttachment::isEnabled())
            schedulePeriodicCheck();
    });
}

void AutoStartupManager::stop()
{
    autoStartupLog(QStringLiteral("Stopping automatic startup..."));
    m_timer.cancel();
    m_postPause.cancel();
    m_running = false;
    // New tokens outdate whatever is still under way: a listing that returns later fails
    // isCurrent, ends its folder access and publishes nothing.
    m_startupGeneration = QUuid::createUuid();
    m_scanGeneration = QUuid::createUuid();
    m_scanConfiguration.reset();
    m_checking = false;
    // Whoever waited for the abandoned scan is released now.
    for (auto &done : std::exchange(m_waiting, {})) {
        if (done)
            done();
    }
}

void AutoStartupManager::schedulePeriodicCheck()
{
    // A one-shot timer that sets itself again, first armed when the opening scan has ended. The
    // tick does not wait for its scan: if one is still running under the same grants after 30 s,
    // performScan joins it instead of starting another.
    m_timer = m_env.scheduler->schedule(Clock::fromSeconds(periodicCheckInterval), [this] {
        if (!m_running)
            return;
        if (!CaptureAutoAttachment::isEnabled()) {
            stop();
            return;
        }
        performScan();
        schedulePeriodicCheck();
    });
}

bool AutoStartupManager::isCurrent(const QUuid &generation, const Configuration &configuration) const
{
    // The generation alone is not enough: when the user selects another Xcode during a listing, no
    // newer scan need exist, but the stored bookmark differs and the result is refused.
    return CaptureAutoAttachment::isEnabled() && m_scanGeneration == generation
        && currentScanConfiguration() == configuration;
}

void AutoStartupManager::performScan(std::function<void()> done)
{
    if (!CaptureAutoAttachment::isEnabled() || !canCapture()) {
        if (done)
            done();
        return;
    }
    // Counts accepted requests, including those that only join the scan in flight.
    ++m_scanCount;
    const Configuration config = currentScanConfiguration();
    if (m_scanConfiguration && m_checking) {
        if (*m_scanConfiguration == config) {
            m_waiting.push_back(std::move(done));
            return;
        }
        // The scan for other grants is abandoned: it publishes nothing. Its waiters now
        // wait for this one.
    }
    // From here on finishScan and recordCheck do nothing for an older scan, so it can neither
    // clear m_checking nor release the waiters this scan has taken over.
    const QUuid generation = QUuid::createUuid();
    m_scanGeneration = generation;
    m_scanConfiguration = config;
    m_checking = true;
    m_waiting.push_back(std::move(done));
    runScan(config, generation);
}

void AutoStartupManager::recordCheck(const QUuid &generation)
{
    if (m_scanGeneration == generation)
        m_lastCheckTime = m_env.scheduler->clock()->wallNow();
}

// A scan that is not cut off by stop() or replaced must end here; otherwise m_checking stays true
// and later requests under the same grants join a scan that never finishes. The state is cleared
// before the callbacks run, so a callback may start a new scan, and its entry goes into the
// emptied list, not the one being walked.
void AutoStartupManager::finishScan(const QUuid &generation)
{
    if (m_scanGeneration != generation)
        return;
    m_checking = false;
    m_scanConfiguration.reset();
    for (auto &done : std::exchange(m_waiting, {})) {
        if (done)
            done();
    }
}

void AutoStartupManager::runScan(const Configuration &configuration, const QUuid &generation)
{
    if (!isCurrent(generation, configuration))
        return finishScan(generation);
    m_lastDetails.reset();

    // With the hook set, no grant is resolved, nothing is listed in the background and no
    // attachment is pruned; the result goes straight to openWidgets.
    if (bootedSimulators) {
        m_found = bootedSimulators();
        m_lastError.reset();
        m_lastMessage.reset();
        recordCheck(generation);
        openWidgets(m_found, generation);
        return;
    }

    const std::optional<QString> xcode = security().resolveXcodeURL();
    if (!xcode) {
        m_found.clear();
        m_lastError = m_lastMessage = QStringLiteral("Glimmet couldn’t access Xcode. Select Xcode.app again below.");
        recordCheck(generation);
        return finishScan(generation);
    }
    const std::optional<QString> developer = security().resolveDeveloperFolderURL();
    if (!developer) {
        m_found.clear();
        m_lastError = m_lastMessage
            = QStringLiteral("Glimmet couldn’t access your Developer folder. Select it again below.");
        // The work that would otherwise end the access to Xcode is never queued on this path.
        SecurityScopedAccess::stop(*xcode);
        recordCheck(generation);
        return finishScan(generation);
    }

    SimplifiedCaptureWidgetWindowManager::shared().removeDetachedAttachments();
    using Listing = CommandResult<std::pair<std::vector<SimulatorInfo>, QString>>;
    // Copies keep both objects alive for the listing even if configure() replaces m_env meanwhile.
    auto commands = m_env.commands;
    auto scheduler = m_env.scheduler;
    auto work = [this, commands, scheduler, xcode = *xcode, developer = *developer, configuration, generation] {
        auto result = std::make_shared<Listing>(commands->listBootedSimulators(xcode, developer));
        // Only the listing runs in the background. Members are touched after this hop to the main
        // thread, so they need no lock.
        scheduler->runSoon([this, result, xcode, developer, configuration, generation] {
            // Access has to last until the listing is done. Each of the three ways out below calls
            // this once, before any waiter can run and start another scan.
            auto endAccess = [&] {
                SecurityScopedAccess::stop(xcode);
                SecurityScopedAccess::stop(developer);
            };
            if (!isCurrent(generation, configuration)) {
                endAccess();
                recordCheck(generation);
                return finishScan(generation);
            }
            if (const auto *error = std::get_if<CommandError>(result.get())) {
                const QString &d = error->message;
                autoStartupLog(QStringLiteral("Error finding simulators: ") + d);
                m_lastError = d;
                // The kind is tested before the text, so an access error keeps its own message
                // even if it mentions "timed out". The raw text stays in m_lastError in all three
                // cases.
                if (error->kind == CommandError::Kind::securityScopeError)
                    m_lastMessage = d;
                else if (d.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
                    m_lastMessage = QStringLiteral("Xcode’s simulator tools didn’t respond in time. Finish opening "
                                                   "Xcode and your simulator, then Check Again.");
                else
                    m_lastMessage = QStringLiteral("Glimmet couldn’t read the simulators from Xcode. Open Xcode to "
                                                   "finish setup, then Check Again. Copy Details includes the error "
                                                   "for support.");
                // Attachments are not pruned here: a failed listing does not tell which simulators
                // are gone.
                m_found.clear();
                endAccess();
                recordCheck(generation);
                return finishScan(generation);
            }
            auto &[simulators, details] = std::get<0>(*result);
            autoStartupLog(details);
            m_lastDetails = details;
            m_lastError.reset();
            m_lastMessage.reset();
            m_found = simulators;
            QSet<QString> keeping;
            for (const SimulatorInfo &s : simulators)
                keeping.insert(s.id);
            // Keeps by the full list, before openWidgets removes the simulators that already have
            // an attachment from its own copy.
            SharedCaptureWidgetWindowManager::shared().pruneAttachments(keeping);
            endAccess();
            recordCheck(generation);
            openWidgets(simulators, generation);
        });
    };
    if (m_env.runInBackground)
        m_env.runInBackground(std::move(work));
    else
        QThreadPool::globalInstance()->start(std::move(work));
}

void AutoStartupManager::openWidgets(std::vector<SimulatorInfo> simulators, const QUuid &generation)
{
    const auto &windows = SharedCaptureWidgetWindowManager::shared();
    std::erase_if(simulators, [&](const SimulatorInfo &s) {
        if (!windows.hasAttachment(s.id))
            return false;
        autoStartupLog(QStringLiteral("Simulator %1 already has an active window/attachment").arg(s.name));
        return true;
    });
    if (simulators.empty()) {
        autoStartupLog(QStringLiteral("No new simulators found that need CaptureWidget windows"));
        return finishScan(generation);
    }
    autoStartupLog(QStringLiteral("Opening CaptureWidget windows for %1 simulators").arg(simulators.size()));
    const QString preferred
        = UserDefaults::standard().stringValue(SharedCaptureWidgetWindowManager::preferredSimulatorKey);
    // Stable, so simulators that compare equal keep the order of the listing.
    std::stable_sort(simulators.begin(), simulators.end(), [&](const SimulatorInfo &a, const SimulatorInfo &b) {
        return SharedCaptureWidgetWindowManager::ordersBefore({ a.id, a.name }, { b.id, b.name }, preferred);
    });
    postNext(std::make_shared<std::vector<SimulatorInfo>>(std::move(simulators)), generation);
}

// Posts one simulator per call and shares the queue with the next call. Three simulators go out at
// about 0, 0.1 and 0.2 s; the call at 0.3 s finds the queue empty and ends the scan, so m_checking
// stays true until then.
void AutoStartupManager::postNext(std::shared_ptr<std::vector<SimulatorInfo>> queue, QUuid generation)
{
    if (queue->empty() || m_scanGeneration != generation || !CaptureAutoAttachment::isEnabled())
        return finishScan(generation);
    const SimulatorInfo next = queue->front();
    queue->erase(queue->begin());
    autoStartupLog(QStringLiteral("Posting notification to open CaptureWidget for: ") + next.name);
    OpenCaptureWidgetWindow::post(next);
    // If the post led to stop(), this pause is still set afterwards, but its call finds another
    // generation and posts nothing.
    m_postPause = m_env.scheduler->schedule(
        Clock::fromSeconds(0.1), [this, queue, generation] { postNext(queue, generation); });
}
