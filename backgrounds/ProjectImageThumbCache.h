#pragma once

#include "backgrounds/ProjectImageThumbResult.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;
class Scheduler;

// Thumbnails and full pixel sizes of the project's image files, kept for the life of the
// process until the transient caches are purged. The tables are touched on the
// scheduler's thread only; files are read on a pool.
class ProjectImageThumbCache
{
public:
    static constexpr int tileMaxPixel = 256;

    explicit ProjectImageThumbCache(std::shared_ptr<Scheduler> scheduler, QThreadPool *pool = nullptr);
    // The one cache of the process, answering on the main thread.
    static ProjectImageThumbCache &shared();

    // Both the thumbnail and the size, or nothing: the fast path needs the two.
    [[nodiscard]] std::optional<ProjectImageThumbResult> cached(const QString &path) const;
    // Answers at once from the tables, else reads the file on the pool and answers on the
    // scheduler's thread; a thumbnail is stored, and a size only when both sides were read.
    // Requests for one file are not merged; the later store wins.
    void makeThumbnail(const QString &path, int maxPixel, std::function<void(ProjectImageThumbResult)> done);
    // Empties both tables.
    void purge();

    // Reads the file's full size and a thumbnail whose longer side is at most `maxPixel`,
    // turned upright, without decoding the full image.
    [[nodiscard]] static ProjectImageThumbResult read(const QString &path, int maxPixel);

private:
    std::shared_ptr<Scheduler> m_scheduler;
    QThreadPool *m_pool;
    // Each entry costs one: no limit worth the name, as the tables are purged instead.
    QCache<QString, QImage> m_thumbs { 1 << 30 };
    QHash<QString, QSize> m_sizes;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
