#pragma once

#include "bridge/AppUnreachable.h"
#include "bridge/BridgeTiming.h"
#include "platform/CancellationToken.h"
#include "platform/Scheduler.h"
#include "platform/mcp/MCPResponse.h"

#include <QString>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

class AppTransport;
class MCPClient;
class ToolCatalog;

// The bridge's one link to the application's agent server: at most one session
// (a protocol client over an AppTransport) at a time, set up within a deadline,
// kept healthy by a supervisor, and used for every tool call. All of it runs on
// the scheduler's thread; after every wait an operation finds the current
// session again by its identifier.
class AppConnection : public std::enable_shared_from_this<AppConnection>
{
public:
    using Instant = Clock::TimePoint;

    struct Session {
        QUuid id;
        std::shared_ptr<MCPClient> client;
        std::shared_ptr<AppTransport> transport;
        bool ready = false;
        std::int64_t activeToolCalls = 0;
        std::optional<Instant> lastToolFinished;
    };

    enum class DeadlineKind { setup, health };

    // What the application answered to a tool call.
    struct ToolCallResult {
        nlohmann::json content = nlohmann::json::array();
        std::optional<bool> isError;
    };
    // A failure the agent does not have to act on (cancellation, a refused request).
    struct ToolCallFailure {
        std::string description;
    };
    using ToolCallOutcome = std::variant<ToolCallResult, AppUnreachable, ToolCallFailure>;
    using EnsureOutcome = std::optional<std::variant<AppUnreachable, ToolCallFailure>>;

    // Waits and deadlines run on `scheduler`, whose clock must count on while the
    // computer sleeps (as the system clock does).
    AppConnection(std::shared_ptr<ToolCatalog> catalog, BridgeTiming timing,
        std::shared_ptr<Scheduler> scheduler = Scheduler::mainThread());
    ~AppConnection();

    // One attempt to have a ready session (waiting for one being set up); never launches.
    void connect(
        std::optional<Instant> deadline, const CancellationToken &cancellation, std::function<void(bool ready)> done);
    void disconnect(const QUuid &sessionID, const QString &reason);

    // `progress` set: the application is asked for progress, and each message it sends is
    // handed on. Cancelling tells the application too.
    void callTool(const std::string &name, const std::optional<nlohmann::json> &arguments,
        const CancellationToken &cancellation, std::function<void(ToolCallOutcome)> done,
        std::function<void(const std::string &message)> progress = {});
    void ensureConnected(const CancellationToken &cancellation, std::function<void(EnsureOutcome)> done);

    void startSupervisor();
    void shutdown();

    void setHostName(const QString &name) { m_hostName = name; }
    void setHostVersion(const QString &version) { m_hostVersion = version; }
    void setOnConnected(std::function<void()> action) { m_onConnected = std::move(action); }
    [[nodiscard]] const QString &hostName() const { return m_hostName; }
    [[nodiscard]] const QString &hostVersion() const { return m_hostVersion; }
    [[nodiscard]] const std::optional<Session> &connection() const { return m_connection; }

    // A connected, non-blocking, close-on-exec socket, or -1.
    static int connectUnixSocket(const QString &path);

private:
    using Completion = std::function<void(const MCPResponse &)>;

    bool isCurrent(const QUuid &id) const { return m_connection && m_connection->id == id; }
    void waitForSession(const QUuid &awaited, std::optional<Instant> deadline, const CancellationToken &cancellation,
        std::function<void(bool)> done);
    void finishSetup(const QUuid &id, const CancellationToken &cancellation, const MCPResponse &outcome,
        std::function<void(bool)> done);
    CancellationToken::HandlerID installCancellationHandler(const CancellationToken &cancellation, const QUuid &id);
    void withDeadline(DeadlineKind kind, Instant deadline, const QUuid &id, std::function<void(Completion)> operation,
        Completion done);
    void deadlineWatchdog(Instant deadline, const QUuid &id, DeadlineKind kind, const CancellationToken &cancellation,
        std::function<void()> timedOut);
    void healthCheck(std::function<void()> done);
    static void supervisePass(
        const std::weak_ptr<AppConnection> &weak, const CancellationToken &cancellation, BridgeTiming::Duration pause);
    void launchWaitStep(
        Instant deadline, const CancellationToken &cancellation, std::function<void(EnsureOutcome)> done);
    void finishToolCall(const Session &session);
    void launchApp();

    std::shared_ptr<ToolCatalog> m_catalog;
    BridgeTiming m_timing;
    std::shared_ptr<Scheduler> m_scheduler;
    std::optional<Session> m_connection;
    std::optional<CancellationToken> m_supervisor;
    bool m_stopped = false;
    std::optional<Instant> m_lastLaunchAttempt;
    QString m_hostName = QStringLiteral("glimmet-mcp");
    QString m_hostVersion = QStringLiteral("2.0.0");
    std::function<void()> m_onConnected;
};
