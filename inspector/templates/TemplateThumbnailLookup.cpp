/*
 * Finds a template's picture and remembers it by ID in one memo for the whole process. load() runs
 * the given find hook, memoises a usable image, and otherwise asks canRender before it queues a
 * render. It does not read the memo itself, so a caller content with a remembered picture asks
 * memoised() first.
 */
#include "inspector/templates/TemplateThumbnailLookup.h"

#include "model/catalogs/ImageDecoder.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "platform/FileLocations.h"
#include "templates/CatalogThumbnails.h"
#include "templates/ThumbnailCache.h"
#include "templates/ThumbnailGenerationQueue.h"

#include <QHash>

namespace {

// Lives as long as the process: a template keeps its picture until a fresh render
// replaces it or a purge of transient caches empties the memo.
QHash<QString, QImage> &templateThumbnailMemo()
{
    static QHash<QString, QImage> memo;
    return memo;
}

} // namespace

TemplateThumbnailLookup::Services TemplateThumbnailLookup::Services::standard()
{
    Services services = over(ThumbnailCache::shared(), GlimmetTemplateLoader::shared(),
        FileLocations::resources() + QStringLiteral("/Thumbnails"));
    services.canRender
        = [](const QString &id) { return GlimmetTemplateLoader::shared().artboardSnapshots(id).has_value(); };
    services.enqueue = [](const QString &id) { ThumbnailGenerationQueue::shared()->enqueue(id); };
    return services;
}

TemplateThumbnailLookup::Services TemplateThumbnailLookup::Services::over(
    ThumbnailCache &cache, const GlimmetTemplateLoader &loader, const QString &shippedFolder)
{
    Services services;
    // The cache and the loader are held by reference and must outlive the returned services; the
    // folder is copied.
    services.find = [&cache, &loader, shippedFolder](const QString &id) -> std::optional<QImage> {
        const CatalogThumbnails thumbnails(cache, loader, shippedFolder);
        if (const auto path = thumbnails.bundledPath(id)) {
            // A shipped file that fails to load falls through to the rendered thumbnail.
            if (auto shipped = ImageDecoder::loadImage(*path))
                return shipped;
        }
        return cache.thumbnail(id, loader.fingerprint(id));
    };
    // canRender and enqueue stay empty here, so load() with these services alone finds pictures
    // but does not report generating.
    return services;
}

std::optional<QImage> TemplateThumbnailLookup::memoised(const QString &templateID)
{
    const auto &memo = templateThumbnailMemo();
    const auto found = memo.constFind(templateID);
    return found == memo.constEnd() ? std::nullopt : std::optional(*found);
}

void TemplateThumbnailLookup::forgetMemoised()
{
    templateThumbnailMemo().clear();
}

TemplateThumbnailLookup::Result TemplateThumbnailLookup::load(const QString &templateID, const Services &services)
{
    Result result;
    result.image = services.find ? services.find(templateID) : std::nullopt;
    if (result.image && !result.image->isNull()) {
        templateThumbnailMemo().insert(templateID, *result.image);
        return result;
    }
    // A null image counts as a miss; clearing it lets callers test the optional alone.
    result.image.reset();
    if (services.canRender && services.canRender(templateID)) {
        result.generating = true;
        if (services.enqueue)
            services.enqueue(templateID);
    }
    return result;
}
