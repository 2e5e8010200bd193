/*
 * Runs one floating panel shared by all registered simulators. Registering, selecting or removing
 * a simulator decides which attachment is current, and a switch publishes that choice and builds a
 * new follower that moves the panel along with the simulator's window. App activations decide
 * whether the panel shows: at once when a host app comes to the front, after a delay when it
 * leaves. The environment supplies the scheduler, the host applications and the panel factory, so
 * configure comes before the first registration.
 */
#include "capture/SharedCaptureWidgetWindowManager.h"

#include "canvas/CaptureAutoAttachment.h"
#include "capture/AutoStartupManager.h"
#include "capture/SimulatorWindowAttachment.h"
#include "platform/CaptureHost.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/TextOrder.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cstdio>

SharedCaptureWidgetWindowManager &SharedCaptureWidgetWindowManager::shared()
{
    static SharedCaptureWidgetWindowManager manager;
    return manager;
}

bool SharedCaptureWidgetWindowManager::hasAttachment(const QString &simulatorUDID) const
{
    return std::any_of(m_attachments.begin(), m_attachments.end(),
        [&](const CaptureWidgetAttachment &a) { return a.simulatorUDID == simulatorUDID; });
}

// Orders by preference, then name, then UDID. The UDID settles equal names, so two simulators both
// called "iPhone 15" keep a fixed order. An empty preferred UDID matches nothing.
bool SharedCaptureWidgetWindowManager::ordersBefore(
    const CaptureWidgetAttachment &a, const CaptureWidgetAttachment &b, const QString &preferredUDID)
{
    const bool aPreferred = !preferredUDID.isEmpty() && a.simulatorUDID == preferredUDID;
    const bool bPreferred = !preferredUDID.isEmpty() && b.simulatorUDID == preferredUDID;
    if (aPreferred != bPreferred)
        return aPreferred;
    const int byName = TextOrder::localizedStandardCompare(a.simulatorName, b.simulatorName);
    if (byName != 0)
        return byName < 0;
    return a.simulatorUDID < b.simulatorUDID;
}

std::vector<CaptureWidgetAttachment> SharedCaptureWidgetWindowManager::sortedAttachments() const
{
    std::vector<CaptureWidgetAttachment> sorted = m_attachments;
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return ordersBefore(a, b, QString()); });
    return sorted;
}

// m_current is a copy, not a reference into m_attachments, so a change to the list must come
// through here to be seen. Each call announces, even when the value is the same.
void SharedCaptureWidgetWindowManager::setCurrent(std::optional<CaptureWidgetAttachment> attachment)
{
    m_current = std::move(attachment);
    m_currentChanged.send(true);
}

SharedCaptureWidgetWindowManager::~SharedCaptureWidgetWindowManager() = default;

// The old follower, activation watch and hide timer go first, since they were set up with the
// environment that is about to be replaced. No follower is made here; the next switchTo does that.
void SharedCaptureWidgetWindowManager::configure(Environment environment)
{
    m_follower.reset();
    m_activation.cancel();
    m_hideTask.cancel();
    m_env = std::move(environment);
    const auto hosts = m_env.hosts ? m_env.hosts : HostApplications::shared();
    m_activation = hosts->observeActivations(
        [this](const HostApplications::Application &application) { handleAppActivation(application); });
    // Activations only report changes, so the starting state is read from the app that is in front
    // now.
    const auto front = hosts->frontmostApplication();
    m_simulatorFocused = front && CaptureHost::isHostApp(front->bundleID, front->localizedName);
}

void SharedCaptureWidgetWindowManager::handleAppActivation(const HostApplications::Application &application)
{
    // The follower hears of each activation, so this comes before the early return below, which
    // drops moves between two apps of the same sort.
    if (m_follower)
        m_follower->handleApplicationActivation(application);
    const bool focused = CaptureHost::isHostApp(application.bundleID, application.localizedName);
    if (focused == m_simulatorFocused)
        return;
    m_simulatorFocused = focused;
    if (!focused) {
        scheduleHide();
        return;
    }
    // A quick trip to another app and back ends here before the timer fires, so the panel does not
    // flicker.
    m_hideTask.cancel();
    updateWindowVisibility();
    // Coming back to the Simulator is when a newly booted one is likely.
    if (auto &discovery = AutoStartupManager::shared(); discovery.isRunning()) {
        if (m_env.scheduler)
            m_env.scheduler->runSoon([] { AutoStartupManager::shared().performScan(); });
    }
}

void SharedCaptureWidgetWindowManager::scheduleHide()
{
    m_hideTask.cancel();
    if (!m_env.scheduler) {
        updateWindowVisibility();
        return;
    }
    // The timer decides afresh when it fires instead of simply hiding. Without a scheduler that
    // decision is made at once.
    m_hideTask = m_env.scheduler->schedule(Clock::fromSeconds(hideDelaySeconds), [this] { updateWindowVisibility(); });
}

void SharedCaptureWidgetWindowManager::updateWindowVisibility()
{
    if (!m_panel)
        return;
    // All three must hold: a host app in front, a current simulator and auto attachment switched
    // on. When one is missing, a visible panel is hidden.
    if (m_simulatorFocused && m_current && CaptureAutoAttachment::isEnabled()) {
        if (!m_panel->isVisible())
            m_panel->present();
        return;
    }
    if (m_panel->isVisible())
        m_panel->hide();
}

bool SharedCaptureWidgetWindowManager::isPanelVisible() const
{
    return m_panel && m_panel->isVisible();
}

void SharedCaptureWidgetWindowManager::createPanel()
{
    // Set even when there is no factory or it returns nothing, so creation is tried once and not
    // again until closeAllWidgets. Attachments are tracked without a panel too.
    m_hasPanel = true;
    if (m_env.makePanel)
        m_panel = m_env.makePanel();
}

// Replaces the follower with one for this simulator. The old one goes first, so two never move the
// panel at once.
void SharedCaptureWidgetWindowManager::follow(const CaptureWidgetAttachment &attachment)
{
    m_follower.reset();
    if (!m_env.scheduler)
        return;
    // The UDID is captured by value, so a late status report updates the simulator it came from,
    // even if another one is current by then.
    SimulatorWindowAttachment::Environment env { m_env.scheduler,
        m_env.hosts ? m_env.hosts : HostApplications::shared(), [] { return CaptureAutoAttachment::isEnabled(); },
        [this, udid = attachment.simulatorUDID](
            bool attached, const QString &status) { updateAttachment(udid, attached, status); } };
    m_follower = std::make_unique<SimulatorWindowAttachment>(attachment.simulatorName, std::move(env));
    if (!m_panel)
        return;
    // The callbacks hold a plain pointer, so the follower must be gone before the panel is
    // destroyed.
    PanelWindow *panel = m_panel.get();
    m_follower->attach(SimulatorWindowAttachment::Panel { [panel] { return panel->frame(); },
        [panel](const QRectF &near) { return panel->visibleScreenFrame(near); },
        [panel](QPointF origin, double seconds, bool linear) { panel->moveTo(origin, seconds, linear); },
        [panel] { panel->present(); } });
}

void SharedCaptureWidgetWindowManager::switchTo(const CaptureWidgetAttachment &attachment)
{
    setCurrent(attachment);
    follow(attachment);
    // In another app the panel is not brought up; the next activation of a host app shows it.
    if (m_simulatorFocused && m_panel)
        m_panel->present();
}

void SharedCaptureWidgetWindowManager::closeAllWidgets()
{
    m_hideTask.cancel();
    // Reset before the panel below, because its callbacks point to that panel.
    m_follower.reset();
    m_attachments.clear();
    m_current.reset();
    if (m_panel)
        m_panel->hide();
    m_panel.reset();
    m_hasPanel = false;
    m_currentChanged.send(true);
}

// A UDID already present is ignored, so repeated scans can register the same simulator again. With
// B preferred, A arrives first and becomes current, B then takes over, and a later C changes
// nothing.
void SharedCaptureWidgetWindowManager::registerAttachment(const CaptureWidgetAttachment &attachment)
{
    if (hasAttachment(attachment.simulatorUDID))
        return;
    m_attachments.push_back(attachment);
    if (!m_hasPanel)
        createPanel();
    const QString preferred = UserDefaults::standard().stringValue(preferredSimulatorKey);
    if (!m_current || (attachment.simulatorUDID == preferred && m_current->simulatorUDID != preferred))
        switchTo(attachment);
}

// An unknown UDID is not stored as the preference. A known one is stored even when it is already
// current, so it is favoured from then on.
void SharedCaptureWidgetWindowManager::selectSimulator(const QString &udid)
{
    const auto it = std::find_if(m_attachments.begin(), m_attachments.end(),
        [&](const CaptureWidgetAttachment &a) { return a.simulatorUDID == udid; });
    if (it == m_attachments.end())
        return;
    UserDefaults::standard().setValue(preferredSimulatorKey, udid);
    if (!m_current || m_current->simulatorUDID != udid)
        switchTo(*it);
}

void SharedCaptureWidgetWindowManager::updateAttachment(const QString &udid, bool isAttached, const QString &status)
{
    for (CaptureWidgetAttachment &a : m_attachments) {
        if (a.simulatorUDID != udid)
            continue;
        a.isAttached = isAttached;
        a.statusMessage = status;
        // m_current holds its own copy, so the new status is copied over and announced; for other
        // simulators only the list changes.
        if (m_current && m_current->simulatorUDID == udid)
            setCurrent(a);
    }
}

void SharedCaptureWidgetWindowManager::pruneAttachments(const QSet<QString> &keeping)
{
    // The UDIDs are collected first because removal changes the list this loop walks.
    QStringList gone;
    for (const CaptureWidgetAttachment &a : m_attachments) {
        if (!keeping.contains(a.simulatorUDID))
            gone << a.simulatorUDID;
    }
    removeAttachments(gone);
}

// Losing a simulator that is not current leaves the panel and its follower alone. Losing the
// current one moves to a successor, chosen after all removals so that it cannot be one that is
// about to go.
void SharedCaptureWidgetWindowManager::removeAttachments(const QStringList &udids)
{
    bool currentRemoved = false;
    for (const QString &udid : udids) {
        const auto erased
            = std::erase_if(m_attachments, [&](const CaptureWidgetAttachment &a) { return a.simulatorUDID == udid; });
        if (erased && m_current && m_current->simulatorUDID == udid)
            currentRemoved = true;
    }
    if (!currentRemoved)
        return;
    // The successor: the preferred simulator when it is still here, else the first by name.
    const QString preferred = UserDefaults::standard().stringValue(preferredSimulatorKey);
    const auto next = std::min_element(m_attachments.begin(), m_attachments.end(),
        [&](const auto &a, const auto &b) { return ordersBefore(a, b, preferred); });
    if (next != m_attachments.end()) {
        switchTo(*next);
        return;
    }
    // None are left. The panel is hidden but kept, so the next registration reuses it;
    // closeAllWidgets is what destroys it.
    m_follower.reset();
    setCurrent(std::nullopt);
    if (m_panel && m_panel->isVisible())
        m_panel->hide();
}

void SharedCaptureWidgetWindowManager::logDebugInfo() const
{
    std::printf("[SharedCaptureWidgetWindowManager] %zu pending attachment(s), current: %s\n", m_attachments.size(),
        m_current ? qPrintable(m_current->simulatorUDID) : "none");
    for (const CaptureWidgetAttachment &a : m_attachments)
        std::printf("[SharedCaptureWidgetWindowManager]   %s %s attached=%s status=%s\n", qPrintable(a.simulatorUDID),
            qPrintable(a.simulatorName), a.isAttached ? "yes" : "no", qPrintable(a.statusMessage));
    // Output to a pipe or file is buffered, so it is flushed to appear right away.
    std::fflush(stdout);
}
