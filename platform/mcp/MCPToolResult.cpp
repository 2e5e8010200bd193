/*
 * Builds tool results and writes them as JSON, putting an empty array for content that is not an
 * array.
 */
#include "platform/mcp/MCPToolResult.h"

using nlohmann::json;

MCPToolResult MCPToolResult::text(const std::string &text)
{
    MCPToolResult result;
    result.content.push_back({ { "type", "text" }, { "text", text } });
    return result;
}

MCPToolResult MCPToolResult::error(const std::string &text)
{
    MCPToolResult result = MCPToolResult::text(text);
    result.isError = true;
    return result;
}

json MCPToolResult::toJson() const
{
    json out = { { "content", content.is_array() ? content : json::array() } };
    // Tests whether the flag is set, not its value: an explicit false is still written.
    if (isError)
        out["isError"] = *isError;
    if (structuredContent)
        out["structuredContent"] = *structuredContent;
    return out;
}
