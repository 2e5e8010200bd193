/*
 * Keeps sent messages in memory and passes delivered lines to the receiver, but only between
 * connect() and disconnect(); closing is final, as a later connect() returns the closed error.
 */
#include "platform/mcp/MCPMemoryTransport.h"

namespace {

MCPTransportError memoryTransportClosedError()
{
    return MCPTransportError { MCPTransportError::Kind::closed, "transport closed" };
}

} // namespace

std::optional<MCPTransportError> MCPMemoryTransport::connect()
{
    if (m_closed)
        return memoryTransportClosedError();
    m_connected = true;
    return std::nullopt;
}

std::optional<MCPTransportError> MCPMemoryTransport::send(const std::string &message)
{
    if (m_closed || !m_connected)
        return memoryTransportClosedError();
    m_sent.push_back(message);
    return std::nullopt;
}

void MCPMemoryTransport::deliver(const std::string &line)
{
    // The receiver may drop the last other reference to us.
    const auto self = shared_from_this();
    // A line that comes before connect(), after disconnect() or without a message callback is
    // dropped silently.
    if (m_connected && !m_closed && m_receiver.message)
        m_receiver.message(line);
}
