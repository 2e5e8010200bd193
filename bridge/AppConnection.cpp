/*
 * Opens a local socket to the application, performs the protocol handshake over it and sends tool
 * calls through the resulting session. A tool call first makes sure of a session, launching the
 * application and polling for it if need be, while a supervisor loop reconnects or pings in the
 * background. Both go through connect(), which lets later callers wait for a setup already under
 * way. Callbacks hold the connection weakly and carry the session's identifier, so a late one can
 * neither keep the object alive nor disturb a newer session.
 */
#include "bridge/AppConnection.h"

#include "bridge/AppTransport.h"
#include "bridge/BridgeConfiguration.h"
#include "bridge/ToolCatalog.h"
#include "platform/mcp/MCPClient.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using nlohmann::json;

namespace {

// Thrown by no one: the deadline runner reports it as a local failure.
MCPResponse connectionTimedOut()
{
    return MCPResponse::failure(MCPError { MCPError::requestFailed, "ConnectionTimedOut", true });
}

QString kindName(AppConnection::DeadlineKind kind)
{
    return kind == AppConnection::DeadlineKind::setup ? QStringLiteral("setup") : QStringLiteral("health");
}

// Also the answer when the connection object has gone before a callback runs, since nothing is
// left to retry with.
AppConnection::ToolCallFailure cancelled()
{
    return { "the operation was cancelled" };
}

} // namespace

AppConnection::AppConnection(
    std::shared_ptr<ToolCatalog> catalog, BridgeTiming timing, std::shared_ptr<Scheduler> scheduler)
    : m_catalog(std::move(catalog))
    , m_timing(timing)
    , m_scheduler(std::move(scheduler))
{
}

// Ends the supervisor's pending sleep. Other outstanding callbacks find their weak pointer empty
// and finish without this object.
AppConnection::~AppConnection()
{
    if (m_supervisor)
        m_supervisor->cancel();
}

// On success the caller owns the descriptor; each failure after it is opened closes it first.
int AppConnection::connectUnixSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    // Set before connecting, so the scheduler's thread is not held up. A connect that cannot
    // complete at once counts as a failure here, and callers try again later.
    if (::fcntl(fd, F_SETFL, O_NONBLOCK) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        ::close(fd);
        return -1;
    }
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    // The path must fit together with its terminating zero. On Linux sun_path holds 108 bytes, so
    // a path of 107 bytes is accepted and one of 108 is refused.
    if (std::size_t(bytes.size()) + 1 > sizeof(address.sun_path)) {
        ::close(fd);
        return -1;
    }
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()) + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void AppConnection::connect(
    std::optional<Instant> deadline, const CancellationToken &cancellation, std::function<void(bool)> done)
{
    if (m_stopped || cancellation.isCancelled()) {
        done(false);
        return;
    }
    // A session exists, ready or still being set up. Waiting for it keeps a second caller from
    // opening another socket.
    if (m_connection) {
        waitForSession(m_connection->id, deadline, cancellation, std::move(done));
        return;
    }
    const Instant now = m_scheduler->now();
    // The caller's deadline can only shorten the setup: with a timeout of 10 s, a deadline 4 s
    // away gives 4 s, and one 30 s away, or none, gives 10 s.
    const Instant setupDeadline = std::min(deadline.value_or(now + m_timing.setupTimeout), now + m_timing.setupTimeout);
    if (now >= setupDeadline) {
        done(false);
        return;
    }
    const int fd = connectUnixSocket(BridgeConfiguration::socketPath());
    if (fd < 0) {
        done(false);
        return;
    }

    const QUuid id = QUuid::createUuid();
    const std::weak_ptr<AppConnection> weak = weak_from_this();
    auto client = std::make_shared<MCPClient>(m_hostName.toStdString(), m_hostVersion.toStdString());
    // The close callback names this session, so if it runs after a newer session has taken over,
    // disconnect() ignores it.
    auto transport = std::make_shared<AppTransport>(
        fd,
        [weak, id] {
            if (auto self = weak.lock())
                self->disconnect(id, QStringLiteral("app transport closed"));
        },
        m_scheduler);
    // Stored before the handshake starts and not yet ready: other callers now wait on it, and the
    // deadline and cancellation paths can find it by its identifier.
    m_connection = Session { id, client, transport, false, 0, std::nullopt };

    const auto handlerKey = installCancellationHandler(cancellation, id);
    // Two requests in sequence, initialise and then list the tools, folded into one response
    // holding the version and the tools. The first failure ends the sequence and is passed on as
    // it is.
    auto setupSession = [client, transport](Completion finish) {
        client->connect(transport, [client, finish](const MCPResponse &initialized) {
            if (!initialized.ok()) {
                finish(initialized);
                return;
            }
            const json version = initialized.result["serverInfo"]["version"];
            client->listTools(std::nullopt, [version, finish](const MCPResponse &listed) {
                if (!listed.ok()) {
                    finish(listed);
                    return;
                }
                finish(
                    MCPResponse { json { { "version", version }, { "tools", listed.result["tools"] } }, std::nullopt });
            });
        });
    };
    withDeadline(DeadlineKind::setup, setupDeadline, id, std::move(setupSession),
        [weak, id, cancellation, handlerKey, done](const MCPResponse &outcome) {
            // Removed before anything else, because the token may outlive the setup; a later
            // cancel would otherwise drop a session that others are using.
            cancellation.removeHandler(handlerKey);
            auto self = weak.lock();
            if (!self) {
                done(false);
                return;
            }
            self->finishSetup(id, cancellation, outcome, done);
        });
}

void AppConnection::finishSetup(
    const QUuid &id, const CancellationToken &cancellation, const MCPResponse &outcome, std::function<void(bool)> done)
{
    // The session may have been dropped or replaced during the handshake, so success alone is not
    // enough. If it is no longer current, as after a timeout, the disconnect below does nothing.
    if (!outcome.ok() || cancellation.isCancelled() || !isCurrent(id) || m_stopped) {
        disconnect(id, QStringLiteral("connection setup failed"));
        done(false);
        return;
    }
    const std::string version = outcome.result["version"].get<std::string>();
    std::vector<json> tools;
    for (const json &tool : outcome.result["tools"])
        tools.push_back(tool);
    // The catalog is filled before the session is marked ready, so whoever sees a ready session
    // also finds its tools.
    m_catalog->refresh(std::move(tools), version);
    m_connection->ready = true;
    BridgeConfiguration::log(QStringLiteral("connected to Glimmet ") + QString::fromStdString(version));
    if (m_onConnected) {
        const std::weak_ptr<AppConnection> weak = weak_from_this();
        // Handed to the scheduler instead of called here, and looked up again when it runs, since
        // the action may have been changed or the connection released by then.
        m_scheduler->runSoon([weak] {
            auto self = weak.lock();
            if (self && self->m_onConnected)
                self->m_onConnected();
        });
    }
    done(true);
}

// Polls until the awaited session is ready, gone or replaced. Without a deadline of its own the
// wait is still bounded, because the setup it waits for has one.
void AppConnection::waitForSession(const QUuid &awaited, std::optional<Instant> deadline,
    const CancellationToken &cancellation, std::function<void(bool)> done)
{
    // If another session has taken the awaited one's place, the answer depends on whether that one
    // is ready.
    if (!isCurrent(awaited) || m_connection->ready) {
        done(!m_stopped && m_connection && m_connection->ready);
        return;
    }
    const Instant now = m_scheduler->now();
    if (deadline && now >= *deadline) {
        done(false);
        return;
    }
    const std::weak_ptr<AppConnection> weak = weak_from_this();
    // The step is not cut to the deadline: with 50 ms steps and 20 ms left, the next look comes
    // after 50 ms. Readiness is tested before the deadline there, so a session that became ready
    // meanwhile still counts.
    m_scheduler->sleepUntil(
        now + m_timing.sessionWaitStep, cancellation, [weak, awaited, deadline, cancellation, done](bool elapsed) {
            auto self = weak.lock();
            if (!elapsed || !self) {
                done(false);
                return;
            }
            self->waitForSession(awaited, deadline, cancellation, done);
        });
}

CancellationToken::HandlerID AppConnection::installCancellationHandler(
    const CancellationToken &cancellation, const QUuid &id)
{
    const std::weak_ptr<AppConnection> weak = weak_from_this();
    // The scheduler is captured by itself so that the handler can post without the connection
    // being alive. Posting also keeps the disconnect out of the call stack of whoever cancels.
    // Callers must remove the handler when their operation ends.
    return cancellation.onCancel([weak, id, scheduler = m_scheduler] {
        scheduler->runSoon([weak, id] {
            if (auto self = weak.lock())
                self->disconnect(id, QStringLiteral("connection operation cancelled"));
        });
    });
}

void AppConnection::disconnect(const QUuid &sessionID, const QString &reason)
{
    if (!isCurrent(sessionID))
        return;
    // Gone for everyone before anything else runs.
    const Session session = std::move(*m_connection);
    // The transport and client may call back while closing, and must then find no current session.
    // The sessionID argument can refer into m_connection, as it does from shutdown(), so it must
    // not be read after this reset.
    m_connection.reset();
    BridgeConfiguration::log(QStringLiteral("disconnected from Glimmet: ") + reason);
    session.transport->disconnect();
    session.client->disconnect();
}

// Runs an operation against a timer and calls done at most once, with the operation's response or
// a timeout failure. The shared Race holds the state for both, since either may finish after this
// method has returned.
void AppConnection::withDeadline(
    DeadlineKind kind, Instant deadline, const QUuid &id, std::function<void(Completion)> operation, Completion done)
{
    struct Race {
        bool over = false;
        CancellationToken watchdog;
        Completion done;
    };
    auto race = std::make_shared<Race>();
    race->done = std::move(done);
    // The first to end decides; the other is cancelled or ignored.
    auto decide = [race](const MCPResponse &outcome) {
        if (race->over)
            return;
        // Set before the cancel and the callback, so anything they trigger that comes back here is
        // ignored.
        race->over = true;
        race->watchdog.cancel();
        auto finish = std::move(race->done);
        finish(outcome);
    };
    // Armed before the operation starts, so that an operation finishing at once has a timer to
    // cancel.
    deadlineWatchdog(deadline, id, kind, race->watchdog, [decide] { decide(connectionTimedOut()); });
    operation(decide);
}

void AppConnection::deadlineWatchdog(Instant deadline, const QUuid &id, DeadlineKind kind,
    const CancellationToken &cancellation, std::function<void()> timedOut)
{
    const std::weak_ptr<AppConnection> weak = weak_from_this();
    m_scheduler->sleepUntil(deadline, cancellation, [weak, id, kind, cancellation, timedOut](bool elapsed) {
        if (!elapsed)
            return;
        auto self = weak.lock();
        // The session has already ended, so only the timeout is reported; a session that replaced
        // it is left alone.
        if (!self || !self->isCurrent(id)) {
            timedOut();
            return;
        }
        if (kind == DeadlineKind::health) {
            // A ping waiting behind tool calls is not a dead application.
            const Session &session = *self->m_connection;
            const Instant now = self->m_scheduler->now();
            // Postpones the verdict while calls run or one has just ended. With a health timeout
            // of 10 s and a call that ended 4 s ago, the watchdog sleeps another 10 s. It keeps
            // the same token, so a ping answered meanwhile still cancels it.
            if (session.activeToolCalls > 0
                || (session.lastToolFinished && now - *session.lastToolFinished < self->m_timing.healthTimeout)) {
                self->deadlineWatchdog(now + self->m_timing.healthTimeout, id, kind, cancellation, timedOut);
                return;
            }
        }
        // If closing makes the pending request fail, that failure decides the race first and the
        // timeout below is ignored.
        self->disconnect(id, kindName(kind) + QStringLiteral(" timed out"));
        timedOut();
    });
}

void AppConnection::startSupervisor()
{
    // A second call changes nothing, and after shutdown() the supervisor cannot be started again.
    if (m_supervisor || m_stopped)
        return;
    m_supervisor = CancellationToken();
    const CancellationToken cancellation = *m_supervisor;
    const std::weak_ptr<AppConnection> weak = weak_from_this();
    m_scheduler->runSoon([weak, cancellation] {
        if (auto self = weak.lock())
            supervisePass(weak, cancellation, self->m_timing.firstReconnectPause);
    });
}

// One turn of the supervisor loop: ping a ready session, or try to connect, then sleep and
// schedule the next turn. It is static and holds the connection weakly, so the loop does not keep
// the object alive.
void AppConnection::supervisePass(
    const std::weak_ptr<AppConnection> &weak, const CancellationToken &cancellation, BridgeTiming::Duration pause)
{
    auto self = weak.lock();
    if (!self || cancellation.isCancelled() || self->m_stopped)
        return;
    if (self->m_connection && self->m_connection->ready) {
        // The interval counts from the end of the check, so checks never overlap. The next turn
        // gets the first reconnect pause again, so a link lost after a check starts with short
        // retries.
        self->healthCheck([weak, cancellation] {
            auto self = weak.lock();
            if (!self)
                return;
            const BridgeTiming timing = self->m_timing;
            self->m_scheduler->sleepUntil(self->m_scheduler->now() + timing.healthInterval, cancellation,
                [weak, cancellation, timing](bool elapsed) {
                    if (elapsed)
                        supervisePass(weak, cancellation, timing.firstReconnectPause);
                });
        });
        return;
    }
    self->connect(std::nullopt, cancellation, [weak, cancellation, pause](bool connected) {
        auto self = weak.lock();
        if (!self)
            return;
        const BridgeTiming timing = self->m_timing;
        const BridgeTiming::Duration slept = connected ? timing.connectedPause : pause;
        self->m_scheduler->sleepUntil(
            self->m_scheduler->now() + slept, cancellation, [weak, cancellation, slept, timing](bool elapsed) {
                // Each failed attempt doubles the pause up to the limit: starting from 1 s with a
                // limit of 30 s, the sleeps are 1, 2, 4, 8, 16 and 30 s.
                if (elapsed)
                    supervisePass(weak, cancellation, std::min(2 * slept, timing.longestReconnectPause));
            });
    });
}

void AppConnection::healthCheck(std::function<void()> done)
{
    // No ping is sent while tool calls are running. The callback still has to be called, as the
    // supervisor loop continues from it.
    if (!m_connection || !m_connection->ready || m_connection->activeToolCalls != 0 || !m_supervisor) {
        done();
        return;
    }
    const QUuid id = m_connection->id;
    const auto client = m_connection->client;
    const CancellationToken cancellation = *m_supervisor;
    const auto handlerKey = installCancellationHandler(cancellation, id);
    const std::weak_ptr<AppConnection> weak = weak_from_this();
    withDeadline(
        DeadlineKind::health, m_scheduler->now() + m_timing.healthTimeout, id,
        [client](Completion finish) { client->ping(finish); },
        [weak, id, cancellation, handlerKey, done](const MCPResponse &outcome) {
            cancellation.removeHandler(handlerKey);
            // After a timeout the watchdog has already dropped the session, so this only acts on a
            // ping that failed in another way.
            if (auto self = weak.lock(); self && !outcome.ok())
                self->disconnect(id, QStringLiteral("health check failed (Glimmet quit?)"));
            done();
        });
}

void AppConnection::shutdown()
{
    // Set first and not cleared again, so callbacks woken by the cancel and disconnect below
    // cannot open a new session.
    m_stopped = true;
    if (m_supervisor) {
        m_supervisor->cancel();
        m_supervisor.reset();
    }
    if (m_connection)
        disconnect(m_connection->id, QStringLiteral("shim shutting down"));
}

// Tries the existing link first and launches the application only when that fails. An empty
// outcome means a session is ready; otherwise it says why not.
void AppConnection::ensureConnected(const CancellationToken &cancellation, std::function<void(EnsureOutcome)> done)
{
    const std::weak_ptr<AppConnection> weak = weak_from_this();
    connect(std::nullopt, cancellation, [weak, cancellation, done](bool ready) {
        auto self = weak.lock();
        if (ready) {
            done(std::nullopt);
            return;
        }
        if (!self || cancellation.isCancelled() || self->m_stopped) {
            done(cancelled());
            return;
        }
        if (!BridgeConfiguration::agentLaunchAllowed()) {
            done(AppUnreachable::launchDisabled());
            return;
        }
        const Instant now = self->m_scheduler->now();
        // Keeps calls that fail close together from each starting a copy: with a guard of 30 s, a
        // call 12 s after the last launch is refused. The time is recorded before launching, so a
        // launch that fails counts too.
        if (self->m_lastLaunchAttempt && now - *self->m_lastLaunchAttempt < self->m_timing.relaunchGuard) {
            done(AppUnreachable::launchedRecently());
            return;
        }
        self->m_lastLaunchAttempt = now;
        self->launchApp();
        self->launchWaitStep(self->m_scheduler->now() + self->m_timing.launchWait, cancellation, done);
    });
}

void AppConnection::launchWaitStep(
    Instant deadline, const CancellationToken &cancellation, std::function<void(EnsureOutcome)> done)
{
    if (!(m_scheduler->now() < deadline) || m_stopped) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_timing.launchWait).count();
        done(AppUnreachable::launchTimedOut(seconds));
        return;
    }
    const std::weak_ptr<AppConnection> weak = weak_from_this();
    // Passing the deadline on keeps a slow handshake from outlasting the launch wait.
    connect(deadline, cancellation, [weak, deadline, cancellation, done](bool ready) {
        if (ready) {
            done(std::nullopt);
            return;
        }
        auto self = weak.lock();
        if (!self) {
            done(cancelled());
            return;
        }
        // Cut to the deadline so the last sleep does not overrun it: with a poll interval of 500
        // ms and 200 ms left, it wakes after 200 ms and the next step ends the wait.
        const Instant wake = std::min(self->m_scheduler->now() + self->m_timing.pollInterval, deadline);
        self->m_scheduler->sleepUntil(wake, cancellation, [weak, deadline, cancellation, done](bool elapsed) {
            auto self = weak.lock();
            if (!elapsed || !self) {
                done(cancelled());
                return;
            }
            self->launchWaitStep(deadline, cancellation, done);
        });
    });
}

void AppConnection::launchApp()
{
    const std::optional<QString> beside = BridgeConfiguration::enclosingAppBundle();
    const QString command = beside.value_or(QStringLiteral("glimmet"));
    BridgeConfiguration::log(QStringLiteral("launching Glimmet (") + command + QLatin1Char(')'));
    // Without an enclosing bundle the command is looked up on the search path. If nothing is found
    // no process starts, and the caller learns of it when its wait runs out.
    const QString program = beside ? *beside : QStandardPaths::findExecutable(command);
    if (program.isEmpty())
        return;
    // Detached, and kept off the host's pipes, which carry only protocol messages.
    QProcess process;
    process.setProgram(program);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

void AppConnection::callTool(const std::string &name, const std::optional<json> &arguments,
    const CancellationToken &cancellation, std::function<void(ToolCallOutcome)> done,
    std::function<void(const std::string &message)> progress)
{
    const std::weak_ptr<AppConnection> weak = weak_from_this();
    ensureConnected(cancellation, [weak, name, arguments, cancellation, done, progress](EnsureOutcome failure) {
        if (failure) {
            std::visit([&](auto &&error) { done(error); }, *failure);
            return;
        }
        auto self = weak.lock();
        if (!self || cancellation.isCancelled()) {
            done(cancelled());
            return;
        }
        if (!self->m_connection || !self->m_connection->ready || self->m_stopped) {
            done(AppUnreachable::notReachable());
            return;
        }
        // Counted on the live session before the request goes out, so health checks hold off. The
        // copy below is for its client and identifier; its own count is not kept up to date.
        self->m_connection->activeToolCalls += 1;
        const Session session = *self->m_connection;
        MCPClient::CallOptions options;
        options.cancellation = cancellation;
        if (progress) {
            options.progress = [progress](const json &params) {
                const json message = params.value("message", json());
                if (message.is_string())
                    progress(message.get<std::string>());
            };
        }
        session.client->callTool(
            name, arguments,
            [weak, session, name, done](const MCPResponse &response) {
                auto self = weak.lock();
                if (response.ok()) {
                    if (self)
                        self->finishToolCall(session);
                    // Absent or wrongly typed fields keep their defaults: an empty content array,
                    // and no isError value rather than false.
                    ToolCallResult result;
                    if (const auto content = response.result.find("content");
                        content != response.result.end() && content->is_array())
                        result.content = *content;
                    if (const auto isError = response.result.find("isError");
                        isError != response.result.end() && isError->is_boolean())
                        result.isError = isError->get<bool>();
                    done(result);
                    return;
                }
                if (!response.error->local) {
                    // The application answered, so the link is fine; only this request was refused.
                    if (self)
                        self->finishToolCall(session);
                    done(ToolCallFailure { response.error->description() });
                    return;
                }
                if (self) {
                    self->disconnect(
                        session.id, QStringLiteral("connection lost during '%1'").arg(QString::fromStdString(name)));
                    self->finishToolCall(session);
                }
                done(AppUnreachable::connectionLost(name));
            },
            std::move(options));
    });
}

void AppConnection::finishToolCall(const Session &session)
{
    // The count belongs to the session the call started on. Lowering it on a replacement, which
    // starts at 0, would give -1 and stop health pings.
    if (!isCurrent(session.id))
        return;
    m_connection->activeToolCalls -= 1;
    m_connection->lastToolFinished = m_scheduler->now();
}
