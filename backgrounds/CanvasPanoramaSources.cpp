#include "backgrounds/CanvasPanoramaSources.h"

#include "backgrounds/BackgroundImageCache.h"
#include "backgrounds/BackgroundSignature.h"
#include "canvas/PanoramaSliceRequest.h"
#include "render/board/PanoramaMath.h"

#include <QUrl>

namespace CanvasPanoramaSources {

QFuture<std::optional<QImage>> loadSlice(const PanoramaSliceRequest &request)
{
    BackgroundSignature signature;
    signature.source = BackgroundSignature::Url { request.path, request.modDate, request.fileSize };
    signature.baseWidth = request.pixelSize.width();
    signature.baseHeight = request.pixelSize.height();
    signature.fillModeRaw = QStringLiteral("fill");
    signature.isExportVariant = false;
    signature.autoPanoramaKey = request.plan.cacheKey();
    return BackgroundImageCache::shared().image(signature, [request] {
        return PanoramaMath::sliceImage(QUrl::fromLocalFile(request.path), request.plan, request.pixelSize);
    });
}

} // namespace CanvasPanoramaSources
