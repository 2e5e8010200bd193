/*
 * Passes messages between the host and an underlying transport, and filters the incoming direction
 * until the first "initialize" has been seen. Incoming text goes through a wrapper around the
 * receiver's message callback; sending, connecting and closing are handed straight on.
 */
#include "bridge/HostTransport.h"

#include "platform/mcp/MCPProtocol.h"
#include "platform/mcp/MCPStdioTransport.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

HostTransport::HostTransport()
    : HostTransport(std::make_shared<MCPStdioTransport>())
{
}

HostTransport::HostTransport(std::shared_ptr<MCPTransport> underlying)
    : m_underlying(std::move(underlying))
{
}

void HostTransport::receive(Receiver receiver)
{
    // The wrapper goes to a transport this object owns, so a strong reference could keep both
    // alive for good. The object must be held by a shared_ptr, otherwise the lock fails and
    // messages are dropped.
    const std::weak_ptr<MCPTransport> weak = weak_from_this();
    auto forward = receiver.message;
    receiver.message = [weak, forward](std::string message) {
        auto self = std::static_pointer_cast<HostTransport>(weak.lock());
        if (self && forward)
            forward(self->rewriteInitialize(std::move(message)));
    };
    m_underlying->receive(std::move(receiver));
}

std::optional<MCPTransportError> HostTransport::connect()
{
    return m_underlying->connect();
}

std::optional<MCPTransportError> HostTransport::send(const std::string &message)
{
    return m_underlying->send(message);
}

void HostTransport::disconnect()
{
    m_underlying->disconnect();
}

void HostTransport::setHeldBytes(std::size_t bytes)
{
    // Standard input stops being read while the server's lines wait, as a socket does.
    m_underlying->setHeldBytes(bytes);
}

std::string HostTransport::rewriteInitialize(std::string message)
{
    if (!m_awaitingInitialize)
        return message;
    // A line too deep to read passes as it is; the server answers it with a parse error.
    auto parsed = MCPProtocol::parse(message);
    // A message that is not an object, such as a batch array, passes unchanged and leaves the
    // filter waiting.
    if (!parsed || !parsed->is_object())
        return message;
    const auto method = parsed->find("method");
    if (method == parsed->end() || !method->is_string() || *method != "initialize")
        return message;
    // Cleared whether or not anything gets dropped, so later messages are not parsed here at all.
    m_awaitingInitialize = false;
    if (auto rewritten = sanitizeInitialize(std::move(*parsed)))
        return std::move(*rewritten);
    // The text as received, not a new serialization, which could differ in spacing or member
    // order.
    return message;
}

std::optional<std::string> HostTransport::sanitizeInitialize(json message)
{
    const auto params = message.find("params");
    if (params == message.end() || !params->is_object())
        return std::nullopt;
    const auto capabilities = params->find("capabilities");
    if (capabilities == params->end() || !capabilities->is_object())
        return std::nullopt;
    const auto experimental = capabilities->find("experimental");
    if (experimental == capabilities->end() || !experimental->is_object())
        return std::nullopt;

    // With {"a": "1", "b": {}} only "a" is kept.
    json kept = json::object();
    for (const auto &[key, value] : experimental->items()) {
        if (value.is_string())
            kept[key] = value;
    }
    // The kept members are a subset, so equal sizes mean that nothing was dropped; an empty object
    // also ends here.
    if (kept.size() == experimental->size())
        return std::nullopt;
    *experimental = std::move(kept);
    // The iterators point into the message, so the assignment above has already changed it in
    // place.
    return MCPProtocol::serialize(message);
}
