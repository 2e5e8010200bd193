#pragma once

#include "platform/mcp/MCPTransportError.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// A stream of protocol messages, one JSON text each. Transports are held by
// shared_ptr; their receivers are called on the thread that connected them.
class MCPTransport : public std::enable_shared_from_this<MCPTransport>
{
public:
    struct Receiver {
        std::function<void(std::string message)> message;
        // A line past the size cap arrived; its bytes were dropped.
        std::function<void()> oversized;
        // The incoming stream ended: normally (no error) or with a failure.
        // Not called after the owner's own disconnect().
        std::function<void(std::optional<MCPTransportError>)> finished;
    };

    virtual ~MCPTransport() = default;

    // Sets the one consumer of incoming messages; call before connect().
    virtual void receive(Receiver receiver) = 0;
    [[nodiscard]] virtual std::optional<MCPTransportError> connect() = 0;
    [[nodiscard]] virtual std::optional<MCPTransportError> send(const std::string &message) = 0;
    virtual void disconnect() = 0;

    // Flow control: the consumer still holds `bytes` of the lines it was given, not yet taken
    // in. A transport that reads a descriptor reads no more while those and its own part of a
    // line come to its bound, and goes on when the consumer holds less; others ignore it.
    virtual void setHeldBytes(std::size_t bytes) { (void)bytes; }
};
