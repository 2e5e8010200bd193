#include "ExportRunSupport.h"

TEST(PreviewImages, ShrinkToTheLimitAndNeverGrow)
{
    struct Case {
        QSize composed;
        double limit;
        QSize delivered;
    };
    for (const Case &c : { Case { { 2000, 1000 }, 500, { 500, 250 } }, Case { { 2000, 1000 }, 4000, { 2000, 1000 } },
             Case { { 3, 1 }, 1, { 1, 1 } }, Case { { 40, 30 }, 0, { 1, 1 } }, Case { { 101, 50 }, 50, { 50, 25 } } }) {
        QImage image(c.composed, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        const QImage shrunk = VXLiveExportPipeline::downscaled(image, c.limit);
        EXPECT_EQ(shrunk.size(), c.delivered) << c.composed.width() << "x" << c.composed.height() << " to " << c.limit;
        EXPECT_EQ(QColor(shrunk.pixel(0, 0)), QColor(Qt::red));
    }
}

TEST_F(ExportRunTest, PreviewsArriveBoardByBoardAndThumbnailRunsLeaveNoBoardBehind)
{
    const auto a = artboard(QStringLiteral("A"), QSize(120, 260));
    const auto b = artboard(QStringLiteral("B"), QSize(200, 150));
    QList<std::pair<QString, QSize>> items;
    VXLiveExportPipeline::PreviewOptions options;
    options.paused = true;
    options.maxPixelSize = 100;
    options.onItem = [&](const std::shared_ptr<VXArtboard> &board, const std::optional<QImage> &image) {
        items.append({ board->name(), image ? image->size() : QSize() });
    };
    RunOutcome<bool> outcome;
    auto runner = collect(engine->liveExport()->renderPreviews({ a, b }, options), outcome);
    ASSERT_TRUE(spinUntil([&] { return outcome.done; }));

    EXPECT_EQ(items, (QList<std::pair<QString, QSize>> { { "A", QSize(46, 100) }, { "B", QSize(100, 75) } }));
    EXPECT_FALSE(isRegistered(a->id()));
    EXPECT_FALSE(isRegistered(b->id()));
}

// What a preview run of two boards of one chunk hands over when some never draw: a board
// that settles is delivered at once, whatever the boards after it do.
TEST_F(ExportRunTest, APreviewBoardThatNeverDrawsIsDeliveredWithoutAnImageAndTheOthersWithTheirs)
{
    struct Case {
        const char *stalled;
        QStringList delivered;
    };
    for (const Case &c : { Case { "B", { "A image", "B none" } }, Case { "both", { "A none", "B none" } } }) {
        SCOPED_TRACE(c.stalled);
        const auto a = artboard(QStringLiteral("A"), QSize(120, 260));
        const auto b = artboard(QStringLiteral("B"), QSize(120, 260));
        gpuStalled = QString::fromLatin1(c.stalled) == QStringLiteral("both");
        stalledBoard = b->id();
        QStringList delivered;
        VXLiveExportPipeline::PreviewOptions options;
        options.maxPixelSize = 100;
        options.onItem = [&](const std::shared_ptr<VXArtboard> &board, const std::optional<QImage> &image) {
            delivered << board->name() + (image ? QStringLiteral(" image") : QStringLiteral(" none"));
        };
        RunOutcome<bool> outcome;
        auto runner = collect(engine->liveExport()->renderPreviews({ a, b }, options), outcome);
        ASSERT_TRUE(spinUntil([&] { return outcome.done; }));
        EXPECT_EQ(delivered, c.delivered);
        EXPECT_TRUE(isRegistered(a->id())) << "not paused: the run's boards stay registered";
    }
}

// Previews asked for faster than they draw, as a steady stream of edits asks for a
// document's previews, then an export: the export goes at once, the previews that a later
// request of their document superseded never draw (the one that gave way to the export
// among them), and only the newest one follows.
TEST_F(ExportRunTest, AnExportGoesBeforeQueuedPreviewsAndSupersededPreviewsNeverDraw)
{
    const auto a = artboard(QStringLiteral("A"), QSize(120, 260));
    QStringList order;
    int superseded = 0;
    std::vector<RunOutcome<bool>> previews(5);
    std::vector<QCoro::Task<void>> runners;
    for (int i = 0; i < 5; ++i) {
        VXLiveExportPipeline::PreviewOptions options;
        options.maxPixelSize = 100;
        options.session = { RenderUrgency::background, QStringLiteral("document previews") };
        options.onItem = [&order, i](const std::shared_ptr<VXArtboard> &, const std::optional<QImage> &image) {
            order << QStringLiteral("preview %1%2").arg(i + 1).arg(image ? QString() : QStringLiteral(" (none)"));
        };
        options.onSuperseded = [&superseded] { ++superseded; };
        runners.push_back(collect(engine->liveExport()->renderPreviews({ a }, options), previews[i]));
    }
    ASSERT_TRUE(VXRenderExporter::sessionGate().isHeld()) << "the first preview draws";
    VXLiveExportPipeline::ExportOptions exportOptions;
    exportOptions.progress = [&order](const ExportProgress &progress) {
        if (progress.completedArtboards == progress.totalArtboards)
            order << QStringLiteral("export");
    };
    const RunOutcome<QStringList> exported = runExport({ a }, exportOptions);
    ASSERT_TRUE(exported.value) << describeError(exported.error);
    ASSERT_TRUE(spinUntil(
        [&] { return std::all_of(previews.begin(), previews.end(), [](const auto &run) { return run.done; }); }));
    // The first gave way in the middle of its board, and the newest took its place.
    EXPECT_EQ(order, (QStringList { QStringLiteral("export"), QStringLiteral("preview 5") }));
    EXPECT_EQ(superseded, 4);
}

// A document's previews hold the gate a board at a time once an export waits: the export
// begins after the board being drawn, not after the whole chunk, and the previews then
// go on with the boards they have left, each delivered once.
TEST_F(ExportRunTest, BackgroundPreviewsGiveWayBetweenBoardsToAWaitingExport)
{
    const auto a = artboard(QStringLiteral("A"), QSize(120, 260));
    const auto b = artboard(QStringLiteral("B"), QSize(120, 260));
    const auto c = artboard(QStringLiteral("C"), QSize(120, 260));
    QStringList order;
    RunOutcome<QStringList> exported;
    std::optional<QCoro::Task<void>> exportRun;
    VXLiveExportPipeline::PreviewOptions options;
    options.maxPixelSize = 100;
    options.session = { RenderUrgency::background, QStringLiteral("document previews") };
    options.onItem = [&](const std::shared_ptr<VXArtboard> &board, const std::optional<QImage> &image) {
        order << QStringLiteral("preview ") + board->name() + (image ? QString() : QStringLiteral(" (none)"));
        if (exportRun)
            return;
        VXLiveExportPipeline::ExportOptions exportOptions;
        exportOptions.progress = [&order](const ExportProgress &progress) {
            if (progress.completedArtboards == progress.totalArtboards)
                order << QStringLiteral("export");
        };
        exportRun = collect(engine->liveExport()->exportArtboards({ c }, folder.path(), exportOptions), exported);
    };
    RunOutcome<bool> previews;
    auto runner = collect(engine->liveExport()->renderPreviews({ a, b, c }, options), previews);
    ASSERT_TRUE(spinUntil([&] { return previews.done && exported.done; }));
    ASSERT_TRUE(exported.value) << describeError(exported.error);
    EXPECT_EQ(order,
        (QStringList { QStringLiteral("preview A"), QStringLiteral("export"), QStringLiteral("preview B"),
            QStringLiteral("preview C") }));
}

// A board of the previews that is slow to settle does not hold a waiting export up: the
// previews give way in the middle of it, the export runs, and the previews then draw the
// board again and go on, each board delivered once.
TEST_F(ExportRunTest, BackgroundPreviewsGiveWayInTheMiddleOfABoardThatIsSlowToSettle)
{
    const auto a = artboard(QStringLiteral("A"), QSize(120, 260));
    const auto b = artboard(QStringLiteral("B"), QSize(120, 260));
    const auto c = artboard(QStringLiteral("C"), QSize(120, 260));
    QStringList order;
    VXLiveExportPipeline::PreviewOptions options;
    options.maxPixelSize = 100;
    options.session = { RenderUrgency::background, QStringLiteral("document previews") };
    options.onItem = [&](const std::shared_ptr<VXArtboard> &board, const std::optional<QImage> &image) {
        order << QStringLiteral("preview ") + board->name() + (image ? QString() : QStringLiteral(" (none)"));
    };
    stalledBoard = a->id();
    // A busy machine: the drawing goes on, so the board is waited for rather than given up.
    drawingProgress = [seconds = std::uint64_t(0)]() mutable {
        seconds += 60;
        return RunnableTime({ { 1, seconds * 1'000'000'000 } });
    };
    RunOutcome<bool> previews;
    auto runner = collect(engine->liveExport()->renderPreviews({ a, b }, options), previews);
    ASSERT_TRUE(spinUntil([&] {
        return std::any_of(
            ticketBoards.begin(), ticketBoards.end(), [&](const auto &drawn) { return drawn.second == a->id(); });
    })) << "A is being drawn";

    VXLiveExportPipeline::ExportOptions exportOptions;
    exportOptions.progress = [&order](const ExportProgress &progress) {
        if (progress.completedArtboards == progress.totalArtboards)
            order << QStringLiteral("export");
    };
    const RunOutcome<QStringList> exported = runExport({ c }, exportOptions);
    ASSERT_TRUE(exported.value) << describeError(exported.error);
    EXPECT_EQ(order, QStringList { QStringLiteral("export") }) << "the export went first";

    stalledBoard.reset();
    ASSERT_TRUE(spinUntil([&] { return previews.done; }));
    EXPECT_EQ(
        order, (QStringList { QStringLiteral("export"), QStringLiteral("preview A"), QStringLiteral("preview B") }));
}
