/*
 * Drives futures to each kind of end and checks what whenFinished and runThenDeliver make of it. A
 * test ends a promise or a pool task, attaches a callback that records what it is given, and then
 * pumps the event loop, since nothing may arrive inside the call that asked. The pump after a
 * delivery gives a second, unwanted one the chance to show. For runThenDeliver a manually run
 * scheduler takes the event loop's place.
 */
#include "platform/FutureDelivery.h"
#include "platform/ManualScheduler.h"
#include "tests/support/SpinUntil.h"

#include <QFutureInterface>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// A future's end in its two steps, as a pool thread takes them: the state first, then
// whatever continuation is attached. A continuation attached between the two is where
// Qt 6.4's then() runs twice.
class SplitEnd : public QFutureInterface<int>
{
public:
    // The base is named because QFutureInterface<int> has a reportFinished of its own, which goes
    // on to run the continuation and would leave no gap between the two steps.
    void markFinished() { QFutureInterfaceBase::reportFinished(); }
    void runAttached() const { QFutureInterfaceBase::runContinuation(); }
};

// Held by shared_ptr and captured by value, so a callback that came late would still write to live
// memory after its row is over.
struct Delivered {
    int calls = 0;
    std::optional<int> value;
    // Starts true so that the rows whose callback is not called pass the thread check too.
    bool onThisThread = true;
};

TEST(FutureDelivery, EachEndIsDeliveredOnceFromTheEventLoopOfTheThreadThatAsked)
{
    enum class End { result, alreadyEnded, cancelled, threw };
    struct Row {
        const char *name;
        End end;
        std::optional<int> value; // none: `done` is not called
    };
    const Row rows[] = {
        { "a result", End::result, 42 },
        { "ended before it was asked", End::alreadyEnded, 7 },
        { "cancelled", End::cancelled, std::nullopt },
        { "its work threw", End::threw, std::nullopt },
    };
    QObject context;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QPromise<int> promise;
        promise.start();
        // This end comes before whenFinished is called, so the zero calls expected right after it
        // show that even a ready result waits for the event loop.
        if (row.end == End::alreadyEnded) {
            promise.addResult(7);
            promise.finish();
        }
        auto delivered = std::make_shared<Delivered>();
        FutureDelivery::whenFinished(promise.future(), &context, [delivered](int value) {
            ++delivered->calls;
            delivered->value = value;
            delivered->onThisThread = QThread::currentThread() == qApp->thread();
        });
        EXPECT_EQ(delivered->calls, 0) << "delivered inside the call that asked";
        switch (row.end) {
        case End::result:
            promise.addResult(42);
            break;
        case End::cancelled:
            promise.future().cancel();
            break;
        case End::threw:
            promise.setException(std::make_exception_ptr(std::runtime_error("no")));
            break;
        case End::alreadyEnded:
            break;
        }
        // Cancelling or storing an exception only marks the shared state; finish() is what reports
        // the end, so those rows need it too.
        if (row.end != End::alreadyEnded)
            promise.finish();
        QCoreApplication::processEvents();
        // A second round runs events that the first one posted, and would expose a repeated
        // delivery.
        QCoreApplication::processEvents();
        EXPECT_EQ(delivered->calls, row.value ? 1 : 0);
        EXPECT_EQ(delivered->value, row.value);
        EXPECT_TRUE(delivered->onThisThread);
    }
}

TEST(FutureDelivery, ACallerThatTakesTheFutureIsToldOfEveryEnd)
{
    QObject context;
    QPromise<int> promise;
    promise.start();
    int calls = 0;
    bool sawCancel = false;
    // The parameter type decides what is delivered: a callback taking the future is called for a
    // cancelled one as well, while one taking the value is skipped.
    FutureDelivery::whenFinished(promise.future(), &context, [&](QFuture<int> ended) {
        ++calls;
        sawCancel = ended.isCanceled();
    });
    promise.future().cancel();
    promise.finish();
    ASSERT_TRUE(TestSupport::spinUntil([&] { return calls > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(sawCancel);
}

// The interleaving that crashed the agent bridge: the future's state says ended while its
// thread has not yet run the continuations. then() ran its continuation at once and again
// from that thread, the second time with its promise moved out.
TEST(FutureDelivery, AnEndHalfTakenOnAnotherThreadIsDeliveredOnce)
{
    QObject context;
    SplitEnd end;
    end.reportStarted();
    end.reportResult(5);
    // Both steps are taken on the test's own thread, so whenFinished falls between them on every
    // run without any race.
    end.markFinished();
    int calls = 0;
    int value = 0;
    FutureDelivery::whenFinished(end.future(), &context, [&](int delivered) {
        ++calls;
        value = delivered;
    });
    end.runAttached();
    ASSERT_TRUE(TestSupport::spinUntil([&] { return calls > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(value, 5);
}

TEST(FutureDelivery, NothingComesOnceTheContextIsGone)
{
    QPromise<void> promise;
    promise.start();
    bool called = false;
    {
        // The context dies at the inner brace, before the promise ends, so the end finds no
        // receiver.
        QObject context;
        FutureDelivery::whenFinished(promise.future(), &context, [&] { called = true; });
    }
    promise.finish();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST(FutureDelivery, WorkEndingOnThePoolWhileAskedForIsDeliveredOnceEach)
{
    // Where the end falls relative to the attaching call varies, so many runs are made to hit both
    // orders.
    constexpr int runs = 500;
    QObject context;
    int calls = 0;
    int sum = 0;
    for (int i = 0; i < runs; ++i) {
        // Ends about as the call below attaches to it.
        FutureDelivery::whenFinished(QtConcurrent::run([i] { return i; }), &context, [&](int value) {
            ++calls;
            sum += value;
        });
    }
    ASSERT_TRUE(TestSupport::spinUntil([&] { return calls >= runs; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, runs);
    // The values are 0 to 499 and add up to 124750. One lost and another doubled would leave the
    // count at 500 but change the sum.
    EXPECT_EQ(sum, runs * (runs - 1) / 2);
}

TEST(FutureDelivery, PoolWorkIsHandedOverOnTheSchedulersTurnOnly)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    QThreadPool pool;
    // Atomic because the pool thread writes it; `delivered` is plain because it is written only
    // when the scheduler is run here.
    std::atomic<bool> worked = false;
    std::optional<QString> delivered;
    FutureDelivery::runThenDeliver(
        pool,
        [&worked] {
            worked = true;
            return QStringLiteral("baked");
        },
        scheduler, [&delivered](QString value) { delivered = std::move(value); });
    // Once the pool is done the work has certainly run, so an empty `delivered` means the result
    // is waiting for runPending().
    ASSERT_TRUE(pool.waitForDone(int(TestSupport::hangBound.count())));
    EXPECT_TRUE(worked);
    EXPECT_FALSE(delivered) << "delivered off the scheduler's thread";
    scheduler->runPending();
    EXPECT_EQ(delivered, QStringLiteral("baked"));
}

} // namespace
