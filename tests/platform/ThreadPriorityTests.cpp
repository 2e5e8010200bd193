#include "platform/ThreadPriority.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct Priority {
    int nice = 0;
    int policy = -1;
    friend bool operator==(const Priority &, const Priority &) = default;
};

Priority currentPriority()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(gettid()));
    // Whether a thread's children start afresh is no part of its own priority.
    return { errno == 0 ? nice : -100, sched_getscheduler(0) & ~SCHED_RESET_ON_FORK };
}

int mainNice()
{
    return getpriority(PRIO_PROCESS, id_t(getpid()));
}

} // namespace

// A helper niced below the main thread got a third of its share against every busy
// program on the machine: an export on a loaded machine timed out waiting for a board.
TEST(ThreadPriority, AHelperThreadYieldsOnWakingButKeepsTheMainThreadsShareAndItsOwnThreadsInheritThat)
{
    const Priority mainBefore = currentPriority();
    const Priority lowered { mainNice(), SCHED_BATCH };
    bool answered = false;
    bool answeredAgain = false;
    Priority helper;
    Priority helperOfHelper;
    std::thread([&] {
        answered = lowerCurrentThreadPriority();
        answeredAgain = lowerCurrentThreadPriority();
        helper = currentPriority();
        std::thread([&] { helperOfHelper = currentPriority(); }).join();
    }).join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(answeredAgain);
    EXPECT_EQ(helper, lowered);
    EXPECT_EQ(helperOfHelper, lowered);
    // The thread that draws the window keeps its priority, whoever asks.
    EXPECT_FALSE(lowerCurrentThreadPriority());
    EXPECT_EQ(currentPriority(), mainBefore);
}

TEST(ThreadPriority, ThreadsAreLoweredByNameAndOthersAreLeftAlone)
{
    const Priority mainBefore = currentPriority();
    const Priority lowered { mainNice(), SCHED_BATCH };
    Priority named;
    Priority other;
    int changed = -1;
    std::atomic<int> ready = 0;
    std::atomic<bool> done = false;
    const auto park = [&](const char *name, Priority &seen) {
        return std::thread([&, name] {
            pthread_setname_np(pthread_self(), name);
            ++ready;
            while (!done.load())
                std::this_thread::yield();
            seen = currentPriority();
        });
    };
    std::thread raster = park("rasteriser-0", named);
    std::thread bystander = park("bystander", other);
    while (ready.load() < 2)
        std::this_thread::yield();
    changed = lowerPriorityOfThreadsNamed(QStringLiteral("rasteriser"));
    done = true;
    raster.join();
    bystander.join();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(named, lowered);
    EXPECT_EQ(other, mainBefore);
    EXPECT_EQ(currentPriority(), mainBefore);
}

namespace {

// The thread's scheduler slice in nanoseconds, or -1 where the kernel shows none.
long long sliceOf(const std::string &thread)
{
    std::ifstream sched(thread + "/sched");
    for (std::string line; std::getline(sched, line);) {
        if (line.rfind("se.slice", 0) == 0)
            return std::stoll(line.substr(line.find(':') + 1));
    }
    return -1;
}

} // namespace

// A main thread woken from a load's pause waited for a helper's whole slice before it ran.
TEST(ThreadPriority, TheMainThreadRunsWithShortSlicesAndTheThreadsItStartsWithTheDefault)
{
    if (!shortenMainThreadSlice() || sliceOf("/proc/thread-self") < 0)
        GTEST_SKIP() << "this kernel keeps no slice of a thread's own";
    EXPECT_EQ(sliceOf("/proc/thread-self"), static_cast<long long>(mainThreadSliceNs));
    bool helperAnswered = true;
    long long helperSlice = 0;
    std::thread([&] {
        helperAnswered = shortenMainThreadSlice();
        helperSlice = sliceOf("/proc/thread-self");
    }).join();
    EXPECT_FALSE(helperAnswered);
    EXPECT_GT(helperSlice, static_cast<long long>(mainThreadSliceNs));
}

// Started with nice or as a batch program, it stays so: only the slice is asked for. Each
// case runs in a child of its own, whose main thread is the one changed, and whose
// priority then dies with it.
TEST(ThreadPriority, TheMainThreadKeepsTheNiceValueAndPolicyItWasStartedWith)
{
    struct Case {
        int nice;
        int policy;
    };
    for (const Case started : { Case { 5, SCHED_OTHER }, Case { 0, SCHED_BATCH } }) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only system calls here: the parent's other threads may hold any lock.
            const sched_param none {};
            if (setpriority(PRIO_PROCESS, 0, started.nice) != 0 || sched_setscheduler(0, started.policy, &none) != 0)
                _exit(2);
            (void)shortenMainThreadSlice();
            errno = 0;
            const int nice = getpriority(PRIO_PROCESS, 0);
            const int policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
            _exit(errno == 0 && nice == started.nice && policy == started.policy ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "nice " << started.nice << ", policy " << started.policy;
    }
}
