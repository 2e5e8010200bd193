/*
 * Listens on a Unix stream socket for clients of the same user. start claims the path, a socket
 * notifier calls acceptPending when clients arrive, and accepted descriptors go to the client
 * callback, which then owns them. The count of open connections rises at that hand-over and falls
 * through connectionClosed, so the owner must report the connections it closes. Three things hold
 * accepting back: a full count, a pause after a passing shortage and a lasting failure.
 * updateAccepting turns them into the notifier's on or off state and must follow a change to any
 * of them.
 */
#include "agent/MCPSocketListener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <variant>

namespace {

// The socket's folder holds only this user's things: a real folder, ours, closed to others.
bool makePrivateFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // Only the parents are made here. The folder itself is made by mkdir with its final mode, so
    // it is not open to others even for a moment; one that already exists goes on to the checks
    // below.
    QDir().mkpath(QFileInfo(folder).path());
    if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat info {
    };
    // lstat does not follow links, so a link to a directory fails the directory test.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // Any group or other bit counts: 0755 & 077 is 055, so the mode is tightened to 0700, while
    // 0700 gives 0 and is left alone.
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), S_IRWXU) != 0)
        return false;
    return true;
}

bool fillAddress(sockaddr_un &address, const QByteArray &path)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The second test keeps a byte for the terminating zero, which the copy below includes: with a
    // 108-byte sun_path the longest path is 107 bytes.
    if (path.size() > MCPSocketListener::maximumPathBytes || path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()) + 1);
    return true;
}

enum class Probe { serving, absent };

// Whether a server holds the path now. Never waits on a server that does not accept: a
// full backlog still means someone listens there.
std::variant<Probe, MCPSocketError> probe(const sockaddr_un &address)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return MCPSocketError { MCPSocketError::Kind::socketCreationFailed, errno };
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    const int error = result == 0 ? 0 : errno;
    // Stands for a path with no file and for a stale file that refuses the connection.
    Probe answer = Probe::absent;
    if (result == 0 || error == EAGAIN) {
        answer = Probe::serving;
    } else if (error == EINPROGRESS) {
        pollfd pending { fd, POLLOUT, 0 };
        int soError = 0;
        socklen_t length = sizeof soError;
        const bool done = ::poll(&pending, 1, 250) == 1
            && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError != 0;
        // Only a refusal proves that nobody listens. A connection still undecided after 250 ms
        // counts as serving, so a doubtful path is not taken over.
        answer = done && soError == ECONNREFUSED ? Probe::absent : Probe::serving;
    }
    ::close(fd);
    return answer;
}

// Shortages that pass: the connection waits in the backlog until accepting resumes.
bool isTransient(int error)
{
    switch (error) {
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    // This error and EPROTO concern one connection that failed before it was accepted, not the
    // listening socket.
    case ECONNABORTED:
    case EPROTO:
        return true;
    default:
        return false;
    }
}

} // namespace

MCPSocketListener::MCPSocketListener(QString socketPath, std::shared_ptr<Scheduler> scheduler)
    : m_socketPath(std::move(socketPath))
    , m_scheduler(std::move(scheduler))
    , m_peerUid(kernelPeerUid)
{
}

MCPSocketListener::~MCPSocketListener()
{
    stop();
}

std::optional<uid_t> MCPSocketListener::kernelPeerUid(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    // An answer of unexpected size counts as no answer, and acceptPending refuses a client whose
    // user is unknown.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

std::optional<MCPSocketError> MCPSocketListener::start()
{
    // Lets start be called again on a running listener: the old socket, timers and file go first.
    stop();
    const QByteArray path = QFile::encodeName(m_socketPath);
    sockaddr_un address {};
    if (!fillAddress(address, path))
        return MCPSocketError { MCPSocketError::Kind::pathTooLong, 0 };
    if (!makePrivateFolder(QFileInfo(m_socketPath).path()))
        return MCPSocketError { MCPSocketError::Kind::folderNotPrivate, 0 };
    // A live socket belongs to another instance, which keeps it; a stale one is removed.
    const auto probed = probe(address);
    if (const auto *error = std::get_if<MCPSocketError>(&probed))
        return *error;
    if (std::get<Probe>(probed) == Probe::serving)
        return MCPSocketError { MCPSocketError::Kind::alreadyServing, 0 };
    ::unlink(path.constData());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return MCPSocketError { MCPSocketError::Kind::socketCreationFailed, errno };
    // Only this user may open the socket file. The file takes the socket's own mode at bind,
    // which leaves the process's umask alone for every other thread.
    if (::fchmod(fd, S_IRWXU) != 0) {
        // Saved before close, which may change errno.
        const int modeError = errno;
        ::close(fd);
        return MCPSocketError { MCPSocketError::Kind::socketCreationFailed, modeError };
    }
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int bindError = errno;
        ::close(fd);
        return MCPSocketError { MCPSocketError::Kind::bindFailed, bindError };
    }
    if (::listen(fd, 8) != 0) {
        const int listenError = errno;
        ::close(fd);
        ::unlink(path.constData());
        return MCPSocketError { MCPSocketError::Kind::listenFailed, listenError };
    }
    struct stat info {
    };
    // Device and inode identify the file made by bind, so stop can tell it from one another
    // instance has since put at the same path. If this fails, stop leaves the path alone.
    if (::lstat(path.constData(), &info) == 0)
        m_boundFile = std::make_pair(info.st_dev, info.st_ino);
    // Members are set only once nothing can fail any more; the returns above close the descriptor
    // themselves.
    m_listenFD = fd;
    m_openConnections = 0;
    m_transientLogged = false;
    m_acceptFailed = false;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { acceptPending(); });
    log(QStringLiteral("MCP socket listening at ") + m_socketPath);
    return std::nullopt;
}

void MCPSocketListener::stop()
{
    // Both timers capture this, so they must not outlive the listener.
    m_resume.cancel();
    m_roomRecheck.cancel();
    if (m_notifier) {
        m_notifier->setEnabled(false);
        // stop() may run inside the notifier's own signal.
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    const int fd = std::exchange(m_listenFD, -1);
    if (fd >= 0)
        ::close(fd);
    if (m_boundFile) {
        const QByteArray path = QFile::encodeName(m_socketPath);
        struct stat info {
        };
        if (::lstat(path.constData(), &info) == 0 && info.st_dev == m_boundFile->first
            && info.st_ino == m_boundFile->second)
            ::unlink(path.constData());
        m_boundFile.reset();
    }
    log(QStringLiteral("MCP socket listener stopped"));
}

void MCPSocketListener::connectionClosed()
{
    // A connection from before a restart may close after the count was reset to zero; the check
    // keeps it from going negative.
    if (m_openConnections > 0)
        --m_openConnections;
    updateAccepting();
}

void MCPSocketListener::updateAccepting()
{
    if (m_notifier)
        m_notifier->setEnabled(!m_acceptFailed && !m_resume.isActive() && m_openConnections < maximumConnections);
}

bool MCPSocketListener::makeRoomForWaitingClient()
{
    m_roomRecheck.cancel();
    // A zero timeout only looks at the queue. No session is given up unless a client is really
    // waiting.
    pollfd waiting { m_listenFD, POLLIN, 0 };
    const bool someoneWaits = ::poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN);
    // The count is read again after the callback, because only a connectionClosed made during it
    // frees a place.
    if (someoneWaits && m_makeRoom && m_makeRoom() && m_openConnections < maximumConnections)
        return true;
    // Sessions fall idle as time passes, and clients arrive: look again.
    m_roomRecheck = m_scheduler->schedule(roomRecheckInterval, [this] {
        m_roomRecheck = Cancellable();
        acceptPending();
    });
    // The notifier is off while the count is full, so the timer above or a closing connection is
    // what gets accepting going again.
    return false;
}

void MCPSocketListener::acceptPending()
{
    // Tested on every round because the client callback may stop the listener. The loop goes on
    // until the queue is empty, a limit is met or an error ends it.
    while (m_listenFD >= 0 && !m_acceptFailed && !m_resume.isActive()) {
        if (m_openConnections >= maximumConnections && !makeRoomForWaitingClient())
            break;
        const int client = ::accept4(m_listenFD, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            if (error == EAGAIN || error == EWOULDBLOCK)
                break;
            if (!isTransient(error)) {
                // Anything else will not pass by itself: accepting stops until the next start.
                log(QStringLiteral("accept() failed: %1").arg(error), true);
                m_acceptFailed = true;
                updateAccepting();
                return;
            }
            // Out of descriptors or memory for now: the connection stays queued, and
            // accepting goes on after a pause instead of spinning on the same error.
            if (!m_transientLogged)
                log(QStringLiteral("accept() failed: %1; accepting again shortly").arg(error), true);
            // Keeps a long shortage to one log line; the next successful accept clears it.
            m_transientLogged = true;
            m_resume = m_scheduler->schedule(transientErrorPause, [this] {
                // Cleared first, since updateAccepting keeps the notifier off while this timer
                // counts as active.
                m_resume = Cancellable();
                updateAccepting();
                acceptPending();
            });
            break;
        }
        m_transientLogged = false;
        const auto uid = m_peerUid ? m_peerUid(client) : std::nullopt;
        // Checked before the connection is counted or handed over, so a refused client takes up no
        // place.
        if (!uid || *uid != ::getuid()) {
            ::close(client);
            log(QStringLiteral("Refused MCP connection from another user"), true);
            continue;
        }
        log(QStringLiteral("MCP client connected (fd=%1)").arg(client));
        if (!m_onClientConnected) {
            ::close(client);
            continue;
        }
        // Counted before the hand-over, so a connectionClosed made from inside the callback has
        // something to subtract.
        ++m_openConnections;
        m_onClientConnected(client, client);
    }
    // Turns the notifier off when the loop ended on a full count or a pause; a waiting client
    // would otherwise keep firing it.
    updateAccepting();
}

void MCPSocketListener::log(const QString &message, bool isError) const
{
    if (m_logger)
        m_logger(message, isError);
}
