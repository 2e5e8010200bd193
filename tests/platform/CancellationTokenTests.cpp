/*
 * Checks a token whose copies share one cancelled state and one set of handlers. The tests cover
 * order and removal, use of the token from inside a running handler, and handlers added on several
 * threads while another cancels. A handler registered before the cancel runs during it; one that
 * comes after runs at once inside onCancel.
 */
#include "platform/CancellationToken.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string_view>
#include <thread>
#include <vector>

TEST(CancellationToken, CopiesShareOneStateAndHandlersRunOnceInOrder)
{
    const CancellationToken token;
    const CancellationToken copy = token;
    std::vector<int> ran;
    token.onCancel([&] { ran.push_back(1); });
    const auto removed = copy.onCancel([&] { ran.push_back(2); });
    copy.onCancel([&] { ran.push_back(3); });
    copy.removeHandler(removed);
    EXPECT_FALSE(token.isCancelled());
    EXPECT_NO_THROW(token.throwIfCancelled());

    copy.cancel();
    copy.cancel();
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(ran, (std::vector<int> { 1, 3 }));
    EXPECT_THROW(token.throwIfCancelled(), CancellationError);

    // A latecomer runs at once, on this thread, and needs no removing.
    int late = 0;
    // Zero is the id returned for a handler that was run and not stored.
    EXPECT_EQ(token.onCancel([&] { ++late; }), 0u);
    EXPECT_EQ(late, 1);
    EXPECT_FALSE(CancellationToken().isCancelled()) << "a new token has a state of its own";
}

TEST(CancellationToken, HandlersMayUseTheTokenWhileItCancels)
{
    const CancellationToken token;
    std::vector<std::string_view> seen;
    // Filled in after the first handler is registered; that handler captures it by reference and
    // so reads the real id when it runs.
    CancellationToken::HandlerID second = 0;
    token.onCancel([&] {
        seen.push_back(token.isCancelled() ? "cancelled" : "not yet");
        // Removing a handler that is about to run does not stop it: they were taken at once.
        token.removeHandler(second);
        // The token already counts as cancelled, so this runs inside the call, ahead of the second
        // handler.
        token.onCancel([&] { seen.push_back("added while cancelling"); });
    });
    second = token.onCancel([&] { seen.push_back("second"); });
    token.cancel();
    EXPECT_EQ(seen, (std::vector<std::string_view> { "cancelled", "added while cancelling", "second" }));
}

TEST(CancellationToken, EveryHandlerRunsExactlyOnceWhenCancelledFromAnotherThread)
{
    constexpr int adders = 4;
    constexpr int perAdder = 500;
    const CancellationToken token;
    std::atomic<int> runs = 0;
    std::atomic<bool> ranElsewhere = false;
    const auto main = std::this_thread::get_id();
    std::vector<std::thread> threads;
    for (int t = 0; t < adders; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < perAdder; ++i)
                token.onCancel([&] {
                    ++runs;
                    if (std::this_thread::get_id() != main)
                        ranElsewhere = true;
                });
        });
    }
    // Depending on timing, a handler runs on this thread, if it was stored before the cancel, or
    // on the thread that adds it. Neither is the main one.
    std::thread canceller([&] { token.cancel(); });
    canceller.join();
    for (auto &thread : threads)
        thread.join();
    EXPECT_TRUE(token.isCancelled());
    // All threads are joined by now, so the count is final: 4 x 500 = 2000, with none lost or run
    // twice.
    EXPECT_EQ(runs.load(), adders * perAdder);
    EXPECT_TRUE(ranElsewhere.load());
}
