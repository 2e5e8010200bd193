#include "platform/ParallelParts.h"

#include <QThread>
#include <algorithm>

namespace {

std::atomic<int> &budget()
{
    // The processors this process may run on (taskset, containers), not all the machine has:
    // on two allowed of eight, seven helpers would queue up in front of the event loop.
    static std::atomic<int> spare { std::max(1, QThread::idealThreadCount() - 1) };
    return spare;
}

} // namespace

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

void ParallelPartsBudget::release(int count)
{
    if (count > 0)
        budget().fetch_add(count);
}

int ParallelPartsBudget::available()
{
    return budget().load();
}
