#pragma once

#include "platform/mcp/MCPTransport.h"

#include <string>
#include <utility>
#include <vector>

// A transport without a descriptor: lines go in through deliver() and what is sent is
// kept in order. For driving a server's line handler in tests and fuzzing.
class MCPMemoryTransport : public MCPTransport
{
public:
    void receive(Receiver receiver) override { m_receiver = std::move(receiver); }
    [[nodiscard]] std::optional<MCPTransportError> connect() override;
    [[nodiscard]] std::optional<MCPTransportError> send(const std::string &message) override;
    void disconnect() override { m_closed = true; }

    // Hands one incoming line to the receiver, as a transport would on reading it.
    void deliver(const std::string &line);
    // Everything sent since the last call.
    [[nodiscard]] std::vector<std::string> takeSent() { return std::exchange(m_sent, {}); }

private:
    Receiver m_receiver;
    std::vector<std::string> m_sent;
    bool m_connected = false;
    bool m_closed = false;
};
