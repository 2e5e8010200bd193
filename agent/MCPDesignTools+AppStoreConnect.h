#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

struct MCPToolCall;
class VXArtboard;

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
// Sends one language's App Store texts, in composed form and cut to the store's limits, to
// one version localization; an empty text leaves App Store Connect's text as it is.
QCoro::Task<MCPToolResult> ascUploadMetadata(MCPToolCall call);
// Renders one App Store locale's screenshot artboards and uploads them to a version:
// Apple Watch through a replacement of its library placements, every other platform
// through the screenshot upload. The rendered files live in a private folder of the call.
QCoro::Task<MCPToolResult> ascUploadScreenshots(MCPToolCall call);

// The artboards of `eligible` that the platform takes, in their order, narrowed to
// `artboardIDs` when given; Apple Watch keeps only its five portrait sizes. Throws
// std::runtime_error with the answer when none is left.
[[nodiscard]] std::vector<std::shared_ptr<VXArtboard>> uploadableArtboards(
    const std::vector<std::shared_ptr<VXArtboard>> &eligible, const QString &platform,
    const std::optional<std::vector<QUuid>> &artboardIDs);

} // namespace MCPDesignTools
