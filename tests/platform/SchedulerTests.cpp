/*
 * Checks the event-loop scheduler and the hand-moved one: work never runs inside the call that
 * schedules it, due work runs in order, and cancelled work does not run. Tests of the first turn
 * the real event loop until a condition holds; tests of the second move time with `advance` or run
 * what is due with `runPending`. Scheduling returns a handle that cancels its work when dropped,
 * so the tests keep handles in variables even where they never use them again.
 */
#include "platform/ManualScheduler.h"
#include "platform/Scheduler.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Turns the event loop until `done` holds or a generous deadline passes.
template <typename Done> bool processEventsUntil(Done done)
{
    const QDeadlineTimer deadline(TestSupport::hangBound);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so work that finished in the last turn before the deadline still counts.
    return done();
}

} // namespace

TEST(MainThreadScheduler, DueWorkRunsOnALaterTurnInOrderUnlessCancelled)
{
    auto scheduler = Scheduler::mainThread();
    std::vector<int> ran;
    auto first = scheduler->schedule(0ms, [&] { ran.push_back(1); });
    auto dropped = scheduler->schedule(0ms, [&] { ran.push_back(10); });
    // An instant already past does not jump the queue: this runs after the first piece, which was
    // scheduled earlier.
    auto third = scheduler->scheduleAt(scheduler->now() - 1s, [&] { ran.push_back(3); });
    scheduler->runSoon([&] { ran.push_back(4); });
    EXPECT_TRUE(ran.empty()) << "never at once";
    dropped.cancel();
    EXPECT_TRUE(processEventsUntil([&] { return ran.size() >= 3; }));
    EXPECT_EQ(ran, (std::vector<int> { 1, 3, 4 }));
    // Cancelling work that has already run changes nothing; the count stays at 3.
    first.cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.size(), 3u);
}

TEST(MainThreadScheduler, TimerEndsAtItsInstantOnTheSystemClock)
{
    auto scheduler = Scheduler::mainThread();
    EXPECT_EQ(scheduler->clock(), Clock::system());
    const auto when = scheduler->now() + 30ms;
    std::optional<Clock::TimePoint> firedAt;
    bool droppedRan = false;
    auto kept = scheduler->scheduleAt(when, [&] { firedAt = scheduler->now(); });
    {
        // Dropping the handle cancels, like cancel().
        auto dropped = scheduler->scheduleAt(when - 10ms, [&] { droppedRan = true; });
    }
    ASSERT_TRUE(processEventsUntil([&] { return firedAt.has_value(); }));
    EXPECT_GE(*firedAt, when);
    // The dropped timer was due 10 ms before the kept one, so it would have run by now if it were
    // still alive.
    EXPECT_FALSE(droppedRan);
}

TEST(MainThreadScheduler, TimersRunInTheirOrderThroughCancellationsAndNestedLoops)
{
    auto scheduler = Scheduler::mainThread();
    const auto start = scheduler->now();
    std::vector<std::string> ran;
    Cancellable inner;
    // A modal loop turned inside one piece of work lets the next run meanwhile.
    auto second = scheduler->scheduleAt(start + 10ms, [&] {
        ran.push_back("second");
        QEventLoop loop;
        // The reference to `loop` stays valid because `exec` below does not return until this
        // piece quits it.
        inner = scheduler->scheduleAt(scheduler->now() + 1ms, [&] {
            ran.push_back("inner");
            loop.quit();
        });
        loop.exec();
    });
    auto third = scheduler->scheduleAt(start + 10ms, [&] { ran.push_back("third"); });
    auto cancelled = scheduler->scheduleAt(start + 15ms, [&] { ran.push_back("cancelled"); });
    // Scheduled after the others but due earliest, so it must run first. `second` and `third`
    // share an instant and keep the order in which they were scheduled.
    auto first = scheduler->scheduleAt(start + 5ms, [&] { ran.push_back("first"); });
    // Dropping a piece of work drops the handle it holds, and so the work that handle keeps.
    auto held = std::make_shared<Cancellable>(scheduler->scheduleAt(start + 25ms, [&] { ran.push_back("held"); }));
    auto holder = scheduler->scheduleAt(start + 30ms, [&, held] { ran.push_back("holder"); });
    auto last = scheduler->scheduleAt(start + 40ms, [&] { ran.push_back("last"); });
    // The copy captured by `holder` is now the only owner of the handle. Cancelling `holder` must
    // destroy its callback at once; if it were merely marked as cancelled, "held" would still run
    // at 25 ms.
    held.reset();
    cancelled.cancel();
    holder.cancel();
    ASSERT_TRUE(processEventsUntil([&] { return ran.size() >= 5; }));
    // On a busy machine the inner piece may come due after the last: only their order
    // against the rest is fixed.
    ASSERT_EQ(ran.size(), 5u);
    EXPECT_EQ(std::vector(ran.begin(), ran.begin() + 3), (std::vector<std::string> { "first", "second", "third" }));
    EXPECT_EQ(std::set(ran.begin() + 3, ran.end()), (std::set<std::string> { "inner", "last" }));
}

TEST(MainThreadScheduler, SleepEndsSoonAfterACancellationFromAnotherThread)
{
    auto scheduler = Scheduler::mainThread();
    const CancellationToken token;
    std::optional<bool> elapsed;
    scheduler->sleepUntil(scheduler->now() + 1h, token, [&](bool e) { elapsed = e; });
    // Copies of a token share their state, so cancelling this copy cancels the sleep's token. With
    // an hour to go, only the cancellation can end the sleep before the deadline, and the join
    // ensures it has happened before the loop turns.
    std::thread([token] { token.cancel(); }).join();
    ASSERT_TRUE(processEventsUntil([&] { return elapsed.has_value(); }));
    EXPECT_FALSE(*elapsed);
}

TEST(ManualScheduler, RunsDueWorkInOrderAtItsInstantAsTimeMoves)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    const auto start = scheduler->now();
    std::vector<std::pair<std::string, Clock::Duration>> ran;
    auto record = [&](std::string name) { ran.emplace_back(std::move(name), scheduler->now() - start); };
    std::vector<Cancellable> later;
    auto late = scheduler->schedule(3s, [&] { record("late"); });
    auto a = scheduler->schedule(1s, [&] {
        record("a");
        // Scheduled while running and due within the same advance: it runs in it.
        scheduler->runSoon([&] { record("a, soon after"); });
        // The handle goes into `later` because a local one would cancel the work as this callback
        // returns.
        later.push_back(scheduler->schedule(500ms, [&] { record("a, half a second on"); }));
    });
    auto b = scheduler->schedule(1s, [&] { record("b"); });
    scheduler->runSoon([&] { record("soon"); });
    EXPECT_TRUE(ran.empty()) << "never at once";
    // The four are "late", "a", "b" and "soon"; the two that "a" adds do not exist yet.
    EXPECT_EQ(scheduler->pendingCount(), 4u);

    scheduler->advance(2s);
    // While a piece runs, the clock shows that piece's own instant and not the end of the advance:
    // the half-second follow-up sees 1.5 s although the call moves time by 2 s. "a, soon after"
    // comes behind "b", which was already queued for the same instant.
    const std::vector<std::pair<std::string, Clock::Duration>> expected
        = { { "soon", 0s }, { "a", 1s }, { "b", 1s }, { "a, soon after", 1s }, { "a, half a second on", 1500ms } };
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(scheduler->now() - start, 2s);
    // Only "late", due at 3 s, is left.
    EXPECT_EQ(scheduler->pendingCount(), 1u);
    late.cancel();
    EXPECT_EQ(scheduler->pendingCount(), 0u);
    scheduler->advance(1h);
    EXPECT_EQ(ran.size(), expected.size());
}

TEST(ManualScheduler, WorkPostedFromAnotherThreadRunsOnTheThreadThatAdvances)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    std::optional<std::thread::id> ranOn;
    // The posting thread has ended before anything runs, so the work can only run on the thread
    // that calls `runPending`.
    std::thread([&] { scheduler->runSoon([&] { ranOn = std::this_thread::get_id(); }); }).join();
    EXPECT_FALSE(ranOn);
    scheduler->runPending();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Where a sleep ends: when (on the sleep's own clock) and whether it elapsed.
struct SleepEnd {
    Clock::Duration at;
    bool elapsed = false;
    bool operator==(const SleepEnd &) const = default;
};

// Records how sleeps end, as times since the fixture was set up.
class SchedulerSleepTest : public ::testing::Test
{
protected:
    void sleep(Clock::Duration duration)
    {
        // The end is counted from `start` and not from the current time, so a sleep begun after an
        // advance would be shorter than `duration`.
        scheduler->sleepUntil(start + duration, token, [this](bool elapsed) {
            ends.push_back({ scheduler->now() - start, elapsed });
        });
    }

    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    // Must stay declared after `scheduler`, since members are initialised in order and this one
    // reads its clock.
    const Clock::TimePoint start = scheduler->now();
    CancellationToken token;
    std::vector<SleepEnd> ends;
};

TEST_F(SchedulerSleepTest, ElapsesAtItsInstantWithoutTolerance)
{
    sleep(5s);
    // One nanosecond short of the end, which shows that the sleep is not rounded or ended early.
    scheduler->advance(5s - 1ns);
    EXPECT_TRUE(ends.empty());
    scheduler->advance(1ns);
    EXPECT_EQ(ends, (std::vector<SleepEnd> { { 5s, true } }));
    // The sleep has already ended, so this late cancellation must not report a second end.
    token.cancel();
    scheduler->advance(1h);
    EXPECT_EQ(ends.size(), 1u) << "ends once";
}

TEST_F(SchedulerSleepTest, CancellationEndsItSoonAfterNeverAtOnce)
{
    sleep(5s);
    scheduler->advance(2s);
    token.cancel();
    EXPECT_TRUE(ends.empty());
    scheduler->runPending();
    EXPECT_EQ(ends, (std::vector<SleepEnd> { { 2s, false } }));
    // Passes the original 5 s instant, where a timer left behind would report a second end.
    scheduler->advance(1h);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_EQ(scheduler->pendingCount(), 0u) << "the timer went with the sleep";
}

TEST_F(SchedulerSleepTest, AlreadyCancelledTokenEndsItOnTheNextTurn)
{
    token.cancel();
    sleep(5s);
    EXPECT_TRUE(ends.empty());
    scheduler->runPending();
    EXPECT_EQ(ends, (std::vector<SleepEnd> { { 0s, false } }));
}

TEST_F(SchedulerSleepTest, CancellationBeforeADueTimerRunsWins)
{
    sleep(5s);
    // The timer is due, but has not run, when the cancellation comes.
    scheduler->manualClock()->advance(5s);
    // Moving the clock directly, unlike the scheduler's own `advance`, runs nothing, so the sleep
    // is still open here. It ends at 5 s but reports that it did not elapse.
    token.cancel();
    scheduler->runPending();
    EXPECT_EQ(ends, (std::vector<SleepEnd> { { 5s, false } }));
}

TEST_F(SchedulerSleepTest, OutlivingItsSchedulerIsHarmless)
{
    sleep(5s);
    // Releases the fixture's reference while the sleep is pending. The cancellation that follows
    // must cope with the scheduler being gone, and the callback is not called, not even with
    // false.
    scheduler.reset();
    token.cancel();
    EXPECT_TRUE(ends.empty());
}
