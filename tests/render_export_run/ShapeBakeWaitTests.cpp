/*
 * Checks that exports and previews wait for a pending shape bake before they draw. The fixture
 * stores the callback a run hands to shapeBakeWait, so the run stands still until finishBake swaps
 * the red picture for the blue one and calls it. The colour in the middle of the result then tells
 * which picture was drawn. A run must have started before finishBake is called, since only a run
 * fills pendingBake.
 */
#include "ExportRunSupport.h"

#include <QImageReader>

namespace {

// A board covered by one picture layer, as a shape shows its baked picture; the run's
// shape-bake wait is held until the test lets it go.
class ShapeBakeWaitTest : public ExportRunTest
{
protected:
    void SetUp() override
    {
        ExportRunTest::SetUp();
        oldPicture = picture(QStringLiteral("old.png"), Qt::red);
        newPicture = picture(QStringLiteral("new.png"), Qt::blue);
        board = artboard(QStringLiteral("Shape"), QSize(120, 260));
        VXImageBlock block;
        block.ref = ImageRef::fromUrl(QUrl::fromLocalFile(oldPicture));
        block.scalePct = 200;
        board->setImageBlocks({ block });
        engine->liveExport()->shapeBakeWait = [this](std::function<void()> done) {
            ++waits;
            pendingBake = std::move(done);
        };
    }

    // The suffix in the name selects the file format; PNG is lossless, so the fill colour survives
    // saving and loading.
    QString picture(const QString &name, Qt::GlobalColor color)
    {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = pictures.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // The bake lands: the layer shows the new picture, then the wait ends.
    void finishBake()
    {
        auto blocks = board->imageBlocks();
        blocks.front().ref = ImageRef::fromUrl(QUrl::fromLocalFile(newPicture));
        board->setImageBlocks(blocks);
        // The engine gets the changed block before the callback lets the run go on; in the other
        // order the run could still draw the red picture.
        engine->syncBoard(*board);
        std::exchange(pendingBake, nullptr)();
    }

    // For a 120 by 260 image this samples pixel (60, 130), well away from the edges.
    static QColor middle(const QImage &image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

    QTemporaryDir pictures;
    QString oldPicture;
    QString newPicture;
    std::shared_ptr<VXArtboard> board;
    int waits = 0;
    std::function<void()> pendingBake;
};

} // namespace

TEST_F(ShapeBakeWaitTest, AnExportStartedWhileAShapeBakesDrawsTheBakedShape)
{
    RunOutcome<QStringList> outcome;
    auto runner = collect(engine->liveExport()->exportArtboards({ board }, folder.path(), {}), outcome);
    ASSERT_EQ(waits, 1) << "the run asks for the wait before anything else";
    EXPECT_FALSE(VXRenderExporter::sessionGate().isHeld()) << "and takes the gate only after it";
    // These turns of the event loop give a run that ignored the wait the chance to finish, which
    // the next check would catch.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.done);
    finishBake();
    ASSERT_TRUE(spinUntil([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.value) << describeError(outcome.error);
    const QColor shown = middle(QImageReader(outcome.value->front()).read());
    EXPECT_EQ(shown.name().toStdString(), QColor(Qt::blue).name().toStdString());
}

TEST_F(ShapeBakeWaitTest, APreviewStartedWhileAShapeBakesShowsTheBakedShape)
{
    std::optional<QImage> delivered;
    VXLiveExportPipeline::PreviewOptions options;
    // Above the board's longer side of 260, so the preview is not shrunk.
    options.maxPixelSize = 1000;
    options.onItem = [&](const std::shared_ptr<VXArtboard> &, const std::optional<QImage> &image) {
        // A delivery without an image becomes a null image, which keeps it distinct from no
        // delivery at all.
        delivered = image.value_or(QImage());
    };
    RunOutcome<bool> outcome;
    auto runner = collect(engine->liveExport()->renderPreviews({ board }, options), outcome);
    ASSERT_EQ(waits, 1);
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
    finishBake();
    ASSERT_TRUE(spinUntil([&] { return outcome.done; }));
    ASSERT_TRUE(delivered && !delivered->isNull());
    EXPECT_EQ(middle(*delivered).name().toStdString(), QColor(Qt::blue).name().toStdString());
}

TEST_F(ShapeBakeWaitTest, WithoutAWaitTheRunGoesOnAtOnce)
{
    engine->liveExport()->shapeBakeWait = nullptr;
    const auto outcome = runExport({ board }, {});
    ASSERT_TRUE(outcome.value) << describeError(outcome.error);
    // Nobody calls finishBake here, so red shows that the run drew the layer as it stood.
    EXPECT_EQ(
        middle(QImageReader(outcome.value->front()).read()).name().toStdString(), QColor(Qt::red).name().toStdString());
}
