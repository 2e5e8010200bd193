/*
 * Runs the agent server: the listener hands over connected descriptors, acceptClient turns them
 * into sessions with their own protocol server and transport, and tool calls from all sessions go
 * through runToolCall to one shared document registry. Callbacks given to the listener and the
 * protocol servers hold a QPointer and, where they concern a session, its id, so they do nothing
 * when the service or session has gone. Work that would tear down the object calling it is queued
 * to the event loop instead. Edit summaries, engine releases and start retries run on the
 * environment's scheduler.
 */
#include "agent/MCPService.h"

#include "agent/AgentLogging.h"
#include "agent/MCPFileLogger.h"
#include "agent/MCPSocketListener.h"
#include "agent/MCPToolDefinitions.h"
#include "agent/MCPToolDispatch.h"
#include "canvas/GlimmetDocument.h"
#include "platform/FileLocations.h"
#include "platform/UserDefaults.h"
#include "platform/mcp/MCPFdTransport.h"
#include "platform/mcp/MCPServer.h"
#include "render/engine/RenderEngineAPI.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <unistd.h>

using nlohmann::json;

namespace {

const QString enabledKey = QStringLiteral("mcp_enabled");
constexpr auto editSummaryDelay = std::chrono::seconds(3);
constexpr auto engineReleaseDelay = std::chrono::milliseconds(500);
constexpr auto startRetryInterval = std::chrono::seconds(2);

// The parameters are taken by value because the coroutine outlives the callback that starts it.
// After the await it touches only its own copies, so the reply can still go out if the service has
// gone by then.
QCoro::Task<void> answerToolCall(
    QPointer<MCPService> service, std::string name, std::optional<json> arguments, MCPReply reply)
{
    if (!service) {
        MCPToolResult gone;
        gone.isError = true;
        reply.toolResult(gone);
        co_return;
    }
    const MCPToolResult result = co_await service->runToolCall(std::move(name), std::move(arguments), reply);
    reply.toolResult(result);
}

} // namespace

// The registry takes its scheduler from m_environment, not from the moved-from parameter. This
// relies on m_environment being declared before m_documentRegistry, since members are built in
// declaration order.
MCPService::MCPService(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_documentRegistry(m_environment.scheduler)
{
    // Filled in once here, so log can use the pointer without a check.
    if (!m_environment.fileLogger)
        m_environment.fileLogger = &MCPFileLogger::shared();
}

MCPService::~MCPService()
{
    // The transports only borrow their descriptors, so without this call the connections would
    // stay open after the service is gone.
    stop();
}

MCPService &MCPService::shared()
{
    // The application object owns the service as its parent, so the first call must come after
    // that object exists, and the reference is good only while it lives.
    static MCPService *service = [] {
        Environment environment;
        const QString version = QCoreApplication::applicationVersion();
        if (!version.isEmpty())
            environment.appVersion = version.toStdString();
        return new MCPService(std::move(environment), QCoreApplication::instance());
    }();
    return *service;
}

QString MCPService::defaultSocketPath()
{
    return FileLocations::appGroupContainer() + QStringLiteral("/mcp.sock");
}

QString MCPService::catalogPath() const
{
    // Derived from the socket path, so an environment with its own socket gets its own catalog:
    // /tmp/a/mcp.sock gives /tmp/a/mcp-tools.json.
    return QFileInfo(m_environment.socketPath).path() + QStringLiteral("/mcp-tools.json");
}

void MCPService::setEnabled(bool enabled)
{
    // Set before start, which reads it to decide whether a refused attempt is tried again.
    // Enabling twice does no harm, because start returns at once while a listener exists.
    m_enabled = enabled;
    Q_EMIT enabledChanged(enabled);
    UserDefaults::standard().setValue(enabledKey, enabled);
    if (enabled)
        start();
    else
        stop();
}

void MCPService::loadEnabled()
{
    // Assigned directly rather than through setEnabled, so that reading the preference does not
    // write it back.
    m_enabled = UserDefaults::standard().boolValue(enabledKey, false);
    Q_EMIT enabledChanged(m_enabled);
    if (m_enabled)
        start();
}

bool MCPService::isListening() const
{
    // m_listener is set only after a successful start, so this is false while a retry is pending.
    // It stays true while the listener has merely paused accepting.
    return m_listener != nullptr;
}

void MCPService::start()
{
    if (m_listener)
        return;
    // A call made by hand may come while a retry is waiting; dropping that retry keeps at most one
    // attempt scheduled.
    m_retryStart.cancel();
    auto listener = std::make_unique<MCPSocketListener>(m_environment.socketPath, m_environment.scheduler);
    const QPointer<MCPService> self(this);
    // Failed attempts raise the number too, so it may skip but does not repeat. A connection
    // queued by listener 1 and delivered after a stop and a new start compares 1 with 2, and its
    // descriptors are closed.
    const quint64 generation = ++m_listenerGeneration;
    listener->setLogger([self](const QString &message, bool isError) {
        // Queued lines appear later than those the service logs itself: in stop, "MCP service
        // stopped" is written before the listener's own "MCP socket listener stopped".
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, message, isError] {
                if (self)
                    self->log(message, std::nullopt, isError, QStringLiteral("SocketListener"));
            },
            Qt::QueuedConnection);
    });
    // Without a replacement the listener keeps its default, which asks the kernel.
    if (m_environment.peerUid)
        listener->setPeerUid(m_environment.peerUid);
    // Asked by the listener on this thread, and answered at once.
    listener->setMakeRoom([self] { return self && self->closeIdlestSession(); });
    // The queued call owns the descriptors from here on: it either passes them to acceptClient or
    // closes them. Queuing also keeps session setup out of the listener's accept loop.
    listener->setClientConnected([self, generation](int readFD, int writeFD) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, readFD, writeFD] {
                // A connection of a listener that has stopped meanwhile is not taken over.
                if (self && self->m_listener && self->m_listenerGeneration == generation) {
                    self->acceptClient(readFD, writeFD);
                } else {
                    ::close(readFD);
                    // Both ends may be one descriptor. Closing the same number twice could close
                    // an unrelated descriptor that was given the number in between.
                    if (writeFD != readFD)
                        ::close(writeFD);
                }
            },
            Qt::QueuedConnection);
    });
    if (const auto error = listener->start()) {
        // Retried while the server is meant to run, so that a second instance takes over
        // once the first has gone; the same refusal is written once, not at every attempt.
        const QString line = QStringLiteral("Failed to start MCP service: ") + error->description();
        if (line != m_lastStartFailure)
            logError(line);
        m_lastStartFailure = line;
        // A direct call to start while the service is disabled makes a single attempt and
        // schedules nothing.
        if (m_enabled) {
            m_retryStart = m_environment.scheduler->schedule(startRetryInterval, [this] {
                if (m_enabled)
                    start();
            });
        }
        // The local listener is destroyed on return and m_listener stays null, so the next attempt
        // gets past the check at the top.
        return;
    }
    // After a successful start the same refusal is news again and is logged the next time it
    // occurs.
    m_lastStartFailure.clear();
    m_listener = std::move(listener);
    // Written only once this instance holds the socket, so one refused because another is serving
    // leaves the catalog beside that socket alone.
    writeToolCatalog();
    logInfo(QStringLiteral("MCP service started"));
}

void MCPService::stop()
{
    m_retryStart.cancel();
    m_lastStartFailure.clear();
    // The map is emptied before any session is closed. An end-of-session call still waiting in the
    // event loop then finds no entry and returns, so no descriptor is closed a second time.
    auto sessions = std::exchange(m_sessions, {});
    refreshConnectedClients();
    for (const auto &[id, session] : sessions)
        closeSession(session);
    if (m_listener) {
        m_listener->stop();
        m_listener.reset();
    }
    logInfo(QStringLiteral("MCP service stopped"));
}

void MCPService::closeSession(const ClientSession &session)
{
    // The transport lets go of the descriptors before they are closed.
    session.server->stop();
    ::close(session.readFD);
    if (session.writeFD != session.readFD)
        ::close(session.writeFD);
}

void MCPService::acceptClient(int readFD, int writeFD)
{
    const QUuid id = QUuid::createUuid();
    const QDateTime now = m_environment.now();
    logInfo(QStringLiteral("Accepted MCP client connection"), id);
    auto server
        = std::make_shared<MCPServer>(MCPServer::Identity { "Glimmet", m_environment.appVersion.value_or("1.0"), {} },
            std::nullopt, json { { "logging", json::object() }, { "tools", { { "listChanged", true } } } });
    // Borrowed, because closeSession closes the descriptors; a transport that closed them as well
    // would do it twice.
    auto transport = std::make_shared<MCPFdTransport>(readFD, writeFD, MCPFdTransport::Ownership::borrowed);
    // A peer that stops part-way through a line would hold its connection forever.
    transport->setLineDeadline(m_environment.scheduler, lineDeadline);
    // Stored before the handlers are registered and the server starts, because the callbacks look
    // the session up by id, and a failed start needs the entry for endSession to close the
    // descriptors. The two uses of now are the connection time and the first activity time.
    m_sessions[id] = ClientSession { id, readFD, writeFD, server, transport, now, std::nullopt, std::nullopt,
        std::nullopt, now, std::nullopt };
    refreshConnectedClients();
    registerHandlers(*server, id);

    const QPointer<MCPService> self(this);
    server->setInitializeHook([self, id](const json &info, const json &capabilities) {
        if (self)
            self->clientInitialized(id, info, capabilities);
    });
    // No error means that the peer simply disconnected, which is logged as information rather than
    // as a failure.
    server->setFinishedHandler([self, id](std::optional<MCPTransportError> error) {
        const QString message = error
            ? QStringLiteral("MCP server error: ") + QString::fromStdString(error->description)
            : QStringLiteral("MCP client disconnected");
        // Ended after the transport's own handler has returned.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id, message, failed = error.has_value()] {
                if (self)
                    self->endSession(id, message, failed);
            },
            Qt::QueuedConnection);
    });
    server->setLogger([self, id](const std::string &line) {
        if (self)
            self->logError(QString::fromStdString(line), id);
    });
    logInfo(QStringLiteral("MCP server starting for connected client"), id);
    // Ending the session directly is fine even if the finished handler also reports it: the second
    // endSession finds no entry and returns.
    if (const auto error = server->start(transport))
        endSession(id, QStringLiteral("MCP server error: ") + QString::fromStdString(error->description), true);
}

void MCPService::registerHandlers(MCPServer &server, const QUuid &session)
{
    const QPointer<MCPService> self(this);
    server.setToolPageSize(0);
    server.setToolProvider({
        [self, session](const CancellationToken &, MCPServer::ToolListCallback done) {
            if (!self) {
                // The callback is answered even without a service, so the client's request does
                // not stay open.
                done({});
                return;
            }
            self->recordRequest(QStringLiteral("tools/list"), session);
            done(MCPToolDefinitions::allTools());
        },
        [self, session](const std::string &name, const json *arguments, const MCPReply &reply) {
            // The arguments are copied because the call may run on after this callback has
            // returned; a null pointer becomes an empty optional. A QCoro task starts at once and
            // keeps running when its Task object is dropped, so the result needs no holder here.
            if (self)
                self->recordRequest(QString::fromStdString(name), session);
            (void)answerToolCall(self, name, arguments ? std::optional<json>(*arguments) : std::nullopt, reply);
        },
    });
    // The capabilities declared in acceptClient do not mention resources. A client that asks
    // anyway gets a valid, empty list, here and for the templates below.
    server.setRequestHandler("resources/list", [self, session](const json &, const MCPReply &reply) {
        if (self)
            self->recordRequest(QStringLiteral("resources/list"), session);
        reply.result({ { "resources", json::array() } });
    });
    server.setRequestHandler("resources/templates/list", [self, session](const json &, const MCPReply &reply) {
        if (self)
            self->recordRequest(QStringLiteral("resources/templates/list"), session);
        reply.result({ { "resourceTemplates", json::array() } });
    });
}

void MCPService::endSession(const QUuid &session, const QString &message, bool isError)
{
    const auto found = m_sessions.find(session);
    // A disconnect, a failed start and an idle close can all name the same session. The first one
    // ends it and later ones stop here.
    if (found == m_sessions.end())
        return;
    // Copied before the erase, which destroys the entry. The copy's shared pointers keep the
    // server and transport alive until closeSession is done with them.
    const ClientSession ended = found->second;
    m_sessions.erase(found);
    closeSession(ended);
    // Frees a place in the listener's count so that it can accept again. After stop there is no
    // listener left to tell.
    if (m_listener)
        m_listener->connectionClosed();
    refreshConnectedClients();
    log(message, session, isError, QStringLiteral("MCPService"));
}

bool MCPService::closeIdlestSession()
{
    const Clock::TimePoint now = m_environment.scheduler->now();
    std::optional<std::pair<QUuid, Clock::TimePoint>> idlest;
    for (const auto &[id, session] : m_sessions) {
        const auto heard = session.transport->lastReceived();
        // A session with no receive time is passed over, as is one with a request still running.
        // With sessions silent for 40, 70 and 95 seconds, the first is below the limit and the
        // third is chosen; if the third has a request in flight, the second is.
        if (!heard || now - *heard < idleSessionLimit || session.server->hasRequestsInFlight())
            continue;
        if (!idlest || *heard < idlest->second)
            idlest = std::pair(id, *heard);
    }
    // Tells the listener that no place was freed; it then looks again later.
    if (!idlest)
        return false;
    const auto silent = std::chrono::duration_cast<std::chrono::seconds>(now - idlest->second).count();
    // Called after the loop because it erases from m_sessions. It runs to the end before
    // returning, so the listener's count has already dropped when the listener checks it again.
    endSession(idlest->first,
        QStringLiteral("Closed this session, silent for %1 s: all %2 connections were taken and another client was "
                       "waiting")
            .arg(silent)
            .arg(MCPSocketListener::maximumConnections),
        false);
    return true;
}

void MCPService::recordRequest(const QString &name, const QUuid &session)
{
    const auto found = m_sessions.find(session);
    // A request reported for a session that has already ended leaves no trace, not even a log
    // line.
    if (found == m_sessions.end())
        return;
    found->second.lastActivityAt = m_environment.now();
    found->second.lastRequestName = name;
    refreshConnectedClients();
    logInfo(QStringLiteral("Request received: ") + name, session);
}

void MCPService::clientInitialized(const QUuid &session, const json &info, const json &capabilities)
{
    const auto found = m_sessions.find(session);
    if (found == m_sessions.end())
        return;
    const QDateTime now = m_environment.now();
    found->second.clientInfo = info;
    found->second.clientCapabilities = capabilities;
    found->second.initializedAt = now;
    found->second.lastActivityAt = now;
    refreshConnectedClients();
    // Info that is not an object counts as having no name or version. Name "demo" and version
    // "2.1" give "Client initialized: demo 2.1", followed by the capability summary in brackets if
    // there is one.
    QString line = QStringLiteral("Client initialized: ")
        + QString::fromStdString(info.is_object() ? info.value("name", std::string()) : std::string());
    const std::string version = info.is_object() ? info.value("version", std::string()) : std::string();
    if (!version.empty())
        line += u' ' + QString::fromStdString(version);
    if (const auto summary = MCPConnectedClient::summary(capabilities))
        line += QStringLiteral(" (") + *summary + u')';
    logInfo(line, session);
}

void MCPService::refreshConnectedClients()
{
    std::vector<const ClientSession *> ordered;
    for (const auto &[id, session] : m_sessions)
        ordered.push_back(&session);
    // The map is ordered by random ids, so the rows are sorted by connection time to keep the list
    // steady for its readers. The pointers stay valid because m_sessions does not change before
    // the rows are built.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const ClientSession *a, const ClientSession *b) { return a->connectedAt < b->connectedAt; });
    std::vector<ConnectedClient> rows;
    for (const ClientSession *session : ordered) {
        rows.push_back(MCPConnectedClient::make(session->id, session->connectedAt, session->initializedAt,
            session->lastActivityAt, session->lastRequestName, session->clientInfo, session->clientCapabilities));
    }
    // Replaced before the signal, so a slot that reads connectedClients sees the new list.
    m_connectedClients = std::move(rows);
    Q_EMIT connectedClientsChanged();
}

void MCPService::writeToolCatalog()
{
    const QByteArray bytes = MCPToolDefinitions::catalogData(m_environment.appVersion, m_environment.now());
    QSaveFile file(catalogPath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a reader finds
    // either the old catalog or the complete new one. A failure is only logged; the server runs on
    // without a fresh catalog.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        logError(QStringLiteral("Failed to write tool catalog: ")
            + (bytes.isEmpty() ? QStringLiteral("the catalog could not be encoded") : file.errorString()));
        return;
    }
    logInfo(QStringLiteral("Tool catalog written (%1 tools)").arg(MCPToolDefinitions::allTools().size()));
}

QCoro::Task<MCPToolResult> MCPService::runToolCall(
    std::string name, std::optional<json> arguments, std::optional<MCPReply> reply)
{
    // Edited boards render even while the application is in the background.
    std::vector<std::shared_ptr<RenderEngineAPI>> engines;
    for (const auto &open : m_documentRegistry.openDocuments()) {
        if (const auto &engine = open.document->engine())
            engines.push_back(engine);
    }
    // Each resume is matched by one endTemporaryResume on the same engine, through this list.
    // Documents opened or closed during the call do not change it, so the two stay balanced.
    for (const auto &engine : engines)
        engine->beginTemporaryResume();

    // The name is copied, not moved, because the error text, the edit check and the parameter note
    // need it after the call. Arguments that are not an object reach the handler as an empty one.
    MCPToolCall call { name, arguments && arguments->is_object() ? *arguments : json::object(), {},
        &m_documentRegistry };
    if (reply) {
        call.cancellation = reply->cancellation();
        if (reply->wantsProgress())
            call.progress = [progress = *reply](const std::string &message) { progress.progress(message); };
    }
    MCPToolResult result;
    // A handler that throws still answers, releases the engines and counts as no edit:
    // the exception would otherwise end the call's task and its reply would never go out.
    std::optional<QString> thrown;
    try {
        auto dispatched = MCPToolDispatch::dispatch(std::move(call));
        result = co_await dispatched;
    } catch (const std::exception &error) {
        // Decoded leniently: the answer must stay valid UTF-8 whatever the message holds.
        thrown = QString::fromStdString(name) + QStringLiteral(" failed: ") + QString::fromUtf8(error.what());
    } catch (...) {
        thrown = QString::fromStdString(name) + QStringLiteral(" failed.");
    }
    if (thrown) {
        logError(*thrown);
        result = MCPToolResult::error(thrown->toStdString());
    }
    // A failed call is not an edit: three calls to mutating tools, one of which returns an error,
    // add two to the count.
    if (MCPToolDefinitions::mutatingToolNames().count(name) && result.isError != true)
        scheduleEditSummary();
    result = MCPToolDefinitions::unknownParameterNote(std::move(result), name, arguments);
    releaseRenderEngines(std::move(engines));
    co_return result;
}

void MCPService::scheduleEditSummary()
{
    ++m_pendingEditCount;
    // Each edit replaces the timer. Edits at 0, 1 and 2 seconds lead to one summary at 5 seconds
    // with a count of 3.
    m_editSummaryTimer = m_environment.scheduler->schedule(editSummaryDelay, [this] {
        // Reset before the callback runs, so an edit made from inside it starts a new count.
        const qint64 count = std::exchange(m_pendingEditCount, 0);
        if (m_environment.editsComplete)
            m_environment.editsComplete(count);
    });
}

void MCPService::releaseRenderEngines(std::vector<std::shared_ptr<RenderEngineAPI>> engines)
{
    if (engines.empty())
        return;
    // The held engines live on, also when their documents closed meanwhile.
    const auto due = m_environment.scheduler->now() + engineReleaseDelay;
    // Every hold gets the same delay, so appending keeps the queue in order of due time and the
    // front is the next to end.
    for (auto &engine : engines)
        m_pendingReleases.push_back({ due, std::move(engine) });
    // A running timer is already set for the front, which is due no later than the new entries.
    // Calls ending at 0 and 200 ms are due at 500 and 700 ms; the timer fires for the first and is
    // then set again for the second.
    if (!m_releaseTimer.isActive())
        scheduleFirstRelease();
}

void MCPService::scheduleFirstRelease()
{
    m_releaseTimer = m_environment.scheduler->scheduleAt(m_pendingReleases.front().due, [this] {
        // Cleared first, so that isActive speaks of a new timer and not of the one now firing.
        m_releaseTimer = Cancellable();
        const auto now = m_environment.scheduler->now();
        while (!m_pendingReleases.empty() && m_pendingReleases.front().due <= now) {
            const auto engine = std::move(m_pendingReleases.front().engine);
            // Removed before the engine is told, so the queue is already consistent if that call
            // leads back here.
            m_pendingReleases.pop_front();
            engine->endTemporaryResume();
        }
        // A release queued while the engines were being told may have set the timer already; a
        // second one would replace it for nothing.
        if (!m_pendingReleases.empty() && !m_releaseTimer.isActive())
            scheduleFirstRelease();
    });
}

void MCPService::logInfo(const QString &message, const std::optional<QUuid> &session)
{
    log(message, session, false, QStringLiteral("MCPService"));
}

void MCPService::logError(const QString &message, const std::optional<QUuid> &session)
{
    log(message, session, true, QStringLiteral("MCPService"));
}

void MCPService::log(const QString &message, const std::optional<QUuid> &session, bool isError, const QString &category)
{
    QString line = message;
    // Eight hex digits are enough to tell sessions apart in a log: "[session 1A2B3C4D] Request
    // received: tools/list".
    if (session)
        line = QStringLiteral("[session ") + session->toString(QUuid::WithoutBraces).toUpper().left(8)
            + QStringLiteral("] ") + message;
    // Messages carry agents' own strings: the file logger makes them one line of bounded
    // length, and so does this for the unified log.
    const QString shown = MCPFileLogger::loggable(line);
    if (category == u"SocketListener") {
        if (isError)
            qCWarning(lcAgentSocket).noquote() << shown;
        else
            qCInfo(lcAgentSocket).noquote() << shown;
    } else if (isError) {
        qCWarning(lcAgentService).noquote() << shown;
    } else {
        qCInfo(lcAgentService).noquote() << shown;
    }
    m_environment.fileLogger->write(line, isError ? QStringLiteral("error") : QStringLiteral("info"), category);
}
