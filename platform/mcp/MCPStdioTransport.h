#pragma once

#include "platform/mcp/MCPFdTransport.h"

#include <unistd.h>

// The protocol's standard-input/output binding: messages in on descriptor 0,
// out on descriptor 1. The descriptors stay open after disconnect().
class MCPStdioTransport : public MCPFdTransport
{
public:
    MCPStdioTransport()
        : MCPFdTransport(STDIN_FILENO, STDOUT_FILENO)
    {
    }
};
