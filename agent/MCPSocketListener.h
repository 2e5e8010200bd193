#pragma once

#include "agent/MCPSocketError.h"
#include "platform/Cancellable.h"
#include "platform/Scheduler.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

class QSocketNotifier;

// The Unix-domain socket on which agents connect. Accepts without blocking, driven by the
// event loop of the thread that starts it, and hands each connection of this user to the
// owner; connections of other users are closed at once. At most maximumConnections are
// handed out at a time: the rest wait in the backlog until the owner reports one closed, or
// until the owner closes an idle session for them.
// Running out of descriptors or memory pauses accepting briefly instead of ending it. A
// listener never takes the socket over from another running instance, and at stop
// removes the socket file only when it is still the one it bound.
class MCPSocketListener
{
public:
    // Called with the accepted, non-blocking descriptor as both read and write end.
    using ClientConnected = std::function<void(int readFD, int writeFD)>;
    // The uid of the process at the other end of a connection; none when unknown.
    using PeerUid = std::function<std::optional<uid_t>(int fd)>;
    using Logger = std::function<void(const QString &message, bool isError)>;
    // Asked while every connection is taken and another waits: whether the owner closed
    // one (an idle session) to make room for it.
    using MakeRoom = std::function<bool()>;

    static constexpr int maximumConnections = 32;
    static constexpr std::chrono::milliseconds transientErrorPause { 100 };
    // How often a listener with every connection taken looks for a client waiting.
    static constexpr std::chrono::seconds roomRecheckInterval { 2 };

    explicit MCPSocketListener(QString socketPath, std::shared_ptr<Scheduler> scheduler = Scheduler::mainThread());
    ~MCPSocketListener();
    MCPSocketListener(const MCPSocketListener &) = delete;
    MCPSocketListener &operator=(const MCPSocketListener &) = delete;

    void setClientConnected(ClientConnected callback) { m_onClientConnected = std::move(callback); }
    void setLogger(Logger logger) { m_logger = std::move(logger); }
    void setMakeRoom(MakeRoom makeRoom) { m_makeRoom = std::move(makeRoom); }
    // Tests stand in for the kernel's answer to SO_PEERCRED.
    void setPeerUid(PeerUid peerUid) { m_peerUid = std::move(peerUid); }

    // Binds, listens and starts accepting; the error when it cannot.
    [[nodiscard]] std::optional<MCPSocketError> start();
    void stop();
    // A connection handed out earlier has been closed, which makes room for another.
    void connectionClosed();

    [[nodiscard]] const QString &socketPath() const { return m_socketPath; }
    [[nodiscard]] bool isListening() const { return m_listenFD >= 0; }
    // The longest path the socket address holds, in bytes.
    static constexpr int maximumPathBytes = 103;

private:
    void acceptPending();
    void updateAccepting();
    [[nodiscard]] bool makeRoomForWaitingClient();
    void log(const QString &message, bool isError = false) const;
    [[nodiscard]] static std::optional<uid_t> kernelPeerUid(int fd);

    QString m_socketPath;
    std::shared_ptr<Scheduler> m_scheduler;
    int m_listenFD = -1;
    QSocketNotifier *m_notifier = nullptr;
    int m_openConnections = 0;
    // Set while accepting waits out a shortage of descriptors or memory.
    Cancellable m_resume;
    // Set while every connection is taken: the next look for a client waiting.
    Cancellable m_roomRecheck;
    bool m_transientLogged = false;
    bool m_acceptFailed = false;
    ClientConnected m_onClientConnected;
    Logger m_logger;
    MakeRoom m_makeRoom;
    PeerUid m_peerUid;
    // What this listener bound, so that stop removes only its own socket file.
    std::optional<std::pair<dev_t, ino_t>> m_boundFile;
};
