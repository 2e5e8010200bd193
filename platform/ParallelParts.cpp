#include "platform/ParallelParts.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <mutex>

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

} // namespace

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
