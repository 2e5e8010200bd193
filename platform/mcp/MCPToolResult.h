#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The result of "tools/call": content items, the error flag and optional structured content.
struct MCPToolResult {
    nlohmann::json content = nlohmann::json::array();
    std::optional<bool> isError;
    std::optional<nlohmann::json> structuredContent;

    static MCPToolResult text(const std::string &text);
    // A failed tool: one readable text, error flag set.
    static MCPToolResult error(const std::string &text);

    [[nodiscard]] nlohmann::json toJson() const;
};
