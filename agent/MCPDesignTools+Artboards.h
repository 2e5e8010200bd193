#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class MCPArguments;
struct MCPToolCall;
class VXArtboard;

// Listing, describing, creating, renaming and deleting artboards.
namespace MCPDesignTools {

[[nodiscard]] MCPToolResult designListArtboards(const MCPToolCall &call);
[[nodiscard]] MCPToolResult designGetArtboard(const MCPToolCall &call);
[[nodiscard]] MCPToolResult designCreateArtboard(const MCPToolCall &call);
[[nodiscard]] MCPToolResult designRenameArtboard(const MCPToolCall &call);
[[nodiscard]] MCPToolResult designDeleteArtboard(const MCPToolCall &call);

// The trimmed "name", or none: absent (no error) or refused (one error recorded).
[[nodiscard]] std::optional<QString> validatedArtboardName(MCPArguments &arguments);
// Letters outside one visible line: control characters and line or paragraph separators.
[[nodiscard]] bool containsForbiddenNameCharacter(const QString &text);
// "a translation", or "the German (de) translation" for a language variant.
[[nodiscard]] QString translationDescription(const VXArtboard &artboard);

} // namespace MCPDesignTools
