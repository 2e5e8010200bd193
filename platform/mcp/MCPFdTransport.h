#pragma once

#include "platform/Cancellable.h"
#include "platform/Scheduler.h"
#include "platform/mcp/MCPLineFramer.h"
#include "platform/mcp/MCPTransport.h"

#include <memory>
#include <optional>

class QSocketNotifier;

// One JSON-RPC message per line over a pair of file descriptors (the same one
// twice for a socket). Reads are driven by the event loop. Writes never block: what
// the peer does not take at once is queued and finished when the descriptor becomes
// writable, so a peer that stops reading cannot stall the thread. A queue past its cap
// ends the stream with an error. Reads stop while the lines the consumer still holds and
// the open line come to maxUnreadBytes: a peer that sends faster than its lines are handled
// waits in its own writes instead of growing our memory.
class MCPFdTransport : public MCPTransport
{
public:
    enum class Ownership { borrowed, owned };

    static constexpr std::size_t defaultMaxQueuedBytes = 16 * 1024 * 1024;
    static constexpr int disconnectFlushMilliseconds = 1000;
    // Two of the longest lines: one parsed on a worker while the next arrives. Three cost the
    // bridge 8 MiB more at the peak of a flood of 8 MiB lines, and answered them no sooner.
    static constexpr std::size_t defaultMaxUnreadBytes = 2 * MCPLineFramer::defaultMaxLineBytes;

    // `maxUnreadBytes` is raised to what one line of `maxLineBytes` needs to arrive.
    MCPFdTransport(int inputFd, int outputFd, Ownership ownership = Ownership::borrowed,
        std::size_t maxLineBytes = MCPLineFramer::defaultMaxLineBytes,
        std::size_t maxQueuedBytes = defaultMaxQueuedBytes, std::size_t maxUnreadBytes = defaultMaxUnreadBytes);
    ~MCPFdTransport() override;

    void receive(Receiver receiver) override;
    [[nodiscard]] std::optional<MCPTransportError> connect() override;
    [[nodiscard]] std::optional<MCPTransportError> send(const std::string &message) override;
    // Writes what is still queued, waiting at most disconnectFlushMilliseconds in all, then stops.
    void disconnect() override;

    void setHeldBytes(std::size_t bytes) override;

    [[nodiscard]] std::size_t queuedBytes() const { return m_outgoing.size(); }
    // Read and not yet taken in: what the consumer holds and the open line. Never above
    // maxUnreadBytes().
    [[nodiscard]] std::size_t unreadBytes() const { return m_heldBytes + m_framer.pendingBytes(); }
    [[nodiscard]] std::size_t maxUnreadBytes() const { return m_maxUnreadBytes; }
    [[nodiscard]] bool isReadingPaused() const { return m_readingPaused; }

    // A line may take at most `limit` to arrive once its first byte has: a peer that stops
    // part-way through one ends the stream with an error, rather than holding it open
    // forever. The scheduler's clock also dates lastReceived(). Call before connect().
    void setLineDeadline(std::shared_ptr<Scheduler> scheduler, Clock::Duration limit);
    // When the last whole line arrived, else when the transport connected; none without a
    // line deadline.
    [[nodiscard]] std::optional<Clock::TimePoint> lastReceived() const;

private:
    void readAvailable();
    void finishInput(std::optional<MCPTransportError> error);
    std::optional<MCPTransportError> flush();
    void flushWithin(int milliseconds);
    void writeReady();
    void releaseDescriptors(bool fromHandler);
    void watchLineDeadline(bool lineCompleted);
    [[nodiscard]] std::size_t readRoom() const;
    void pauseOrResumeReading();

    int m_inputFd;
    int m_outputFd;
    // Where writes go: the output descriptor, or a non-blocking one of our own on the same pipe.
    int m_writeFd;
    Ownership m_ownership;
    std::size_t m_maxQueuedBytes;
    std::size_t m_maxUnreadBytes;
    std::size_t m_heldBytes = 0;
    bool m_readingPaused = false;
    bool m_pauseLogged = false;
    bool m_outputIsSocket = false;
    bool m_connected = false;
    bool m_closed = false;
    bool m_inputFinished = false;
    bool m_overflowed = false;
    MCPLineFramer m_framer;
    Receiver m_receiver;
    std::string m_outgoing;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    std::shared_ptr<Scheduler> m_scheduler;
    Clock::Duration m_lineLimit {};
    Cancellable m_lineDeadline;
    Clock::TimePoint m_lastReceived {};
};
