/*
 * Walks the process's own open descriptors in /proc, picks the connected TCP sockets whose peer
 * uses the given port, and sets TCP_NODELAY on those that lack it.
 */
#include "platform/TcpNoDelay.h"

#include <cstdlib>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace {

bool isTcpSocketToPort(int fd, quint16 port)
{
    struct stat status {
    };
    if (fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
        return false;
    int protocol = 0;
    socklen_t length = sizeof protocol;
    // Unix and UDP sockets pass the check above too, so the protocol is settled before a port is
    // read.
    if (getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &length) != 0 || protocol != IPPROTO_TCP)
        return false;
    sockaddr_storage peer {};
    socklen_t peerLength = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
        return false;
    // Ports are held in network byte order: 443 is stored as the bytes 01 BB and needs ntohs to
    // compare equal on a little-endian machine.
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port) == port;
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port) == port;
    return false;
}

} // namespace

bool hasTcpNoDelay(int fd)
{
    int value = 0;
    socklen_t length = sizeof value;
    return getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length) == 0 && value != 0;
}

int setTcpNoDelayOnConnectionsToPort(quint16 port)
{
    DIR *folder = opendir("/proc/self/fd");
    if (!folder)
        return 0;
    const int own = dirfd(folder);
    int changed = 0;
    while (const dirent *entry = readdir(folder)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", where strtol reads no digits, and the descriptor that opendir itself
        // opened for this walk.
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        if (!isTcpSocketToPort(int(fd), port) || hasTcpNoDelay(int(fd)))
            continue;
        const int on = 1;
        if (setsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0)
            ++changed;
    }
    closedir(folder);
    return changed;
}
