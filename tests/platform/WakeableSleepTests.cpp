/*
 * Checks a sleep that other calls can cut short: sleepFor returns true when it was woken or
 * cancelled and false when its time ran out. A wake is remembered until one sleep uses it up or it
 * is forgotten, while a cancel holds until reset.
 */
#include "platform/WakeableSleep.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Long enough that a sleep which is not cut short fails the wait for it.
constexpr Clock::Duration longSleep = 10min;
// Far shorter than longSleep, so a sleeper that is ready within it was cut short and did not run
// out its time.
constexpr auto patience = 60s;

} // namespace

TEST(WakeableSleep, AWakeFromAnotherThreadEndsTheSleepUnderWay)
{
    WakeableSleep sleep;
    // The sleep is declared before this future, whose destructor waits for the thread, so the
    // thread cannot outlive the object it sleeps on.
    auto sleeper = std::async(std::launch::async, [&] { return sleep.sleepFor(longSleep); });
    // Before the sleep began or during it, either way it ends.
    sleep.wake();
    ASSERT_EQ(sleeper.wait_for(patience), std::future_status::ready);
    EXPECT_TRUE(sleeper.get());
    EXPECT_FALSE(sleep.isCancelled());
}

TEST(WakeableSleep, AWakeWithNobodySleepingEndsOnlyTheNextSleepUnlessForgottenAndACancelEndsEveryOneUntilReset)
{
    WakeableSleep sleep;
    EXPECT_FALSE(sleep.sleepFor(1ms)) << "nothing cut it short";
    sleep.wake();
    sleep.wake();
    EXPECT_TRUE(sleep.sleepFor(longSleep));
    EXPECT_FALSE(sleep.sleepFor(1ms)) << "two wakes before a sleep end that sleep alone";
    sleep.wake();
    sleep.forgetWake();
    EXPECT_FALSE(sleep.sleepFor(1ms)) << "a wake forgotten ends no sleep";

    sleep.cancel();
    EXPECT_TRUE(sleep.isCancelled());
    EXPECT_TRUE(sleep.sleepFor(longSleep));
    EXPECT_TRUE(sleep.sleepFor(longSleep)) << "a cancel holds for every later sleep";
    sleep.reset();
    EXPECT_FALSE(sleep.isCancelled());
    EXPECT_FALSE(sleep.sleepFor(1ms));

    auto sleeper = std::async(std::launch::async, [&] { return sleep.sleepFor(longSleep); });
    sleep.cancel();
    ASSERT_EQ(sleeper.wait_for(patience), std::future_status::ready);
    EXPECT_TRUE(sleeper.get());
}
