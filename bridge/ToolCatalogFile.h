#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The catalog file "mcp-tools.json" that the application writes beside its socket.
struct ToolCatalogFile {
    std::int64_t schemaVersion = 0;
    std::optional<std::string> appVersion;
    std::optional<std::string> generatedAt;
    std::optional<std::string> instructions;
    std::vector<nlohmann::json> tools;

    // The decoded file, or a description of why it is not one.
    static std::variant<ToolCatalogFile, std::string> decode(const std::string &data);
};
