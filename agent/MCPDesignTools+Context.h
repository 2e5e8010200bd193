#pragma once

#include "platform/mcp/MCPToolResult.h"

struct MCPToolCall;

namespace MCPDesignTools {

// What an agent learns first: the build, the open documents (frontmost first, with their
// selection), the agent folders and the accepted image formats.
[[nodiscard]] MCPToolResult appGetContext(const MCPToolCall &call);

} // namespace MCPDesignTools
