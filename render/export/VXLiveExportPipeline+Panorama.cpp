/*
 * Finds the part of a shared background picture that one artboard shows when its row forms a
 * panorama. The background's reference is resolved to a local file, the file's stored size is
 * compared with the row's shape, and the slice is then taken from the shared cache. Each check
 * that fails returns nullopt, so the caller must be ready for no slice.
 */
#include "model/catalogs/BundledImages.h"
#include "model/catalogs/ImageDecoder.h"
#include "model/core/ImageRef.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "render/board/BackgroundImageCache.h"
#include "render/board/PanoramaMath.h"
#include "render/export/VXLiveExportPipeline.h"

#include <vector>

std::optional<QUrl> VXLiveExportPipeline::resolvedURL(const ImageRef &ref)
{
    if (const auto url = ref.url())
        return url;
    // A document name wins over a bundle name, and either is looked up among the bundled images.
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
    // The picture may be up to 15% narrower than the row: for a row aspect of 3.2 the limit is
    // 2.72, so 3000x1000 passes and 2600x1000 does not.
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
    // A default QSize is invalid, so an unknown size ends at the check below.
    const QSize picture = ImageDecoder::storedPixelSize(path).value_or(QSize());
    if (!picture.isValid())
        return std::nullopt;
    const std::vector<std::shared_ptr<VXArtboard>> members(row.cbegin(), row.cend());
    const std::optional<PanoramaMath::Slice> slice = PanoramaMath::slice(artboard, members, canvasSize);
    if (!slice || !isPanoramaPicture(picture, slice->rowAspect))
        return std::nullopt;
    // Plan indexes count from 1, and a single board is no panorama.
    if (slice->plan.total < 2 || slice->plan.index < 1 || slice->plan.index > slice->plan.total)
        return std::nullopt;

    // The one process-wide cache: a slice the canvas has cut is not cut again, and one
    // bound covers both.
    auto cut = BackgroundImageCache::shared().panoramaSlice(
        BackgroundSignature::Url::stamped(path), canvasSize, slice->plan);
    // Blocks the calling thread until the slice is ready.
    cut.waitForFinished();
    return cut.result();
}
