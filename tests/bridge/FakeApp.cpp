/*
 * Serves scripted JSON-RPC answers from one poll loop on a thread of its own. run() accepts
 * clients, cuts their bytes into lines and passes each to handle(), which records the message,
 * wakes waitFor() and answers through reply(), at once or by way of the delay queue. While the
 * loop runs, the clients and the queue are touched by its thread alone, so the mutex guards just
 * the record of received messages, which tests read from their own thread.
 */
#include "tests/bridge/FakeApp.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using nlohmann::json;

FakeApp::FakeApp(std::string socketPath)
    : m_path(std::move(socketPath))
{
}

// The byte in the pipe wakes the loop, and the join comes before any descriptor is closed, so the
// thread cannot poll or read a closed one. After a failed start() there is no thread to join, and
// descriptors that were not opened are still -1. Unlinking the path frees it for the next bind.
FakeApp::~FakeApp()
{
    if (m_thread.joinable()) {
        (void)::write(m_wake[1], "x", 1);
        m_thread.join();
    }
    for (auto &[fd, rest] : m_clients)
        ::close(fd);
    for (int fd : { m_listenFd, m_wake[0], m_wake[1] })
        if (fd >= 0)
            ::close(fd);
    if (m_listenFd >= 0)
        ::unlink(m_path.c_str());
}

bool FakeApp::start()
{
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_path.c_str(), sizeof(address.sun_path) - 1);
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 8) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return false;
    // Started last, once the listener and the pipe exist, as the loop polls both from its first
    // round.
    m_thread = std::thread([this] { run(); });
    return true;
}

std::vector<json> FakeApp::received()
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

json FakeApp::waitFor(const std::string &method, int ms, int nth)
{
    std::unique_lock lock(m_mutex);
    json found;
    // The condition is tested before any waiting, so a message that came earlier counts too. Each
    // test scans the whole record again, which is why seen starts at 0: with initialize, ping,
    // initialize on record, nth = 2 finds the third message. On a timeout the result is a null
    // value.
    m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        int seen = 0;
        for (const json &m : m_received)
            if (m.value("method", "") == method && ++seen == nth) {
                found = m;
                return true;
            }
        return false;
    });
    return found;
}

void FakeApp::run()
{
    for (;;) {
        // Fixed places: 0 is the wake pipe, 1 the listener, and clients follow from 2. The code
        // below relies on these indexes.
        std::vector<pollfd> fds { { m_wake[0], POLLIN, 0 }, { m_listenFd, POLLIN, 0 } };
        for (const auto &[fd, rest] : m_clients)
            fds.push_back({ fd, POLLIN, 0 });
        int timeout = 50;
        const auto now = std::chrono::steady_clock::now();
        // Sleeps until the earliest delayed reply, at most 50 ms: one due in 20 ms gives 20, one
        // due in 1500 ms gives 50, and an overdue one gives 0 rather than a negative value, which
        // would make poll wait without limit.
        for (const auto &d : m_delayed)
            timeout = std::min<int>(timeout,
                int(std::max<long long>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(d.due - now).count())));
        ::poll(fds.data(), fds.size(), timeout);
        if (fds[0].revents)
            return;

        const auto later = std::chrono::steady_clock::now();
        std::vector<Delayed> due;
        std::erase_if(m_delayed, [&](const Delayed &d) {
            if (d.due > later)
                return false;
            due.push_back(d);
            return true;
        });
        for (const auto &d : due)
            reply(d.fd, d.line);

        // A client accepted here has no entry in fds yet, so it is first read in the next round.
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                m_clients.emplace_back(client, std::string());
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            const int fd = fds[i].fd;
            char buffer[65536];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // Zero means that the peer has closed its end, a negative value that the read failed;
            // both end the client.
            if (n <= 0) {
                closeClient(fd);
                continue;
            }
            auto client
                = std::find_if(m_clients.begin(), m_clients.end(), [fd](const auto &c) { return c.first == fd; });
            if (client == m_clients.end())
                continue;
            client->second.append(buffer, std::size_t(n));
            std::size_t newline;
            // One read may bring several lines or part of one. After "A\nB", A is handled and B
            // stays in the client's buffer until its newline arrives.
            while ((newline = client->second.find('\n')) != std::string::npos) {
                const std::string line = client->second.substr(0, newline);
                client->second.erase(0, newline + 1);
                handle(fd, line);
                // handle() may have closed this client and erased its entry, so the old iterator
                // cannot be used again.
                client
                    = std::find_if(m_clients.begin(), m_clients.end(), [fd](const auto &c) { return c.first == fd; });
                if (client == m_clients.end())
                    break;
            }
        }
    }
}

void FakeApp::handle(int fd, const std::string &line)
{
    // Parsing without exceptions turns a bad line into a discarded value, which is recorded but
    // gets no answer.
    const json message = json::parse(line, nullptr, false);
    {
        // The lock covers the record alone. A tool handler runs later without it, so a slow one
        // does not block waitFor().
        std::lock_guard lock(m_mutex);
        m_received.push_back(message);
    }
    m_changed.notify_all();
    // Notifications carry no id: they are kept for waitFor() and not answered.
    if (!message.is_object() || !message.contains("id") || !message.contains("method"))
        return;
    const json &id = message["id"];
    const std::string method = message["method"];
    const json params = message.value("params", json::object());
    auto answer = [&](json result) {
        reply(fd, json { { "jsonrpc", "2.0" }, { "id", id }, { "result", std::move(result) } }.dump());
    };
    if (method == "initialize") {
        if (!answerInitialize)
            return;
        answer({ { "protocolVersion", params.value("protocolVersion", "2025-06-18") },
            { "capabilities", { { "tools", json::object() } } },
            { "serverInfo", { { "name", "Glimmet" }, { "version", version } } } });
    } else if (method == "tools/list") {
        answer({ { "tools", tools } });
    } else if (method == "ping") {
        if (answerPings)
            answer(json::object());
    } else if (method == "tools/call") {
        // Called on the fake's thread, so whatever a handler captures has to outlive the FakeApp.
        const ToolReply r = toolHandler
            ? toolHandler(params)
            : ToolReply::answer({ { "content", { { { "type", "text" }, { "text", "done" } } } } });
        if (r.closeConnection) {
            closeClient(fd);
            return;
        }
        const json token = params.value("_meta", json::object()).value("progressToken", json());
        // Progress goes out at once, even when the answer is delayed, and counts from 1: two texts
        // give 1 and 2. A call without a token gets none.
        for (std::size_t i = 0; i < r.progress.size() && !token.is_null(); ++i)
            reply(fd,
                json { { "jsonrpc", "2.0" }, { "method", "notifications/progress" },
                    { "params", { { "progressToken", token }, { "progress", i + 1 }, { "message", r.progress[i] } } } }
                    .dump());
        const std::string text = r.error ? json { { "jsonrpc", "2.0" }, { "id", id }, { "error", *r.error } }.dump()
                                         : json { { "jsonrpc", "2.0" }, { "id", id }, { "result", r.result } }.dump();
        // Queued rather than slept through, so that pings and cancellations are still taken in
        // during the delay.
        if (r.delayMs > 0)
            m_delayed.push_back({ std::chrono::steady_clock::now() + std::chrono::milliseconds(r.delayMs), fd, text });
        else
            reply(fd, text);
    } else {
        reply(fd,
            json { { "jsonrpc", "2.0" }, { "id", id },
                { "error", { { "code", -32601 }, { "message", "Method not found" } } } }
                .dump());
    }
}

void FakeApp::reply(int fd, const std::string &line)
{
    if (std::none_of(m_clients.begin(), m_clients.end(), [fd](const auto &c) { return c.first == fd; }))
        return;
    // The newline ends the message for the reader. MSG_NOSIGNAL turns a write to a closed peer
    // into an error instead of a SIGPIPE that would kill the test process.
    const std::string text = line + "\n";
    (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

void FakeApp::closeClient(int fd)
{
    const auto it = std::find_if(m_clients.begin(), m_clients.end(), [fd](const auto &c) { return c.first == fd; });
    if (it == m_clients.end())
        return;
    m_clients.erase(it);
    // Queued replies go with the client: the system may give the same descriptor number to the
    // next one, which would then receive an answer to a call it did not make.
    std::erase_if(m_delayed, [fd](const Delayed &d) { return d.fd == fd; });
    ::close(fd);
}
