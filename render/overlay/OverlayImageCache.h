#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <list>
#include <mutex>
#include <optional>

// Decoded overlay pictures by their source's cache key, bounded by a count and a total
// cost (estimated bitmap bytes). Least recently used entries leave first. Thread-safe.
class OverlayImageCache
{
public:
    OverlayImageCache(int countLimit, qint64 totalCostLimit);

    [[nodiscard]] std::optional<QImage> object(const QString &key);
    void setObject(const QString &key, const QImage &image, qint64 cost);
    void removeAllObjects();
    [[nodiscard]] int count() const;
    [[nodiscard]] qint64 totalCost() const;

private:
    struct Entry {
        QString key;
        QImage image;
        qint64 cost = 0;
    };
    void evictLocked();

    mutable std::mutex m_lock;
    const int m_countLimit;
    const qint64 m_totalCostLimit;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    qint64 m_totalCost = 0;
};
