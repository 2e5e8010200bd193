#include "agent/MCPSocketListener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The socket's folder holds only this user's things: a real folder, ours, closed to others.
bool makePrivateFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).path());
    if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat info {
    };
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), S_IRWXU) != 0)
        return false;
    return true;
}

bool fillAddress(sockaddr_un &address, const QByteArray &path)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() > MCPSocketListener::maximumPathBytes || path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()) + 1);
    return true;
}

// Whether a server answers on the path now.
bool someoneListens(const sockaddr_un &address)
{
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    int result;
    do {
        result = ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    ::close(probe);
    return result == 0;
}

} // namespace

MCPSocketListener::MCPSocketListener(QString socketPath)
    : m_socketPath(std::move(socketPath))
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
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

std::optional<MCPSocketError> MCPSocketListener::start()
{
    stop();
    const QByteArray path = QFile::encodeName(m_socketPath);
    sockaddr_un address {};
    if (!fillAddress(address, path))
        return MCPSocketError { MCPSocketError::Kind::pathTooLong, 0 };
    if (!makePrivateFolder(QFileInfo(m_socketPath).path()))
        return MCPSocketError { MCPSocketError::Kind::folderNotPrivate, 0 };
    // A live socket belongs to another instance, which keeps it; a stale one is removed.
    if (someoneListens(address))
        return MCPSocketError { MCPSocketError::Kind::alreadyServing, 0 };
    ::unlink(path.constData());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return MCPSocketError { MCPSocketError::Kind::socketCreationFailed, errno };
    // Only this user may open the socket file.
    const mode_t previousMask = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    const int bindError = errno;
    ::umask(previousMask);
    if (bound != 0) {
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
    if (::lstat(path.constData(), &info) == 0)
        m_boundFile = std::make_pair(info.st_dev, info.st_ino);
    m_stopping = false;
    m_listenFD = fd;
    log(QStringLiteral("MCP socket listening at ") + m_socketPath);
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return std::nullopt;
}

void MCPSocketListener::stop()
{
    m_stopping = true;
    const int fd = m_listenFD.exchange(-1);
    // shutdown() wakes an accept() that is blocked on the descriptor.
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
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

void MCPSocketListener::acceptLoop()
{
    while (!m_stopping) {
        const int listenFD = m_listenFD.load();
        if (listenFD < 0)
            return;
        sockaddr_un peer {};
        socklen_t length = sizeof peer;
        const int client = ::accept4(listenFD, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR)
                continue;
            if (!m_stopping)
                log(QStringLiteral("accept() failed: %1").arg(errno), true);
            return;
        }
        const auto uid = m_peerUid ? m_peerUid(client) : std::nullopt;
        if (!uid || *uid != ::getuid()) {
            ::close(client);
            log(QStringLiteral("Refused MCP connection from another user"), true);
            continue;
        }
        log(QStringLiteral("MCP client connected (fd=%1)").arg(client));
        if (m_onClientConnected)
            m_onClientConnected(client, client);
        else
            ::close(client);
    }
}

void MCPSocketListener::log(const QString &message, bool isError) const
{
    if (m_logger)
        m_logger(message, isError);
}
