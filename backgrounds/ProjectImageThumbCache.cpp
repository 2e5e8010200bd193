/*
 * Serves thumbnails and full image sizes from two tables keyed by path, and fills them from files
 * read on a pool. A miss goes to a pool thread for the read, then back through the scheduler,
 * where the tables are written and the callback runs. Nothing locks the tables, so cached,
 * makeThumbnail and purge belong on the scheduler's thread.
 */
#include "backgrounds/ProjectImageThumbCache.h"

#include "model/catalogs/ImageDecoder.h"
#include "platform/Scheduler.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

ProjectImageThumbCache::ProjectImageThumbCache(std::shared_ptr<Scheduler> scheduler, QThreadPool *pool)
    : m_scheduler(std::move(scheduler))
    , m_pool(pool ? pool : QThreadPool::globalInstance())
{
}

ProjectImageThumbCache &ProjectImageThumbCache::shared()
{
    static ProjectImageThumbCache cache(Scheduler::mainThread());
    return cache;
}

std::optional<ProjectImageThumbResult> ProjectImageThumbCache::cached(const QString &path) const
{
    const QImage *thumb = m_thumbs.object(path);
    const auto size = m_sizes.constFind(path);
    if (!thumb || size == m_sizes.cend())
        return std::nullopt;
    return ProjectImageThumbResult { *thumb, size->width(), size->height() };
}

void ProjectImageThumbCache::makeThumbnail(
    const QString &path, int maxPixel, std::function<void(ProjectImageThumbResult)> done)
{
    // A hit calls back before makeThumbnail returns, and maxPixel plays no part in it because the
    // key is the path alone.
    if (auto hit = cached(path)) {
        done(std::move(*hit));
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    auto scheduler = m_scheduler;
    (void)QtConcurrent::run(m_pool, [this, alive, scheduler, path, maxPixel, done = std::move(done)]() mutable {
        ProjectImageThumbResult result = read(path, maxPixel);
        scheduler->runSoon([this, alive, path, result = std::move(result), done = std::move(done)] {
            // The token is checked before the members are touched, since the cache may be gone by
            // now. The callback still gets its result, even an empty one.
            if (alive.lock() && result.thumbnail) {
                m_thumbs.insert(path, new QImage(*result.thumbnail));
                if (result.pixelWidth && result.pixelHeight)
                    m_sizes.insert(path, QSize(*result.pixelWidth, *result.pixelHeight));
            }
            done(result);
        });
    });
}

void ProjectImageThumbCache::purge()
{
    m_thumbs.clear();
    m_sizes = {};
}

ProjectImageThumbResult ProjectImageThumbCache::read(const QString &path, int maxPixel)
{
    ProjectImageThumbResult result;
    // The document's pictures are checked like an import before they are decoded.
    const auto full = ImageDecoder::storedPixelSize(path);
    if (!full)
        return result;
    // The stored size is the file's own; an upright thumbnail may swap its sides.
    result.pixelWidth = full->width();
    result.pixelHeight = full->height();
    auto image = ImageDecoder::loadImage(path);
    if (!image)
        return result;
    // Only shrinks: with maxPixel 256 a 4000 × 3000 picture becomes 256 × 192, a smaller one keeps
    // its size, and zero or less turns scaling off.
    if (maxPixel > 0 && std::max(image->width(), image->height()) > maxPixel)
        *image = image->scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    result.thumbnail = std::move(*image);
    return result;
}
