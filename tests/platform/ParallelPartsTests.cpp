#include "platform/ParallelParts.h"
#include "platform/ThreadPriority.h"

#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <sched.h>
#include <set>
#include <sys/resource.h>
#include <thread>

namespace {

struct PartsRun {
    std::vector<int> counts;
    std::set<std::thread::id> threads;
};

PartsRun runAndRecord(int parts)
{
    PartsRun run;
    run.counts.assign(size_t(std::max(0, parts)), 0);
    std::mutex mutex;
    runParts(parts, [&](int i) {
        const std::lock_guard lock(mutex);
        ++run.counts[size_t(i)];
        run.threads.insert(std::this_thread::get_id());
    });
    return run;
}

// Runs two parts that each wait for the other, so a helper must take one, and answers what
// `probe` saw on the helper's thread; nullopt when no helper took a part. On a loaded
// machine none may start: each pool thread is still on its way back from an earlier call,
// and the share granted goes back to the budget while the calling thread takes both parts.
template <typename Probe> auto onAHelper(const Probe &probe) -> std::optional<decltype(probe())>
{
    const std::thread::id caller = std::this_thread::get_id();
    const int spare = ParallelPartsBudget::available();
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    std::optional<decltype(probe())> seen;
    runParts(2, [&](int) {
        std::unique_lock lock(mutex);
        if (std::this_thread::get_id() != caller)
            seen = probe();
        ++done;
        changed.notify_all();
        const auto noHelper
            = [&] { return std::this_thread::get_id() == caller && ParallelPartsBudget::available() >= spare; };
        // A failsafe against a hang, not a pause: the other part ends at once.
        const auto failsafe = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (done < 2 && !noHelper() && std::chrono::steady_clock::now() < failsafe)
            changed.wait_for(lock, std::chrono::milliseconds(1));
    });
    return seen;
}

// What `probe` saw on a helper, asked again while no helper could start.
template <typename Probe> auto fromAHelper(const Probe &probe) -> std::optional<decltype(probe())>
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (auto seen = onAHelper(probe))
            return seen;
        // The pool's threads need a core to get back.
        std::this_thread::yield();
    }
    return std::nullopt;
}

int currentPolicy()
{
    return sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
}

} // namespace

TEST(ParallelParts, EveryPartRunsOnceAndTheBudgetComesBack)
{
    const int before = ParallelPartsBudget::available();
    for (const int parts : { 0, 1, 3, 64 }) {
        const PartsRun run = runAndRecord(parts);
        EXPECT_EQ(run.counts, std::vector<int>(size_t(parts), 1)) << parts;
        EXPECT_LE(int(run.threads.size()), std::min(parts, before + 1)) << parts;
        EXPECT_EQ(ParallelPartsBudget::available(), before) << parts;
    }
}

TEST(ParallelParts, AnExhaustedBudgetRunsEverythingOnTheCallingThread)
{
    const int held = ParallelPartsBudget::reserve(1 << 20);
    EXPECT_EQ(ParallelPartsBudget::available(), 0);
    EXPECT_EQ(ParallelPartsBudget::reserve(1), 0);

    const PartsRun run = runAndRecord(8);
    EXPECT_EQ(run.counts, std::vector<int>(8, 1));
    EXPECT_EQ(run.threads, std::set { std::this_thread::get_id() });

    ParallelPartsBudget::release(held);
    EXPECT_EQ(ParallelPartsBudget::available(), held);
}

TEST(ParallelParts, TheBudgetFollowsTheProcessorsTheProcessMayUse)
{
    // Under taskset or a container's CPU set the machine's count would oversubscribe.
    EXPECT_EQ(ParallelPartsBudget::available(), std::max(1, QThread::idealThreadCount() - 1));
}

TEST(ParallelParts, HelpersStepAsideForAClaimAndTheCallingThreadFinishes)
{
    const int before = ParallelPartsBudget::available();
    if (before < 1)
        GTEST_SKIP() << "one processor: no helper to step aside";
    constexpr int parts = 4000;
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::atomic<int>> counts(parts);
    std::atomic<bool> claimed = false;
    std::atomic<int> helpedAfterClaim = 0;
    runParts(parts, [&](int i) {
        const bool afterClaim = claimed.load();
        if (i == parts / 8 && !afterClaim) {
            // As a rasteriser starting to draw does, whatever the budget holds.
            ParallelPartsBudget::claim(before + 1);
            claimed = true;
        }
        if (afterClaim && std::this_thread::get_id() != caller)
            ++helpedAfterClaim;
        ++counts[size_t(i)];
        // A little work, so helpers would otherwise take most of the parts.
        volatile double sum = 0;
        for (int k = 0; k < 2000; ++k)
            sum = sum + k * 0.5;
    });
    for (int i = 0; i < parts; ++i)
        ASSERT_EQ(counts[size_t(i)].load(), 1) << i;
    // Each helper may have taken one part as the claim came.
    EXPECT_LE(helpedAfterClaim.load(), before);
    ParallelPartsBudget::release(before + 1);
    EXPECT_EQ(ParallelPartsBudget::available(), before);
}

TEST(ParallelParts, HelpersAreKeptBetweenCallsAndRunAsTheirCallerWould)
{
    if (ParallelPartsBudget::available() < 1)
        GTEST_SKIP() << "one processor: no helper";
    // What a helper keeps per thread is made once, not on every call.
    static std::atomic<int> made = 0;
    struct Kept {
        Kept() { ++made; }
    };
    const int calls = 3 * std::max(2, QThread::idealThreadCount());
    for (int call = 0; call < calls; ++call) {
        const auto touched = fromAHelper([] {
            thread_local Kept kept;
            return true;
        });
        ASSERT_TRUE(touched) << call;
    }
    EXPECT_LE(made.load(), std::max(2, QThread::idealThreadCount()));

    // The same helpers run as batch threads for a batch caller and as usual ones after.
    std::optional<int> underBatch;
    std::optional<int> underUsual;
    std::thread([&] {
        ASSERT_TRUE(lowerCurrentThreadPriority());
        underBatch = fromAHelper(currentPolicy);
    }).join();
    std::thread([&] {
        ASSERT_EQ(currentPolicy(), SCHED_OTHER);
        underUsual = fromAHelper(currentPolicy);
    }).join();
    EXPECT_EQ(underBatch, SCHED_BATCH);
    EXPECT_EQ(underUsual, SCHED_OTHER);

    // And with their caller's nice value.
    const int niceAtStart = getpriority(PRIO_PROCESS, id_t(gettid()));
    const int nicer = std::min(19, niceAtStart + 3);
    std::optional<int> nice;
    std::thread([&] {
        ASSERT_EQ(setpriority(PRIO_PROCESS, id_t(gettid()), nicer), 0);
        nice = fromAHelper([] { return getpriority(PRIO_PROCESS, id_t(gettid())); });
    }).join();
    EXPECT_EQ(nice, nicer);
}
