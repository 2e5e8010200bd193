#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <nlohmann/json.hpp>

struct MCPToolCall;

// Adding, changing and removing the devices of one artboard, each one undo step ("Add
// Device", "Edit Device", "Delete Device") that takes back only what the call changed.
namespace MCPDesignTools {

[[nodiscard]] MCPToolResult designUpsertDevice(const MCPToolCall &call);
[[nodiscard]] MCPToolResult designRemoveDevice(const MCPToolCall &call);

} // namespace MCPDesignTools
