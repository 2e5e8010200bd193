/*
 * Checks how a connection gives up on an application that takes the socket but never answers the
 * handshake, once by deadline and once by cancellation. Two kinds of time are at work: the real
 * event loop moves the socket's data, while the setup deadline runs on a manual scheduler and
 * passes only when a test advances it. `ready` stays empty until the connect callback runs, which
 * keeps "no answer yet" apart from "failed".
 */
#include "bridge/AppConnection.h"
#include "bridge/ToolCatalog.h"
#include "platform/ManualScheduler.h"
#include "tests/bridge/BridgeTestFixture.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace std::chrono_literals;

namespace {

// One AppConnection in this process, its time on a manual scheduler, against a
// scripted application on the fixture's socket.
class AppConnectionTest : public BridgeTestFixture
{
protected:
    void SetUp() override
    {
        // The environment belongs to the whole process, so the earlier value is kept for TearDown.
        m_savedSocket = qgetenv("GLIMMET_MCP_SOCKET");
        qputenv("GLIMMET_MCP_SOCKET", QByteArray::fromStdString(socketPath()));
    }
    void TearDown() override { qputenv("GLIMMET_MCP_SOCKET", m_savedSocket); }

    // Turns the event loop (the socket's reads) until `done` holds or a generous deadline passes.
    template <typename Done> static bool processEventsUntil(Done done)
    {
        const QDeadlineTimer deadline(TestSupport::hangBound);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asks once more, so a condition met during the last turn still counts after the deadline.
        return done();
    }

    // Starts a connection to an application that never answers "initialize".
    std::unique_ptr<FakeApp> connectToHangingApp(const CancellationToken &token)
    {
        auto app = startApp([](FakeApp &a) { a.answerInitialize = false; });
        connection->connect(std::nullopt, token, [this](bool r) { ready = r; });
        // Once the application has received something, the setup is under way. The connection
        // already holds a session then, although `ready` is still empty.
        EXPECT_TRUE(processEventsUntil([&] { return !app->received().empty(); }));
        EXPECT_TRUE(connection->connection().has_value());
        return app;
    }

    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<AppConnection> connection
        = std::make_shared<AppConnection>(std::make_shared<ToolCatalog>(), BridgeTiming(), scheduler);
    std::optional<bool> ready;

private:
    QByteArray m_savedSocket;
};

} // namespace

TEST_F(AppConnectionTest, HangingSetupEndsAtItsDeadlineOnTheSchedulersClock)
{
    const auto app = connectToHangingApp(CancellationToken());
    // Stops one nanosecond short, so the two checks around the next advance pin the deadline
    // exactly.
    scheduler->advance(BridgeTiming().setupTimeout - 1ns);
    EXPECT_FALSE(ready.has_value());
    EXPECT_TRUE(connection->connection().has_value());
    scheduler->advance(1ns);
    EXPECT_EQ(ready, false);
    EXPECT_FALSE(connection->connection().has_value());
}

TEST_F(AppConnectionTest, CancellingTheSetupEndsTheSessionOnTheNextTurn)
{
    const CancellationToken token;
    const auto app = connectToHangingApp(token);
    token.cancel();
    EXPECT_FALSE(ready.has_value()) << "never inside cancel()";
    scheduler->runPending();
    EXPECT_EQ(ready, false);
    EXPECT_FALSE(connection->connection().has_value());
    // A deadline left in the scheduler would later fire for a session that has already ended.
    EXPECT_EQ(scheduler->pendingCount(), 0u) << "the setup deadline went with it";
}
