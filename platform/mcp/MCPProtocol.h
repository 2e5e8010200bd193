#pragma once

#include "platform/mcp/MCPError.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// Protocol versions and the JSON-RPC 2.0 message shapes shared by server and client.
namespace MCPProtocol {

inline constexpr std::array<std::string_view, 4> supportedVersions { "2024-11-05", "2025-03-26", "2025-06-18",
    "2025-11-25" };
inline constexpr std::string_view latestVersion = "2025-11-25";

[[nodiscard]] bool isSupportedVersion(std::string_view version);
// The client's version when supported, else the newest supported one.
[[nodiscard]] std::string negotiateVersion(std::string_view requested);

// JSON-RPC identifiers of the protocol: strings and integers.
[[nodiscard]] bool isValidId(const nlohmann::json &id);

[[nodiscard]] nlohmann::json request(const nlohmann::json &id, std::string_view method, nlohmann::json params);
[[nodiscard]] nlohmann::json notification(std::string_view method, std::optional<nlohmann::json> params = {});
[[nodiscard]] nlohmann::json response(const nlohmann::json &id, nlohmann::json result);
// An error answer; without an id (a line that could not be read) the member is left out.
[[nodiscard]] nlohmann::json errorResponse(const std::optional<nlohmann::json> &id, const MCPError &error);

// The deepest nesting of arrays and objects a message may have. Copying, comparing and
// writing JSON recurse once per level, so a deeper message could exhaust the stack.
inline constexpr int maxNestingDepth = 128;

// One line of JSON as a message: none when it is not JSON or nests deeper than
// maxNestingDepth. The depth is bounded while parsing, so no deep value is ever built.
[[nodiscard]] std::optional<nlohmann::json> parse(std::string_view text);

// Compact UTF-8 text of a message; never throws.
[[nodiscard]] std::string serialize(const nlohmann::json &message);

} // namespace MCPProtocol
