#pragma once

#include "render/board/BackgroundSignature.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <functional>
#include <list>
#include <mutex>
#include <optional>

class QThreadPool;

// The process-wide store of decoded background images (panorama slices above all),
// shared by the canvas and the export. Finished images live in a least-recently-used
// table bounded by pixels and by count; concurrent requests for one signature share
// one load. Callable from any thread.
class BackgroundImageCache
{
public:
    using Image = std::optional<QImage>;
    // Makes the image; runs on the cache's thread pool.
    using Load = std::function<Image()>;

    static constexpr qint64 defaultCostLimit = 150'000'000;
    static constexpr int defaultCountLimit = 256;

    explicit BackgroundImageCache(
        qint64 costLimit = defaultCostLimit, int countLimit = defaultCountLimit, QThreadPool *pool = nullptr);
    BackgroundImageCache(const BackgroundImageCache &) = delete;
    BackgroundImageCache &operator=(const BackgroundImageCache &) = delete;

    static BackgroundImageCache &shared();

    // The cached image, the load under way for an equal signature, or a new load. A load
    // that gives nothing is not cached, so the next request loads again.
    QFuture<Image> image(const BackgroundSignature &signature, Load load);
    // A board's slice of the panorama picture `file` at `pixelSize`
    // (PanoramaMath::sliceImage), so one cut serves the canvas and the export.
    QFuture<Image> panoramaSlice(
        const BackgroundSignature::Url &file, QSizeF pixelSize, const PanoramaMath::SlicePlan &plan);
    // Empties the table and forgets the loads under way; they still finish, deliver
    // their image to whoever waits and store it.
    void purge();

    [[nodiscard]] int cachedCount() const;
    [[nodiscard]] qint64 cachedCost() const;

private:
    struct Entry {
        BackgroundSignature signature;
        QImage image;
        qint64 cost = 0;
    };

    std::optional<QImage> cached(const BackgroundSignature &signature);
    void store(const BackgroundSignature &signature, const QImage &image);

    const qint64 m_costLimit;
    const int m_countLimit;
    QThreadPool *m_pool;

    mutable std::mutex m_cacheLock;
    std::list<Entry> m_entries; // most recently used first
    QHash<BackgroundSignature, std::list<Entry>::iterator> m_index;
    qint64 m_cost = 0;

    struct Running {
        QFuture<Image> future;
        quint64 token = 0;
    };
    std::mutex m_inFlightLock;
    QHash<BackgroundSignature, Running> m_inFlight;
    quint64 m_nextToken = 0;
};
