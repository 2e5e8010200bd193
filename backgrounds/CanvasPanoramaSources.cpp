#include "backgrounds/CanvasPanoramaSources.h"

#include "backgrounds/BackgroundImageProvider.h"
#include "canvas/PanoramaSliceRequest.h"
#include "render/board/BackgroundImageCache.h"

namespace CanvasPanoramaSources {

QFuture<std::optional<QImage>> loadSlice(const PanoramaSliceRequest &request)
{
    return BackgroundImageCache::shared().panoramaSlice(
        { request.path, request.modDate, request.fileSize }, request.pixelSize, request.plan);
}

std::optional<QString> builtInBackgroundPath(const QString &name)
{
    for (const auto &image : BackgroundImageProvider::shared()->images()) {
        if (image.name.compare(name, Qt::CaseInsensitive) == 0)
            return image.path;
    }
    return std::nullopt;
}

} // namespace CanvasPanoramaSources
