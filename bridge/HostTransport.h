#pragma once

#include "platform/mcp/MCPTransport.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// The host side: protocol messages on standard input and output. Until the
// host's first "initialize" request has passed, it looks at each incoming
// message, and in that request drops experimental capabilities whose value is
// not a string; every other message passes byte for byte.
class HostTransport : public MCPTransport
{
public:
    HostTransport(); // over descriptors 0 and 1
    explicit HostTransport(std::shared_ptr<MCPTransport> underlying);

    void receive(Receiver receiver) override;
    [[nodiscard]] std::optional<MCPTransportError> connect() override;
    [[nodiscard]] std::optional<MCPTransportError> send(const std::string &message) override;
    void disconnect() override;
    void setHeldBytes(std::size_t bytes) override;

    [[nodiscard]] std::string rewriteInitialize(std::string message);
    // The rewritten request, or none when nothing had to be dropped.
    [[nodiscard]] static std::optional<std::string> sanitizeInitialize(nlohmann::json message);

private:
    std::shared_ptr<MCPTransport> m_underlying;
    bool m_awaitingInitialize = true;
};
