/*
 * Pins down how the canvas's timers behave: scheduled work runs on a later turn and can be
 * cancelled, and a cancelled task still wakes its sleeper, which has to ask isCancelled() itself.
 */
#include "canvas/CanvasScheduler.h"
#include "canvas/CanvasTask.h"

#include "FakeScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

TEST(VM1Scheduler, MainThreadWorkRunsOnALaterTurnUnlessCancelled)
{
    auto scheduler = CanvasScheduler::mainThread();
    int ran = 0;
    auto kept = scheduler->schedule(std::chrono::milliseconds(0), [&] { ++ran; });
    // Adds 10, so that a run of the cancelled work would show in the sum.
    auto dropped = scheduler->schedule(std::chrono::milliseconds(0), [&] { ran += 10; });
    EXPECT_EQ(ran, 0) << "never at once";
    dropped.cancel();
    // Gives up after five turns, so a lost callback fails the test instead of hanging it.
    for (int i = 0; i < 5 && ran == 0; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
    kept.cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
}

TEST(VM1Scheduler, CancellingASleepingTaskWakesItOnTheNextTurn)
{
    auto scheduler = std::make_shared<FakeScheduler>();
    auto task = CanvasTask::make(scheduler);
    std::vector<bool> wokeCancelled;
    task->sleep(std::chrono::seconds(30), [&] { wokeCancelled.push_back(task->isCancelled()); });
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_TRUE(wokeCancelled.empty());
    task->cancel();
    EXPECT_TRUE(wokeCancelled.empty());
    scheduler->runPending();
    EXPECT_EQ(wokeCancelled, std::vector<bool>{true});

    int waiters = 0;
    task->whenFinished([&] { ++waiters; });
    EXPECT_EQ(waiters, 0);
    task->finish();
    // A waiter added after finish() runs at once.
    task->whenFinished([&] { ++waiters; });
    EXPECT_EQ(waiters, 2);
}
