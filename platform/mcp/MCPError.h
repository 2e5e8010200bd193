#pragma once

#include <string>

// A JSON-RPC error: one answered by the peer, or one raised on this side
// (`local`: the connection closed, a reply could not be understood).
struct MCPError {
    static constexpr int parseError = -32700;
    static constexpr int invalidRequest = -32600;
    static constexpr int methodNotFound = -32601;
    static constexpr int invalidParams = -32602;
    static constexpr int internalError = -32603;
    static constexpr int connectionClosed = -32000;
    static constexpr int requestFailed = -32001;
    // A request of a batch whose earlier answers already came to the bound: not run.
    static constexpr int batchAnswerTooLarge = -32010;

    int code = internalError;
    std::string message;
    bool local = false;

    [[nodiscard]] std::string description() const;
    static MCPError closed();

    bool operator==(const MCPError &) const = default;
};
