#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <nlohmann/json.hpp>

struct MCPToolCall;

// Creating, changing and removing the text blocks of one artboard. The blocks are written
// directly, as the agent's own layer of the document; no undo step is registered.
namespace MCPDesignTools {

[[nodiscard]] MCPToolResult designUpsertTextBlock(const MCPToolCall &call);
[[nodiscard]] MCPToolResult designRemoveTextBlock(const MCPToolCall &call);

} // namespace MCPDesignTools
