#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

struct MCPToolCall;

namespace MCPDesignTools {

// Puts a screenshot on a device's primary or cover screen, or clears it; one undo step.
[[nodiscard]] QCoro::Task<MCPToolResult> designSetDeviceScreenshot(MCPToolCall call);

} // namespace MCPDesignTools
