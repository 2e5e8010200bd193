/*
 * Starts the bridge as a child process and talks to it over three pipes. Reading from the child
 * goes through pump(), which appends what has arrived to one buffer per stream; message reads then
 * cut lines out of the output buffer, and messages nobody asked for yet wait in a list. Waits
 * compute a deadline once and keep pumping until it passes, so both streams are emptied while a
 * caller waits for either. A descriptor of -1 means closed, and the exit status, once known, marks
 * the child as reaped.
 */
#include "tests/bridge/BridgeProcess.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using nlohmann::json;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Never negative, because poll() takes a negative timeout as no limit. Less than a full
// millisecond rounds down to 0 and counts as expired.
int remainingMs(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

BridgeProcess::BridgeProcess(Options options)
{
    int in[2], out[2], err[2];
    // Close-on-exec keeps the parent's pipe ends out of the child. If the child held a copy of
    // in[1], closing standard input here would not give it an end of file.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry close-on-exec, so they stay open in the child as 0, 1
    // and 2.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    std::map<std::string, std::string> environment = { { "PATH", "/usr/bin:/bin" }, { "LC_ALL", "C.UTF-8" } };
    for (const auto &[key, value] : options.environment)
        environment[key] = value;
    std::vector<std::string> envText;
    for (const auto &[key, value] : environment)
        envText.push_back(key + "=" + value);
    // Pointers are taken only after envText is complete, since growing the vector could move its
    // strings. The same holds for argText below.
    std::vector<char *> envp;
    for (auto &e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText { options.program };
    argText.insert(argText.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char *> argv;
    for (auto &a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The program is used as a path, without a search of PATH. After a failure, -1 keeps the
    // destructor and waitForExit() from acting on a child that does not exist.
    if (::posix_spawn(&m_pid, options.program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        m_pid = -1;
    // The parent must give up its copies of the child's ends too: while it held out[1] or err[1],
    // reads would never reach the end of the stream.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    m_inFd = in[1];
    m_outFd = out[0];
    m_errFd = err[0];
}

BridgeProcess::~BridgeProcess()
{
    // Signals only a child not yet reaped, as its number could otherwise belong to another
    // process. waitpid() then leaves no zombie behind.
    if (m_pid > 0 && !m_exitStatus) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    for (int fd : { m_inFd, m_outFd, m_errFd })
        if (fd >= 0)
            ::close(fd);
}

// Blocks while the pipe is full, and returns silently on an error or after closeStdin().
void BridgeProcess::writeLine(const std::string &line)
{
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (m_inFd >= 0 && done < text.size()) {
        const ssize_t n = ::write(m_inFd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

// The deadline covers the whole line, not each piece. With a PIPE_BUF of 4096, a text of 10,000
// bytes goes out as 4096, 4096 and 1808.
bool BridgeProcess::writeLineWithin(const std::string &line, int ms)
{
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (m_inFd >= 0 && done < text.size()) {
        pollfd out { m_inFd, POLLOUT, 0 };
        const int left = remainingMs(deadline);
        if (left == 0 || ::poll(&out, 1, left) <= 0)
            return false;
        // Once the reader is gone, a write would raise SIGPIPE, so the attempt ends before it.
        if (out.revents & (POLLERR | POLLHUP))
            return false;
        // At most what a pipe takes at once without blocking.
        const ssize_t n = ::write(m_inFd, text.data() + done, std::min<std::size_t>(text.size() - done, PIPE_BUF));
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    // False as well when standard input was closed beforehand and the loop did not run.
    return done == text.size();
}

void BridgeProcess::closeStdin()
{
    if (m_inFd >= 0)
        ::close(m_inFd);
    m_inFd = -1;
}

void BridgeProcess::pump(int ms)
{
    // poll() skips entries with a negative descriptor, so a closed or deliberately unread stream
    // needs no case of its own.
    pollfd fds[2] = { { m_readStdout ? m_outFd : -1, POLLIN, 0 }, { m_errFd, POLLIN, 0 } };
    if (::poll(fds, 2, ms) <= 0)
        return;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
        // At the end of a pipe, POLLHUP can come without POLLIN; the read then returns 0 and the
        // descriptor is closed below.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
            continue;
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            (i == 0 ? m_out : m_err).append(buffer, std::size_t(n));
        } else if (n == 0) {
            ::close(fds[i].fd);
            (i == 0 ? m_outFd : m_errFd) = -1;
        }
    }
}

json BridgeProcess::readMessage(int ms)
{
    if (!m_unclaimed.empty()) {
        json message = std::move(m_unclaimed.front());
        m_unclaimed.erase(m_unclaimed.begin());
        return message;
    }
    return readFresh(ms);
}

// Searches the buffer before looking at the time, so a complete line is returned even with ms at
// 0. Text already read stays in m_out and only m_outRead advances: after "{}\n[]\n", it goes from
// 0 to 3 to 6. A malformed line gives a discarded value, which is not null and so differs from a
// timeout.
json BridgeProcess::readFresh(int ms)
{
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto newline = m_out.find('\n', m_outRead);
        if (newline != std::string::npos) {
            const std::string line = m_out.substr(m_outRead, newline - m_outRead);
            m_outRead = newline + 1;
            return json::parse(line, nullptr, false);
        }
        const int left = remainingMs(deadline);
        if (left == 0 || (m_outFd < 0 && m_errFd < 0))
            return nullptr;
        pump(left);
    }
}

json BridgeProcess::take(const std::function<bool(const json &)> &wanted, int ms)
{
    for (auto it = m_unclaimed.begin(); it != m_unclaimed.end(); ++it) {
        if (wanted(*it)) {
            json message = std::move(*it);
            m_unclaimed.erase(it);
            return message;
        }
    }
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Reads fresh output only; readMessage() would hand back the messages set aside here.
        json message = readFresh(remainingMs(deadline));
        if (message.is_null())
            return nullptr;
        if (wanted(message))
            return message;
        m_unclaimed.push_back(std::move(message));
    }
}

json BridgeProcess::readResponse(const json &id, int ms)
{
    // A request from the bridge may carry the same id, so anything with a method is passed over.
    // The type counts too: 1 does not match "1".
    return take(
        [&](const json &m) { return m.is_object() && !m.contains("method") && m.value("id", json()) == id; }, ms);
}

bool BridgeProcess::waitForNotification(const std::string &method, int ms)
{
    // Takes the notification out, so a second call needs another one; one that was set aside
    // earlier satisfies it at once.
    return !take(
        [&](const json &m) { return m.is_object() && !m.contains("id") && m.value("method", "") == method; }, ms)
                .is_null();
}

json BridgeProcess::request(const json &id, const std::string &method, const json &params, int ms)
{
    send({ { "jsonrpc", "2.0" }, { "id", id }, { "method", method }, { "params", params } });
    return readResponse(id, ms);
}

json BridgeProcess::initialize(const json &clientInfo, const std::string &protocolVersion)
{
    // The text id "init" cannot be confused with the numeric ids of later requests.
    return request("init", "initialize",
        { { "protocolVersion", protocolVersion }, { "capabilities", json::object() }, { "clientInfo", clientInfo } });
}

bool BridgeProcess::waitForStderr(const std::string &text, int ms)
{
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
    // Searches everything since the start, so text that arrived earlier counts.
    while (m_err.find(text) == std::string::npos) {
        const int left = remainingMs(deadline);
        if (left == 0 || (m_outFd < 0 && m_errFd < 0))
            return false;
        pump(left);
    }
    return true;
}

std::optional<int> BridgeProcess::waitForExit(int ms)
{
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (!m_exitStatus && m_pid > 0) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // A child ended by a signal is reported as a shell does it: SIGKILL, number 9, gives
            // 137.
            m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        const int left = remainingMs(deadline);
        if (left == 0)
            break;
        // Output keeps flowing while we wait; the pipes' end also wakes us.
        pump(std::min(left, 20));
    }
    // After the exit, what is still in the pipes.
    const auto drainDeadline = SteadyClock::now() + std::chrono::seconds(1);
    // The limit of one second matters when a stream does not end: standard output may be left
    // unread, or a process started by the bridge may still hold a pipe.
    while (m_exitStatus && (m_outFd >= 0 || m_errFd >= 0) && remainingMs(drainDeadline) > 0)
        pump(remainingMs(drainDeadline));
    return m_exitStatus;
}
