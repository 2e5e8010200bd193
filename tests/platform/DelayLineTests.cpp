#include "platform/DelayLine.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Work runs on the line's own thread as it comes due, sooner due first whatever order it
// was started in; what still waits when the line ends runs then, without its wait.
TEST(DelayLine, WorkRunsOnItsThreadWhenDueAndWhatWaitsRunsAsTheLineEnds)
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> ran;
    std::vector<std::thread::id> threads;
    const auto record = [&](std::string name) {
        return [&, name] {
            const std::lock_guard guard(lock);
            ran.push_back(name);
            threads.push_back(std::this_thread::get_id());
            changed.notify_all();
        };
    };
    auto line = std::make_unique<DelayLine>("TestDelays");
    line->start(std::chrono::hours(1), record("an hour"));
    line->start(std::chrono::seconds(0), record("now"));
    line->start(std::chrono::seconds(0), record("now, second"));
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(20), [&] { return ran.size() == 2; }));
        EXPECT_EQ(ran, (std::vector<std::string> { "now", "now, second" }));
    }
    line.reset();
    EXPECT_EQ(ran, (std::vector<std::string> { "now", "now, second", "an hour" }));
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[0], threads[1]);
    EXPECT_EQ(threads[1], threads[2]);
}
