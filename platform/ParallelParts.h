#pragma once

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

// The helper threads that runParts may have running at once, shared by every caller in
// the process: four composites blurring at once must not each start a thread per core.
class ParallelPartsBudget
{
public:
    // Takes up to `wanted` helper threads from the budget and returns how many it took.
    static int reserve(int wanted);
    static void release(int count);
    static int available();
};

// Runs work(0) … work(parts − 1), each exactly once, on the calling thread and as many
// helper threads as the budget grants (at most parts − 1), and returns when all have.
// With no helper granted or startable, the calling thread runs every part. For short
// CPU-bound work that must not queue behind the tasks of a shared pool.
template <typename Work> void runParts(int parts, const Work &work)
{
    if (parts <= 0)
        return;
    const int granted = ParallelPartsBudget::reserve(parts - 1);
    std::atomic<int> next { 0 };
    const auto drain = [&] {
        for (int i = next.fetch_add(1); i < parts; i = next.fetch_add(1))
            work(i);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(granted));
    for (int i = 0; i < granted; ++i) {
        try {
            helpers.emplace_back(drain);
        } catch (const std::system_error &) {
            break;
        }
    }
    drain();
    for (auto &helper : helpers)
        helper.join();
    ParallelPartsBudget::release(granted);
}
