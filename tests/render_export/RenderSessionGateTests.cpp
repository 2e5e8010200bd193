/*
 * Checks in what order a gate lets render sessions through, and how a waiting one drops out by
 * cancellation or by a later session of its source. Each session is a coroutine that runs up to
 * its wait on the gate and writes the outcome to a shared log. Sessions don't release the gate
 * themselves: the test does it by hand, then runs the event loop so that the next session can
 * resume. The log is thus the record that most expectations compare.
 */
#include "render/export/RenderSessionGate.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Sessions that log when they get the gate or are refused; each keeps its task alive.
class GateTest : public ::testing::Test
{
protected:
    // The arguments are taken by value because the coroutine outlives the call that started it,
    // and a reference could dangle while it waits. A kind left at its default counts as work
    // someone waits for.
    QCoro::Task<void> session(QString name, CancellationToken token, RenderSessionKind kind = {})
    {
        try {
            co_await gate.acquire(token, std::move(kind));
            log << name;
        } catch (const SessionSupersededError &) {
            log << name + QStringLiteral(" superseded");
        } catch (const CancellationError &) {
            log << name + QStringLiteral(" cancelled");
        }
    }

    void start(const QString &name, CancellationToken token = CancellationToken())
    {
        tasks.push_back(session(name, token));
    }
    void startBackground(const QString &name, const QString &source)
    {
        tasks.push_back(session(name, CancellationToken(), { RenderUrgency::background, source }));
    }
    // Releases the gate until it is free; the order the sessions got it in.
    QStringList drain()
    {
        settle();
        while (gate.isHeld()) {
            // A release passes the gate on, but the next session logs itself when its coroutine
            // resumes, hence a settle() after each one.
            gate.release();
            settle();
        }
        return log;
    }

    static void settle() { QCoreApplication::processEvents(); }

    // Members are destroyed in reverse order, so the tasks go before the gate and the log that
    // their coroutines use; keep them declared last.
    RenderSessionGate gate;
    QStringList log;
    std::vector<QCoro::Task<void>> tasks;
};

} // namespace

TEST_F(GateTest, SessionsRunInArrivalOrder)
{
    start(QStringLiteral("A"));
    start(QStringLiteral("B"));
    start(QStringLiteral("C"));
    settle();
    EXPECT_EQ(log, QStringList { QStringLiteral("A") });
    EXPECT_EQ(gate.waiterCount(), 2);

    gate.release();
    settle();
    EXPECT_EQ(log, (QStringList { QStringLiteral("A"), QStringLiteral("B") }));
    EXPECT_TRUE(gate.isHeld());

    gate.release();
    settle();
    EXPECT_EQ(log.last(), QStringLiteral("C"));
    // With nobody waiting, the release itself frees the gate, so no settle() is needed before the
    // check.
    gate.release();
    EXPECT_FALSE(gate.isHeld());
}

TEST_F(GateTest, CancelledWaiterLeavesAtOnceAndTheQueueKeepsItsOrder)
{
    CancellationToken tokenB;
    start(QStringLiteral("A"));
    start(QStringLiteral("B"), tokenB);
    start(QStringLiteral("C"));
    tokenB.cancel();
    settle();
    EXPECT_EQ(log, (QStringList { QStringLiteral("A"), QStringLiteral("B cancelled") }));
    EXPECT_EQ(gate.waiterCount(), 1);

    gate.release();
    settle();
    EXPECT_EQ(log.last(), QStringLiteral("C"));
}

TEST_F(GateTest, CancelledBeforeAskingNeverTouchesTheGate)
{
    CancellationToken token;
    token.cancel();
    start(QStringLiteral("A"), token);
    settle();
    EXPECT_EQ(log, QStringList { QStringLiteral("A cancelled") });
    EXPECT_FALSE(gate.isHeld());
}

TEST_F(GateTest, CancellingAfterTheHandOverKeepsTheGate)
{
    CancellationToken tokenB;
    start(QStringLiteral("A"));
    start(QStringLiteral("B"), tokenB);
    gate.release();
    // The gate already belongs to B, whose coroutine has not resumed yet. A cancel in this gap
    // must not become a refusal, or the gate would stay held with no session aware of it.
    tokenB.cancel();
    settle();
    EXPECT_EQ(log, (QStringList { QStringLiteral("A"), QStringLiteral("B") }));
    EXPECT_TRUE(gate.isHeld());
    gate.release();
    EXPECT_FALSE(gate.isHeld());
}

TEST_F(GateTest, ReleasingAFreeGateLeavesItFree)
{
    gate.release();
    EXPECT_FALSE(gate.isHeld());
    start(QStringLiteral("A"));
    // No event has been processed since start(): a free gate lets the session through within the
    // call.
    EXPECT_EQ(log, QStringList { QStringLiteral("A") });
}

// Work someone waits for goes before background work, whatever came first; among each
// kind the order is the arrival order.
TEST_F(GateTest, WaitedForSessionsGoBeforeBackgroundOnes)
{
    start(QStringLiteral("holder"));
    startBackground(QStringLiteral("preview 1"), QStringLiteral("doc 1"));
    startBackground(QStringLiteral("preview 2"), QStringLiteral("doc 2"));
    start(QStringLiteral("export 1"));
    startBackground(QStringLiteral("preview 3"), QStringLiteral("doc 3"));
    start(QStringLiteral("export 2"));
    EXPECT_EQ(drain(),
        (QStringList { QStringLiteral("holder"), QStringLiteral("export 1"), QStringLiteral("export 2"),
            QStringLiteral("preview 1"), QStringLiteral("preview 2"), QStringLiteral("preview 3") }));
    EXPECT_FALSE(gate.isHeld());
}

// A queued background session gives way at once to a later one of its source; a session
// of another source, a waited-for one or one that holds the gate already is not touched.
TEST_F(GateTest, ALaterBackgroundSessionOfTheSameSourceSupersedesTheQueuedOne)
{
    startBackground(QStringLiteral("A1"), QStringLiteral("A"));
    startBackground(QStringLiteral("A2"), QStringLiteral("A"));
    startBackground(QStringLiteral("B1"), QStringLiteral("B"));
    start(QStringLiteral("export"));
    startBackground(QStringLiteral("A3"), QStringLiteral("A"));
    settle();
    EXPECT_EQ(log, (QStringList { QStringLiteral("A1"), QStringLiteral("A2 superseded") }));
    // B1, export and A3 wait; A1 holds the gate and A2 has left the queue.
    EXPECT_EQ(gate.waiterCount(), 3);
    // A replacement joins at the end and does not inherit a place: A2 stood before B1, yet A4
    // comes after it.
    startBackground(QStringLiteral("A4"), QStringLiteral("A"));
    EXPECT_EQ(drain(),
        (QStringList { QStringLiteral("A1"), QStringLiteral("A2 superseded"), QStringLiteral("A3 superseded"),
            QStringLiteral("export"), QStringLiteral("B1"), QStringLiteral("A4") }));
}
