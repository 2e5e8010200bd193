#include "platform/IdleParts.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Counts the calls of each part; a part whose index is `gate` waits until `open` is set, so
// the helper can be held inside it.
struct CountedWork {
    explicit CountedWork(std::size_t parts)
        : calls(parts)
    {
    }
    std::vector<std::atomic<int>> calls;
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::promise<void> entered;
    std::optional<std::size_t> gate;

    std::function<std::size_t(std::size_t)> work()
    {
        return [this](std::size_t i) {
            ++calls[i];
            if (gate == i) {
                entered.set_value();
                opened.wait();
            }
            return i * i;
        };
    }
    [[nodiscard]] bool eachOnce() const
    {
        return std::all_of(calls.begin(), calls.end(), [](const std::atomic<int> &c) { return c.load() == 1; });
    }
};

} // namespace

// Whoever asks first gets every part's result in order, each part done once, however far the
// helper got by then.
TEST(IdleParts, TakeGivesEveryResultInOrderEachPartDoneOnce)
{
    for (const std::size_t parts : { std::size_t(0), std::size_t(1), std::size_t(500) }) {
        CountedWork counted(parts);
        IdleParts<std::size_t> idle(parts, counted.work());
        const std::vector<std::size_t> results = idle.take();
        ASSERT_EQ(results.size(), parts);
        for (std::size_t i = 0; i < parts; ++i)
            EXPECT_EQ(results[i], i * i) << i;
        EXPECT_TRUE(counted.eachOnce()) << parts;
    }
}

// The helper inside a part keeps it: take() does the rest itself and then waits for that
// one part only.
TEST(IdleParts, TheCallerDoesWhatTheHelperHasNotBegun)
{
    CountedWork counted(200);
    counted.gate = 0;
    IdleParts<std::size_t> idle(200, counted.work());
    // The helper took the first part and waits in it.
    counted.entered.get_future().wait();
    auto taken = std::async(std::launch::async, [&] { return idle.take(); });
    // The caller works through every other part before it waits for the helper's.
    while (!std::all_of(counted.calls.begin() + 1, counted.calls.end(), [](const auto &c) { return c.load() == 1; }))
        std::this_thread::yield();
    counted.open.set_value();
    const std::vector<std::size_t> results = taken.get();
    ASSERT_EQ(results.size(), 200u);
    EXPECT_EQ(results[0], 0u);
    EXPECT_EQ(results[199], 199u * 199u);
    EXPECT_TRUE(counted.eachOnce());
}

// Dropped before anyone asks, it waits for the helper, which touches nothing afterwards.
TEST(IdleParts, DroppedItWaitsForTheHelper)
{
    auto counted = std::make_unique<CountedWork>(200);
    counted->gate = 0;
    {
        IdleParts<std::size_t> idle(200, counted->work());
        counted->entered.get_future().wait();
        counted->open.set_value();
    }
    EXPECT_EQ(counted->calls[0].load(), 1);
    EXPECT_TRUE(std::all_of(
        counted->calls.begin(), counted->calls.end(), [](const std::atomic<int> &c) { return c.load() <= 1; }));
    counted.reset();
}

TEST(IdleParts, OnlyHelperThreadsAreMadeIdle)
{
    EXPECT_FALSE(makeCurrentThreadIdle());
    int nice = -100;
    std::thread([&] {
        if (makeCurrentThreadIdle())
            nice = getpriority(PRIO_PROCESS, id_t(gettid()));
    }).join();
    EXPECT_EQ(nice, 19);
}
