#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <QByteArray>
#include <QDateTime>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The tool catalog offered to agents: 50 definitions in a fixed order, the schema chunks
// they are built from, the catalog file the bridge reads and the note on argument names a
// tool does not declare. Built once; safe to read from any thread.
namespace MCPToolDefinitions {

// {"type": "string", "enum": [...], "description": ...}
[[nodiscard]] nlohmann::json enumProperty(const std::vector<std::string> &values, const std::string &description);
// {"type": "number", "description": ...} with "minimum" and "maximum" as floating point when given.
[[nodiscard]] nlohmann::json numberProperty(const std::string &description,
    std::optional<double> minimum = std::nullopt, std::optional<double> maximum = std::nullopt);
// An array of exactly three numbers.
[[nodiscard]] nlohmann::json vector3Property(const std::string &description);
[[nodiscard]] nlohmann::json stringArrayProperty(const std::string &description);
// The input schema of every tool without arguments.
[[nodiscard]] const nlohmann::json &emptyObjectSchema();
[[nodiscard]] const nlohmann::json &documentIdProperty();
[[nodiscard]] const nlohmann::json &artboardIdProperty();
[[nodiscard]] const nlohmann::json &languageCodeProperty();
// The "properties" of design_set_background.
[[nodiscard]] nlohmann::json backgroundProperties();

[[nodiscard]] const std::vector<nlohmann::json> &appTools();
[[nodiscard]] const std::vector<nlohmann::json> &documentTools();
[[nodiscard]] const std::vector<nlohmann::json> &designTools();
[[nodiscard]] const std::vector<nlohmann::json> &exportTools();
[[nodiscard]] const std::vector<nlohmann::json> &localizationTools();
[[nodiscard]] const std::vector<nlohmann::json> &ascTools();
// The whole catalog, in the order agents see it.
[[nodiscard]] const std::vector<nlohmann::json> &allTools();
// The tools whose successful call counts as one edit of a document.
[[nodiscard]] const std::set<std::string> &mutatingToolNames();

// What the bridge passes on to agents as the server's instructions.
[[nodiscard]] const std::string &serverInstructions();
// "mcp-tools.json": one line, keys sorted at every depth, "/" escaped.
[[nodiscard]] QByteArray catalogData(const std::optional<std::string> &appVersion, const QDateTime &now);

// The result with "Ignored unknown parameters: …" appended when the arguments hold names
// the tool's schema does not list; unchanged for a name outside the catalog.
[[nodiscard]] MCPToolResult unknownParameterNote(
    MCPToolResult result, const std::string &toolName, const std::optional<nlohmann::json> &arguments);

} // namespace MCPToolDefinitions
