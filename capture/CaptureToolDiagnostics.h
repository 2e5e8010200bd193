/*
 * Declares an on-demand checker whose results are separate observable values registered with one
 * registrar, so a view can follow a single key such as "health" or "checkID". A check is
 * identified by a token, which is passed along the private steps that finish it, wait for an
 * attachment and publish, next to a shared completion callback. The collaborators come in through
 * an environment and are reached through private accessors.
 */
#pragma once

#include "capture/CaptureToolHealth.h"
#include "platform/Cancellable.h"
#include "platform/HostApplications.h"
#include "platform/Observed.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class ActiveViewModelProviding;
class AutoStartupManager;
class Scheduler;
class SecurityManager;
class SharedCaptureWidgetWindowManager;

// Checks the capture chain on demand for the Capture settings tab and keeps the result:
// a health snapshot with its status and message, and a support report. Main thread only.
class CaptureToolDiagnostics
{
public:
    // The raw pointers are borrowed: copying or destroying this struct leaves their objects alone,
    // so those objects must outlive their use here. The shared pointers keep theirs alive.
    struct Environment {
        std::shared_ptr<Scheduler> scheduler;
        // None: the shared ones.
        std::shared_ptr<HostApplications> hosts = {};
        std::shared_ptr<ActiveViewModelProviding> activeViewModels = {};
        SecurityManager *security = nullptr;
        AutoStartupManager *discovery = nullptr;
        SharedCaptureWidgetWindowManager *windows = nullptr;
    };

    explicit CaptureToolDiagnostics(Environment environment);
    ~CaptureToolDiagnostics();

    // Observed by key; a read is not tracked.
    [[nodiscard]] bool isChecking() const { return m_checking.peek(); }
    // This getter and those like it return references, not copies; a caller that needs a value
    // across a later check should copy it.
    [[nodiscard]] const std::optional<CaptureToolHealth> &health() const { return m_health.peek(); }
    [[nodiscard]] const std::optional<QDateTime> &lastChecked() const { return m_lastChecked.peek(); }
    [[nodiscard]] const QString &details() const { return m_details.peek(); }
    [[nodiscard]] const QUuid &checkID() const { return m_checkID.peek(); }
    [[nodiscard]] const QStringList &configurationDetails() const { return m_configurationDetails.peek(); }
    [[nodiscard]] const std::optional<QString> &configurationError() const { return m_configurationError.peek(); }
    [[nodiscard]] const QString &selectedHostName() const { return m_selectedHostName.peek(); }
    // Observers use the key strings given to the members below, so changing one of those strings
    // silently cuts off whoever observes by it.
    [[nodiscard]] ObservationRegistrar &observation() { return m_observation; }

    // One check; `done` runs once it has published, been superseded or been reset.
    void runCheck(std::function<void()> done = {});
    void resetCheck();
    void refreshSupportReport();

    void refreshConfiguration();
    [[nodiscard]] CaptureToolHealth makeHealth() const;
    [[nodiscard]] bool isHostWindow(const HostApplications::Window &window) const;
    [[nodiscard]] static QString hostAppSummary(const HostApplications::Application &app);
    // 2025-03-01T14:05:09Z
    [[nodiscard]] static QString reportDate(const QDateTime &date);

private:
    void finishCheck(const QUuid &token);
    // The token comes by value and the callback by shared pointer, so both can be carried into a
    // later step after the caller has returned.
    void waitForAttachment(QUuid token, int waits, std::shared_ptr<std::function<void()>> done);
    void publish(const QUuid &token, const std::shared_ptr<std::function<void()>> &done);
    void setHealth(std::optional<CaptureToolHealth> health);
    [[nodiscard]] HostApplications &hosts() const;
    [[nodiscard]] AutoStartupManager &discovery() const;
    [[nodiscard]] SharedCaptureWidgetWindowManager &windows() const;
    [[nodiscard]] SecurityManager &security() const;
    [[nodiscard]] std::vector<HostApplications::Application> runningHosts() const;

    Environment m_env;
    // Must stay declared before the observed members: members are initialized in declaration
    // order, and each of these takes this registrar in its initializer.
    ObservationRegistrar m_observation;
    Observed<bool> m_checking { m_observation, "isChecking" };
    Observed<std::optional<CaptureToolHealth>> m_health { m_observation, "health" };
    Observed<std::optional<QDateTime>> m_lastChecked { m_observation, "lastChecked" };
    Observed<QString> m_details { m_observation, "details" };
    // Starts as a fresh random id, so it is not null even before a first check.
    Observed<QUuid> m_checkID { m_observation, "checkID", QUuid::createUuid() };
    Observed<QStringList> m_configurationDetails { m_observation, "configurationDetails" };
    Observed<std::optional<QString>> m_configurationError { m_observation, "configurationError" };
    Observed<QString> m_selectedHostName { m_observation, "selectedHostName",
        QStringLiteral("Simulator or Device Hub") };
    Cancellable m_sleep;
    // Ends with this object unless someone copies it, so a deferred callback holding a weak
    // pointer to it can tell whether the object still exists.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
