#pragma once

#include "agent/MCPToolCall.h"
#include "platform/mcp/MCPToolResult.h"

#include <functional>
#include <qcoro/qcorofwd.h>
#include <string>

// Which handler answers which tool: one row per tool name, matched exactly. Rows whose
// handlers are not in this build answer that the tool is not available.
namespace MCPToolDispatch {

using Handler = std::function<QCoro::Task<MCPToolResult>(MCPToolCall call)>;
using SyncHandler = std::function<MCPToolResult(const MCPToolCall &call)>;

// A handler that answers at once.
[[nodiscard]] Handler sync(SyncHandler handler);
// "<name> is not available in this build of Glimmet.", as an error result.
[[nodiscard]] MCPToolResult unavailable(const std::string &name);

// The handler of a tool name; none for a name the dispatch does not know.
[[nodiscard]] const Handler *handler(const std::string &name);
// The named tool's result, or "Unknown tool: <name>".
QCoro::Task<MCPToolResult> dispatch(MCPToolCall call);

} // namespace MCPToolDispatch
