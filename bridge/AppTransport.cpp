/*
 * Carries protocol messages over one connected socket by wrapping a descriptor transport that both
 * reads and writes it. Incoming messages pass through to the receiver, and a failed send or the
 * end of input closes the transport for good. Closing shuts the socket, queues the owner's
 * callback and tells the receiver.
 */
#include "bridge/AppTransport.h"

#include "bridge/ConnectionClosed.h"
#include "platform/mcp/MCPFdTransport.h"

#include <sys/socket.h>
#include <unistd.h>

AppTransport::AppTransport(int socketFd, std::function<void()> onClose, std::shared_ptr<Scheduler> scheduler)
    : m_underlying(std::make_shared<MCPFdTransport>(socketFd, socketFd))
    , m_onClose(std::move(onClose))
    , m_scheduler(std::move(scheduler))
    , m_socketFd(socketFd)
{
}

AppTransport::~AppTransport()
{
    // Does not go through disconnect(), which needs shared_from_this() and that is unavailable
    // during destruction. Neither the close callback nor the receiver is told.
    m_closed = true;
    m_underlying->disconnect();
    closeSocket();
}

void AppTransport::receive(Receiver receiver)
{
    m_receiver = std::move(receiver);
}

std::optional<MCPTransportError> AppTransport::connect()
{
    if (m_closed)
        return ConnectionClosed::error();
    if (m_started)
        return std::nullopt;
    m_started = true;

    const std::weak_ptr<MCPTransport> weak = weak_from_this();
    Receiver reader;
    reader.message = [weak](std::string message) {
        auto self = std::static_pointer_cast<AppTransport>(weak.lock());
        if (self && !self->m_closed && self->m_receiver.message)
            self->m_receiver.message(std::move(message));
    };
    reader.oversized = [weak] {
        auto self = std::static_pointer_cast<AppTransport>(weak.lock());
        if (self && !self->m_closed && self->m_receiver.oversized)
            self->m_receiver.oversized();
    };
    // End of input or a read error: the application is gone either way.
    reader.finished = [weak](std::optional<MCPTransportError>) {
        if (auto self = weak.lock())
            self->disconnect();
    };
    // Installed before connecting, so the first message already has somewhere to go.
    m_underlying->receive(std::move(reader));
    if (auto error = m_underlying->connect()) {
        disconnect();
        return error;
    }
    return std::nullopt;
}

std::optional<MCPTransportError> AppTransport::send(const std::string &message)
{
    if (m_closed)
        return ConnectionClosed::error();
    if (auto error = m_underlying->send(message)) {
        disconnect();
        return error;
    }
    return std::nullopt;
}

void AppTransport::disconnect()
{
    if (m_closed)
        return;
    m_closed = true;
    // The calls below may release the last outside owner while this method is still running.
    const auto keepAlive = shared_from_this();
    // A read in progress on the application's side sees the end at once.
    if (m_socketFd)
        ::shutdown(*m_socketFd, SHUT_RDWR);
    if (auto onClose = std::move(m_onClose))
        m_scheduler->runSoon(std::move(onClose));
    // The wrapped transport stops before the descriptor is closed, since the system may reuse its
    // number at once.
    m_underlying->disconnect();
    closeSocket();
    if (auto finished = std::move(m_receiver.finished))
        finished(ConnectionClosed::error());
    m_receiver = {};
}

void AppTransport::closeSocket()
{
    if (!m_socketFd)
        return;
    const int fd = *m_socketFd;
    // Forgotten before closing, so a second call cannot close a reused number.
    m_socketFd.reset();
    ::close(fd);
}
