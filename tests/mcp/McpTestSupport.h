#pragma once

#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cerrno>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace McpTestSupport {

using TestSupport::spinUntil;

// A connected pair of stream sockets, closed with the object.
struct SocketPair {
    int fds[2] = { -1, -1 };
    SocketPair() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds); }
    ~SocketPair()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    // Hands one end over to an owner that closes it.
    int release(int index) { return std::exchange(fds[index], -1); }
};

// The test's side of a connection: raw lines in and out, read through the event loop.
class LinePeer
{
public:
    explicit LinePeer(int fd)
        : m_fd(fd)
    {
    }

    // Runs the event loop while the socket is full, so a server on this thread reads a
    // line longer than the socket's buffer.
    void write(const std::string &text) const
    {
        std::size_t sent = 0;
        spinUntil([&] {
            while (sent < text.size()) {
                const ssize_t n = ::send(m_fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n <= 0)
                    return n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
                sent += std::size_t(n);
            }
            return true;
        });
    }
    void writeLine(const std::string &line) const { write(line + "\n"); }
    void writeMessage(const nlohmann::json &message) const { writeLine(message.dump()); }

    // The next line the other side wrote, or "" when none came within `ms` or it closed
    // its end first.
    std::string readLine(int ms = int(TestSupport::hangBound.count()))
    {
        spinUntil(
            [this] {
                pull();
                return m_ended || m_buffer.find('\n') != std::string::npos;
            },
            ms);
        const auto newline = m_buffer.find('\n');
        if (newline == std::string::npos)
            return {};
        std::string line = m_buffer.substr(0, newline);
        m_buffer.erase(0, newline + 1);
        return line;
    }
    nlohmann::json readMessage(int ms = int(TestSupport::hangBound.count()))
    {
        const std::string line = readLine(ms);
        return line.empty() ? nlohmann::json() : nlohmann::json::parse(line, nullptr, false);
    }

private:
    void pull()
    {
        char chunk[65536];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0)
            m_buffer.append(chunk, std::size_t(n));
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            m_ended = true;
    }

    int m_fd;
    std::string m_buffer;
    bool m_ended = false;
};

} // namespace McpTestSupport
