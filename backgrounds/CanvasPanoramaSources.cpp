/*
 * Forwards a canvas slice request to the shared image cache, with date and size beside the path so
 * a changed file gets a new key.
 */
#include "backgrounds/CanvasPanoramaSources.h"

#include "canvas/view/PanoramaSliceRequest.h"
#include "render/board/BackgroundImageCache.h"

namespace CanvasPanoramaSources {

QFuture<std::optional<QImage>> loadSlice(const PanoramaSliceRequest &request)
{
    return BackgroundImageCache::shared().panoramaSlice(
        { request.path, request.modDate, request.fileSize }, request.pixelSize, request.plan);
}

} // namespace CanvasPanoramaSources
