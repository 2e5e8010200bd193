#pragma once

#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The server under test answers on this thread, so a test waits in its event loop.
using TestSupport::spinUntil;

// An agent's end of the local socket: one JSON message per line.
class AgentSocketClient
{
public:
    explicit AgentSocketClient(const QString &path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        std::copy(bytes.begin(), bytes.end(), address.sun_path);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }
    ~AgentSocketClient() { close(); }

    [[nodiscard]] bool isConnected() const { return m_fd >= 0; }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // Runs the event loop while the socket is full, so the server on this thread reads a
    // line longer than the socket's buffer.
    void sendLine(const std::string &line)
    {
        const std::string framed = line + '\n';
        std::size_t sent = 0;
        spinUntil([&] {
            while (m_fd >= 0 && sent < framed.size()) {
                const ssize_t n = ::send(m_fd, framed.data() + sent, framed.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    return n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
                sent += std::size_t(n);
            }
            return true;
        });
    }
    void send(const nlohmann::json &message) { sendLine(message.dump()); }
    void request(int id, const std::string &method, nlohmann::json params = nlohmann::json::object())
    {
        send({ { "jsonrpc", "2.0" }, { "id", id }, { "method", method }, { "params", std::move(params) } });
    }
    // The next message, waiting for it while the event loop runs; none on timeout or end.
    std::optional<nlohmann::json> next(int milliseconds = 20'000)
    {
        std::optional<nlohmann::json> message;
        spinUntil(
            [&] {
                pump();
                const auto end = m_buffer.find('\n');
                if (end != std::string::npos) {
                    message = nlohmann::json::parse(m_buffer.substr(0, end));
                    m_buffer.erase(0, end + 1);
                    return true;
                }
                return m_ended;
            },
            milliseconds);
        return message;
    }
    [[nodiscard]] int descriptor() const { return m_fd; }
    // Whether the server has closed the connection by now, without waiting.
    bool hasEnded()
    {
        pump();
        return m_ended;
    }
    // Whether the server closed the connection.
    bool waitForEnd()
    {
        return spinUntil([this] {
            pump();
            return m_ended;
        });
    }

private:
    void pump()
    {
        char chunk[65536];
        while (m_fd >= 0) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                m_buffer.append(chunk, std::size_t(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                m_ended = true;
            return;
        }
    }

    int m_fd = -1;
    std::string m_buffer;
    bool m_ended = false;
};
