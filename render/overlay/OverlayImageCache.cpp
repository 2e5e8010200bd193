/*
 * Keeps pictures in a list ordered by use, with a hash from key to list position. Both change
 * together under m_lock, and m_totalCost stays the sum of the listed costs.
 */
#include "render/overlay/OverlayImageCache.h"

OverlayImageCache::OverlayImageCache(int countLimit, qint64 totalCostLimit)
    : m_countLimit(countLimit)
    , m_totalCostLimit(totalCostLimit)
{
}

std::optional<QImage> OverlayImageCache::object(const QString &key)
{
    const std::lock_guard guard(m_lock);
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd())
        return std::nullopt;
    // Splicing moves the node without invalidating its iterator, so m_index needs no change.
    m_entries.splice(m_entries.begin(), m_entries, *found);
    return m_entries.front().image;
}

void OverlayImageCache::setObject(const QString &key, const QImage &image, qint64 cost)
{
    const std::lock_guard guard(m_lock);
    if (const auto found = m_index.constFind(key); found != m_index.constEnd()) {
        m_totalCost -= (*found)->cost;
        m_entries.erase(*found);
        m_index.remove(key);
    }
    m_entries.push_front({ key, image, cost });
    m_index.insert(key, m_entries.begin());
    m_totalCost += cost;
    // Runs after the insertion, so a picture costing more than the whole limit is itself evicted,
    // after everything older.
    evictLocked();
}

void OverlayImageCache::removeAllObjects()
{
    const std::lock_guard guard(m_lock);
    m_entries.clear();
    m_index.clear();
    m_totalCost = 0;
}

int OverlayImageCache::count() const
{
    const std::lock_guard guard(m_lock);
    return int(m_entries.size());
}

qint64 OverlayImageCache::totalCost() const
{
    const std::lock_guard guard(m_lock);
    return m_totalCost;
}

// The caller must already hold m_lock, which is not recursive.
void OverlayImageCache::evictLocked()
{
    while (!m_entries.empty() && (int(m_entries.size()) > m_countLimit || m_totalCost > m_totalCostLimit)) {
        m_totalCost -= m_entries.back().cost;
        // The key lives in the entry, so the index is cleared before the entry goes.
        m_index.remove(m_entries.back().key);
        m_entries.pop_back();
    }
}
