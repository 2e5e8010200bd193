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
