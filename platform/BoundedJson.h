#pragma once

#include <QFuture>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// The one JSON reader for text from outside (network replies, agent messages): the nesting
// depth and the number of values are bounded while parsing, so no deep or huge value is
// ever built. Copying, comparing and writing a value recurse once per level, and a deep one
// would exhaust the stack. Its cost grows with the text's size alone.
namespace BoundedJson {

// Ample for every reply App Store Connect and the cloud models send.
inline constexpr int replyDepthLimit = 64;

// Far more than any reply or message holds (a page of App Store Connect is some thousands);
// a few megabytes of empty objects would otherwise take seconds and a gigabyte to build.
inline constexpr std::size_t valueLimit = 1'000'000;

// Text up to this size is read in well under a frame; a caller on the main thread hands
// anything larger to parseOnWorker.
inline constexpr std::size_t mainThreadBytes = 64 * 1024;

struct Result {
    enum class Failure { none, notJson, tooDeep, tooMany };
    // Absent unless `failure` is `none`.
    std::optional<nlohmann::json> value;
    Failure failure = Failure::none;
};

// `maxDepth` counts the arrays and objects around the deepest value, the outermost included.
[[nodiscard]] Result parse(std::string_view text, int maxDepth = replyDepthLimit);

// The same on a thread of the global pool. The result is shared so that taking it from the
// future does not copy the value on the thread that waits.
[[nodiscard]] QFuture<std::shared_ptr<Result>> parseOnWorker(std::string text, int maxDepth = replyDepthLimit);

} // namespace BoundedJson
