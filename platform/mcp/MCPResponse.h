#pragma once

#include "platform/mcp/MCPError.h"

#include <nlohmann/json.hpp>
#include <optional>

// What a request of the client came back with: its result, or an error.
struct MCPResponse {
    nlohmann::json result;
    std::optional<MCPError> error;

    [[nodiscard]] bool ok() const { return !error.has_value(); }
    static MCPResponse failure(MCPError error) { return MCPResponse { nullptr, std::move(error) }; }
};
