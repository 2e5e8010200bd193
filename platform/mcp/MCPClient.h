#pragma once

#include "platform/CancellationToken.h"
#include "platform/mcp/MCPResponse.h"
#include "platform/mcp/MCPTransport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// A Model Context Protocol client over one transport. Every request completes
// exactly once: with the peer's answer, or with a local error when the
// connection ends first. Completions may run inside the call that caused them
// (a closed connection fails at once). Hold it in a shared_ptr.
class MCPClient : public std::enable_shared_from_this<MCPClient>
{
public:
    using Completion = std::function<void(const MCPResponse &response)>;
    using NotificationHandler = std::function<void(const std::string &method, const nlohmann::json &params)>;
    using Logger = std::function<void(const std::string &line)>;

    // What one tool call may hear and how it may end early.
    struct CallOptions {
        // Cancelling tells the peer ("notifications/cancelled") and ends the call at once
        // with an error that is not local: the connection stays.
        CancellationToken cancellation;
        // Set: the call asks for progress and hears each "notifications/progress" params.
        std::function<void(const nlohmann::json &params)> progress;
    };

    MCPClient(std::string name, std::string version);
    ~MCPClient();

    // Starts the transport and performs the "initialize" exchange; the
    // completion gets the server's initialize result.
    void connect(std::shared_ptr<MCPTransport> transport, Completion done);
    // "tools/list": the result's "tools" hold valid tool definitions only.
    void listTools(std::optional<std::string> cursor, Completion done);
    void callTool(const std::string &name, const std::optional<nlohmann::json> &arguments, Completion done,
        CallOptions options = {});
    void ping(Completion done);
    void request(const std::string &method, nlohmann::json params, Completion done);
    void notify(const std::string &method, std::optional<nlohmann::json> params = {});
    // Stops the transport; waiting requests fail with a closed-connection error.
    void disconnect();

    void setNotificationHandler(NotificationHandler handler);
    void setLogger(Logger logger);
    [[nodiscard]] bool isConnected() const { return m_transport && !m_closed; }

private:
    void handleLine(const std::string &line);
    void handleServerRequest(const nlohmann::json &message);
    void handleProgress(const nlohmann::json &params);
    void cancelRequest(std::int64_t id);
    void closeWith(const MCPError &error);
    void log(const std::string &line) const;

    std::string m_name;
    std::string m_version;
    std::shared_ptr<MCPTransport> m_transport;
    std::map<std::int64_t, Completion> m_pending;
    // Progress listeners by the progress token (the request's id).
    std::map<std::int64_t, std::function<void(const nlohmann::json &)>> m_progress;
    std::int64_t m_nextId = 1;
    bool m_closed = false;
    NotificationHandler m_notificationHandler;
    Logger m_logger;
};
