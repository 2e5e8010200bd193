#pragma once

#include <atomic>
#include <functional>
#include <memory>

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

// The helpers one runParts call started. They are threads parked between calls rather
// than started afresh: a PNG band coder's tables and compressors, kept per thread, were
// made and faulted in again for every board an export wrote. A helper runs its job under
// the scheduling policy and nice value of the thread that started it, as a thread that
// thread started would.
class PartsHelpers
{
public:
    PartsHelpers();
    // Waits for every job started, so that none outlives what it refers to.
    ~PartsHelpers();
    PartsHelpers(const PartsHelpers &) = delete;
    PartsHelpers &operator=(const PartsHelpers &) = delete;

    // Starts `job` on a parked helper, or a new one; false when none can start.
    bool start(std::function<void()> job);
    void wait();

private:
    struct Running;
    struct Schedule {
        int policy = -1;
        int nice = 0;
    };
    std::shared_ptr<Running> m_running;
    Schedule m_schedule;

    static Schedule currentSchedule();
    static void follow(Schedule schedule);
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
    if (granted == 0) {
        drain();
        return;
    }
    PartsHelpers helpers;
    for (int i = 0; i < granted; ++i) {
        if (!helpers.start(help)) {
            ParallelPartsBudget::release(granted - i);
            break;
        }
    }
    drain();
    helpers.wait();
}
