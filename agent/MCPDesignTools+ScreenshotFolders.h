#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <nlohmann/json.hpp>

struct MCPToolCall;

// Linking a document to a folder of screenshots inside the agent folders, and rescanning it.
namespace MCPDesignTools {

[[nodiscard]] MCPToolResult designLinkScreenshotFolder(const MCPToolCall &call);
[[nodiscard]] MCPToolResult designRefreshScreenshots(const MCPToolCall &call);

} // namespace MCPDesignTools
