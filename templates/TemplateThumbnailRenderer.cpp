/*
 * Rebuilds a template's artboards from their snapshots, renders one of them through the preview
 * pipeline and brings the picture to a size worked out beforehand.
 * TemplateThumbnailSize::forArtboard supplies that size: its scale goes into the pipeline's
 * options, its pixels decide whether the result is resampled at the end. A step that finds nothing
 * to work with ends the task with none.
 */
#include "templates/TemplateThumbnailRenderer.h"

#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "model/templates/IPhoneScreenshotResize.h"

#include <QCoro/QCoroTask>
#include <cmath>

std::optional<TemplateThumbnailSize> TemplateThumbnailSize::forArtboard(Float2 sceneSize, int maxPixelSize)
{
    const long long width = pixelsFromSceneUnits(sceneSize.x);
    const long long height = pixelsFromSceneUnits(sceneSize.y);
    // Besides turning away empty artboards, this keeps the division below from a zero divisor.
    if (width <= 0 || height <= 0 || maxPixelSize <= 0)
        return std::nullopt;
    TemplateThumbnailSize size;
    // 1000 by 2000 pixels under a limit of 400 give 0.2 and so 200 by 400; 100 by 200 pixels stay
    // at 1.
    size.scale = std::min(double(maxPixelSize) / double(std::max(width, height)), 1.0);
    // A very flat artboard would round to nothing: 4000 by 3 pixels at 0.1 give 400 by 0.3, and
    // the 0 is raised to 1.
    size.pixels = QSize(int(std::max<long long>(std::llround(double(width) * size.scale), 1)),
        int(std::max<long long>(std::llround(double(height) * size.scale), 1)));
    return size;
}

SnapshotAssetMap templateAssetFiles(const std::optional<QString> &folder)
{
    if (!folder)
        return {};
    return VXArtboardSnapshot::packageAssetFiles(*folder).value_or(SnapshotAssetMap {});
}

QCoro::Task<std::optional<QImage>> renderTemplateThumbnail(VXArtboardSnapshot snapshot,
    std::vector<VXArtboardSnapshot> siblings, std::optional<QString> assetsURL, ExportPipelinePort pipeline,
    int maxPixelSize)
{
    const SnapshotAssetMap assets = templateAssetFiles(assetsURL);
    QHash<QUuid, QUuid> ids;
    // The map is complete before the first artboard is made, so makeArtboard gets the new
    // identifiers of later siblings too.
    for (const auto &sibling : siblings)
        ids.insert(sibling.id, QUuid::createUuid());
    std::vector<std::shared_ptr<VXArtboard>> artboards;
    QHash<QUuid, QUuid> deviceIDs;
    for (const auto &sibling : siblings)
        artboards.push_back(makeArtboard(sibling, assets, ids, deviceIDs));
    IPhoneScreenshotResize::repairScale(artboards, std::nullopt);

    // The wanted snapshot must be among the siblings, as only those are turned into artboards.
    if (!ids.contains(snapshot.id))
        co_return std::nullopt;
    const QUuid targetID = ids.value(snapshot.id);
    std::shared_ptr<VXArtboard> target;
    for (const auto &artboard : artboards) {
        if (artboard->id() == targetID) {
            target = artboard;
            break;
        }
    }
    if (!target || !pipeline.renderPreviews)
        co_return std::nullopt;
    const auto size = TemplateThumbnailSize::forArtboard(target->size(), maxPixelSize);
    if (!size)
        co_return std::nullopt;

    std::optional<QImage> delivered;
    VXLiveExportPipeline::PreviewOptions options;
    // All siblings serve as context, while only the target is asked for as a preview.
    options.context = VXLiveExportPipeline::Artboards(artboards.begin(), artboards.end());
    options.includeBackground = true;
    options.includeTextAndImages = true;
    options.paused = true;
    options.maxPixelSize = maxPixelSize;
    options.scale = size->scale;
    // Writes into a local of this coroutine, which stays alive across the co_await below. Null
    // images and other artboards are passed over, and a later image of the target replaces an
    // earlier one.
    options.onItem
        = [&delivered, targetID](const std::shared_ptr<VXArtboard> &artboard, const std::optional<QImage> &image) {
              if (artboard && artboard->id() == targetID && image && !image->isNull())
                  delivered = *image;
          };
    VXLiveExportPipeline::Artboards targets;
    targets << target;
    auto render = pipeline.renderPreviews(std::move(targets), std::move(options));
    co_await render;
    if (!delivered)
        co_return std::nullopt;
    // Callers get exactly the computed pixels, even where the pipeline delivers a slightly
    // different size.
    if (delivered->size() != size->pixels)
        co_return delivered->scaled(size->pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    co_return delivered;
}
