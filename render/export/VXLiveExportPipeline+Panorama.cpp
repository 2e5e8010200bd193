#include "model/catalogs/BundledImages.h"
#include "model/catalogs/ImageDecoder.h"
#include "model/core/ImageRef.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "render/board/PanoramaMath.h"
#include "render/export/VXLiveExportPipeline.h"
#include "render/overlay/OverlayImageCache.h"

#include <QDateTime>
#include <QFileInfo>
#include <mutex>
#include <vector>

namespace {

// Slices cut at export resolution, keyed by the picture's path, date and size, the
// target size and the slice's place in the row, so unchanged pictures are cut once.
OverlayImageCache &sliceCache()
{
    static OverlayImageCache cache(VXLiveExportPipeline::maxCachedSlices, VXLiveExportPipeline::maxCachedSliceBytes);
    return cache;
}

} // namespace

std::optional<QUrl> VXLiveExportPipeline::resolvedURL(const ImageRef &ref)
{
    if (const auto url = ref.url())
        return url;
    const std::optional<QString> name = ref.documentName() ? ref.documentName() : ref.bundleName();
    if (!name)
        return std::nullopt;
    if (const auto path = BundledImages::path(*name))
        return QUrl::fromLocalFile(*path);
    return std::nullopt;
}

bool VXLiveExportPipeline::isPanoramaPicture(QSize picture, double rowAspect)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return false;
    return double(picture.width()) / std::max(picture.height(), 1) >= 0.85 * rowAspect;
}

std::optional<QImage> VXLiveExportPipeline::panoramaSlice(
    const VXArtboardBackgroundStyle &background, const VXArtboard &artboard, const Artboards &row, QSizeF canvasSize)
{
    const auto *image = background.asImage();
    if (!image || image->fill != FillMode::fill)
        return std::nullopt;
    const std::optional<QUrl> url = resolvedURL(image->ref);
    if (!url || !url->isLocalFile())
        return std::nullopt;
    const QString path = url->toLocalFile();
    const QSize picture = ImageDecoder::storedPixelSize(path).value_or(QSize());
    if (!picture.isValid())
        return std::nullopt;
    const std::vector<std::shared_ptr<VXArtboard>> members(row.cbegin(), row.cend());
    const std::optional<PanoramaMath::Slice> slice = PanoramaMath::slice(artboard, members, canvasSize);
    if (!slice || !isPanoramaPicture(picture, slice->rowAspect))
        return std::nullopt;
    if (slice->plan.total < 2 || slice->plan.index < 1 || slice->plan.index > slice->plan.total)
        return std::nullopt;

    const QFileInfo info(path);
    const QString key = QStringLiteral("%1|%2|%3|%4x%5|fill|%6")
                            .arg(path)
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size())
                            .arg(canvasSize.width())
                            .arg(canvasSize.height())
                            .arg(slice->plan.cacheKey());
    if (auto cached = sliceCache().object(key))
        return cached;
    std::optional<QImage> cut = PanoramaMath::sliceImage(*url, slice->plan, canvasSize);
    if (cut && !cut->isNull())
        sliceCache().setObject(key, *cut, qMax<qint64>(1, cut->sizeInBytes()));
    return cut;
}

qint64 VXLiveExportPipeline::cachedSliceBytes()
{
    return sliceCache().totalCost();
}

void VXLiveExportPipeline::clearCachedSlices()
{
    sliceCache().removeAllObjects();
}
