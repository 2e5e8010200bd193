#pragma once

#include <string>

// Why a transport could not start, send or go on receiving.
struct MCPTransportError {
    enum class Kind { closed, io };
    Kind kind = Kind::io;
    std::string description;

    bool operator==(const MCPTransportError &) const = default;
};
