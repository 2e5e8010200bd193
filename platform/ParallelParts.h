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
    // Takes `count` whether or not the budget holds them, for threads that take cores
    // the process does not start through it (a software rasteriser drawing): helpers
    // running meanwhile leave after their current part until the budget is out of debt.
    static void claim(int count);
    static void release(int count);
    // Negative while claims exceed what the budget held.
    static int available();
};

// Held while `count` software rasteriser threads draw. They take cores the process
// starts through neither the budget nor Qt's shared pool, onto which Qt's own image
// conversions and smooth scaling split their work: both make room meanwhile, the pool
// keeping two threads so that a pooled task that waits for another still finds one.
class RasterisersDrawing
{
public:
    explicit RasterisersDrawing(int count);
    ~RasterisersDrawing();
    RasterisersDrawing(const RasterisersDrawing &) = delete;
    RasterisersDrawing &operator=(const RasterisersDrawing &) = delete;

private:
    int m_count;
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
    // A helper gives its thread back as soon as it ends; the calling thread finishes
    // what helpers stepping aside for a claim leave.
    const auto help = [&] {
        while (ParallelPartsBudget::available() >= 0) {
            const int i = next.fetch_add(1);
            if (i >= parts)
                break;
            work(i);
        }
        ParallelPartsBudget::release(1);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(granted));
    for (int i = 0; i < granted; ++i) {
        try {
            helpers.emplace_back(help);
        } catch (const std::system_error &) {
            ParallelPartsBudget::release(granted - i);
            break;
        }
    }
    drain();
    for (auto &helper : helpers)
        helper.join();
}
