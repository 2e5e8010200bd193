/*
 * Tests the transport that carries lines between the bridge and the application, with the test
 * holding the other end of a socket pair. Incoming lines reach the receiver's message callback,
 * while the end of the stream reaches both its finished callback and the close notice passed to
 * the constructor. Whichever side closes, the notice must come exactly once.
 */
#include "bridge/AppTransport.h"
#include "bridge/ConnectionClosed.h"
#include "tests/mcp/McpTestSupport.h"

#include <gtest/gtest.h>
#include <poll.h>

using namespace McpTestSupport;

namespace {

// An AppTransport on one end of a socket pair; the test plays the application.
class AppTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // release(0) hands this end over to the transport, which closes it.
        transport = std::make_shared<AppTransport>(sockets.release(0), [this] { ++closeNotices; });
        MCPTransport::Receiver receiver;
        receiver.message = [this](std::string message) { messages.push_back(std::move(message)); };
        receiver.finished = [this](std::optional<MCPTransportError> error) { finished = error; };
        // The receiver is in place before connect(), so the first line already has somewhere to
        // go.
        transport->receive(std::move(receiver));
        // connect() and send() return an optional error, so false means success.
        ASSERT_FALSE(transport->connect());
    }

    // True once the application's end reads end-of-file: our side is shut.
    bool applicationSeesEnd() const
    {
        pollfd p { sockets.fds[1], POLLIN, 0 };
        char c;
        // Waits up to a second for the socket to become readable. A recv() of 0 bytes means
        // end-of-file, whereas waiting data would give 1 and so false.
        return ::poll(&p, 1, 1000) == 1 && ::recv(sockets.fds[1], &c, 1, MSG_DONTWAIT) == 0;
    }

    SocketPair sockets;
    LinePeer application { sockets.fds[1] };
    std::shared_ptr<AppTransport> transport;
    std::vector<std::string> messages;
    std::optional<MCPTransportError> finished;
    int closeNotices = 0;
};

TEST_F(AppTransportTest, DeliversLinesBothWays)
{
    application.writeLine(R"({"jsonrpc":"2.0","id":1,"result":{}})");
    ASSERT_TRUE(spinUntil([this] { return !messages.empty(); }));
    EXPECT_EQ(messages.front(), R"({"jsonrpc":"2.0","id":1,"result":{}})");
    ASSERT_FALSE(transport->send(R"({"jsonrpc":"2.0","method":"x"})"));
    EXPECT_EQ(application.readLine(), R"({"jsonrpc":"2.0","method":"x"})");
}

TEST_F(AppTransportTest, ApplicationClosingEndsTheStreamOnce)
{
    ::shutdown(sockets.fds[1], SHUT_RDWR);
    ASSERT_TRUE(spinUntil([this] { return closeNotices > 0; }));
    EXPECT_EQ(finished, ConnectionClosed::error());
    EXPECT_EQ(transport->send("{}"), ConnectionClosed::error());
    EXPECT_EQ(transport->connect(), ConnectionClosed::error());
    // Disconnecting after the application has closed must not add a second notice. The event turn
    // that follows gives a late one the chance to show up.
    transport->disconnect();
    QCoreApplication::processEvents();
    EXPECT_EQ(closeNotices, 1);
}

TEST_F(AppTransportTest, DisconnectTwiceClosesOnceAndDropsLaterMessages)
{
    transport->disconnect();
    transport->disconnect();
    EXPECT_TRUE(applicationSeesEnd());
    application.writeLine("{}");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(closeNotices, 1);
    EXPECT_TRUE(messages.empty());
    // A local disconnect reports the same error as a close by the application.
    EXPECT_EQ(finished, ConnectionClosed::error());
}

TEST(AppTransport, ReleasedWithoutConnectingClosesTheSocket)
{
    SocketPair sockets;
    auto transport = std::make_shared<AppTransport>(sockets.release(0), [] {});
    // Dropping the last reference must close the socket even though connect() was never called. If
    // it stayed open, the blocking recv() below would not return.
    transport.reset();
    char c;
    EXPECT_EQ(::recv(sockets.fds[1], &c, 1, 0), 0);
}

} // namespace
