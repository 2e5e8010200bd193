/*
 * Checks that callbacks tied to an engine do nothing once it is gone. The tests swap the main
 * scheduler for one that collects work in a vector, destroy the lifeline or the engine, then run
 * what was collected.
 */
#include "RenderCoreSupport.h"
#include "render/core/EngineLifeline.h"

#include <functional>
#include <vector>

TEST(EngineLifeline, WorkArrivingAfterItsEngineWentIsDropped)
{
    std::vector<std::function<void()>> queued;
    std::function<void(int)> resume;
    int ran = 0;
    {
        EngineLifeline lifeline;
        lifeline.setMainScheduler([&](double, std::function<void()> work) { queued.push_back(std::move(work)); });
        lifeline.scheduleOnMain(0, [&] { ++ran; });
        resume = lifeline.guarded([&](int n) { ran += n; });
        ASSERT_EQ(queued.size(), 1u);
        // Runs the work but leaves it queued, so it runs again after the lifeline is gone; the
        // total must stay at 1 + 10.
        queued.front()();
        resume(10);
        EXPECT_EQ(ran, 11);
        lifeline.scheduleOnMain(0.5, [&] { ++ran; });
    }
    for (const auto &work : queued)
        work();
    resume(10);
    EXPECT_EQ(ran, 11);
}

TEST_F(RenderCoreTest, QueuedWorkOfADestroyedEngineDoesNothing)
{
    std::vector<std::function<void()>> scheduled;
    engine->setMainScheduler([&](double, std::function<void()> work) { scheduled.push_back(std::move(work)); });
    int token = 0;
    // The token is never removed, so the drain cannot finish at once.
    engine->withState([&](RenderEngineState &state) { state.pendingCommandBuffers.insert(&token); });
    bool drained = false;
    engine->drainPendingCommandBuffers([&] { drained = true; });
    ASSERT_EQ(scheduled.size(), 1u) << "the drain looks again later";

    engine.reset();
    clock->advanceSeconds(3);
    scheduled.front()();
    EXPECT_FALSE(drained);
}
