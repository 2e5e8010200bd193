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
    QCoro::Task<void> session(QString name, CancellationToken token)
    {
        try {
            co_await gate.acquire(token);
            log << name;
        } catch (const CancellationError &) {
            log << name + QStringLiteral(" cancelled");
        }
    }

    void start(const QString &name, CancellationToken token = CancellationToken())
    {
        tasks.push_back(session(name, token));
    }

    static void settle() { QCoreApplication::processEvents(); }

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
    EXPECT_EQ(log, QStringList { QStringLiteral("A") });
}
