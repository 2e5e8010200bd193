#include "ExportRunSupport.h"
#include "model/core/VXTextBlock.h"
#include "platform/MainThread.h"
#include "platform/PlatformServices.h"
#include "platform/UserDefaults.h"
#include "render/RenderServices.h"
#include "render/board/BackgroundImageCache.h"
#include "render/board/CompositeRequest.h"
#include "render/core/LiveExportError.h"
#include "render/core/RenderingUnavailable.h"
#include "render/export/ExportFileWriter.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QSize exportRunPhone(120, 260);
const QSize tablet(200, 150);

// A composite runner's answer: a white picture of the frame's size, on the next turn.
void resumeWhiteLater(QSize size, const std::function<void(std::optional<QImage>)> &resume)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [size, resume] {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        resume(image);
    });
}

} // namespace

TEST_F(ExportRunTest, ProgressFollowsTheChunksAndTheResultFollowsTheRequest)
{
    const auto a = artboard(QStringLiteral("A"), exportRunPhone);
    const auto b = artboard(QStringLiteral("B"), tablet);
    const auto c = artboard(QStringLiteral("C"), exportRunPhone);
    QList<ExportProgress> reports;
    QList<std::pair<QString, AppAnalytics::Properties>> events;
    const ScopedServices<PlatformServices> analytics([&](PlatformServices &services) {
        services.analyticsRecorder = [&](const QString &event, const AppAnalytics::Properties &properties) {
            events.append({ event, properties });
        };
    });
    QList<std::pair<int, QString>> completions;
    const ScopedServices<RenderServices> notifications([&](RenderServices &services) {
        services.postExportComplete = [&](int fileCount, const QString &folder) {
            completions.append({ fileCount, folder });
        };
    });
    UserDefaults::standard().setValue(QStringLiteral("analytics.firstExportCompleted"), false);

    VXLiveExportPipeline::ExportOptions options;
    options.progress = [&](const ExportProgress &progress) { reports << progress; };
    options.languageCode = QStringLiteral("en");
    options.notifyOnCompletion = true;
    const auto outcome = runExport({ a, b, c }, options);

    ASSERT_TRUE(outcome.value) << describeError(outcome.error);
    // A and C share a chunk and render first; the result still follows the request.
    const QList<ExportProgress> expected { { 0, 3, "A" }, { 1, 3, "C" }, { 2, 3, "B" }, { 3, 3, "Done" } };
    EXPECT_EQ(reports, expected);
    ASSERT_EQ(outcome.value->size(), 3);
    const QStringList fileNames { QFileInfo(outcome.value->at(0)).fileName(),
        QFileInfo(outcome.value->at(1)).fileName(), QFileInfo(outcome.value->at(2)).fileName() };
    EXPECT_EQ(fileNames, (QStringList { "en-1-A.png", "en-1-B.png", "en-1-C.png" }));
    EXPECT_EQ(QImageReader(outcome.value->at(1)).size(), tablet);

    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].first, QStringLiteral("Export.completed"));
    EXPECT_EQ(events[0].second.value(QStringLiteral("artboard_count")), QStringLiteral("3"));
    EXPECT_EQ(events[0].second.value(QStringLiteral("destination")), QStringLiteral("local"));
    EXPECT_EQ(events[1].first, QStringLiteral("first_export_completed"));
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("analytics.firstExportCompleted")));
    EXPECT_EQ(completions, (QList<std::pair<int, QString>> { { 3, folder.path() } }));

    EXPECT_TRUE(isRegistered(a->id())) << "off-canvas boards stay registered";
    EXPECT_TRUE(engine->artboardImageStore().image(a->id()).isNull()) << "without their export image";
}

TEST_F(ExportRunTest, EachFileIsWrittenOffTheMainThreadAsABatchThreadWhileTheNextBoardIsComposed)
{
    const auto a = artboard(QStringLiteral("A"), exportRunPhone);
    const auto b = artboard(QStringLiteral("B"), tablet);
    const auto c = artboard(QStringLiteral("C"), exportRunPhone);
    std::mutex lock;
    QStringList log;
    // Every board reported so far: a write held until one is reported may look only after the next.
    QSet<QString> reported;
    bool writtenOnMain = false;
    bool writtenUnlikeABatchThread = false;
    const int mainNice = getpriority(PRIO_PROCESS, id_t(getpid()));
    const auto record = [&](const QString &entry) {
        const std::lock_guard guard(lock);
        log << entry;
    };
    // A and C (one chunk) are written before B. A's write ends only once C is under
    // way, which it can be only while the write runs elsewhere. B, of the next chunk, may
    // be drawn while C is written.
    const QHash<QString, QString> heldUntil { { "en-1-A.png", "C" } };
    engine->liveExport()->writeImage = [&](const QImage &, const QString &path, bool) {
        const QString name = QFileInfo(path).fileName();
        const QString until = heldUntil.value(name);
        {
            const std::lock_guard guard(lock);
            writtenOnMain = writtenOnMain || isMainThread();
            // Encoding a board must leave the core to the window's thread when it wakes, and
            // keep its share of a machine that other programs also keep busy.
            writtenUnlikeABatchThread = writtenUnlikeABatchThread
                || getpriority(PRIO_PROCESS, id_t(gettid())) != mainNice || sched_getscheduler(0) != SCHED_BATCH;
        }
        for (int i = 0; i < 20'000 && !until.isEmpty(); ++i) {
            {
                const std::lock_guard guard(lock);
                if (reported.contains(until))
                    break;
            }
            QThread::usleep(500);
        }
        record("wrote " + name);
    };
    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = QStringLiteral("en");
    options.progress = [&](const ExportProgress &progress) {
        record(progress.currentArtboardName);
        const std::lock_guard guard(lock);
        reported.insert(progress.currentArtboardName);
    };
    const auto outcome = runExport({ a, b, c }, options);

    ASSERT_TRUE(outcome.value) << describeError(outcome.error);
    EXPECT_FALSE(writtenOnMain);
    EXPECT_FALSE(writtenUnlikeABatchThread);
    ASSERT_EQ(log.size(), 7) << log.join(", ").toStdString();
    EXPECT_EQ(log.mid(0, 2), (QStringList { "A", "C" }));
    EXPECT_LT(log.indexOf("C"), log.indexOf("wrote en-1-A.png")) << log.join(", ").toStdString();
    EXPECT_EQ(log.last(), "Done");
    EXPECT_LT(log.indexOf("B"), log.indexOf("wrote en-1-B.png")) << log.join(", ").toStdString();
    EXPECT_NE(log.indexOf("wrote en-1-C.png"), -1);
    ASSERT_EQ(outcome.value->size(), 3);
    EXPECT_EQ(QFileInfo(outcome.value->at(1)).fileName(), QStringLiteral("en-1-B.png"));
}

// The writer's queue holds a fixed number of files and writes one or two at once: a run
// waiting for room goes on only once a write has ended, however slow the writes are;
// after a failed write no other starts, those running end, and the error is told.
TEST(ExportFileWriterQueue, RoomComesOnlyWhenAWriteEndsAndAFailureStartsNoOther)
{
    struct Case {
        int atOnce;
        // The write let go to make room once "c", which fails, is queued.
        int freesRoom;
        QStringList order;
    };
    for (const Case &test : { Case { 1, 1, { "a", "b", "c" } }, Case { 2, 2, { "a", "c", "b" } } }) {
        SCOPED_TRACE(test.atOnce);
        ExportFileWriter writer(2, test.atOnce);
        std::mutex lock;
        QStringList order;
        std::array<std::atomic<bool>, 4> released {};
        std::atomic<int> running = 0;
        std::atomic<int> mostAtOnce = 0;
        const auto write = [&](int index, bool fails) {
            return [&, index, fails] {
                const int now = ++running;
                for (int most = mostAtOnce.load(); now > most && !mostAtOnce.compare_exchange_weak(most, now);) { }
                const QDeadlineTimer deadline(TestSupport::hangBound);
                // Held until the test lets the write go.
                while (!released.at(size_t(index)) && !deadline.hasExpired())
                    QThread::usleep(200);
                {
                    const std::lock_guard guard(lock);
                    order << QString(QChar(u'a' + index));
                }
                --running;
                if (fails)
                    throw ExportFileError(QStringLiteral("PNG"), 21, QStringLiteral("Failed to write PNG"));
            };
        };
        writer.start(write(0, false));
        RunOutcome<bool> second;
        auto waitSecond = collect(writer.room(), second);
        ASSERT_TRUE(second.done) << "one file in the queue leaves room";
        writer.start(write(1, false));
        EXPECT_EQ(writer.queued(), 2);
        RunOutcome<bool> third;
        auto waitThird = collect(writer.room(), third);
        EXPECT_FALSE(TestSupport::spinUntil([&] { return third.done; }, 200)) << "a full queue holds the run up";
        released[0] = true;
        ASSERT_TRUE(TestSupport::spinUntil([&] { return third.done; }));
        EXPECT_TRUE(third.value);
        writer.start(write(2, true));
        RunOutcome<bool> fourth;
        auto waitFourth = collect(writer.room(), fourth);
        released.at(size_t(test.freesRoom)) = true;
        ASSERT_TRUE(TestSupport::spinUntil([&] { return fourth.done; }));
        writer.start(write(3, false));
        for (auto &write : released)
            write = true;
        RunOutcome<bool> all;
        auto waitAll = collect(writer.finished(), all);
        ASSERT_TRUE(TestSupport::spinUntil([&] { return all.done; }));
        EXPECT_TRUE(thrownAs<ExportFileError>(all.error)) << "the failure is told";
        const std::lock_guard guard(lock);
        EXPECT_EQ(order, test.order) << "nothing started after the failed one";
        EXPECT_EQ(mostAtOnce, test.atOnce);
    }
}

// Several files are written at once: A fails while the others are written, their writes
// end before the run does, and the board after them is never started.
TEST_F(ExportRunTest, AFailedWriteEndsTheRunWithItsErrorAfterTheFilesInFlight)
{
    constexpr int atOnce = VXLiveExportPipeline::writesAtOnce;
    static_assert(atOnce > 1 && atOnce <= VXLiveExportPipeline::writerQueueLength);
    QList<std::shared_ptr<VXArtboard>> boards;
    QStringList inFlight;
    for (int i = 0; i <= atOnce; ++i) {
        const QString name(QChar(u'A' + i));
        boards << artboard(name, exportRunPhone);
        if (i < atOnce)
            inFlight << QStringLiteral("base-1-%1.png").arg(name);
    }
    std::mutex lock;
    QStringList started;
    std::atomic<bool> failed = false;
    std::atomic<int> inFlightEnded = 0;
    engine->liveExport()->writeImage = [&](const QImage &, const QString &path, bool) {
        const QString name = QFileInfo(path).fileName();
        {
            const std::lock_guard guard(lock);
            started << name;
        }
        const QDeadlineTimer deadline(TestSupport::hangBound);
        if (name == QStringLiteral("base-1-A.png")) {
            while (!deadline.hasExpired()) {
                {
                    const std::lock_guard guard(lock);
                    if (started.size() == atOnce)
                        break;
                }
                QThread::usleep(200);
            }
            failed = true;
            throw ExportFileError(QStringLiteral("PNG"), 21, QStringLiteral("Failed to write PNG"));
        }
        while (!failed && !deadline.hasExpired())
            QThread::usleep(200);
        // Long enough after the failure for a run that did not wait for this write to end first.
        QThread::msleep(50);
        ++inFlightEnded;
    };
    const auto outcome = runExport(boards, {});

    const auto error = thrownAs<ExportFileError>(outcome.error);
    ASSERT_TRUE(error) << describeError(outcome.error);
    EXPECT_EQ(error->code(), 21);
    EXPECT_EQ(inFlightEnded, atOnce - 1) << "the run ends after the files in flight";
    const std::lock_guard guard(lock);
    // The threads may begin in any order.
    started.sort();
    EXPECT_EQ(started, inFlight) << "no file is started after a failed one";
}

TEST_F(ExportRunTest, ABoardThatNeverSettlesFailsWithSettleTimeoutAndGivesTheGateBack)
{
    const auto a = artboard(QStringLiteral("Stuck"), exportRunPhone);
    gpuStalled = true;
    bool reported = false;
    VXLiveExportPipeline::ExportOptions options;
    options.progress = [&](const ExportProgress &) { reported = true; };
    const auto outcome = runExport({ a }, options);

    const auto error = thrownAs<LiveExportError>(outcome.error);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, LiveExportError::settleTimeout(QStringLiteral("Stuck")));
    EXPECT_FALSE(reported) << "no board began, no Done";
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(isRegistered(a->id())) << "the run's board stays registered";
    EXPECT_TRUE(engine->artboardImageStore().image(a->id()).isNull());
}

// A pass that waits for a core keeps its threads runnable: it is slow, not stuck, and the
// export waits for it however long the machine keeps it waiting. A pass whose threads do
// nothing for the whole bound fails, saying so.
TEST_F(ExportRunTest, AStarvedPassSettlesAndOnlyAPassThatDoesNothingTimesOut)
{
    const double bound = VXLiveExportPipeline::settleTimeout;
    struct Case {
        const char *name;
        bool runnable;
    };
    for (const Case &c : { Case { "Starved", true }, Case { "Stuck", false } }) {
        SCOPED_TRACE(c.name);
        const auto a = artboard(QString::fromLatin1(c.name), exportRunPhone);
        gpuStalled = true;
        const double start = clockSeconds();
        drawingProgress = [&, runnable = c.runnable] {
            const double since = runnable ? clockSeconds() - start : 0;
            return RunnableTime({ { 1, std::uint64_t(since * 1e9) } });
        };
        // Held back for three bounds, then drawn.
        onTick = [&] { gpuStalled = gpuStalled && clockSeconds() - start < 3 * bound; };
        const auto outcome = runExport({ a }, {});
        onTick = nullptr;
        if (c.runnable) {
            ASSERT_TRUE(outcome.value) << describeError(outcome.error);
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { "base-1-Starved.png" });
            EXPECT_GE(clockSeconds() - start, 3 * bound);
        } else {
            const auto error = thrownAs<LiveExportError>(outcome.error);
            ASSERT_TRUE(error) << describeError(outcome.error);
            EXPECT_EQ(*error, LiveExportError::settleTimeout(QStringLiteral("Stuck")));
            EXPECT_TRUE(error->description().contains(QStringLiteral("made no progress")))
                << error->description().toStdString();
            EXPECT_LT(clockSeconds() - start, 2 * bound);
        }
    }
}

TEST_F(ExportRunTest, ABoardIsWrittenOnceItHasSettledWhileTheNextStillDraws)
{
    const auto a = artboard(QStringLiteral("A"), exportRunPhone);
    const auto b = artboard(QStringLiteral("B"), exportRunPhone);
    stalledBoard = b->id();
    QStringList reported;
    VXLiveExportPipeline::ExportOptions options;
    options.progress = [&](const ExportProgress &progress) { reported << progress.currentArtboardName; };
    const auto outcome = runExport({ a, b }, options);

    const auto error = thrownAs<LiveExportError>(outcome.error);
    ASSERT_TRUE(error) << describeError(outcome.error);
    EXPECT_EQ(*error, LiveExportError::settleTimeout(QStringLiteral("B"))) << describeError(outcome.error);
    EXPECT_EQ(reported, QStringList { "A" }) << "B never began";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { "base-1-A.png" });
}

TEST_F(ExportRunTest, WithoutAnOpenGLContextAnExportFailsAtOnceSayingSo)
{
    const auto a = artboard(QStringLiteral("Undrawable"), exportRunPhone);
    noContext = true;
    int told = 0;
    const Cancellable telling = RenderingUnavailable::observe(core.get(), [&] { ++told; });
    const Clock::TimePoint start = clock->now();
    const auto outcome = runExport({ a }, {});

    const auto error = thrownAs<LiveExportError>(outcome.error);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, LiveExportError::renderingUnavailable());
    EXPECT_LT(Clock::seconds(clock->now() - start), 1) << "not after the settle allowance";
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    const auto again = runExport({ artboard(QStringLiteral("Also undrawable"), exportRunPhone) }, {});
    EXPECT_TRUE(thrownAs<LiveExportError>(again.error));
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 1) << "the windows hear of it once per engine";
}

TEST_F(ExportRunTest, CancellingDuringTheSettleThrowsAndReleasesTheGateAndTheResume)
{
    const auto a = artboard(QStringLiteral("Slow"), exportRunPhone);
    gpuStalled = true;
    VXLiveExportPipeline::ExportOptions options;
    options.scale = 0.5;
    int ticks = 0;
    onTick = [&, token = options.cancellation]() mutable {
        if (++ticks == 3)
            token.cancel();
    };
    const auto outcome = runExport({ a }, options);

    EXPECT_TRUE(thrownAs<CancellationError>(outcome.error));
    EXPECT_LT(ticks, 100) << "the wait ended at the cancellation, not at its time-out";
    ASSERT_TRUE(spinUntil([] { return !VXRenderExporter::sessionGate().isHeld(); }));
    EXPECT_EQ(engine->temporaryResumeCount(), 0);
    const double override = core->withState(
        [&](RenderEngineState &state) { return state.registered.value(a->id())->renderScaleOverride; });
    EXPECT_EQ(override, 1) << "the chunk was restored";
}

TEST_F(ExportRunTest, AnExportCancelledWhileQueuedOwnsNothing)
{
    RunOutcome<bool> holder;
    auto hold = collect(VXRenderExporter::sessionGate().acquire(), holder);
    ASSERT_TRUE(holder.done);

    VXLiveExportPipeline::ExportOptions options;
    RunOutcome<QStringList> outcome;
    auto runner = collect(engine->liveExport()->exportArtboards(
                              { artboard(QStringLiteral("A"), exportRunPhone) }, folder.path(), options),
        outcome);
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.done) << "queued behind the holder";
    options.cancellation.cancel();
    ASSERT_TRUE(spinUntil([&] { return outcome.done; }));
    EXPECT_TRUE(thrownAs<CancellationError>(outcome.error));
    EXPECT_EQ(engine->temporaryResumeCount(), 0) << "no resume was begun";
    EXPECT_TRUE(VXRenderExporter::sessionGate().isHeld()) << "still the holder's";
    VXRenderExporter::sessionGate().release();
}

TEST_F(ExportRunTest, AnEngineThatIsGoneFailsAtOnce)
{
    auto pipeline = std::make_shared<VXLiveExportPipeline>(
        std::weak_ptr<RenderEngineCore>(), std::make_shared<VXRenderExporter>());
    RunOutcome<QStringList> outcome;
    auto runner = collect(pipeline->exportArtboards({}, folder.path(), {}), outcome);
    ASSERT_TRUE(outcome.done);
    EXPECT_EQ(thrownAs<LiveExportError>(outcome.error), LiveExportError::coreUnavailable());
    EXPECT_FALSE(VXRenderExporter::sessionGate().isHeld());

    // A caller that takes errors as std::exception, as QCoro's then() does, gets the typed error.
    std::optional<QString> seen;
    auto run = pipeline->exportArtboards({}, folder.path(), {});
    auto handled = run.then([](const QStringList &) {},
        [&](const std::exception &error) {
            const auto *typed = dynamic_cast<const LiveExportError *>(&error);
            seen = typed ? typed->description() : QString::fromUtf8(error.what());
        });
    EXPECT_EQ(seen, LiveExportError::coreUnavailable().description());
}

TEST_F(ExportRunTest, CancellingAfterTheFirstChunkKeepsItsFilesAndRestoresTheSecond)
{
    const auto a = artboard(QStringLiteral("A"), exportRunPhone);
    const auto b = artboard(QStringLiteral("B"), tablet);
    const auto c = artboard(QStringLiteral("C"), exportRunPhone);
    VXLiveExportPipeline::ExportOptions options;
    options.scale = 0.5;
    options.progress = [token = options.cancellation](const ExportProgress &progress) mutable {
        if (progress.currentArtboardName == QStringLiteral("C"))
            token.cancel();
    };
    const auto outcome = runExport({ a, b, c }, options);

    EXPECT_TRUE(thrownAs<CancellationError>(outcome.error));
    QStringList written = QDir(folder.path()).entryList(QDir::Files);
    written.sort();
    EXPECT_EQ(written, (QStringList { "base-1-A.png", "base-1-C.png" })) << "the first chunk's files stay";
    const double override = core->withState(
        [&](RenderEngineState &state) { return state.registered.value(b->id())->renderScaleOverride; });
    EXPECT_EQ(override, 1) << "the second chunk was prepared and restored";
}

TEST_F(ExportRunTest, ASecondExportWaitsForTheFirstToEnd)
{
    QStringList log;
    auto logging = [&log](const QString &run) {
        return [&log, run](const ExportProgress &progress) { log << run + ":" + progress.currentArtboardName; };
    };
    VXLiveExportPipeline::ExportOptions first;
    first.progress = logging(QStringLiteral("1"));
    first.prefix = QStringLiteral("first");
    VXLiveExportPipeline::ExportOptions second;
    second.progress = logging(QStringLiteral("2"));
    second.prefix = QStringLiteral("second");
    RunOutcome<QStringList> one;
    RunOutcome<QStringList> two;
    auto runOne = collect(engine->liveExport()->exportArtboards(
                              { artboard(QStringLiteral("A"), exportRunPhone), artboard(QStringLiteral("B"), tablet) },
                              folder.path(), first),
        one);
    auto runTwo = collect(
        engine->liveExport()->exportArtboards({ artboard(QStringLiteral("C"), exportRunPhone) }, folder.path(), second),
        two);
    ASSERT_TRUE(spinUntil([&] { return one.done && two.done; }));
    ASSERT_TRUE(one.value);
    ASSERT_TRUE(two.value);
    EXPECT_EQ(log, (QStringList { "1:A", "1:B", "1:Done", "2:C", "2:Done" }));
}

TEST_F(ExportRunTest, AStaleFirstComposeIsReSettledAndComposedAgain)
{
    const auto a = artboard(QStringLiteral("A"), exportRunPhone);
    int staleLeft = 0;
    int composedAfterStart = 0;
    core->setCompositeRunner([&](CompositeRequest request, std::function<void(std::optional<QImage>)> resume) {
        if (request.artboardID == a->id() && staleLeft > 0) {
            --staleLeft;
            // A newer readback arrives while the export composites the board.
            core->withState([&](RenderEngineState &state) {
                auto &texture = state.registered.value(a->id())->readbackTexture;
                texture = std::make_shared<ReadbackTexture>(*texture);
            });
        }
        if (request.artboardID == a->id())
            ++composedAfterStart;
        resumeWhiteLater(request.texture.size(), resume);
    });
    VXLiveExportPipeline::ExportOptions options;
    options.includeTextAndImages = false;
    options.progress = [&](const ExportProgress &progress) {
        if (progress.currentArtboardName == QStringLiteral("A")) {
            staleLeft = 1;
            composedAfterStart = 0;
        }
    };
    const auto outcome = runExport({ a }, options);

    ASSERT_TRUE(outcome.value) << describeError(outcome.error);
    EXPECT_EQ(QImageReader(outcome.value->at(0)).size(), exportRunPhone);
    EXPECT_GE(composedAfterStart, 2) << "composed once more after the re-settle";
}

TEST_F(ExportRunTest, OnlyBoardsAWindowShowsGetCanvasImagesDuringAnExport)
{
    struct Case {
        const char *name;
        bool onCanvas;
    };
    for (const Case c : { Case { "on the canvas", true }, Case { "off the canvas", false } }) {
        const auto a = artboard(QString::fromLatin1(c.name), exportRunPhone);
        if (c.onCanvas)
            core->registerBoard(*a, std::nullopt);
        bool canvasImageMade = false;
        onTick = [&] { canvasImageMade = canvasImageMade || !engine->artboardImageStore().image(a->id()).isNull(); };
        const auto outcome = runExport({ a }, {});
        onTick = nullptr;

        ASSERT_TRUE(outcome.value) << c.name << ": " << describeError(outcome.error);
        EXPECT_EQ(QImageReader(outcome.value->at(0)).size(), exportRunPhone) << c.name;
        EXPECT_EQ(canvasImageMade, c.onCanvas) << c.name;
    }
}

// A board the canvas takes over while an export draws it keeps the picture the canvas
// shows: the run's clean-up leaves it to the canvas, which draws it no more on its own.
TEST_F(ExportRunTest, ABoardTheCanvasTakesOverDuringAnExportKeepsItsCanvasImage)
{
    const auto a = artboard(QStringLiteral("Taken over"), exportRunPhone);
    bool takenOver = false;
    bool canvasImageMade = false;
    onTick = [&] {
        // Once the run has registered the board, as a board that entered the canvas meanwhile.
        if (!takenOver && core->withState([&](RenderEngineState &state) { return state.registered.contains(a->id()); }))
            core->registerBoard(*a, std::nullopt), takenOver = true;
        canvasImageMade = canvasImageMade || !engine->artboardImageStore().image(a->id()).isNull();
    };
    const auto outcome = runExport({ a }, {});
    onTick = nullptr;

    ASSERT_TRUE(outcome.value) << describeError(outcome.error);
    ASSERT_TRUE(canvasImageMade);
    EXPECT_FALSE(engine->artboardImageStore().image(a->id()).isNull());
}

namespace {

// The same runs planned for two cores, where two boards are composed at a time, and for
// eight, where three are.
class ExportRunOnCoresTest : public ExportRunTest, public ::testing::WithParamInterface<int>
{
protected:
    ExportRunOnCoresTest() { activeProcessors = GetParam(); }
};

} // namespace

TEST_P(ExportRunOnCoresTest, FilesAndProgressKeepTheBoardOrderAndACancelEndsTheComposesUnderWay)
{
    EXPECT_EQ(core->exportComposeLookahead(), GetParam() == 2 ? 2 : 3);
    QList<std::shared_ptr<VXArtboard>> boards;
    for (const QString name : { "A", "B", "C", "D" })
        boards << artboard(name, exportRunPhone);
    QStringList reports;
    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = QStringLiteral("en");
    options.progress = [&](const ExportProgress &progress) { reports << progress.currentArtboardName; };
    const auto outcome = runExport(boards, options);
    ASSERT_TRUE(outcome.value) << describeError(outcome.error);
    EXPECT_EQ(reports, (QStringList { "A", "B", "C", "D", "Done" }));
    QStringList names;
    for (const QString &path : *outcome.value)
        names << QFileInfo(path).fileName();
    EXPECT_EQ(names, (QStringList { "en-1-A.png", "en-1-B.png", "en-1-C.png", "en-1-D.png" }));

    // Cancelled once B is under way: B is still written, while C and D may be composing
    // already; they end, nothing more is written, and every board is restored.
    QDir(folder.path()).removeRecursively();
    QDir().mkpath(folder.path());
    VXLiveExportPipeline::ExportOptions cancelled;
    cancelled.scale = 0.5;
    cancelled.progress = [token = cancelled.cancellation](const ExportProgress &progress) mutable {
        if (progress.currentArtboardName == QStringLiteral("B"))
            token.cancel();
    };
    const auto stopped = runExport(boards, cancelled);
    EXPECT_TRUE(thrownAs<CancellationError>(stopped.error));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList { "base-1-A.png", "base-1-B.png" }));
    for (const auto &board : boards) {
        const double override = core->withState(
            [&](RenderEngineState &state) { return state.registered.value(board->id())->renderScaleOverride; });
        EXPECT_EQ(override, 1) << board->name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cores, ExportRunOnCoresTest, ::testing::Values(2, 8));

namespace {

// Runs planned for a given number of cores.
class ExportRunOnCoreCountTest : public ExportRunTest
{
protected:
    explicit ExportRunOnCoreCountTest(int cores) { activeProcessors = cores; }

    // Phone boards, each with a text of its own.
    QList<std::shared_ptr<VXArtboard>> boardsWithTexts(int count)
    {
        QList<std::shared_ptr<VXArtboard>> boards;
        for (int i = 0; i < count; ++i) {
            boards << artboard(QStringLiteral("Board %1").arg(i + 1), exportRunPhone);
            boards.back()->setTextBlocks(
                { VXTextBlock::makeDefault(QStringLiteral("headline"), 0, QStringLiteral("Text %1").arg(i + 1)) });
        }
        return boards;
    }
};

// One board composed at a time.
class ExportRunOnOneCoreTest : public ExportRunOnCoreCountTest
{
protected:
    ExportRunOnOneCoreTest()
        : ExportRunOnCoreCountTest(1)
    {
    }
};

// Two boards composed at a time.
class ExportRunOnTwoCoresTest : public ExportRunOnCoreCountTest
{
protected:
    ExportRunOnTwoCoresTest()
        : ExportRunOnCoreCountTest(2)
    {
    }
};

} // namespace

TEST_F(ExportRunOnOneCoreTest, TheNextBoardsTextIsDrawnBeforeItsTurnToBeComposed)
{
    // One board composed at a time: only the run asking ahead can have B's text under way.
    ASSERT_EQ(core->exportComposeLookahead(), 1);
    QList<std::shared_ptr<VXArtboard>> boards;
    for (const QString name : { "A", "B", "C" }) {
        boards << artboard(name, exportRunPhone);
        boards.back()->setTextBlocks({ VXTextBlock::makeDefault(QStringLiteral("headline"), 0, name) });
    }
    const QUuid b = boards.at(1)->id();
    std::optional<bool> askedForBWhenAComposed;
    int composites = 0;
    core->setCompositeRunner([&](CompositeRequest request, std::function<void(std::optional<QImage>)> resume) {
        ++composites;
        if (request.artboardID == boards.at(0)->id()) {
            EXPECT_TRUE(request.overlayImage.has_value());
            const bool cached = core->withState(
                [&](RenderEngineState &state) { return state.registered.value(b)->cachedOverlay.has_value(); });
            askedForBWhenAComposed = cached || OverlayTextureFactory::shared().inFlightCount() > 0;
        }
        resumeWhiteLater(request.texture.size(), resume);
    });
    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = QStringLiteral("en");
    const auto outcome = runExport(boards, options);
    ASSERT_TRUE(outcome.value) << describeError(outcome.error);
    EXPECT_EQ(outcome.value->size(), 3);
    EXPECT_EQ(composites, 3) << "each board composed once";
    ASSERT_TRUE(askedForBWhenAComposed.has_value());
    EXPECT_TRUE(*askedForBWhenAComposed);
    for (const auto &board : boards)
        EXPECT_FALSE(core->withState([&](RenderEngineState &state) {
            return state.registered.value(board->id())->cachedOverlay.has_value();
        })) << "no full-size text kept after the run: "
            << board->name().toStdString();
}

// Drawing a board's text takes time: every board under way has its text asked for by the
// time the first is composed, not only the next few. On one core, so that no other board
// is composed, and lets its text go, while the first waits.
TEST_F(ExportRunOnOneCoreTest, EveryBoardUnderWayHasItsTextAskedForBeforeTheFirstIsComposed)
{
    ASSERT_EQ(core->exportComposeLookahead(), 1);
    constexpr int count = VXLiveExportPipeline::maxBoardsInFlight + 2;
    const QList<std::shared_ptr<VXArtboard>> boards = boardsWithTexts(count);
    // Boards the run has yet to register have no text of the run's.
    const auto kept = [&] {
        return int(std::count_if(boards.cbegin(), boards.cend(), [&](const auto &board) {
            return core->withState([&](RenderEngineState &state) {
                const auto registered = state.registered.value(board->id());
                return registered && registered->cachedOverlay.has_value();
            });
        }));
    };
    std::optional<int> keptWhenFirstComposed;
    core->setCompositeRunner([&](CompositeRequest request, std::function<void(std::optional<QImage>)> resume) {
        if (request.artboardID == boards.front()->id() && !keptWhenFirstComposed) {
            // Asked for, a text is drawn and kept by its board until the board is composed:
            // none but this one is composed yet.
            (void)TestSupport::spinUntil([&] { return kept() == VXLiveExportPipeline::maxBoardsInFlight; });
            keptWhenFirstComposed = kept();
        }
        resumeWhiteLater(request.texture.size(), resume);
    });
    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = QStringLiteral("en");
    const auto outcome = runExport(boards, options);
    ASSERT_TRUE(outcome.value) << describeError(outcome.error);
    EXPECT_EQ(outcome.value->size(), count);
    EXPECT_EQ(keptWhenFirstComposed, VXLiveExportPipeline::maxBoardsInFlight);
}

// Boards a window shows are composited for it as the export draws them, which settles them:
// each board's text, drawn ahead, is still there at its turn to be composed, not let go by
// the window's composites of the boards drawn after it and drawn again.
TEST_F(ExportRunOnTwoCoresTest, TheTextOfABoardAWindowShowsIsStillDrawnAtItsTurn)
{
    constexpr int count = VXLiveExportPipeline::maxBoardsInFlight + 2;
    const QList<std::shared_ptr<VXArtboard>> boards = boardsWithTexts(count);
    for (const auto &board : boards)
        core->registerBoard(*board, std::nullopt);
    QStringList drawnAgain;
    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = QStringLiteral("en");
    const auto cached = [&](const VXArtboard &board) {
        return core->withState(
            [&](RenderEngineState &state) { return state.registered.value(board.id())->cachedOverlay.has_value(); });
    };
    // A board's report starts the compose of the board as many places on as the run
    // composes at once, the first report those of every board up to it: each is looked at
    // just before its compose takes its text.
    const qsizetype ahead = core->exportComposeLookahead() - 1;
    ASSERT_GT(ahead, 0);
    options.progress = [&](const ExportProgress &progress) {
        const auto reported = std::find_if(boards.cbegin(), boards.cend(),
            [&](const auto &artboard) { return artboard->name() == progress.currentArtboardName; });
        if (reported == boards.cend())
            return;
        const qsizetype index = reported - boards.cbegin();
        for (qsizetype next = index == 0 ? 0 : index + ahead; next <= index + ahead && next < boards.size(); ++next) {
            const auto board = boards.at(next);
            // Asked for ahead, a board's text may still be being drawn at its turn (the
            // compose joins it), or drawn and on its way to this thread: looked at again
            // once it is here.
            if (cached(*board) || OverlayTextureFactory::shared().inFlightCount() > 0)
                continue;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&, board] {
                    if (!cached(*board))
                        drawnAgain << board->name();
                },
                Qt::QueuedConnection);
        }
    };
    const auto outcome = runExport(boards, options);
    QCoreApplication::processEvents();
    ASSERT_TRUE(outcome.value) << describeError(outcome.error);
    EXPECT_EQ(outcome.value->size(), count);
    EXPECT_TRUE(drawnAgain.isEmpty()) << qPrintable(drawnAgain.join(QStringLiteral(", ")));
}

// A board is composed while the boards after it are drawn, or queued to be: the cores are
// not left waiting for the next boards' frames to settle, and still no more of them hold a
// frame than the run allows.
TEST_F(ExportRunTest, TheBoardsAfterTheOneComposedAreDrawnMeanwhile)
{
    constexpr int count = VXLiveExportPipeline::maxBoardsInFlight + 4;
    constexpr int ahead = VXLiveExportPipeline::maxBoardsInFlight / 2;
    QList<std::shared_ptr<VXArtboard>> boards;
    for (int i = 0; i < count; ++i)
        boards << artboard(QStringLiteral("Board %1").arg(i + 1), exportRunPhone);
    QStringList notDrawnAhead;
    int mostHolding = 0;
    core->setCompositeRunner([&](CompositeRequest request, std::function<void(std::optional<QImage>)> resume) {
        const auto composed = std::find_if(
            boards.cbegin(), boards.cend(), [&](const auto &board) { return board->id() == request.artboardID; });
        const qsizetype index = composed - boards.cbegin();
        core->withState([&](RenderEngineState &state) {
            if (index + ahead < count) {
                const QUuid laterID = boards.at(index + ahead)->id();
                const auto later = state.registered.value(laterID);
                if (!later
                    || (later->completedPasses == 0 && !later->renderPassInFlight
                        && !state.dirtyQueue.contains(laterID)))
                    notDrawnAhead << (*composed)->name();
            }
            mostHolding = std::max(mostHolding,
                int(std::count_if(state.registered.cbegin(), state.registered.cend(), [](const auto &board) {
                    return board->readbackTexture && OffscreenRenderPass::holdsPixels(*board->readbackTexture);
                })));
        });
        resumeWhiteLater(request.texture.size(), resume);
    });
    const auto outcome = runExport(boards, {});
    ASSERT_TRUE(outcome.value) << describeError(outcome.error);
    EXPECT_EQ(outcome.value->size(), count);
    EXPECT_EQ(notDrawnAhead, QStringList()) << "composed before the board " << ahead << " places on was asked to draw";
    EXPECT_LE(mostHolding, VXLiveExportPipeline::maxBoardsInFlight);
}

TEST_F(ExportRunTest, ABoardAnExportRegisteredKeepsNoPicturesAndStaysUnshownUntilAWindowRegistersIt)
{
    const auto a = artboard(QStringLiteral("Off the canvas"), exportRunPhone);
    a->setTextBlocks({ VXTextBlock::makeDefault(QStringLiteral("headline"), 0, QStringLiteral("Hello")) });
    const auto board
        = [&] { return core->withState([&](RenderEngineState &state) { return state.registered.value(a->id()); }); };
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        bool canvasImageMade = false;
        onTick = [&] { canvasImageMade = canvasImageMade || !engine->artboardImageStore().image(a->id()).isNull(); };
        const auto outcome = runExport({ a }, {});
        onTick = nullptr;
        ASSERT_TRUE(outcome.value) << describeError(outcome.error);
        EXPECT_FALSE(canvasImageMade) << "no window shows it, in the run that registered it or a later one";
        const auto registered = board();
        ASSERT_TRUE(registered);
        EXPECT_FALSE(core->withState([&](RenderEngineState &) { return bool(registered->readbackTexture); }))
            << "its full-size picture goes with the run";
        EXPECT_FALSE(registered->cachedOverlay);
    }

    // A window shows it now: it is drawn again for the window.
    core->registerBoard(*a, std::nullopt);
    EXPECT_TRUE(spinUntil([&] {
        core->renderFrame();
        pass->pollFrames();
        return !engine->artboardImageStore().image(a->id()).isNull();
    }));
}

// A board an export registers for itself is seen by nobody until its file is written:
// it is not drawn again and again through its first second, as a board new on the
// canvas is. Its first run draws only the two settle passes its new render target owes
// more than the next run.
TEST_F(ExportRunTest, ABoardRegisteredForTheRunIsNotDrawnThroughItsFirstSecond)
{
    const auto a = artboard(QStringLiteral("A"), exportRunPhone);
    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = QStringLiteral("en");
    std::vector<std::uint64_t> frames;
    for (int run = 0; run < 2; ++run) {
        const std::uint64_t before = lastTicket;
        const auto outcome = runExport({ a }, options);
        ASSERT_TRUE(outcome.value) << describeError(outcome.error);
        frames.push_back(lastTicket - before);
    }
    EXPECT_TRUE(isRegistered(a->id()));
    EXPECT_GT(frames.back(), 0u);
    EXPECT_LE(frames.front(), frames.back() + 2);
}

// A board no window shows is drawn once per file. Each run used to sync it again, which
// owed it two settle passes, and to mark it to be drawn at canvas size once its file
// was written, for nobody. A board a window shows is drawn again at its own size.
TEST_F(ExportRunTest, ABoardNoWindowShowsIsDrawnOncePerExport)
{
    // The canvas draws below export size then, so the run draws its boards larger.
    RenderEngineCore::setHighRenderQuality(false);
    const auto shown = artboard(QStringLiteral("Shown"), exportRunPhone);
    core->registerBoard(*shown, std::nullopt);
    const auto offCanvas = artboard(QStringLiteral("Off the canvas"), exportRunPhone);
    std::map<QUuid, int> passes;
    core->setBoardRenderedHook([&](const QUuid &id) { ++passes[id]; });
    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = QStringLiteral("en");
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        passes.clear();
        const auto outcome = runExport({ shown, offCanvas }, options);
        ASSERT_TRUE(outcome.value) << describeError(outcome.error);
        // Its first run draws the settle passes a new render target owes.
        if (run > 1) {
            EXPECT_EQ(passes[offCanvas->id()], 1) << "one pass for one file";
        }
        passes.clear();
        for (int tick = 0; tick < 20; ++tick) {
            clock->advanceSeconds(0.1);
            core->renderFrame();
            pass->pollFrames();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(passes[offCanvas->id()], 0) << "drawn again for nobody";
        // Drawn again at its own size, which may come before the run has told its end.
        const QSize shownPixels = core->withState([&](RenderEngineState &state) {
            const auto board = state.registered.value(shown->id());
            return board && board->readbackTexture
                ? QSize(board->readbackTexture->width, board->readbackTexture->height)
                : QSize();
        });
        EXPECT_EQ(shownPixels, RenderEngineCore::pixelSize(shown->size()))
            << "the window's board is drawn again at its own size";
    }
}

// A background picked for a board at rest reaches the canvas picture, however its pixels
// and the caches were let go meanwhile: its 3D frame draws the same list as before, but
// its picture does not show the same.
TEST_F(ExportRunTest, ABackgroundPickedForABoardAtRestReachesTheCanvasPicture)
{
    const auto colour
        = [](QColor c) { return VXArtboardBackgroundStyle::color(Color::rgba(c.redF(), c.greenF(), c.blueF())); };
    const auto canvasColour = [&](const VXArtboard &board) {
        const QImage picture = engine->artboardImageStore().image(board.id());
        return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    const auto picked = artboard(QStringLiteral("Picked"), exportRunPhone);
    const auto other = artboard(QStringLiteral("Edited last"), exportRunPhone);
    picked->setBackgroundStyle(colour(Qt::red));
    core->registerBoard(*picked, std::nullopt);
    core->registerBoard(*other, std::nullopt);
    runFor(3);
    ASSERT_EQ(canvasColour(*picked), QColor(Qt::red));
    // The board edited last keeps its pixels; the other lets go once the document rests.
    core->refreshComposite(other->id());
    runFor(3);
    core->releaseIdleReadbacks();
    // A memory-pressure purge empties the caches the pictures are drawn from.
    BackgroundImageCache::shared().purge();
    OverlayTextureFactory::imageCache().removeAllObjects();

    for (const QColor &next : { QColor(Qt::blue), QColor(Qt::green) }) {
        picked->setBackgroundStyle(colour(next));
        core->syncBoard(*picked);
        runFor(3);
        EXPECT_EQ(canvasColour(*picked), next);
        core->refreshComposite(other->id());
        runFor(3);
        core->releaseIdleReadbacks();
    }
}

// An export draws a board at rest again, at full size, to have its pixels: the canvas
// shows what that frame draws already and keeps its picture, while a text edited later,
// and a board shown wider than its picture, are composited as ever.
TEST_F(ExportRunTest, AnExportLeavesTheCanvasPictureOfABoardAtRestAsItIs)
{
    ArtboardImageStore &store = engine->artboardImageStore();
    const auto titled = artboard(QStringLiteral("Titled"), QSize(1000, 2000));
    titled->setTextBlocks({ VXTextBlock::makeDefault(QStringLiteral("Title"), 0, QStringLiteral("Plan your week")) });
    core->registerBoard(*titled, std::nullopt);
    const auto atRest = [&] {
        runFor(3);
        core->releaseIdleReadbacks();
    };
    atRest();
    const QImage before = store.image(titled->id());
    ASSERT_EQ(before.size(), QSize(400, 800)) << "never shown: the least picture";

    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = QStringLiteral("en");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const auto outcome = runExport({ titled }, options);
        ASSERT_TRUE(outcome.value) << describeError(outcome.error);
        ASSERT_EQ(outcome.value->size(), 1);
        const QImage exported(outcome.value->front());
        EXPECT_EQ(exported.size(), QSize(1000, 2000));
        const QImage pixels = exported.convertToFormat(QImage::Format_RGB32);
        const QRgb corner = pixels.pixel(0, 0);
        const auto marked = [&] {
            for (int y = 0; y < pixels.height(); y += 2)
                for (int x = 0; x < pixels.width(); x += 2)
                    if (pixels.pixel(x, y) != corner)
                        return true;
            return false;
        };
        EXPECT_TRUE(marked()) << "the title is in the file";
        atRest();
        EXPECT_EQ(store.image(titled->id()).cacheKey(), before.cacheKey()) << "the canvas picture is not made again";
    }

    // A slow machine may take more than one rest to draw and composite them.
    const auto restUntil = [&](const std::function<bool()> &shown) {
        for (int rests = 0; rests < 20 && !shown(); ++rests)
            atRest();
        return shown();
    };
    titled->setTextBlocks({ VXTextBlock::makeDefault(QStringLiteral("Title"), 0, QStringLiteral("Every task")) });
    core->syncBoard(*titled);
    EXPECT_TRUE(restUntil([&] { return store.image(titled->id()).cacheKey() != before.cacheKey(); }))
        << "an edited text is composited";
    EXPECT_NE(store.image(titled->id()), before);

    store.showAtWidth(titled->id(), 700);
    EXPECT_TRUE(restUntil([&] { return store.image(titled->id()).width() == 700; }))
        << "a board shown wider gets a wider picture";
}
