#pragma once

#include "platform/Scheduler.h"
#include "platform/mcp/MCPTransport.h"

#include <functional>
#include <memory>
#include <optional>

class MCPFdTransport;

// The application side: protocol messages over one connected Unix-domain socket.
// Closing is final and happens once, whichever side starts it: the incoming
// stream ends with ConnectionClosed, the owner's onClose runs on a later turn of
// the scheduler's event loop, and the descriptor is closed exactly once.
class AppTransport : public MCPTransport
{
public:
    // Takes ownership of the connected socket.
    AppTransport(
        int socketFd, std::function<void()> onClose, std::shared_ptr<Scheduler> scheduler = Scheduler::mainThread());
    ~AppTransport() override;

    void receive(Receiver receiver) override;
    [[nodiscard]] std::optional<MCPTransportError> connect() override;
    [[nodiscard]] std::optional<MCPTransportError> send(const std::string &message) override;
    void disconnect() override;

    [[nodiscard]] bool isClosed() const { return m_closed; }

private:
    void closeSocket();

    std::shared_ptr<MCPFdTransport> m_underlying;
    Receiver m_receiver;
    std::function<void()> m_onClose;
    std::shared_ptr<Scheduler> m_scheduler;
    std::optional<int> m_socketFd;
    bool m_started = false;
    bool m_closed = false;
};
