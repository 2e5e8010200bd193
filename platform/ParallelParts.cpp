#include "platform/ParallelParts.h"

#include <algorithm>

namespace {

std::atomic<int> &budget()
{
    static std::atomic<int> spare { std::max(1, int(std::thread::hardware_concurrency()) - 1) };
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
