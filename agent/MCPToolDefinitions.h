#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

// The tool catalog offered to agents and the schema pieces it is built from.
namespace MCPToolDefinitions {

// {"type": "string", "enum": [...], "description": ...}
[[nodiscard]] nlohmann::json enumProperty(const QStringList &values, const QString &description);
// {"type": "number", "description": ...} with "minimum" and "maximum" as floating point when given.
[[nodiscard]] nlohmann::json numberProperty(const QString &description, std::optional<double> minimum = std::nullopt,
    std::optional<double> maximum = std::nullopt);
// An array of exactly three numbers.
[[nodiscard]] nlohmann::json vector3Property(const QString &description);
// The input schema of every tool without arguments.
[[nodiscard]] const nlohmann::json &emptyObjectSchema();
[[nodiscard]] const nlohmann::json &documentIdProperty();
[[nodiscard]] const nlohmann::json &artboardIdProperty();

} // namespace MCPToolDefinitions
