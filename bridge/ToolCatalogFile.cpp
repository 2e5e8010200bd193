/*
 * Decodes the catalog's JSON text into a checked structure, or returns a sentence saying what is
 * wrong. It is all or nothing: the first bad member or tool rejects the whole file.
 */
#include "bridge/ToolCatalogFile.h"

#include "platform/mcp/MCPTool.h"

using nlohmann::json;

namespace {

// An optional string member; null reads as absent. False when it has another type.
bool optionalString(const json &object, const char *key, std::optional<std::string> &out)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

} // namespace

std::variant<ToolCatalogFile, std::string> ToolCatalogFile::decode(const std::string &data)
{
    json root;
    try {
        // Malformed text makes the parser throw; the exception is turned into the returned reason
        // here, so callers need no handler for it.
        root = json::parse(data);
    } catch (const json::exception &e) {
        return std::string(e.what());
    }
    if (!root.is_object())
        return std::string("the catalog is not a JSON object");

    ToolCatalogFile file;
    const auto schemaVersion = root.find("schemaVersion");
    if (schemaVersion == root.end())
        return std::string("missing member \"schemaVersion\"");
    // Only the type is checked, and the number is stored without being compared. 2 passes, while
    // 2.0 parses as a floating-point number and is refused.
    if (!schemaVersion->is_number_integer())
        return std::string("member \"schemaVersion\" is not an integer");
    file.schemaVersion = schemaVersion->get<std::int64_t>();

    // An absent or null member leaves its field empty; any other non-string value fails the file.
    for (auto [key, out] : { std::pair { "appVersion", &file.appVersion }, { "generatedAt", &file.generatedAt },
             { "instructions", &file.instructions } }) {
        if (!optionalString(root, key, *out))
            return std::string("member \"") + key + "\" is not a string";
    }

    const auto tools = root.find("tools");
    if (tools == root.end())
        return std::string("missing member \"tools\"");
    if (!tools->is_array())
        return std::string("member \"tools\" is not an array");
    for (std::size_t i = 0; i < tools->size(); ++i) {
        std::string why;
        // A refused tool is named by its zero-based index, so the fourth entry is reported as
        // "tools[3]: " and the reason. Accepted tools keep the file's order.
        auto tool = MCPTool::normalized((*tools)[i], &why);
        if (!tool)
            return "tools[" + std::to_string(i) + "]: " + why;
        file.tools.push_back(std::move(*tool));
    }
    return file;
}
