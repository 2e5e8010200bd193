/*
 * Holds the one shared queue for the process; it is null until setShared installs one, and setting
 * another replaces it.
 */
#include "canvas/ThumbnailQueuePausing.h"

namespace {
std::shared_ptr<ThumbnailQueuePausing> &installedQueue()
{
    static std::shared_ptr<ThumbnailQueuePausing> queue;
    return queue;
}
} // namespace

std::shared_ptr<ThumbnailQueuePausing> ThumbnailQueuePausing::shared()
{
    return installedQueue();
}

void ThumbnailQueuePausing::setShared(std::shared_ptr<ThumbnailQueuePausing> queue)
{
    installedQueue() = std::move(queue);
}
