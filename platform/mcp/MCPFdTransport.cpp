#include "platform/mcp/MCPFdTransport.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

MCPTransportError ioError(const char *what, int error)
{
    return MCPTransportError { MCPTransportError::Kind::io, std::string(what) + ": " + std::strerror(error) };
}

MCPTransportError closedError()
{
    return MCPTransportError { MCPTransportError::Kind::closed, "transport closed" };
}

} // namespace

MCPFdTransport::MCPFdTransport(int inputFd, int outputFd, Ownership ownership, std::size_t maxLineBytes)
    : m_inputFd(inputFd)
    , m_outputFd(outputFd)
    , m_ownership(ownership)
    , m_framer(maxLineBytes)
{
    struct stat info {
    };
    m_outputIsSocket = ::fstat(outputFd, &info) == 0 && S_ISSOCK(info.st_mode);
}

MCPFdTransport::~MCPFdTransport()
{
    m_closed = true;
    releaseDescriptors(false);
}

void MCPFdTransport::receive(Receiver receiver)
{
    m_receiver = std::move(receiver);
}

std::optional<MCPTransportError> MCPFdTransport::connect()
{
    if (m_closed)
        return closedError();
    if (m_connected)
        return std::nullopt;
    if (m_inputFd < 0 || m_outputFd < 0)
        return MCPTransportError { MCPTransportError::Kind::io, "invalid file descriptor" };
    m_connected = true;
    m_readNotifier = new QSocketNotifier(m_inputFd, QSocketNotifier::Read);
    QObject::connect(m_readNotifier, &QSocketNotifier::activated, m_readNotifier, [this] { readAvailable(); });
    return std::nullopt;
}

void MCPFdTransport::readAvailable()
{
    // A receiver may drop the last reference to us while we deliver.
    const auto self = shared_from_this();
    char buffer[64 * 1024];
    const ssize_t n = ::read(m_inputFd, buffer, sizeof buffer);
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        finishInput(ioError("read", errno));
        return;
    }
    if (n == 0) {
        finishInput(std::nullopt);
        return;
    }
    for (auto &line : m_framer.feed(std::string_view(buffer, std::size_t(n)))) {
        if (m_closed)
            return;
        if (line.oversized) {
            if (m_receiver.oversized)
                m_receiver.oversized();
        } else if (m_receiver.message) {
            m_receiver.message(std::move(line.text));
        }
    }
}

void MCPFdTransport::finishInput(std::optional<MCPTransportError> error)
{
    if (m_inputFinished)
        return;
    m_inputFinished = true;
    if (m_readNotifier)
        m_readNotifier->setEnabled(false);
    if (!error) {
        if (auto last = m_framer.finish(); last && !m_closed) {
            if (last->oversized) {
                if (m_receiver.oversized)
                    m_receiver.oversized();
            } else if (m_receiver.message) {
                m_receiver.message(std::move(last->text));
            }
        }
    }
    if (!m_closed && m_receiver.finished)
        m_receiver.finished(std::move(error));
}

std::optional<MCPTransportError> MCPFdTransport::send(const std::string &message)
{
    if (m_closed || !m_connected)
        return closedError();
    m_outgoing.append(message);
    m_outgoing.push_back('\n');
    if (m_writeNotifier && m_writeNotifier->isEnabled())
        return std::nullopt; // earlier bytes are still waiting
    return flush();
}

std::optional<MCPTransportError> MCPFdTransport::flush()
{
    while (!m_outgoing.empty()) {
        const ssize_t n = m_outputIsSocket ? ::send(m_outputFd, m_outgoing.data(), m_outgoing.size(), MSG_NOSIGNAL)
                                           : ::write(m_outputFd, m_outgoing.data(), m_outgoing.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!m_writeNotifier) {
                    m_writeNotifier = new QSocketNotifier(m_outputFd, QSocketNotifier::Write);
                    QObject::connect(
                        m_writeNotifier, &QSocketNotifier::activated, m_writeNotifier, [this] { writeReady(); });
                }
                m_writeNotifier->setEnabled(true);
                return std::nullopt;
            }
            const int error = errno;
            m_outgoing.clear();
            return ioError("write", error);
        }
        m_outgoing.erase(0, std::size_t(n));
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    return std::nullopt;
}

void MCPFdTransport::writeReady()
{
    const auto self = shared_from_this();
    if (auto error = flush()) {
        if (m_writeNotifier)
            m_writeNotifier->setEnabled(false);
        // A write that failed later still ends the stream, as it would have at send().
        finishInput(std::move(error));
    }
}

void MCPFdTransport::flushWithin(int milliseconds)
{
    pollfd out { m_outputFd, POLLOUT, 0 };
    while (!m_outgoing.empty()) {
        const int ready = ::poll(&out, 1, milliseconds);
        if (ready <= 0 && !(ready < 0 && errno == EINTR))
            return;
        if (flush())
            return;
    }
}

void MCPFdTransport::disconnect()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_connected && !m_outgoing.empty())
        flushWithin(1000);
    releaseDescriptors(true);
}

void MCPFdTransport::releaseDescriptors(bool fromHandler)
{
    // Notifiers go before their descriptors are closed; disconnect() may run
    // inside a notifier's own signal, so there they are deleted later.
    for (QSocketNotifier **notifier : { &m_readNotifier, &m_writeNotifier }) {
        if (!*notifier)
            continue;
        (*notifier)->setEnabled(false);
        if (fromHandler)
            (*notifier)->deleteLater();
        else
            delete *notifier;
        *notifier = nullptr;
    }
    if (m_ownership == Ownership::owned) {
        if (m_inputFd >= 0)
            ::close(m_inputFd);
        if (m_outputFd >= 0 && m_outputFd != m_inputFd)
            ::close(m_outputFd);
    }
    m_inputFd = -1;
    m_outputFd = -1;
}
