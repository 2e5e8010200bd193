#pragma once

#include "tests/support/SpinUntil.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The real glimmet-mcp program as a child process, driven over its standard
// streams. Its environment is only what a test gives it, plus a PATH without
// any application and a UTF-8 locale.
class BridgeProcess
{
public:
    struct Options {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        std::string program = GLIMMET_MCP_PROGRAM;
    };

    explicit BridgeProcess(Options options);
    ~BridgeProcess();

    void writeLine(const std::string &line);
    // Writes without blocking for longer than `ms`; false when the bridge did not take the
    // whole line in time or has closed its input.
    bool writeLineWithin(const std::string &line, int ms);
    // From now on standard output is left unread, as by a host that stopped reading.
    void stopReadingStdout() { m_readStdout = false; }
    void send(const nlohmann::json &message) { writeLine(message.dump()); }
    void closeStdin();

    // The next message on standard output, or null when none came in time or the bridge ended.
    nlohmann::json readMessage(int ms = int(TestSupport::hangBound.count()));
    // The answer with this id; other messages read meanwhile are kept for later.
    nlohmann::json request(const nlohmann::json &id, const std::string &method,
        const nlohmann::json &params = nlohmann::json::object(), int ms = int(TestSupport::hangBound.count()));
    nlohmann::json readResponse(const nlohmann::json &id, int ms = int(TestSupport::hangBound.count()));
    bool waitForNotification(const std::string &method, int ms = int(TestSupport::hangBound.count()));
    nlohmann::json initialize(const nlohmann::json &clientInfo = { { "name", "test-host" }, { "version", "1.0" } },
        const std::string &protocolVersion = "2025-06-18");

    bool waitForStderr(const std::string &text, int ms = int(TestSupport::hangBound.count()));
    [[nodiscard]] std::string stderrText() const { return m_err; }
    [[nodiscard]] std::string stdoutText() const { return m_out; }
    // Exit status, or none when still running after `ms`.
    std::optional<int> waitForExit(int ms = int(TestSupport::hangBound.count()));

private:
    void pump(int ms);
    nlohmann::json readFresh(int ms);
    nlohmann::json take(const std::function<bool(const nlohmann::json &)> &wanted, int ms);

    pid_t m_pid = -1;
    int m_inFd = -1;
    int m_outFd = -1;
    int m_errFd = -1;
    std::string m_out;
    std::string m_err;
    std::size_t m_outRead = 0;
    std::vector<nlohmann::json> m_unclaimed;
    std::optional<int> m_exitStatus;
    bool m_readStdout = true;
};
