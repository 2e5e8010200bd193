#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The protocol's tool definition ("name", "title", "description", "inputSchema",
// "outputSchema", "icons", "annotations", "_meta"), held as its JSON object.
namespace MCPTool {

// The definition with only its known members, or the reason it is not one.
[[nodiscard]] std::optional<nlohmann::json> normalized(const nlohmann::json &definition, std::string *error = nullptr);

} // namespace MCPTool
