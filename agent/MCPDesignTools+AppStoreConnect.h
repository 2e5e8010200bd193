#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <QCoro/QCoroTask>

struct MCPToolCall;

namespace MCPDesignTools {

// The App Store Connect account and catalog tools: which credentials are stored, one
// authenticated request, the account's apps, one app's versions and a new version. They
// read no document and return no key material.
[[nodiscard]] MCPToolResult ascCheckCredentials(const MCPToolCall &call);
QCoro::Task<MCPToolResult> ascTestConnection(MCPToolCall call);
QCoro::Task<MCPToolResult> ascListApps(MCPToolCall call);
QCoro::Task<MCPToolResult> ascListVersions(MCPToolCall call);
QCoro::Task<MCPToolResult> ascCreateVersion(MCPToolCall call);
// Renders one Header, Search Results or shared artboard and places it on an editable
// version for one locale; the document is only read.
QCoro::Task<MCPToolResult> ascUploadCreativeAsset(MCPToolCall call);

} // namespace MCPDesignTools
