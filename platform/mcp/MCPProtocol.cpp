/*
 * Builds JSON-RPC 2.0 messages as JSON values and turns them into text and back, without keeping
 * any state.
 */
#include "platform/mcp/MCPProtocol.h"

#include "platform/BoundedJson.h"

#include <algorithm>

using nlohmann::json;

namespace MCPProtocol {

bool isSupportedVersion(std::string_view version)
{
    return std::find(supportedVersions.begin(), supportedVersions.end(), version) != supportedVersions.end();
}

std::string negotiateVersion(std::string_view requested)
{
    return std::string(isSupportedVersion(requested) ? requested : latestVersion);
}

bool isValidId(const json &id)
{
    // Holds for signed and unsigned integers; null and 1.5 are refused, and so is 1.0, which is
    // stored as a float.
    return id.is_string() || id.is_number_integer();
}

json request(const json &id, std::string_view method, json params)
{
    json message = { { "jsonrpc", "2.0" }, { "id", id }, { "method", method } };
    // A null here means no "params" member, while notification() leaves it out only for an empty
    // optional.
    if (!params.is_null())
        message["params"] = std::move(params);
    return message;
}

json notification(std::string_view method, std::optional<json> params)
{
    json message = { { "jsonrpc", "2.0" }, { "method", method } };
    if (params)
        message["params"] = std::move(*params);
    return message;
}

json response(const json &id, json result)
{
    return { { "jsonrpc", "2.0" }, { "id", id }, { "result", std::move(result) } };
}

json errorResponse(const std::optional<json> &id, const MCPError &error)
{
    json message = { { "jsonrpc", "2.0" }, { "error", { { "code", error.code }, { "message", error.message } } } };
    if (id)
        message["id"] = *id;
    return message;
}

std::optional<json> parse(std::string_view text)
{
    return BoundedJson::parse(text, maxNestingDepth).value;
}

std::string serialize(const json &message)
{
    // Indent -1 keeps the text on one line, as line framing needs, and `replace` puts U+FFFD for
    // invalid UTF-8 where the default handler would throw.
    return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace MCPProtocol
