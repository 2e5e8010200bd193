#include "platform/ManualScheduler.h"
#include "platform/mcp/MCPFdTransport.h"
#include "tests/mcp/McpTestSupport.h"
#include "tests/support/Watchdog.h"

#include <QElapsedTimer>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <thread>

using namespace McpTestSupport;
using TestSupport::Watchdog;

namespace {

constexpr std::size_t megabyte = 1024 * 1024;

// A transport over one end of a blocking socket pair, as an accepted connection may be.
struct Connection {
    SocketPair sockets;
    std::shared_ptr<MCPFdTransport> transport;
    std::optional<std::optional<MCPTransportError>> finished;

    explicit Connection(bool nonBlocking = false)
    {
        if (nonBlocking)
            ::fcntl(sockets.fds[0], F_SETFL, O_NONBLOCK);
        transport = std::make_shared<MCPFdTransport>(
            sockets.fds[0], sockets.fds[0], MCPFdTransport::Ownership::owned, MCPLineFramer::defaultMaxLineBytes);
        sockets.release(0);
        MCPTransport::Receiver receiver;
        receiver.finished = [this](std::optional<MCPTransportError> error) { finished = std::move(error); };
        transport->receive(std::move(receiver));
        EXPECT_FALSE(transport->connect());
    }
};

TEST(MCPFdTransport, APeerThatStopsReadingNeitherBlocksTheSenderNorGrowsItsQueueForGood)
{
    Connection connection;
    // Without non-blocking writes the first full buffer would block for good; the rescue
    // closes the peer so the test ends with a failure instead.
    Watchdog watchdog(TestSupport::hangBound, [&] { ::shutdown(connection.sockets.fds[1], SHUT_RDWR); });
    const std::string message(megabyte, 'x');
    int accepted = 0;
    std::optional<MCPTransportError> refused;
    while (!refused && accepted < 40) {
        refused = connection.transport->send(message);
        if (!refused)
            ++accepted;
    }
    watchdog.disarm();
    EXPECT_FALSE(watchdog.fired()) << "a send blocked";
    // The queue holds at most 16 MB besides what the socket took; the next message ends the stream.
    EXPECT_GE(accepted, 15);
    EXPECT_LE(accepted, 17);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, MCPTransportError::Kind::io);
    ASSERT_TRUE(connection.finished.has_value());
    EXPECT_EQ(*connection.finished, refused);
    EXPECT_EQ(connection.transport->queuedBytes(), 0u);
    EXPECT_TRUE(connection.transport->send("{}")) << "nothing more is queued once the stream has ended";
}

// A peer that stopped part-way through a line used to hold its connection, and a slot of
// the agent socket, for ever. A line now has 30 s from its first byte; whole lines, however
// far apart, keep the stream open.
TEST(MCPFdTransport, ALineThatStopsPartWayEndsTheStreamAtItsDeadline)
{
    const auto scheduler = std::make_shared<ManualScheduler>();
    SocketPair sockets;
    const int ours = sockets.fds[0];
    auto transport = std::make_shared<MCPFdTransport>(ours, ours);
    transport->setLineDeadline(scheduler, std::chrono::seconds(30));
    std::vector<std::string> messages;
    std::optional<std::optional<MCPTransportError>> finished;
    MCPTransport::Receiver receiver;
    receiver.message = [&](std::string message) { messages.push_back(std::move(message)); };
    receiver.finished = [&](std::optional<MCPTransportError> error) { finished = std::move(error); };
    transport->receive(std::move(receiver));
    ASSERT_FALSE(transport->connect());
    ASSERT_EQ(transport->lastReceived(), scheduler->now());
    // Written, and taken in by the transport: nothing waits in the socket any more.
    const auto send = [&](const std::string &bytes) {
        ASSERT_EQ(::write(sockets.fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ASSERT_TRUE(spinUntil([&] {
            int waiting = 0;
            return ::ioctl(ours, FIONREAD, &waiting) == 0 && waiting == 0;
        }));
    };

    send("{\"id\":");
    scheduler->advance(std::chrono::seconds(29));
    send("1}\n");
    EXPECT_EQ(messages, std::vector<std::string> { "{\"id\":1}" });
    EXPECT_EQ(transport->lastReceived(), scheduler->now());
    // Idle between lines for longer than the deadline: still open.
    scheduler->advance(std::chrono::minutes(5));
    EXPECT_FALSE(finished);
    // A line that ends and the next one that begins in the same read: the deadline is the new line's.
    send("{\"id\":2}\n{\"id\":");
    scheduler->advance(std::chrono::seconds(29));
    EXPECT_FALSE(finished);
    scheduler->advance(std::chrono::seconds(1));
    ASSERT_TRUE(finished);
    ASSERT_TRUE(finished->has_value());
    EXPECT_EQ((*finished)->description, "no line feed came within 30 s of a line's first byte");
    EXPECT_EQ(messages.size(), 2u);
}

TEST(MCPFdTransport, QueuedOutputReachesAReaderThatComesBackInOrder)
{
    Connection connection;
    LinePeer peer(connection.sockets.fds[1]);
    Watchdog watchdog(TestSupport::hangBound, [&] { ::shutdown(connection.sockets.fds[1], SHUT_RDWR); });
    for (int i = 0; i < 8; ++i)
        ASSERT_FALSE(connection.transport->send(std::to_string(i) + std::string(256 * 1024, 'y')));
    watchdog.disarm();
    EXPECT_FALSE(watchdog.fired()) << "a send blocked";
    EXPECT_GT(connection.transport->queuedBytes(), 0u);
    for (int i = 0; i < 8; ++i) {
        const std::string line = peer.readLine();
        EXPECT_EQ(line.substr(0, 1), std::to_string(i));
        EXPECT_EQ(line.size(), 256 * 1024 + 1);
    }
    EXPECT_EQ(connection.transport->queuedBytes(), 0u);
    EXPECT_FALSE(connection.finished.has_value());
}

// A peer that takes a little now and then does not stretch the wait at disconnect: one
// deadline covers the whole flush.
TEST(MCPFdTransport, DisconnectWaitsOneSecondInAllForAPeerThatReadsSlowly)
{
    Connection connection(true);
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(connection.transport->send(std::string(megabyte, 'z')));
    std::atomic<bool> done { false };
    // The peer: 64 KB every tenth of a second, so the queue would take seconds to drain.
    std::thread slowReader([&] {
        std::vector<char> chunk(64 * 1024);
        while (!done) {
            if (::recv(connection.sockets.fds[1], chunk.data(), chunk.size(), MSG_DONTWAIT) == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    QElapsedTimer elapsed;
    elapsed.start();
    connection.transport->disconnect();
    const qint64 took = elapsed.elapsed();
    done = true;
    slowReader.join();
    EXPECT_GE(took, 900);
    EXPECT_LT(took, 2000);
}

// Standard output is a blocking pipe the transport shares with other processes: writes
// to it do not block, and the pipe's own flags stay as they were.
TEST(MCPFdTransport, WritesToABlockingPipeDoNotBlockAndLeaveItsFlagsAlone)
{
    int input[2];
    int output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    {
        const auto transport = std::make_shared<MCPFdTransport>(input[0], output[1]);
        ASSERT_FALSE(transport->connect());
        std::string received;
        // The rescue closes the reading end; the blocked write then fails instead of killing us.
        std::signal(SIGPIPE, SIG_IGN);
        const auto drain = [&] {
            char chunk[65536];
            for (;;) {
                const ssize_t n = ::read(output[0], chunk, sizeof chunk);
                if (n <= 0)
                    return;
                received.append(chunk, std::size_t(n));
            }
        };
        Watchdog watchdog(TestSupport::hangBound, [&] { ::close(std::exchange(output[0], -1)); });
        const std::string message(megabyte, 'p');
        EXPECT_FALSE(transport->send(message));
        watchdog.disarm();
        EXPECT_FALSE(watchdog.fired()) << "the write blocked";
        EXPECT_EQ(::fcntl(output[1], F_GETFL) & O_NONBLOCK, 0);

        ::fcntl(output[0], F_SETFL, O_NONBLOCK);
        EXPECT_TRUE(spinUntil([&] {
            drain();
            return received.size() == message.size() + 1;
        }));
        EXPECT_EQ(received, message + "\n");
    }
    for (int fd : { input[0], input[1], output[0], output[1] })
        if (fd >= 0)
            ::close(fd);
}

} // namespace
