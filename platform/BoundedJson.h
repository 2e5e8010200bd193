#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

// The one JSON reader for text from outside (network replies, agent messages): the nesting
// depth is bounded while parsing, so no deep value is ever built. Copying, comparing and
// writing a value recurse once per level, and a deep one would exhaust the stack.
namespace BoundedJson {

// Ample for every reply App Store Connect and the cloud models send.
inline constexpr int replyDepthLimit = 64;

struct Result {
    enum class Failure { none, notJson, tooDeep };
    // Absent unless `failure` is `none`.
    std::optional<nlohmann::json> value;
    Failure failure = Failure::none;
};

// `maxDepth` counts the arrays and objects around the deepest value, the outermost included.
[[nodiscard]] Result parse(std::string_view text, int maxDepth = replyDepthLimit);

} // namespace BoundedJson
