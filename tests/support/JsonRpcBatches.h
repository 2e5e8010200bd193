#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

// One line of `count` batched `tools/list` requests, their ids from 100 on.
inline std::string toolsListBatch(std::size_t count)
{
    std::string batch(1, '[');
    for (std::size_t i = 0; i < count; ++i)
        batch += (i > 0 ? "," : "")
            + nlohmann::json { { "jsonrpc", "2.0" }, { "id", 100 + int(i) }, { "method", "tools/list" } }.dump();
    return batch + ']';
}
