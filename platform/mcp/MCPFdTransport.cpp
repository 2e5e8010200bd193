#include "platform/mcp/MCPFdTransport.h"

#include "platform/PlatformLogging.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// A descriptor of its own for writing to a blocking pipe without blocking: reopening the
// pipe gives a new open file description, so the flag does not change the one the
// descriptor shares with other processes (standard output). -1 when that cannot be done.
int nonBlockingPipeWriter(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_NONBLOCK))
        return -1;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

} // namespace

MCPFdTransport::MCPFdTransport(int inputFd, int outputFd, Ownership ownership, std::size_t maxLineBytes,
    std::size_t maxQueuedBytes, std::size_t maxUnreadBytes)
    : m_inputFd(inputFd)
    , m_outputFd(outputFd)
    , m_writeFd(outputFd)
    , m_ownership(ownership)
    , m_maxQueuedBytes(maxQueuedBytes)
    // The framer keeps at most maxLineBytes + 1 of an open line: one more byte always fits.
    , m_maxUnreadBytes(std::max(maxUnreadBytes, maxLineBytes + 2))
    , m_framer(maxLineBytes)
{
    struct stat info {
    };
    if (outputFd < 0 || ::fstat(outputFd, &info) != 0)
        return;
    // Sockets are written with MSG_DONTWAIT, whatever their own flags say.
    m_outputIsSocket = S_ISSOCK(info.st_mode);
    if (S_ISFIFO(info.st_mode)) {
        if (const int writer = nonBlockingPipeWriter(outputFd); writer >= 0)
            m_writeFd = writer;
        else
            ::fcntl(outputFd, F_SETFL, ::fcntl(outputFd, F_GETFL) | O_NONBLOCK);
    }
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
    if (m_scheduler)
        m_lastReceived = m_scheduler->now();
    m_readNotifier = new QSocketNotifier(m_inputFd, QSocketNotifier::Read);
    QObject::connect(m_readNotifier, &QSocketNotifier::activated, m_readNotifier, [this] { readAvailable(); });
    return std::nullopt;
}

void MCPFdTransport::readAvailable()
{
    // A receiver may drop the last reference to us while we deliver.
    const auto self = shared_from_this();
    char buffer[64 * 1024];
    const std::size_t room = std::min(sizeof buffer, readRoom());
    if (room == 0) {
        pauseOrResumeReading();
        return;
    }
    const ssize_t n = ::read(m_inputFd, buffer, room);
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
    auto lines = m_framer.feed(std::string_view(buffer, std::size_t(n)));
    watchLineDeadline(!lines.empty());
    for (auto &line : lines) {
        // A line's answer may have ended the stream (the peer stopped reading).
        if (m_closed || m_inputFinished)
            return;
        if (line.oversized) {
            if (m_receiver.oversized)
                m_receiver.oversized();
        } else if (m_receiver.message) {
            m_receiver.message(std::move(line.text));
        }
    }
    pauseOrResumeReading();
}

std::size_t MCPFdTransport::readRoom() const
{
    const std::size_t unread = unreadBytes();
    return unread < m_maxUnreadBytes ? m_maxUnreadBytes - unread : 0;
}

void MCPFdTransport::setHeldBytes(std::size_t bytes)
{
    m_heldBytes = bytes;
    pauseOrResumeReading();
}

void MCPFdTransport::pauseOrResumeReading()
{
    if (!m_readNotifier || m_closed || m_inputFinished)
        return;
    const bool pause = readRoom() == 0;
    if (pause == m_readingPaused)
        return;
    m_readingPaused = pause;
    m_readNotifier->setEnabled(!pause);
    if (!pause) {
        // The open line's time runs again, in full: it was our wait, not the peer's.
        watchLineDeadline(false);
        return;
    }
    m_lineDeadline.cancel();
    if (!m_pauseLogged) {
        m_pauseLogged = true;
        qCInfo(lcMcpTransport).noquote().nospace()
            << "Reading paused on descriptor " << m_inputFd << ": " << unreadBytes() / (1024 * 1024)
            << " MiB of its messages wait to be handled. Reading goes on as they are; later pauses of this "
               "connection are not logged.";
    }
}

void MCPFdTransport::setLineDeadline(std::shared_ptr<Scheduler> scheduler, Clock::Duration limit)
{
    m_scheduler = std::move(scheduler);
    m_lineLimit = limit;
}

std::optional<Clock::TimePoint> MCPFdTransport::lastReceived() const
{
    if (!m_scheduler)
        return std::nullopt;
    return m_lastReceived;
}

void MCPFdTransport::watchLineDeadline(bool lineCompleted)
{
    if (!m_scheduler)
        return;
    if (lineCompleted)
        m_lastReceived = m_scheduler->now();
    if (!m_framer.isWithinLine()) {
        m_lineDeadline.cancel();
        return;
    }
    // The line that is open now began in this read when an earlier one ended in it.
    if (m_lineDeadline.isActive() && !lineCompleted)
        return;
    m_lineDeadline = m_scheduler->schedule(m_lineLimit, [this] {
        const auto self = shared_from_this();
        m_lineDeadline = Cancellable();
        if (m_closed || m_inputFinished)
            return;
        finishInput(MCPTransportError { MCPTransportError::Kind::io,
            "no line feed came within "
                + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(m_lineLimit).count())
                + " s of a line's first byte" });
    });
}

void MCPFdTransport::finishInput(std::optional<MCPTransportError> error)
{
    if (m_inputFinished)
        return;
    m_inputFinished = true;
    m_lineDeadline.cancel();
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
    if (m_closed || !m_connected || m_overflowed)
        return closedError();
    if (m_outgoing.size() + message.size() + 1 > m_maxQueuedBytes) {
        // The peer has stopped reading: end the stream rather than hold ever more for it.
        m_overflowed = true;
        m_outgoing.clear();
        m_outgoing.shrink_to_fit();
        if (m_writeNotifier)
            m_writeNotifier->setEnabled(false);
        MCPTransportError error { MCPTransportError::Kind::io,
            "the peer stopped reading (" + std::to_string(m_maxQueuedBytes) + " bytes waiting)" };
        finishInput(error);
        return error;
    }
    m_outgoing.append(message);
    m_outgoing.push_back('\n');
    if (m_writeNotifier && m_writeNotifier->isEnabled())
        return std::nullopt; // earlier bytes are still waiting
    return flush();
}

std::optional<MCPTransportError> MCPFdTransport::flush()
{
    while (!m_outgoing.empty()) {
        const ssize_t n = m_outputIsSocket
            ? ::send(m_writeFd, m_outgoing.data(), m_outgoing.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
            : ::write(m_writeFd, m_outgoing.data(), m_outgoing.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!m_writeNotifier) {
                    m_writeNotifier = new QSocketNotifier(m_writeFd, QSocketNotifier::Write);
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
    // One deadline for the whole flush: a peer that takes a byte now and then cannot stretch it.
    const QDeadlineTimer deadline(milliseconds);
    pollfd out { m_writeFd, POLLOUT, 0 };
    while (!m_outgoing.empty()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return;
        const int ready = ::poll(&out, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || flush())
            return;
    }
}

void MCPFdTransport::disconnect()
{
    if (m_closed)
        return;
    m_closed = true;
    m_lineDeadline.cancel();
    if (m_connected && !m_outgoing.empty())
        flushWithin(disconnectFlushMilliseconds);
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
    if (m_writeFd >= 0 && m_writeFd != m_outputFd)
        ::close(m_writeFd);
    if (m_ownership == Ownership::owned) {
        if (m_inputFd >= 0)
            ::close(m_inputFd);
        if (m_outputFd >= 0 && m_outputFd != m_inputFd)
            ::close(m_outputFd);
    }
    m_inputFd = -1;
    m_outputFd = -1;
    m_writeFd = -1;
}
