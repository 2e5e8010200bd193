/*
 * Follows a simulator window and moves the panel to stay beside it. A timer runs one pass after
 * another; a pass lists the windows, lets the locator choose one and then either docks the panel
 * or counts a failure. Repeated failures end the attachment but not the polling, so the window can
 * be picked up again later. State changes go through one setter, which reports them. Callbacks
 * left with the scheduler check that the object still exists and is still started before they act.
 */
#include "capture/SimulatorWindowAttachment.h"

#include "platform/CaptureHost.h"
#include "platform/Scheduler.h"

#include <QLineF>
#include <cmath>

// The scheduler must be set, as the constructor already reads its clock. The status uses m_name
// and not the parameter, which has been moved from by then; m_name is declared first, so it is
// ready.
SimulatorWindowAttachment::SimulatorWindowAttachment(QString simulatorName, Environment environment)
    : m_name(std::move(simulatorName))
    , m_env(std::move(environment))
    , m_status(QStringLiteral("Waiting for ") + m_name + QStringLiteral("..."))
{
    // Both times start a minute back, so the first panel move is not held up by the minimum
    // interval.
    m_lastMovementDetection = m_lastPositionUpdate = m_env.scheduler->now() - Clock::fromSeconds(60);
}

// Queued callbacks hold only a weak reference to m_alive. Once this object is gone they cannot
// lock it, and they return before touching a member.
SimulatorWindowAttachment::~SimulatorWindowAttachment()
{
    *m_alive = false;
}

double SimulatorWindowAttachment::secondsSince(Clock::TimePoint then) const
{
    return std::chrono::duration<double>(m_env.scheduler->now() - then).count();
}

void SimulatorWindowAttachment::setState(bool attached, QString status)
{
    if (attached == m_attached && status == m_status)
        return;
    // The members are stored before the report goes out, so a callback that asks this object sees
    // the new values.
    m_attached = attached;
    m_status = std::move(status);
    if (m_env.report)
        m_env.report(m_attached, m_status);
}

// A new panel given while polling runs just replaces the old one; the timer and the search state
// carry on.
void SimulatorWindowAttachment::attach(std::optional<Panel> panel)
{
    m_panel = std::move(panel);
    if (m_panel && !m_started)
        start();
    else if (!m_panel)
        stop();
}

void SimulatorWindowAttachment::start()
{
    // Returning here leaves m_started false and no timer running, so turning the tool on later
    // needs another call to start or attach.
    if (m_env.isEnabled && !m_env.isEnabled()) {
        setState(m_attached, QStringLiteral("Auto-attachment disabled"));
        return;
    }
    if (!m_panel) {
        setState(m_attached, QStringLiteral("No window available"));
        return;
    }
    if (m_started)
        return;
    m_started = true;
    m_consecutiveFailures = 0;
    setState(m_attached, QStringLiteral("Searching for ") + m_name + QStringLiteral("..."));
    scheduleNextPass();
    std::weak_ptr<bool> alive = m_alive;
    // Queues a first pass so that the search need not wait out the poll interval. The timer set
    // above takes care of the later passes.
    m_env.scheduler->runSoon([this, alive] {
        if (alive.lock() && m_started)
            performPass();
    });
}

void SimulatorWindowAttachment::stop()
{
    if (!m_started)
        return;
    m_timer.cancel();
    m_started = false;
    m_lastKnownFrame.reset();
    m_disconnectionTime.reset();
    m_targetPID.reset();
    m_consecutiveFailures = 0;
    m_locator = {};
    m_moving = false;
    m_positionHistory.clear();
    // Keeps the status text, so a report goes out only if the panel was attached.
    setState(false, m_status);
}

double SimulatorWindowAttachment::pollInterval() const
{
    if (m_moving || m_locator.shouldForceRetargetOnNextPass)
        return 0.05;
    return m_attached ? 0.15 : 0.25;
}

void SimulatorWindowAttachment::scheduleNextPass()
{
    m_timer.cancel();
    std::weak_ptr<bool> alive = m_alive;
    // The interval is worked out anew after each pass, so the pace follows movement and attachment
    // as they change.
    m_timer = m_env.scheduler->schedule(Clock::fromSeconds(pollInterval()), [this, alive] {
        if (!alive.lock() || !m_started)
            return;
        performPass();
        // The pass runs callbacks that may have stopped or destroyed this object, so both
        // conditions are tested again before the timer is renewed.
        if (alive.lock() && m_started)
            scheduleNextPass();
    });
}

void SimulatorWindowAttachment::performPass()
{
    // Being disabled or without a panel disconnects at once, while a window that cannot be found
    // is first allowed a few misses.
    if ((m_env.isEnabled && !m_env.isEnabled()) || !m_panel) {
        handleDisconnection();
        return;
    }
    const auto windows = m_env.hosts->onScreenWindows();
    if (!windows) {
        handleWindowNotFound();
        return;
    }
    const auto candidates = SimulatorWindowLocator::candidates(*windows, *m_env.hosts);
    if (candidates.empty()) {
        handleWindowNotFound();
        return;
    }
    const auto front = m_env.hosts->frontmostApplication();
    const bool hostFrontmost = front && CaptureHost::isHostBundleID(front->bundleID);
    const auto chosen = SimulatorWindowLocator::choose(candidates, m_name, hostFrontmost, m_locator);
    if (!chosen || chosen->window.frame.isEmpty()) {
        handleWindowNotFound();
        return;
    }
    didLocateWindow(*chosen);
}

void SimulatorWindowAttachment::didLocateWindow(const SimulatorWindowLocator::Candidate &chosen)
{
    m_consecutiveFailures = 0;
    if (chosen.window.windowNumber > 0)
        m_locator.lastChosenWindowNumber = chosen.window.windowNumber;
    if (chosen.window.ownerProcessID)
        m_targetPID = chosen.window.ownerProcessID;
    // The window list and the panel share the desktop's coordinates (origin top left).
    const QRectF rect = chosen.window.frame;
    // Must come before the panel is moved, because it updates m_moving, which sets the duration
    // and style of that move.
    recordPosition(rect);
    // Compares with the frame of the previous pass, so m_lastKnownFrame may be overwritten only at
    // the end. A shift in x from 100 to 104 is settled, one to 105 is not. Without an attachment
    // nothing is settled, so the panel is placed again after a reconnection.
    const bool settled = m_attached && m_lastKnownFrame
        && std::abs(rect.x() - m_lastKnownFrame->x()) <= positionTolerance
        && std::abs(rect.y() - m_lastKnownFrame->y()) <= positionTolerance
        && std::abs(rect.width() - m_lastKnownFrame->width()) <= positionTolerance
        && std::abs(rect.height() - m_lastKnownFrame->height()) <= positionTolerance;
    if (!settled)
        positionPanel(rect);
    m_disconnectionTime.reset();
    setState(true, QStringLiteral("Attached to ") + m_name);
    m_lastKnownFrame = rect;
}

void SimulatorWindowAttachment::recordPosition(const QRectF &rect)
{
    if (m_positionHistory.size() >= 5)
        m_positionHistory.pop_front();
    m_positionHistory.push_back(rect);
    if (m_positionHistory.size() < 2)
        return;
    const QRectF &a = m_positionHistory[m_positionHistory.size() - 2];
    const QRectF &b = m_positionHistory.back();
    // Only the position counts as movement; a resize that leaves the top left corner in place does
    // not.
    if (std::abs(a.x() - b.x()) > 1 || std::abs(a.y() - b.y()) > 1) {
        m_moving = true;
        m_lastMovementDetection = m_env.scheduler->now();
        return;
    }
    // Movement ends only after more than a second without a shift, so a short pause in a drag does
    // not slow the polling.
    if (secondsSince(m_lastMovementDetection) > 1.0)
        m_moving = false;
}

void SimulatorWindowAttachment::positionPanel(const QRectF &simulator)
{
    if (!m_panel || !m_panel->frame || secondsSince(m_lastPositionUpdate) < minUpdateInterval)
        return;
    const QRectF panel = m_panel->frame();
    const QRectF visible = m_panel->visibleScreenFrame ? m_panel->visibleScreenFrame(simulator) : QRectF();
    const QPointF origin = SimulatorWindowLocator::panelOrigin(simulator, panel.size(), visible);
    const double distance = QLineF(origin, panel.topLeft()).length();
    // The distance is a straight line: 3 across and 3 down is about 4.24, which is above the
    // tolerance of 4 and moves the panel.
    if (distance <= positionTolerance)
        return;
    m_lastPositionUpdate = m_env.scheduler->now();
    // While the window moves, each step takes 0.1. Otherwise a gap of 30 takes 0.12 and one of 80
    // takes 0.2.
    const double seconds = m_moving ? 0.1 : distance < 50 ? 0.12 : 0.2;
    if (m_panel->moveTo)
        m_panel->moveTo(origin, seconds, m_moving);
}

void SimulatorWindowAttachment::handleWindowNotFound()
{
    ++m_consecutiveFailures;
    // With a limit of 3, the first two misses in a row keep the attachment and only change the
    // status; the third disconnects. A located window sets the count back to 0.
    if (m_consecutiveFailures < maxConsecutiveFailures) {
        setState(m_attached,
            m_attached ? QStringLiteral("Temporary connection issue (%1/%2)")
                             .arg(m_consecutiveFailures)
                             .arg(maxConsecutiveFailures)
                       : QStringLiteral("Searching for ") + m_name + QStringLiteral("..."));
        return;
    }
    handleDisconnection();
}

void SimulatorWindowAttachment::handleDisconnection()
{
    if (m_attached) {
        // The time is taken only on the change from attached to lost, so later calls measure from
        // the moment of the loss.
        m_disconnectionTime = m_env.scheduler->now();
        setState(false, QStringLiteral("Connection lost - will retry"));
    } else if (!m_disconnectionTime || secondsSince(*m_disconnectionTime) < 30) {
        setState(false, QStringLiteral("Searching for ") + m_name + QStringLiteral("..."));
    } else {
        setState(false, QStringLiteral("Unable to find ") + m_name);
    }
    m_consecutiveFailures = 0;
}

void SimulatorWindowAttachment::handleApplicationActivation(const HostApplications::Application &application)
{
    if (!m_started)
        return;
    // The process id of the last located window also counts, so its owner is recognised even if
    // its bundle id is not.
    const bool matches
        = CaptureHost::isHostBundleID(application.bundleID) || (m_targetPID && *m_targetPID == application.processID);
    if (!matches)
        return;
    if (m_panel && m_panel->present)
        m_panel->present();
    // Set before the pass is queued so that it sees the request. The pending window and its count
    // are cleared so that nothing gathered before the activation carries over.
    m_locator.shouldForceRetargetOnNextPass = true;
    m_locator.pendingFrontmostWindowNumber.reset();
    m_locator.frontmostStableCount = 0;
    std::weak_ptr<bool> alive = m_alive;
    m_env.scheduler->runSoon([this, alive] {
        if (alive.lock() && m_started)
            performPass();
    });
}
