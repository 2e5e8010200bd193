/*
 * Drops hits without a finite depth and orders the rest by ascending depth, equal depths keeping
 * their order.
 */
#include "render/devices/CanvasDeviceHit.h"

#include <algorithm>
#include <cmath>

void sortDeviceHits(std::vector<CanvasDeviceHit> &hits)
{
    // A NaN would break the strict weak ordering the sort requires.
    std::erase_if(hits, [](const CanvasDeviceHit &hit) { return !std::isfinite(hit.depth); });
    std::stable_sort(
        hits.begin(), hits.end(), [](const CanvasDeviceHit &a, const CanvasDeviceHit &b) { return a.depth < b.depth; });
}
