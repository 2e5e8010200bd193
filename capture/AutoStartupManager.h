#pragma once

#include "capture/SimulatorInfo.h"
#include "platform/Cancellable.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Scheduler;
class SecurityManager;
class SimulatorCommands;

// The process-wide simulator scanner: while started it scans at once and then every 30 s
// for booted simulators, publishes what it found or why it could not look, drops the
// attachments of simulators that are gone and announces each new one
// ("openCaptureWidgetWindow"). Nothing happens while the user setting
// "captureWidget.enableAutoAttachment" is off, nor on a system without Xcode's tools. Main
// thread only.
class AutoStartupManager
{
public:
    struct Environment {
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<SimulatorCommands> commands;
        // The grants; none: SecurityManager::shared().
        SecurityManager *security = nullptr;
        // Runs the listing off the main thread; none: the global thread pool.
        std::function<void(std::function<void()>)> runInBackground = {};
    };

    [[nodiscard]] static AutoStartupManager &shared();
    // Replaces what the scanner runs on (tests); stops it and forgets what it found.
    void configure(Environment environment);

    // Whether this system can capture from a simulator at all; when it cannot, the manager
    // never starts nor scans, and nothing asks the user for Xcode.
    [[nodiscard]] bool canCapture() const;

    void start();
    void stop();
    [[nodiscard]] bool isRunning() const { return m_running; }
    // One scan, or the one in flight when it was started with the same grants; `done`
    // runs on the main thread once that scan has ended.
    void performScan(std::function<void()> done = {});
    [[nodiscard]] int scanCount() const { return m_scanCount; }

    [[nodiscard]] bool isChecking() const { return m_checking; }
    [[nodiscard]] const std::optional<QDateTime> &lastCheckTime() const { return m_lastCheckTime; }
    [[nodiscard]] const std::vector<SimulatorInfo> &foundSimulators() const { return m_found; }
    [[nodiscard]] const std::optional<QString> &lastDiscoveryError() const { return m_lastError; }
    [[nodiscard]] const std::optional<QString> &lastDiscoveryMessage() const { return m_lastMessage; }
    [[nodiscard]] const std::optional<QString> &lastDiscoveryDetails() const { return m_lastDetails; }

    static constexpr double periodicCheckInterval = 30;

    // Test hook: the booted simulators instead of a listing through simctl.
    std::function<std::vector<SimulatorInfo>()> bootedSimulators;

private:
    AutoStartupManager();
    using Configuration = std::pair<std::optional<QByteArray>, std::optional<QByteArray>>;
    [[nodiscard]] static Configuration currentScanConfiguration();
    [[nodiscard]] bool isCurrent(const QUuid &generation, const Configuration &configuration) const;
    void schedulePeriodicCheck();
    void runScan(const Configuration &configuration, const QUuid &generation);
    void finishScan(const QUuid &generation);
    void recordCheck(const QUuid &generation);
    void openWidgets(std::vector<SimulatorInfo> simulators, const QUuid &generation);
    void postNext(std::shared_ptr<std::vector<SimulatorInfo>> queue, QUuid generation);
    [[nodiscard]] SecurityManager &security() const;

    Environment m_env;
    bool m_running = false;
    bool m_checking = false;
    int m_scanCount = 0;
    std::optional<QDateTime> m_lastCheckTime;
    std::vector<SimulatorInfo> m_found;
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastMessage;
    std::optional<QString> m_lastDetails;
    QUuid m_scanGeneration = QUuid::createUuid();
    QUuid m_startupGeneration = QUuid::createUuid();
    std::optional<Configuration> m_scanConfiguration;
    std::vector<std::function<void()>> m_waiting;
    Cancellable m_timer;
    Cancellable m_postPause;
};
