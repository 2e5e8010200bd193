#pragma once

#include "capture/SimulatorWindowLocator.h"
#include "platform/Cancellable.h"
#include "platform/Clock.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;

// Keeps the capture panel docked beside one simulator's window: polls the window list
// (every 0.25 s while searching, 0.15 s while attached, 0.05 s while the window moves),
// picks the simulator's window, moves the panel beside it and reports what it found.
// Main thread only.
class SimulatorWindowAttachment
{
public:
    // The panel as the attachment moves it.
    struct Panel {
        std::function<QRectF()> frame;
        // The visible part of the screen the rectangle is on.
        std::function<QRectF(const QRectF &near)> visibleScreenFrame;
        std::function<void(QPointF origin, double seconds, bool linear)> moveTo;
        std::function<void()> present;
    };
    struct Environment {
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<HostApplications> hosts;
        // Whether the Capture Tool is on.
        std::function<bool()> isEnabled;
        // Sent on every change of the two.
        std::function<void(bool isAttached, const QString &statusMessage)> report;
    };

    SimulatorWindowAttachment(QString simulatorName, Environment environment);
    ~SimulatorWindowAttachment();

    // Starts following the window with the panel; none stops.
    void attach(std::optional<Panel> panel);
    void start();
    void stop();
    // A host application came to the front: the next pass, at once, takes its frontmost window.
    void handleApplicationActivation(const HostApplications::Application &application);
    void performPass();

    [[nodiscard]] bool isStarted() const { return m_started; }
    [[nodiscard]] bool isAttached() const { return m_attached; }
    [[nodiscard]] const QString &statusMessage() const { return m_status; }
    [[nodiscard]] bool isSimulatorMoving() const { return m_moving; }
    // The wait before the next pass.
    [[nodiscard]] double pollInterval() const;

    static constexpr double positionTolerance = 4.0;
    static constexpr double minUpdateInterval = 0.02;
    static constexpr int maxConsecutiveFailures = 3;

private:
    void scheduleNextPass();
    void didLocateWindow(const SimulatorWindowLocator::Candidate &chosen);
    void recordPosition(const QRectF &rect);
    void handleWindowNotFound();
    void handleDisconnection();
    void positionPanel(const QRectF &simulator);
    void setState(bool attached, QString status);
    [[nodiscard]] double secondsSince(Clock::TimePoint then) const;

    QString m_name;
    Environment m_env;
    std::optional<Panel> m_panel;
    bool m_started = false;
    bool m_attached = false;
    QString m_status;
    Cancellable m_timer;
    std::optional<QRectF> m_lastKnownFrame;
    std::optional<Clock::TimePoint> m_disconnectionTime;
    std::optional<qint64> m_targetPID;
    int m_consecutiveFailures = 0;
    bool m_moving = false;
    Clock::TimePoint m_lastMovementDetection {};
    Clock::TimePoint m_lastPositionUpdate {};
    std::deque<QRectF> m_positionHistory;
    SimulatorWindowLocator::State m_locator;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
