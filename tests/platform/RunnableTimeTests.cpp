#include "platform/RunnableTime.h"

#include <QProcess>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <time.h>
#include <vector>

namespace {

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

RunnableTime sampleOf(std::uint64_t nanoseconds)
{
    return RunnableTime({ { 1, nanoseconds } });
}

} // namespace

// The kernel's statistics count a thread that works while the one that asks waits, and
// nothing of a process that has ended.
TEST(RunnableTime, CountsAWorkingThreadAndNothingOfAnEndedProcess)
{
    std::atomic<bool> stop = false;
    std::atomic<bool> started = false;
    std::thread busy([&] {
        started = true;
        while (!stop)
            ;
    });
    while (!started)
        ;
    const RunnableTime early = RunnableTime::ofThisProcessButCaller();
    const double start = threadCpuSeconds();
    while (threadCpuSeconds() - start < 0.05)
        ;
    const double seen = RunnableTime::ofThisProcessButCaller().secondsSince(early);
    stop = true;
    busy.join();
    EXPECT_GT(seen, 0.02) << "a spinning thread is runnable all along";

    QProcess child;
    child.start(QStringLiteral("sleep"), { QStringLiteral("5") });
    ASSERT_TRUE(child.waitForStarted());
    const RunnableTime running = RunnableTime::ofProcess(child.processId());
    child.kill();
    child.waitForFinished();
    EXPECT_DOUBLE_EQ(RunnableTime::ofProcess(child.processId()).secondsSince(running), 0)
        << "an ended child counts nothing";
}

// The bound runs out only after a whole bound in which the work was runnable for less than a
// tenth of it; each bound with progress starts the next one.
TEST(ProgressBound, RunsOutOnlyAfterABoundWithoutProgress)
{
    struct Case {
        const char *name;
        // Seconds of runnable time the sampler reads at each look, the first at the start.
        std::vector<double> samples;
        // The times looked at, and whether the bound has run out at each.
        std::vector<std::pair<double, bool>> looks;
    };
    const Case cases[] = {
        { "idle", { 0, 0.5 }, { { 9.9, false }, { 10, true } } },
        { "starved but runnable", { 0, 10, 12, 12.5 }, { { 10, false }, { 20, false }, { 25, false }, { 30, true } } },
        { "a tenth is progress", { 0, 1 }, { { 10, false } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t next = 0;
        ProgressBound bound(10, 0, [&] { return sampleOf(std::uint64_t(c.samples.at(next++) * 1e9)); });
        for (const auto &[time, runOut] : c.looks)
            EXPECT_EQ(bound.hasRunOut(time), runOut) << "at " << time;
    }
    // Progress told by the work starts the bound again; the statistics are read again only
    // half a bound after they last were.
    const std::vector<double> samples { 0, 0, 0.05 };
    std::size_t reads = 0;
    ProgressBound restarted(10, 0, [&] { return sampleOf(std::uint64_t(samples.at(reads++) * 1e9)); });
    restarted.restart(2);
    EXPECT_EQ(reads, 1u);
    EXPECT_FALSE(restarted.hasRunOut(11.9));
    restarted.restart(6);
    EXPECT_EQ(reads, 2u);
    EXPECT_FALSE(restarted.hasRunOut(15.9));
    EXPECT_TRUE(restarted.hasRunOut(16)) << "nothing done for the whole bound since";
    EXPECT_EQ(reads, 3u);
    ProgressBound unsampled(10, 0, {});
    EXPECT_FALSE(unsampled.hasRunOut(5));
    EXPECT_TRUE(unsampled.hasRunOut(10));
}
