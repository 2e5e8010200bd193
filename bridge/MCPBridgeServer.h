#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

class AppConnection;
class HostTransport;
class MCPReply;
class MCPServer;
class ToolCatalog;

// The glimmet-mcp program: a protocol server towards the agent's host whose
// tools are the running application's. Tool listing comes from the catalog;
// every tool call is relayed to the application over its socket.
class MCPBridgeServer
{
public:
    static int runBridge(int argc, char **argv);

    MCPBridgeServer(std::shared_ptr<ToolCatalog> catalog, std::shared_ptr<AppConnection> connection);
    ~MCPBridgeServer();

    [[nodiscard]] const std::shared_ptr<MCPServer> &server() const { return m_server; }

private:
    void handleCallTool(const std::string &name, const std::optional<nlohmann::json> &arguments, const MCPReply &reply);
    void captureHostInfo(const nlohmann::json &clientInfo);
    void notifyToolsChanged();

    std::shared_ptr<ToolCatalog> m_catalog;
    std::shared_ptr<AppConnection> m_connection;
    std::shared_ptr<MCPServer> m_server;
};
