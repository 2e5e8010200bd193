/*
 * Rebuilds a tool definition from the members it knows, so that any others are dropped. The first
 * failed check ends the work through rejected(), which returns nullopt and, if the caller passed a
 * string, stores the reason there.
 */
#include "platform/mcp/MCPTool.h"

using nlohmann::json;

namespace MCPTool {

namespace {

struct Member {
    const char *key;
    json::value_t type;
};

// Members after "name" and "inputSchema", in the protocol's order.
constexpr Member optionalMembers[] = {
    { "title", json::value_t::string },
    { "description", json::value_t::string },
    { "outputSchema", json::value_t::object },
    { "icons", json::value_t::array },
    { "annotations", json::value_t::object },
    { "_meta", json::value_t::object },
};

std::optional<json> rejected(std::string *error, std::string text)
{
    if (error)
        *error = std::move(text);
    return std::nullopt;
}

} // namespace

std::optional<json> normalized(const json &definition, std::string *error)
{
    if (!definition.is_object())
        return rejected(error, "tool is not an object");
    const auto name = definition.find("name");
    if (name == definition.end() || !name->is_string())
        return rejected(error, "tool has no string member \"name\"");
    // Taken before the later checks so that their messages can name the tool; an empty name
    // passes.
    const std::string toolName = name->get<std::string>();
    const auto schema = definition.find("inputSchema");
    if (schema == definition.end() || !schema->is_object())
        return rejected(error, "tool \"" + toolName + "\" has no object member \"inputSchema\"");

    json out = { { "name", toolName }, { "inputSchema", *schema } };
    for (const Member &member : optionalMembers) {
        const auto it = definition.find(member.key);
        // An explicit null counts as absent: "title": null is left out of the result, while
        // "title": 5 goes on to the type check and rejects the whole tool.
        if (it == definition.end() || it->is_null())
            continue;
        if (it->type() != member.type)
            return rejected(error, "tool \"" + toolName + "\": member \"" + member.key + "\" has the wrong type");
        out[member.key] = *it;
    }
    return out;
}

} // namespace MCPTool
