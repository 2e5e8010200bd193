/*
 * Serves decoded images by signature from two tables: finished images in a recency list with a
 * hash index, and loads under way as shared futures. A request tries the running loads, then the
 * finished images, and only then starts a load on the pool, which stores its own result and
 * removes its own entry. Where both locks are held, m_inFlightLock is taken before m_cacheLock;
 * keep that order, or two threads can deadlock.
 */
#include "render/board/BackgroundImageCache.h"

#include "platform/ThreadHandOff.h"

#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

BackgroundImageCache::BackgroundImageCache(qint64 costLimit, int countLimit, QThreadPool *pool)
    : m_costLimit(costLimit)
    , m_countLimit(countLimit)
    , m_pool(pool ? pool : QThreadPool::globalInstance())
{
}

BackgroundImageCache &BackgroundImageCache::shared()
{
    static BackgroundImageCache cache;
    return cache;
}

QFuture<BackgroundImageCache::Image> BackgroundImageCache::image(const BackgroundSignature &signature, Load load)
{
    // One lock across the look-ups and the start: a load that finishes meanwhile is either
    // still in flight or already in the table, never neither, so nothing loads twice.
    std::lock_guard lock(m_inFlightLock);
    if (const auto running = m_inFlight.constFind(signature); running != m_inFlight.constEnd())
        return running->future;
    if (auto hit = cached(signature))
        return QtFuture::makeReadyFuture(Image(std::move(*hit)));
    // Tells apart loads of one signature: if load 1 is purged and load 2 starts, load 1 finds
    // token 2 on finishing and leaves that entry alone.
    const quint64 token = ++m_nextToken;
    // The load forgets itself: no continuation to run on whichever thread finishes it.
    QFuture<Image> task
        = QtConcurrent::run(m_pool, handedOver([this, signature, token, load = std::move(load)]() -> Image {
              Image result = load ? load() : std::nullopt;
              if (result && !result->isNull())
                  store(signature, *result);
              // Taken only after the store; forgetting first would open a gap in which a request
              // finds neither the load nor its image.
              std::lock_guard forget(m_inFlightLock);
              // A purge or a later load may have replaced the entry; only this load's goes.
              if (const auto running = m_inFlight.constFind(signature);
                  running != m_inFlight.constEnd() && running->token == token)
                  m_inFlight.erase(running);
              return result;
          }));
    // The lock is still held, so even a load that is already done must wait to forget itself until
    // its entry is in. Otherwise the entry would stay behind for good.
    m_inFlight.insert(signature, { task, token });
    return task;
}

QFuture<BackgroundImageCache::Image> BackgroundImageCache::panoramaSlice(
    const BackgroundSignature::Url &file, QSizeF pixelSize, const PanoramaMath::SlicePlan &plan)
{
    // The path is copied because the load runs on the pool, possibly after `file` has gone.
    return image(BackgroundSignature::panoramaSlice(file, pixelSize, plan), [path = file.path, plan, pixelSize] {
        return PanoramaMath::sliceImage(QUrl::fromLocalFile(path), plan, pixelSize);
    });
}

void BackgroundImageCache::purge()
{
    {
        std::lock_guard lock(m_inFlightLock);
        m_inFlight.clear();
    }
    std::lock_guard lock(m_cacheLock);
    m_entries.clear();
    m_index.clear();
    m_cost = 0;
}

int BackgroundImageCache::cachedCount() const
{
    std::lock_guard lock(m_cacheLock);
    return static_cast<int>(m_entries.size());
}

qint64 BackgroundImageCache::cachedCost() const
{
    std::lock_guard lock(m_cacheLock);
    return m_cost;
}

std::optional<QImage> BackgroundImageCache::cached(const BackgroundSignature &signature)
{
    std::lock_guard lock(m_cacheLock);
    const auto found = m_index.constFind(signature);
    if (found == m_index.constEnd())
        return std::nullopt;
    // Splicing relinks the node without copying it, so the iterators held in m_index stay valid.
    m_entries.splice(m_entries.begin(), m_entries, *found);
    return (*found)->image;
}

void BackgroundImageCache::store(const BackgroundSignature &signature, const QImage &image)
{
    std::lock_guard lock(m_cacheLock);
    // An equal signature can already be here when a purge let two loads of it run; its cost must
    // come off before the entry is erased.
    if (const auto found = m_index.constFind(signature); found != m_index.constEnd()) {
        m_cost -= (*found)->cost;
        m_entries.erase(*found);
        m_index.erase(found);
    }
    const qint64 cost = signature.pixelCount();
    m_entries.push_front({ signature, image, cost });
    m_index.insert(signature, m_entries.begin());
    // With the default limit, 90,000,000 pixels stored over an older 80,000,000 make 170,000,000,
    // so the older entry goes and 90,000,000 stay.
    m_cost += cost;
    // The newest entry stays even when it alone is over the limit.
    while (m_entries.size() > 1 && (m_cost > m_costLimit || static_cast<int>(m_entries.size()) > m_countLimit)) {
        m_cost -= m_entries.back().cost;
        m_index.remove(m_entries.back().signature);
        m_entries.pop_back();
    }
}
