/*
 * Looks the queue up in CanvasServices on each call, keeping no copy.
 */
#include "canvas/ports/ThumbnailQueuePausing.h"

#include "canvas/CanvasServices.h"

std::shared_ptr<ThumbnailQueuePausing> ThumbnailQueuePausing::shared()
{
    return CanvasServices::current().thumbnailQueue;
}
