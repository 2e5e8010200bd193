#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <nlohmann/json.hpp>

struct MCPToolCall;

// Adding, changing and removing the devices of one artboard. A change of an existing
// device is one "Edit Device" undo step; adding and removing register none.
namespace MCPDesignTools {

[[nodiscard]] MCPToolResult designUpsertDevice(const MCPToolCall &call);
[[nodiscard]] MCPToolResult designRemoveDevice(const MCPToolCall &call);

} // namespace MCPDesignTools
