#pragma once

#include "agent/MCPConnectedClient.h"
#include "agent/MCPDocumentRegistry.h"
#include "platform/Cancellable.h"
#include "platform/Scheduler.h"
#include "platform/mcp/MCPReply.h"
#include "platform/mcp/MCPToolResult.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorofwd.h>
#include <vector>

class MCPFdTransport;
class MCPFileLogger;
class MCPServer;
class MCPSocketListener;
class RenderEngineAPI;

// The application's agent server: while enabled it listens on the local socket and runs
// one protocol session per connection, keeps the list of connected clients, writes the
// catalog file the bridge reads and runs the tool calls. Owns the document registry,
// which lives whether or not the server listens. Main thread only.
class MCPService : public QObject
{
    Q_OBJECT

public:
    using ConnectedClient = MCPConnectedClient;

    // A line that has begun must end within this, or its session ends.
    static constexpr std::chrono::seconds lineDeadline { 30 };
    // While every connection is taken and another client waits, the session silent the
    // longest, for at least this and with no request unanswered, is closed to let it in.
    static constexpr std::chrono::seconds idleSessionLimit { 60 };

    struct Environment {
        QString socketPath = defaultSocketPath();
        std::shared_ptr<Scheduler> scheduler = Scheduler::mainThread();
        // The short version string; the server says "1.0" and the catalog leaves it out without one.
        std::optional<std::string> appVersion;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        MCPFileLogger *fileLogger = nullptr;
        // Told the number of edits once an agent has paused for a while.
        std::function<void(qint64 count)> editsComplete;
        // Tests stand in for the kernel's answer about a peer's user.
        std::function<std::optional<uid_t>(int fd)> peerUid;
    };

    explicit MCPService(Environment environment, QObject *parent = nullptr);
    ~MCPService() override;

    // The process's server, made on first use with the application's environment.
    [[nodiscard]] static MCPService &shared();
    // "mcp.sock" in the app group container.
    [[nodiscard]] static QString defaultSocketPath();
    [[nodiscard]] QString catalogPath() const;

    // Stored under "mcp_enabled"; every assignment starts or stops the server.
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Reads "mcp_enabled" and starts the server when it is on.
    void loadEnabled();
    [[nodiscard]] bool isListening() const;

    [[nodiscard]] const std::vector<ConnectedClient> &connectedClients() const { return m_connectedClients; }
    [[nodiscard]] MCPDocumentRegistry &documentRegistry() { return m_documentRegistry; }
    void setEditsComplete(std::function<void(qint64 count)> editsComplete)
    {
        m_environment.editsComplete = std::move(editsComplete);
    }

    void start();
    void stop();
    // Takes over a new connection; `writeFD` may equal `readFD`.
    void acceptClient(int readFD, int writeFD);

    // One tool call: holds every open document's engine awake, dispatches by name, counts
    // edits and notes undeclared arguments.
    // `reply` lends the call its cancellation and its progress.
    QCoro::Task<MCPToolResult> runToolCall(
        std::string name, std::optional<nlohmann::json> arguments, std::optional<MCPReply> reply = std::nullopt);

    void recordRequest(const QString &name, const QUuid &session);
    void clientInitialized(const QUuid &session, const nlohmann::json &info, const nlohmann::json &capabilities);
    // Counts one edit; the summary goes out once no edit came for three seconds.
    void scheduleEditSummary();
    [[nodiscard]] qint64 pendingEditCount() const { return m_pendingEditCount; }

    void logInfo(const QString &message, const std::optional<QUuid> &session = std::nullopt);
    void logError(const QString &message, const std::optional<QUuid> &session = std::nullopt);

Q_SIGNALS:
    void connectedClientsChanged();
    void enabledChanged(bool enabled);

private:
    struct ClientSession {
        QUuid id;
        int readFD = -1;
        int writeFD = -1;
        std::shared_ptr<MCPServer> server;
        std::shared_ptr<MCPFdTransport> transport;
        QDateTime connectedAt;
        std::optional<QDateTime> initializedAt;
        std::optional<nlohmann::json> clientInfo;
        std::optional<nlohmann::json> clientCapabilities;
        QDateTime lastActivityAt;
        std::optional<QString> lastRequestName;
    };

    void registerHandlers(MCPServer &server, const QUuid &session);
    void endSession(const QUuid &session, const QString &message, bool isError);
    // Closes the session that has been idle longest, when one has been for idleSessionLimit.
    bool closeIdlestSession();
    void refreshConnectedClients();
    void writeToolCatalog();
    void releaseRenderEngines(std::vector<std::shared_ptr<RenderEngineAPI>> engines);
    void log(const QString &message, const std::optional<QUuid> &session, bool isError, const QString &category);
    static void closeSession(const ClientSession &session);

    Environment m_environment;
    bool m_enabled = false;
    std::vector<ConnectedClient> m_connectedClients;
    std::unique_ptr<MCPSocketListener> m_listener;
    // Counts listeners, so a connection handed over late is matched to the one that took it.
    quint64 m_listenerGeneration = 0;
    // The next attempt to listen while enabled but not listening.
    Cancellable m_retryStart;
    QString m_lastStartFailure;
    std::map<QUuid, ClientSession> m_sessions;
    MCPDocumentRegistry m_documentRegistry;
    qint64 m_pendingEditCount = 0;
    Cancellable m_editSummaryTimer;
    // The engines held for calls that ended, in the order their holds end, and one timer
    // for the first: a timer each kept hundreds polled on every turn while an agent called
    // a thousand times a second.
    struct PendingRelease {
        Scheduler::TimePoint due;
        std::shared_ptr<RenderEngineAPI> engine;
    };
    std::deque<PendingRelease> m_pendingReleases;
    Cancellable m_releaseTimer;
    void scheduleFirstRelease();
};
