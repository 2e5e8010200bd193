#pragma once

#include "platform/mcp/MCPTransportError.h"

// The application transport has closed, from either side.
struct ConnectionClosed {
    static MCPTransportError error() { return { MCPTransportError::Kind::closed, "ConnectionClosed" }; }
};
