/*
 * The tests run a ThumbnailGenerationQueue on a hand-driven clock, so every delay can be checked
 * to the millisecond. The fixture fills a loader with templates A, B and C, and replaces the idle
 * check and the render call with callbacks that read idle and log name and time. A request passes
 * from enqueue through a first wait of 2 s and the idle sampling to the render, whose image ends
 * up in the cache. At most two templates are taken per pass.
 */
#include "model/templates/GlimmetTemplateLoader.h"
#include "platform/ManualScheduler.h"
#include "templates/ThumbnailCache.h"
#include "templates/ThumbnailGenerationQueue.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString fingerprintA = QStringLiteral("aaaaaaaaaaaaaaaa");

class ThumbnailQueueTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    ThumbnailCache cache { root.filePath("Cache") };
    GlimmetTemplateLoader loader;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    // Read anew at each idle sample, so a test can change the engine's state at any moment.
    bool idle = true;
    // Each render: the template's first artboard name and when it began.
    QStringList rendered;
    std::vector<Scheduler::TimePoint> renderedAt;
    std::shared_ptr<ThumbnailGenerationQueue> queue;

    void SetUp() override
    {
        ThumbnailGenerationQueue::Services services;
        services.scheduler = scheduler;
        // The loader and the cache are handed over as plain pointers. Both are declared before the
        // queue, so they are destroyed after the fixture lets go of it.
        services.loader = &loader;
        services.cache = &cache;
        services.isIdle = [this](RenderEngineAPI &) { return idle; };
        services.render = [this](const TemplateSnapshotEntry &entry, const std::shared_ptr<RenderEngineAPI> &,
                              int maxPixelSize, ThumbnailGenerationQueue::Done done) {
            EXPECT_EQ(maxPixelSize, 400);
            rendered << entry.snapshot.name;
            renderedAt.push_back(scheduler->now());
            QImage image(4, 8, QImage::Format_ARGB32);
            image.fill(Qt::red);
            // Answering at once makes a render take no scheduler time, so both templates of a pass
            // carry the same timestamp.
            done(image);
        };
        queue = std::make_shared<ThumbnailGenerationQueue>(services);
        queue->setEngine(engine);
        QHash<QString, TemplateSnapshotEntry> records;
        QHash<QString, QString> fingerprints;
        for (const char *id : { "A", "B", "C" }) {
            VXArtboardSnapshot snapshot;
            snapshot.name = QString::fromLatin1(id);
            records.insert(snapshot.name, { snapshot, { snapshot }, std::nullopt });
            // All three share a fingerprint; their cache keys still differ, because the id is part
            // of the key.
            fingerprints.insert(snapshot.name, fingerprintA);
        }
        loader.setRecords(records, fingerprints);
    }
};

} // namespace

TEST_F(ThumbnailQueueTest, ATemplateWaitsOnceAndOnlyWhenItsCurrentThumbnailIsMissing)
{
    queue->enqueue("A");
    queue->enqueue("A");
    // The loader has no record of this id, so the request is ignored rather than left waiting.
    queue->enqueue("unknown");
    EXPECT_EQ(queue->pendingTemplateIDs(), QStringList { "A" });
    cache.store(QImage(1, 1, QImage::Format_ARGB32), "B", fingerprintA);
    // B already has an image under its current fingerprint, so there is nothing to generate.
    queue->enqueue("B");
    EXPECT_EQ(queue->pendingTemplateIDs(), QStringList { "A" });
    // A changed template misses under its new fingerprint.
    cache.store(QImage(1, 1, QImage::Format_ARGB32), "C", QStringLiteral("cccccccccccccccc"));
    queue->enqueue("C");
    EXPECT_EQ(queue->pendingTemplateIDs(), (QStringList { "A", "C" }));
    // No time has passed yet: processing counts from the first accepted request, not from the
    // first render.
    EXPECT_TRUE(queue->isProcessing());
}

TEST_F(ThumbnailQueueTest, PassesRenderTwoTemplatesOnceTheEngineWasIdleTwice)
{
    const auto start = scheduler->now();
    for (const char *id : { "A", "B", "C" })
        queue->enqueue(id);
    // One millisecond short of the first wait, during which further requests can still join the
    // same pass.
    scheduler->advance(1999ms);
    EXPECT_TRUE(rendered.isEmpty());
    scheduler->advance(10s);
    EXPECT_EQ(rendered, (QStringList { "A", "B", "C" }));
    ASSERT_EQ(renderedAt.size(), 3u);
    // 2 s, two idle samples 0.25 s apart, 0.25 s after the second.
    EXPECT_EQ(renderedAt[0] - start, 2500ms);
    // A and B share the first pass. C is left for a second one.
    EXPECT_EQ(renderedAt[1], renderedAt[0]);
    // The first 500 ms are the gap between passes, the other 500 ms the two idle samples and the
    // short wait after them, so C renders 3.5 s after the start.
    EXPECT_EQ(renderedAt[2] - renderedAt[1], 500ms + 500ms);
    EXPECT_FALSE(queue->isProcessing());
    EXPECT_TRUE(cache.thumbnail("C", fingerprintA));
}

TEST_F(ThumbnailQueueTest, ABusyEngineDelaysAPassAtMostThirtySeconds)
{
    idle = false;
    const auto start = scheduler->now();
    queue->enqueue("A");
    // The pass begins at 2 s and may be held for 30 s more, so at 31 s a busy engine still blocks
    // it. The render then falls between 32 s and 32.5 s.
    scheduler->advance(31s);
    EXPECT_TRUE(rendered.isEmpty());
    scheduler->advance(2s);
    ASSERT_EQ(renderedAt.size(), 1u);
    EXPECT_GE(renderedAt[0] - start, 32s);
    EXPECT_LE(renderedAt[0] - start, 32s + 500ms);
}

TEST_F(ThumbnailQueueTest, PausesHoldEveryPassAndResumesGiveThemBack)
{
    // A resume without a matching pause must not push the depth below zero, or the next pause
    // would have no effect.
    queue->resume();
    EXPECT_EQ(queue->pauseDepth(), 0);
    queue->pause();
    queue->pause();
    queue->enqueue("A");
    EXPECT_TRUE(queue->isProcessing());
    scheduler->advance(10s);
    EXPECT_TRUE(rendered.isEmpty());
    // Pauses nest: with two of them open, a single resume still holds the queue.
    queue->resume();
    EXPECT_EQ(queue->pauseDepth(), 1);
    scheduler->advance(10s);
    EXPECT_TRUE(rendered.isEmpty());
    queue->resume();
    // One second is enough because the 2 s wait already ran out during the pause; just the idle
    // sampling is left.
    scheduler->advance(1s);
    EXPECT_EQ(rendered, QStringList { "A" });
    EXPECT_FALSE(queue->isProcessing());
}

TEST_F(ThumbnailQueueTest, EnqueueingWhilePausedStartsTheTaskWhichWaitsForTheResume)
{
    queue->pause();
    queue->enqueue("A");
    queue->stop(); // nothing waits any more: the task ends
    // The task ends although the pause is still in force, so an empty queue does not keep it
    // alive.
    scheduler->advance(3s);
    EXPECT_FALSE(queue->isProcessing());
    queue->enqueue("B");
    scheduler->advance(1s);
    EXPECT_TRUE(queue->isProcessing());
    queue->resume();
    // Covers the 2 s wait and the sampling for B. A was dropped by the stop and must not come
    // back.
    scheduler->advance(5s);
    EXPECT_EQ(rendered, QStringList { "B" });
}

TEST_F(ThumbnailQueueTest, WithoutAnEngineRequestsAreDroppedTwoPerPass)
{
    queue->setEngine(nullptr);
    for (const char *id : { "A", "B", "C" })
        queue->enqueue(id);
    // Without an engine there is nothing to sample, so the first pass drops A and B right at 2 s,
    // and C follows one 500 ms gap later.
    scheduler->advance(2s);
    EXPECT_EQ(queue->pendingTemplateIDs(), QStringList { "C" });
    scheduler->advance(500ms);
    EXPECT_TRUE(queue->pendingTemplateIDs().isEmpty());
    EXPECT_FALSE(queue->isProcessing());
    EXPECT_TRUE(rendered.isEmpty());
    EXPECT_FALSE(cache.hasThumbnail("A", fingerprintA));
}

TEST_F(ThumbnailQueueTest, ABrokenCachedThumbnailIsRenderedAgain)
{
    cache.store(QImage(8, 8, QImage::Format_ARGB32), "A", fingerprintA);
    cache.purgeMemory();
    const QString path = cache.filePath("A-" + fingerprintA);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // 20 bytes are too few for a PNG image, yet the file still exists.
    file.resize(20);
    file.close();
    // Enqueueing goes by the file's existence, not its content, so the broken file still counts as
    // a hit and nothing is queued.
    queue->enqueue("A");
    EXPECT_TRUE(queue->pendingTemplateIDs().isEmpty());
    // The card's lookup finds the file broken: it goes, and the template renders again.
    EXPECT_FALSE(cache.thumbnail("A", fingerprintA));
    queue->enqueue("A");
    scheduler->advance(3s);
    EXPECT_EQ(rendered, QStringList { "A" });
    const auto healed = cache.thumbnail("A", fingerprintA);
    ASSERT_TRUE(healed);
    // The damaged image was 8 x 8 and the fake renders 4 x 8, so this size proves a new render.
    EXPECT_EQ(healed->size(), QSize(4, 8));
    EXPECT_GT(QFile(path).size(), 20);
}
