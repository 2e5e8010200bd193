#include "platform/ParallelParts.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::atomic<int> &budget()
{
    // The processors this process may run on (taskset, containers), not all the machine has:
    // on two allowed of eight, seven helpers would queue up in front of the event loop.
    static std::atomic<int> spare { std::max(1, QThread::idealThreadCount() - 1) };
    return spare;
}

struct PoolShare {
    std::mutex lock;
    int drawing = 0;
    // The shared pool's width before the first rasteriser claimed a share of it.
    int width = 0;
};

PoolShare &poolShare()
{
    static PoolShare share;
    return share;
}

void resizeSharedPool(int drawingChange)
{
    PoolShare &share = poolShare();
    const std::lock_guard guard(share.lock);
    QThreadPool *pool = QThreadPool::globalInstance();
    if (share.drawing == 0)
        share.width = pool->maxThreadCount();
    share.drawing = std::max(0, share.drawing + drawingChange);
    pool->setMaxThreadCount(share.drawing == 0 ? share.width : std::max(2, share.width - share.drawing));
}

// Threads of their own: jobs queued behind the shared pool's tasks would leave their
// caller waiting. One more than the budget, so that a helper that gave its share back
// but has not yet returned its thread does not turn a granted helper away.
QThreadPool &helperThreads()
{
    struct Threads : QThreadPool {
        Threads() { setMaxThreadCount(std::max(2, QThread::idealThreadCount())); }
    };
    static Threads threads;
    return threads;
}

} // namespace

struct PartsHelpers::Running {
    std::mutex lock;
    std::condition_variable ended;
    int count = 0;
};

PartsHelpers::PartsHelpers()
    : m_running(std::make_shared<Running>())
    , m_schedule(currentSchedule())
{
}

PartsHelpers::Schedule PartsHelpers::currentSchedule()
{
    Schedule schedule;
    schedule.policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    errno = 0;
    schedule.nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0)
        schedule.policy = -1;
    return schedule;
}

// Only the fair policies are followed, and a nice value only where the helper may take
// it: others need privileges the helper may not have.
void PartsHelpers::follow(Schedule schedule)
{
    thread_local Schedule current = currentSchedule();
    if (schedule.policy < 0 || current.policy < 0)
        return;
    if (schedule.policy != current.policy && (schedule.policy == SCHED_OTHER || schedule.policy == SCHED_BATCH)) {
        const sched_param parameters {};
        if (sched_setscheduler(0, schedule.policy, &parameters) == 0)
            current.policy = schedule.policy;
    }
    // On Linux a nice value is the calling thread's own.
    if (schedule.nice != current.nice && setpriority(PRIO_PROCESS, id_t(gettid()), schedule.nice) == 0)
        current.nice = schedule.nice;
}

PartsHelpers::~PartsHelpers()
{
    wait();
}

bool PartsHelpers::start(std::function<void()> job)
{
    {
        const std::lock_guard guard(m_running->lock);
        ++m_running->count;
    }
    // The job holds the count, not this object: it signals after its caller may be gone.
    const bool started = helperThreads().tryStart([running = m_running, schedule = m_schedule, job = std::move(job)] {
        follow(schedule);
        job();
        const std::lock_guard guard(running->lock);
        if (--running->count == 0)
            running->ended.notify_all();
    });
    if (!started) {
        const std::lock_guard guard(m_running->lock);
        --m_running->count;
    }
    return started;
}

void PartsHelpers::wait()
{
    std::unique_lock guard(m_running->lock);
    m_running->ended.wait(guard, [&] { return m_running->count == 0; });
}

RasterisersDrawing::RasterisersDrawing(int count)
    : m_count(std::max(0, count))
{
    if (m_count == 0)
        return;
    ParallelPartsBudget::claim(m_count);
    resizeSharedPool(m_count);
}

RasterisersDrawing::~RasterisersDrawing()
{
    if (m_count == 0)
        return;
    resizeSharedPool(-m_count);
    ParallelPartsBudget::release(m_count);
}

int ParallelPartsBudget::reserve(int wanted)
{
    if (wanted <= 0)
        return 0;
    auto &spare = budget();
    int current = spare.load();
    int taken = 0;
    do {
        taken = std::min(wanted, std::max(0, current));
    } while (taken > 0 && !spare.compare_exchange_weak(current, current - taken));
    return taken;
}

void ParallelPartsBudget::claim(int count)
{
    if (count > 0)
        budget().fetch_sub(count);
}

void ParallelPartsBudget::release(int count)
{
    if (count > 0)
        budget().fetch_add(count);
}

int ParallelPartsBudget::available()
{
    return budget().load();
}
