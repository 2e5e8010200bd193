#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

// The value nlohmann's parser makes of `bytes`, made several times faster for what saved
// documents hold; none where the bytes hold anything this parser leaves to that one: an
// error, a byte order mark, a duplicate key, deep nesting, a number beyond 64 bits or
// the range of a double. The caller then parses with nlohmann, whose errors stay the ones
// reported.
std::optional<nlohmann::json> parseCommonJson(std::string_view bytes);
