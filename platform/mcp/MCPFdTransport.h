#pragma once

#include "platform/mcp/MCPLineFramer.h"
#include "platform/mcp/MCPTransport.h"

class QSocketNotifier;

// One JSON-RPC message per line over a pair of file descriptors (the same one
// twice for a socket). Reads are driven by the event loop; a write that would
// block is buffered and finished when the descriptor becomes writable.
class MCPFdTransport : public MCPTransport
{
public:
    enum class Ownership { borrowed, owned };

    MCPFdTransport(int inputFd, int outputFd, Ownership ownership = Ownership::borrowed,
        std::size_t maxLineBytes = MCPLineFramer::defaultMaxLineBytes);
    ~MCPFdTransport() override;

    void receive(Receiver receiver) override;
    [[nodiscard]] std::optional<MCPTransportError> connect() override;
    [[nodiscard]] std::optional<MCPTransportError> send(const std::string &message) override;
    // Writes what is still buffered (waiting at most a second), then stops.
    void disconnect() override;

private:
    void readAvailable();
    void finishInput(std::optional<MCPTransportError> error);
    std::optional<MCPTransportError> flush();
    void flushWithin(int milliseconds);
    void writeReady();
    void releaseDescriptors(bool fromHandler);

    int m_inputFd;
    int m_outputFd;
    Ownership m_ownership;
    bool m_outputIsSocket = false;
    bool m_connected = false;
    bool m_closed = false;
    bool m_inputFinished = false;
    MCPLineFramer m_framer;
    Receiver m_receiver;
    std::string m_outgoing;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
};
