#pragma once

#include "platform/mcp/MCPFdTransport.h"
#include "platform/mcp/MCPTransport.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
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

// A ping request whose line is about `padding` bytes long.
inline std::string paddedPing(int id, std::size_t padding)
{
    return nlohmann::json {
        { "jsonrpc", "2.0" }, { "id", id }, { "method", "ping" },
        { "params", { { "padding", std::string(padding, 'p') } } }
    }.dump();
}

// Holds every thread of Qt's global pool until released, so that the lines handed to a worker
// wait there: what piles up meanwhile does not depend on the machine's speed.
class GlobalPoolHold
{
public:
    GlobalPoolHold()
    {
        const int threads = m_state->threads;
        for (int i = 0; i < threads; ++i)
            QThreadPool::globalInstance()->start([state = m_state] {
                state->started.release();
                state->gate.acquire();
            });
        m_state->started.acquire(threads);
    }
    ~GlobalPoolHold() { release(); }
    GlobalPoolHold(const GlobalPoolHold &) = delete;
    GlobalPoolHold &operator=(const GlobalPoolHold &) = delete;

    void release()
    {
        if (!std::exchange(m_released, true))
            m_state->gate.release(m_state->threads);
    }

private:
    struct State {
        int threads = QThreadPool::globalInstance()->maxThreadCount();
        QSemaphore started;
        QSemaphore gate;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    bool m_released = false;
};

// Writes to a blocking socket on a thread of its own, as an agent that writes as fast as the
// socket takes its lines. A writer still blocked at the end is let go by shutting its side.
class FloodWriter
{
public:
    FloodWriter(int fd, std::string text)
        : m_fd(fd)
        , m_thread([this, text = std::move(text)] {
            std::size_t sent = 0;
            while (sent < text.size()) {
                const ssize_t n = ::send(m_fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return;
                sent += std::size_t(n);
            }
            m_done = true;
        })
    {
    }
    ~FloodWriter()
    {
        if (!m_done)
            ::shutdown(m_fd, SHUT_WR);
        m_thread.join();
    }
    FloodWriter(const FloodWriter &) = delete;
    FloodWriter &operator=(const FloodWriter &) = delete;

    [[nodiscard]] bool done() const { return m_done; }

private:
    int m_fd;
    std::atomic<bool> m_done { false };
    std::thread m_thread;
};

// Passes everything on to the transport beneath it and keeps the most bytes its consumer
// ever said it held.
class HeldBytesProbe : public MCPTransport
{
public:
    explicit HeldBytesProbe(std::shared_ptr<MCPTransport> beneath)
        : m_beneath(std::move(beneath))
    {
    }
    void receive(Receiver receiver) override { m_beneath->receive(std::move(receiver)); }
    [[nodiscard]] std::optional<MCPTransportError> connect() override { return m_beneath->connect(); }
    [[nodiscard]] std::optional<MCPTransportError> send(const std::string &message) override
    {
        return m_beneath->send(message);
    }
    void disconnect() override { m_beneath->disconnect(); }
    void setHeldBytes(std::size_t bytes) override
    {
        m_most = std::max(m_most, bytes);
        m_beneath->setHeldBytes(bytes);
    }
    [[nodiscard]] std::size_t mostHeld() const { return m_most; }

private:
    std::shared_ptr<MCPTransport> m_beneath;
    std::size_t m_most = 0;
};

// Floods a server, whose transport on `serverFd` is `transport` under `probe`, with `count`
// pings of `padding` bytes from `peerFd` while the workers that parse long lines are held:
// reading must pause with the bound full and the rest waiting in the socket; `whilePaused`
// runs then. Once the workers go on, every ping is answered in order, and the server never
// held more than the bound.
inline void expectFloodHeldBack(MCPFdTransport &transport, const HeldBytesProbe &probe, int serverFd, int peerFd,
    int count, std::size_t padding, const std::function<void()> &whilePaused = {})
{
    std::string flood;
    for (int id = 1; id <= count; ++id)
        flood += paddedPing(id, padding) + "\n";
    GlobalPoolHold hold;
    FloodWriter writer(peerFd, flood);
    // A transport that never paused would take the whole flood.
    ASSERT_TRUE(spinUntil([&] {
        int waiting = 0;
        return writer.done()
            || (transport.isReadingPaused() && ::ioctl(serverFd, FIONREAD, &waiting) == 0 && waiting > 0);
    }));
    ASSERT_TRUE(transport.isReadingPaused());
    EXPECT_EQ(transport.unreadBytes(), transport.maxUnreadBytes());
    EXPECT_FALSE(writer.done()) << "the peer's writes wait while reading is paused";
    if (whilePaused)
        whilePaused();
    hold.release();
    LinePeer peer(peerFd);
    for (int id = 1; id <= count; ++id) {
        const nlohmann::json answer = peer.readMessage();
        ASSERT_EQ(
            answer, (nlohmann::json { { "jsonrpc", "2.0" }, { "id", id }, { "result", nlohmann::json::object() } }))
            << "ping " << id;
    }
    EXPECT_TRUE(spinUntil([&] { return writer.done(); }));
    EXPECT_FALSE(transport.isReadingPaused());
    EXPECT_LE(probe.mostHeld(), transport.maxUnreadBytes());
    EXPECT_GT(probe.mostHeld(), transport.maxUnreadBytes() / 2);
}

} // namespace McpTestSupport
