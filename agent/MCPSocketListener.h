#pragma once

#include "agent/MCPSocketError.h"

#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <thread>

// The Unix-domain socket on which agents connect. Accepts on a thread of its own and
// hands each connection of this user to the owner; connections of other users are closed
// at once. A listener never takes the socket over from another running instance, and at
// stop removes the socket file only when it is still the one it bound.
class MCPSocketListener
{
public:
    // Called on the accept thread with the accepted descriptor as both read and write end.
    using ClientConnected = std::function<void(int readFD, int writeFD)>;
    // The uid of the process at the other end of a connection; none when unknown.
    using PeerUid = std::function<std::optional<uid_t>(int fd)>;
    using Logger = std::function<void(const QString &message, bool isError)>;

    explicit MCPSocketListener(QString socketPath);
    ~MCPSocketListener();
    MCPSocketListener(const MCPSocketListener &) = delete;
    MCPSocketListener &operator=(const MCPSocketListener &) = delete;

    void setClientConnected(ClientConnected callback) { m_onClientConnected = std::move(callback); }
    void setLogger(Logger logger) { m_logger = std::move(logger); }
    // Tests stand in for the kernel's answer to SO_PEERCRED.
    void setPeerUid(PeerUid peerUid) { m_peerUid = std::move(peerUid); }

    // Binds, listens and starts accepting; the error when it cannot.
    [[nodiscard]] std::optional<MCPSocketError> start();
    void stop();

    [[nodiscard]] const QString &socketPath() const { return m_socketPath; }
    [[nodiscard]] bool isListening() const { return m_listenFD.load() >= 0; }
    // The longest path the socket address holds, in bytes.
    static constexpr int maximumPathBytes = 103;

private:
    void acceptLoop();
    void log(const QString &message, bool isError = false) const;
    [[nodiscard]] static std::optional<uid_t> kernelPeerUid(int fd);

    QString m_socketPath;
    std::atomic<int> m_listenFD { -1 };
    std::atomic<bool> m_stopping { false };
    std::thread m_acceptThread;
    ClientConnected m_onClientConnected;
    Logger m_logger;
    PeerUid m_peerUid;
    // What this listener bound, so that stop removes only its own socket file.
    std::optional<std::pair<dev_t, ino_t>> m_boundFile;
};
