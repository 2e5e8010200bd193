/*
 * Runs stepped tasks on a scheduler whose clock moves only when told to, so a pause of 30 seconds
 * costs no real waiting. A sleep's callback runs from inside advance or runPending, and the tests
 * read the task's state and the clock there. They cover two early ends of a sleep: cancelling
 * brings the callback forward, while finishing drops it.
 */
#include "platform/ManualScheduler.h"
#include "platform/SteppedTask.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(SteppedTask, CancellingASleepingTaskWakesItOnTheNextTurn)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    auto task = SteppedTask::make(scheduler);
    std::vector<bool> wokeCancelled;
    task->sleep(30s, [&] { wokeCancelled.push_back(task->isCancelled()); });
    scheduler->advance(1s);
    EXPECT_TRUE(wokeCancelled.empty());
    task->cancel();
    // Cancelling does not call back from inside itself, so the list stays empty until the
    // scheduler's next turn.
    EXPECT_TRUE(wokeCancelled.empty());
    scheduler->runPending();
    EXPECT_EQ(wokeCancelled, std::vector<bool> { true });

    // A cancelled task does not sleep again.
    task->sleep(30s, [&] { wokeCancelled.push_back(task->isCancelled()); });
    scheduler->runPending();
    EXPECT_EQ(wokeCancelled, (std::vector<bool> { true, true }));

    int waiters = 0;
    task->whenFinished([&] { ++waiters; });
    EXPECT_EQ(waiters, 0);
    task->finish();
    task->whenFinished([&] { ++waiters; });
    EXPECT_EQ(waiters, 2);
}

TEST(SteppedTask, StepsRunAfterTheirPausesAndFinishingDropsThePendingOne)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    auto task = SteppedTask::make(scheduler);
    std::vector<Clock::Duration> steps;
    const auto start = scheduler->now();
    task->sleep(10ms, [&] {
        steps.push_back(scheduler->now() - start);
        task->sleep(10ms, [&] { steps.push_back(scheduler->now() - start); });
    });
    // The first step records 10 ms, not 15, as the clock stands at its due time while it runs. The
    // second is then due at 20 ms and still pending when the task finishes.
    scheduler->advance(15ms);
    EXPECT_EQ(steps, std::vector<Clock::Duration> { 10ms });
    task->finish();
    scheduler->advance(1s);
    EXPECT_EQ(steps, std::vector<Clock::Duration> { 10ms });
    EXPECT_EQ(scheduler->pendingCount(), 0u);
}
