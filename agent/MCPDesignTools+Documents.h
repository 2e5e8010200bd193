#pragma once

#include "agent/MCPToolCall.h"
#include "platform/mcp/MCPToolResult.h"

#include <qcoro/qcorofwd.h>

// The six document tools: list, open, create, summarise, save and close documents.
namespace MCPDesignTools {

[[nodiscard]] MCPToolResult documentList(const MCPToolCall &call);
QCoro::Task<MCPToolResult> documentOpen(MCPToolCall call);
QCoro::Task<MCPToolResult> documentCreate(MCPToolCall call);
[[nodiscard]] MCPToolResult documentSnapshot(const MCPToolCall &call);
[[nodiscard]] MCPToolResult documentSave(const MCPToolCall &call);
// Closes nothing while the document has unsaved changes.
[[nodiscard]] MCPToolResult documentClose(const MCPToolCall &call);

} // namespace MCPDesignTools
