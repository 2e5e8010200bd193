/*
 * dimensions() queues a lookUp() on the object's own pool and returns its future. lookUp() builds
 * a key from the file's present state, tries the table, and only on a miss reads the picture. The
 * table is shared between threads, so every access to it takes the lock.
 */
#include "canvas/cache/PanoramaSourceDimensionCache.h"

#include "model/catalogs/ImageDecoder.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A missing file still gets a key, with zero for both time and size.
QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const double seconds = modified.isValid() ? double(modified.toMSecsSinceEpoch()) / 1000 : 0;
    const qint64 bytes = info.exists() ? info.size() : 0;
    return path + QLatin1Char('|') + QString::number(seconds, 'f', 3) + QLatin1Char('|') + QString::number(bytes);
}

} // namespace

PanoramaSourceDimensionCache::PanoramaSourceDimensionCache()
{
    // With one thread, a second request for the same unchanged file runs after the first and finds
    // its stored size.
    m_executor.setMaxThreadCount(1);
}

PanoramaSourceDimensionCache &PanoramaSourceDimensionCache::shared()
{
    // Never destroyed: lookups may still be queued while the application winds down.
    static auto *const cache = new PanoramaSourceDimensionCache;
    return *cache;
}

QFuture<std::optional<QSize>> PanoramaSourceDimensionCache::dimensions(const QString &path)
{
    return QtConcurrent::run(&m_executor, [this, path] { return lookUp(path); });
}

qsizetype PanoramaSourceDimensionCache::count() const
{
    std::lock_guard lock(m_lock);
    return m_dims.size();
}

std::optional<QSize> PanoramaSourceDimensionCache::lookUp(const QString &path)
{
    const QString key = fileKey(path);
    {
        std::lock_guard lock(m_lock);
        if (const auto found = m_dims.constFind(key); found != m_dims.constEnd())
            return *found;
    }
    // Only regular files of the accepted formats: reading a pipe or a device could block
    // the executor for good.
    const auto stored = ImageDecoder::storedPixelSize(path);
    if (!stored)
        return std::nullopt;
    const QSize size = *stored;
    // Locked again only now: count() on another thread need not wait for the file to be read.
    std::lock_guard lock(m_lock);
    m_dims.insert(key, size);
    return size;
}
