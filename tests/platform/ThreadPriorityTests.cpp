#include "platform/ThreadPriority.h"

#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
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
    return { errno == 0 ? nice : -100, sched_getscheduler(0) };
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
