#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <nlohmann/json.hpp>

struct MCPToolCall;

// The languages of a document: listing them with suggestions, the base language, adding
// and removing a language, one block's translation by hand, and queueing an artboard's
// translation. Each edit is one undo step through the window's own verbs ("Change Source
// Language", "Add Localization", "Delete Localization", "Edit Text"); queueing makes none
// by itself. Language operations use the process-wide language layer manager.
namespace MCPDesignTools {

[[nodiscard]] MCPToolResult localizationListLanguages(const MCPToolCall &call);
[[nodiscard]] MCPToolResult localizationSetBaseLanguage(const MCPToolCall &call);
[[nodiscard]] MCPToolResult localizationAddLanguage(const MCPToolCall &call);
[[nodiscard]] MCPToolResult localizationRemoveLanguage(const MCPToolCall &call);
[[nodiscard]] MCPToolResult localizationSetTranslatedText(const MCPToolCall &call);
[[nodiscard]] MCPToolResult localizationTranslateArtboard(const MCPToolCall &call);

// The object pretty-printed, for the language and App Store text tools.
[[nodiscard]] MCPToolResult localizationJSONResult(const nlohmann::json &object);

} // namespace MCPDesignTools
