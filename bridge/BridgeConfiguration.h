#pragma once

#include <QString>
#include <optional>

// Where the bridge finds the application, and its one log. Nothing is cached:
// every call looks at the environment, the file system and the defaults again.
namespace BridgeConfiguration {

inline constexpr const char *programVersion = "2.0.0";

// "GLIMMET_MCP_SOCKET", else "mcp.sock" in the app-group folder.
QString socketPath();
// "GLIMMET_MCP_CATALOG", else "mcp-tools.json" beside the socket.
QString catalogPath();
// False when "GLIMMET_MCP_NO_LAUNCH" is exactly "1" or the app-group setting
// "mcp_allow_agent_launch" is stored as false.
bool agentLaunchAllowed();
// Writes "glimmet-mcp: " + line + "\n" to standard error in one call.
void log(const QString &line);
// The application the bridge was installed with: the "glimmet" program beside
// the bridge's own executable (its link target when started through a link).
std::optional<QString> enclosingAppBundle();

} // namespace BridgeConfiguration
