/*
 * Compares and hashes a whole overlay request, combining the hashes of its text and image
 * descriptors into one seed.
 */
#include "render/overlay/MultiOverlayKey.h"

#include <QHashFunctions>
#include <algorithm>

namespace {

// The pointers refer into `items`, which must outlive the result unchanged. Items with indices 2,
// 0, 1 come out as 0, 1, 2; equal indices keep their list order, so swapping such items can change
// the hash.
template <typename T> std::vector<const T *> byIndex(const std::vector<T> &items)
{
    std::vector<const T *> sorted;
    sorted.reserve(items.size());
    for (const T &item : items)
        sorted.push_back(&item);
    std::stable_sort(sorted.begin(), sorted.end(), [](const T *a, const T *b) { return a->index < b->index; });
    return sorted;
}

} // namespace

bool operator==(const MultiOverlayKey &a, const MultiOverlayKey &b)
{
    return a.canvasSizePx.width() == b.canvasSizePx.width() && a.canvasSizePx.height() == b.canvasSizePx.height()
        && a.cgScale == b.cgScale && a.interactive == b.interactive && a.textDescriptors == b.textDescriptors
        && a.imageDescriptors == b.imageDescriptors;
}

size_t qHash(const MultiOverlayKey &key, size_t seed)
{
    seed = qHashMulti(seed, key.canvasSizePx.width(), key.canvasSizePx.height(), key.cgScale, key.interactive);
    for (const auto *text : byIndex(key.textDescriptors))
        seed = qHash(*text, seed);
    for (const auto *image : byIndex(key.imageDescriptors))
        seed = qHash(*image, seed);
    return seed;
}
