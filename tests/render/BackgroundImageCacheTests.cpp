/*
 * Tests the cache's key and then the cache itself: equal requests in flight share one load, good
 * results are kept, failures are not, and entries leave by last use once a limit is passed. The
 * loads run on a local thread pool. GatedLoad holds a load inside its worker, so a test waits on
 * `started`, acts while the load is in flight, then releases `gate`; one permit lets one load
 * finish.
 */
#include "render/board/BackgroundImageCache.h"

#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>

namespace {

BackgroundSignature signature(const QString &path, double width = 100, double height = 50)
{
    // The fixed date, file size and slice key make two calls with equal arguments give equal keys.
    return { BackgroundSignature::Url { path, QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC), 42 }, width, height,
        "fill", false, "pano:1/2@0|50x100" };
}

QImage picture(QRgb color)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A load that waits until the test lets it finish, counting its calls.
struct GatedLoad {
    std::shared_ptr<QSemaphore> started = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::optional<QImage> result = picture(qRgb(1, 2, 3));

    BackgroundImageCache::Load load() const
    {
        // Captures copies: the semaphores and the counter stay shared by the callables made here,
        // but `result` is frozen, so a test must set it before calling load().
        return [started = started, gate = gate, calls = calls, result = result] {
            ++*calls;
            started->release();
            gate->acquire();
            return result;
        };
    }
};

} // namespace

TEST(BackgroundSignature, ComparesAndHashesMemberwise)
{
    const auto base = signature("/a.png");
    // -0.0 and 0.0 are equal as doubles but differ in their bits, so a hash over raw bytes would
    // break the rule that equal keys hash alike.
    auto negativeZero = signature("/a.png", -0.0, 50);
    auto positiveZero = signature("/a.png", 0.0, 50);
    EXPECT_EQ(negativeZero, positiveZero);
    EXPECT_EQ(qHash(negativeZero), qHash(positiveZero));

    auto noDate = base;
    std::get<BackgroundSignature::Url>(noDate.source).modDate.reset();
    auto otherSize = signature("/a.png", 200, 50);
    auto otherSlice = base;
    otherSlice.autoPanoramaKey = "pano:2/2@52|48x100";
    auto touched = base;
    std::get<BackgroundSignature::Url>(touched.source).fileSize = 43;
    auto asset = base;
    asset.source = BackgroundSignature::Asset { "/a.png" };
    for (const auto &other : { noDate, otherSize, otherSlice, touched, asset })
        EXPECT_NE(base, other);
    EXPECT_EQ(base.pixelCount(), 5000);
}

TEST(BackgroundImageCache, ConcurrentEqualRequestsShareOneLoad)
{
    QThreadPool pool;
    BackgroundImageCache cache(1'000'000, 16, &pool);
    GatedLoad gated;
    auto first = cache.image(signature("/a.png"), gated.load());
    // Waits until the first load is running, so the second request is sure to arrive while it is
    // in flight.
    gated.started->acquire();
    auto second = cache.image(signature("/a.png"), gated.load());
    // Two permits, although one load takes one: a second load would then finish and show up in the
    // count instead of blocking the test.
    gated.gate->release(2);
    EXPECT_EQ(first.result(), second.result());
    ASSERT_TRUE(first.result());
    EXPECT_EQ(*gated.calls, 1);

    // Later requests come from the table without loading.
    auto third = cache.image(signature("/a.png"), gated.load());
    EXPECT_TRUE(third.isFinished());
    EXPECT_EQ(third.result(), first.result());
    EXPECT_EQ(*gated.calls, 1);

    // Another size or slice of the same file is another entry.
    auto other = cache.image(signature("/a.png", 200, 50), gated.load());
    gated.gate->release();
    other.waitForFinished();
    EXPECT_EQ(*gated.calls, 2);
}

TEST(BackgroundImageCache, APurgeDuringALoadStillDelivers)
{
    QThreadPool pool;
    BackgroundImageCache cache(1'000'000, 16, &pool);
    GatedLoad gated;
    auto waiting = cache.image(signature("/a.png"), gated.load());
    gated.started->acquire();
    // The load is held at the gate, so the table is emptied before the image has been stored.
    cache.purge();
    gated.gate->release();
    ASSERT_TRUE(waiting.result());
    EXPECT_EQ(waiting.result()->pixel(0, 0), qRgb(1, 2, 3));
    // The finished load stored its image in the emptied table.
    EXPECT_EQ(cache.cachedCount(), 1);
    auto again = cache.image(signature("/a.png"), gated.load());
    EXPECT_TRUE(again.result());
    EXPECT_EQ(*gated.calls, 1);
}

TEST(BackgroundImageCache, FailedLoadsAreNotCached)
{
    QThreadPool pool;
    BackgroundImageCache cache(1'000'000, 16, &pool);
    GatedLoad gated;
    gated.result = std::nullopt;
    auto first = cache.image(signature("/a.png"), gated.load());
    gated.started->acquire();
    auto joined = cache.image(signature("/a.png"), gated.load());
    gated.gate->release();
    EXPECT_EQ(first.result(), std::nullopt);
    EXPECT_EQ(joined.result(), std::nullopt);
    // The failure left no entry, so the next request loads again and needs its own permit, given
    // ahead because result() blocks.
    gated.gate->release();
    EXPECT_EQ(cache.image(signature("/a.png"), gated.load()).result(), std::nullopt);
    EXPECT_EQ(*gated.calls, 2);
    EXPECT_EQ(cache.cachedCount(), 0);
}

TEST(BackgroundImageCache, EvictsTheLeastRecentlyUsedPastItsLimits)
{
    QThreadPool pool;
    // Waits for each result, so the entries are stored and used in call order.
    const auto fill = [&](BackgroundImageCache &cache, const QString &path, double w, double h) {
        return cache.image(signature(path, w, h), [] { return std::optional(picture(qRgb(9, 9, 9))); }).result();
    };
    // Cost is the key's width times height, not the size of the 4 by 4 picture.
    BackgroundImageCache byCost(10'000, 100, &pool);
    fill(byCost, "/a", 100, 40); // 4,000 pixels
    fill(byCost, "/b", 100, 40);
    fill(byCost, "/a", 100, 40); // touches a
    fill(byCost, "/c", 100, 40); // 12,000 > 10,000: b goes
    EXPECT_EQ(byCost.cachedCount(), 2);
    EXPECT_EQ(byCost.cachedCost(), 8000);
    std::atomic<int> loads = 0;
    const auto counting = [&](const QString &path) {
        return byCost.image(signature(path, 100, 40), [&] {
            ++loads;
            return std::optional(picture(qRgb(1, 1, 1)));
        });
    };
    // Asks for /a before /b, since reloading /b passes the limit again and evicts another entry.
    counting("/a").waitForFinished();
    EXPECT_EQ(loads, 0);
    counting("/b").waitForFinished();
    EXPECT_EQ(loads, 1);

    // Three entries of 100 pixels stay far below the cost limit, so the eviction comes from the
    // count limit.
    BackgroundImageCache byCount(1'000'000, 2, &pool);
    for (const char *path : { "/a", "/b", "/c" })
        fill(byCount, path, 10, 10);
    EXPECT_EQ(byCount.cachedCount(), 2);
}
