#pragma once

#include "tests/support/SpinUntil.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A scripted stand-in for the application's agent server: listens on a
// Unix-domain socket in a thread of its own and answers one JSON-RPC message
// per line, as the application does.
class FakeApp
{
public:
    struct ToolReply {
        nlohmann::json result;
        bool closeConnection = false; // instead of answering
        std::optional<nlohmann::json> error; // a JSON-RPC error instead of the result
        int delayMs = 0;
        // Sent as "notifications/progress" with the call's progress token before the answer.
        std::vector<std::string> progress {};

        static ToolReply answer(nlohmann::json result)
        {
            ToolReply reply;
            reply.result = std::move(result);
            return reply;
        }
    };
    using ToolHandler = std::function<ToolReply(const nlohmann::json &params)>;

    explicit FakeApp(std::string socketPath);
    ~FakeApp();

    // Settings; change them before start().
    std::string version = "3.1";
    nlohmann::json tools
        = nlohmann::json::array({ { { "name", "app_get_context" }, { "inputSchema", { { "type", "object" } } } } });
    bool answerPings = true;
    bool answerInitialize = true;
    ToolHandler toolHandler;

    bool start();

    // Every message received so far, in order.
    std::vector<nlohmann::json> received();
    // The `nth` received message with this method, waiting up to `ms`.
    nlohmann::json waitFor(const std::string &method, int ms = int(TestSupport::hangBound.count()), int nth = 1);

private:
    struct Delayed {
        std::chrono::steady_clock::time_point due;
        int fd;
        std::string line;
    };

    void run();
    void handle(int fd, const std::string &line);
    void closeClient(int fd);
    void reply(int fd, const std::string &line);

    std::string m_path;
    int m_listenFd = -1;
    int m_wake[2] = { -1, -1 };
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<nlohmann::json> m_received;
    std::vector<std::pair<int, std::string>> m_clients; // descriptor and unread bytes
    std::vector<Delayed> m_delayed;
};
