/*
 * Renders an error as text, such as "Connection closed (-32000)", and builds that local error.
 */
#include "platform/mcp/MCPError.h"

std::string MCPError::description() const
{
    return message + " (" + std::to_string(code) + ")";
}

MCPError MCPError::closed()
{
    return MCPError { connectionClosed, "Connection closed", true };
}
