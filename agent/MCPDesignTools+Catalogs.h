#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <nlohmann/json.hpp>

struct ArtboardSizePreset;
struct MCPToolCall;

// The catalogs whose values other tools accept: size presets and device assets.
namespace MCPDesignTools {

[[nodiscard]] MCPToolResult designListSizePresets(const MCPToolCall &call);
[[nodiscard]] MCPToolResult designListDeviceAssets(const MCPToolCall &call);

[[nodiscard]] nlohmann::json sizePresetSummary(const ArtboardSizePreset &preset);
// One summary per preset of the catalog, in its order.
[[nodiscard]] nlohmann::json sizePresetList();
// {"assetName", "displayName"} per known device asset, sorted by name.
[[nodiscard]] nlohmann::json deviceAssetList();

} // namespace MCPDesignTools
