#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <nlohmann/json.hpp>

struct MCPToolCall;

// Creating, changing and removing the text blocks of one artboard, each call one undo step
// made of the inspectors' own ("Add Text Block", "Edit Text Block", "Delete Text Block").
namespace MCPDesignTools {

[[nodiscard]] MCPToolResult designUpsertTextBlock(const MCPToolCall &call);
[[nodiscard]] MCPToolResult designRemoveTextBlock(const MCPToolCall &call);

} // namespace MCPDesignTools
