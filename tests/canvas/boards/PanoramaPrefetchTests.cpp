#include "../camera/CanvasTestBoards.h"
#include "canvas/CanvasServices.h"
#include "canvas/cache/PanoramaSourceDimensionCache.h"
#include "canvas/view/CanvasPanoramaPrefetch.h"
#include "canvas/view/PanoramaSliceRequest.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "render/board/LiveCompositor.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/support/ScopedServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPromise>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QString panoramaPrefetchIphone = QStringLiteral("app_store_iphone");

// Three numbered screenshots of one row, a fake engine with a compositor of the test's own,
// picture sizes read at once and slice loads that the test may hold back.
class PanoramaPrefetchTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeRenderEngine> fake = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<RenderEngineAPI> engine = fake;
    LiveCompositor compositor;
    QHash<QUuid, QString> keys;
    std::vector<std::shared_ptr<VXArtboard>> boards;
    QTemporaryDir dir;
    QList<PanoramaSliceRequest> requests;
    bool holdLoads = false;
    std::vector<std::shared_ptr<QPromise<std::optional<QImage>>>> held;
    ScopedServices<CanvasServices> services { [this](CanvasServices &s) {
        s.loadPanoramaSlice = [this](const PanoramaSliceRequest &request) {
            requests << request;
            if (!holdLoads)
                return QtFuture::makeReadyFuture(
                    PanoramaMath::sliceImage(QUrl::fromLocalFile(request.path), request.plan, request.pixelSize));
            auto promise = std::make_shared<QPromise<std::optional<QImage>>>();
            promise->start();
            held.push_back(promise);
            return promise->future();
        };
    } };
    std::shared_ptr<CanvasPanoramaPrefetch> prefetch;

    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            boards.push_back(
                CanvasTestBoards::board(panoramaPrefetchIphone, { float(i), 0, 0 }, { 0.3f, 0.6f }, i + 1));
        prefetch = CanvasPanoramaPrefetch::make({ [this] { return engine; }, [this] { return boards; }, scheduler,
                                                    [](const QString &path) {
                                                        const QSize size = QImageReader(path).size();
                                                        return QtFuture::makeReadyFuture(
                                                            size.isValid() ? std::optional<QSize>(size) : std::nullopt);
                                                    },
                                                    [this](RenderEngineAPI &) { return &compositor; } },
            keys);
    }
    void TearDown() override
    {
        // Every held load ends with a result: a dropped promise would cancel its future.
        for (const auto &promise : held) {
            if (!promise->future().isFinished()) {
                promise->addResult(std::nullopt);
                promise->finish();
            }
        }
        QCoreApplication::sendPostedEvents();
    }

    [[nodiscard]] double rowAspect() const
    {
        const auto slice = PanoramaMath::slice(*boards[1], boards, QSizeF(240, 480));
        return slice ? slice->rowAspect : 0;
    }
    // A picture whose columns shade from red on the left to blue on the right.
    QString picture(int width, int height, const QString &name = QStringLiteral("pano.png"))
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int x = 0; x < width; ++x) {
            const int t = width > 1 ? 255 * x / (width - 1) : 0;
            for (int y = 0; y < height; ++y)
                image.setPixel(x, y, qRgb(255 - t, 0, t));
        }
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Wide enough for the row with room to spare.
    QString widePicture() { return picture(int(std::ceil(rowAspect() * 50)) + 10, 50); }
    static VXArtboardBackgroundStyle filled(const QString &path, FillMode fill = FillMode::fill)
    {
        return VXArtboardBackgroundStyle::image(ImageRef::fromUrl(QUrl::fromLocalFile(path)), fill);
    }
    void run(int board) { (void)prefetch->prefetchBackground(boards[size_t(board)]); }
    [[nodiscard]] bool hasOverride(int board)
    {
        const std::lock_guard guard(compositor.cacheLock());
        return compositor.backgroundOverrides().contains(boards[size_t(board)]->id());
    }
    [[nodiscard]] qsizetype dirtyCount(int board) const
    {
        return fake->callsNamed("markDirty").count(FakeRenderEngine::key(boards[size_t(board)]->id()));
    }
    void finish(size_t load, std::optional<QImage> image)
    {
        held[load]->addResult(std::move(image));
        held[load]->finish();
        // A finished future reaches its awaiting task through a posted event.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace

TEST(PanoramaOverrideKey, JoinsImageKeyPixelSizeSliceKeyAndTruncatedGap)
{
    PanoramaMath::Slice slice;
    slice.plan = { 2, 3, 53.9, 1373.9, QSizeF(4066.5, 2868) };
    const QString tail = QStringLiteral("|1320x2868|pano:2/3@137390|406650x286800|gap53");
    EXPECT_EQ(CanvasPanoramaPrefetch::overrideKey(
                  ImageRef::fromUrl(QUrl::fromLocalFile("/pictures/wide.png")), QSize(1320, 2868), slice),
        "url:/pictures/wide.png" + tail);
    EXPECT_EQ(
        CanvasPanoramaPrefetch::overrideKey(ImageRef::document("Sky"), QSize(1320, 2868), slice), "doc:Sky" + tail);
    EXPECT_EQ(CanvasPanoramaPrefetch::overrideKey(ImageRef::bundle("pano-1"), QSize(1320, 2868), slice),
        "bundle:pano-1" + tail);
}

TEST_F(PanoramaPrefetchTest, OnlyAFilledPictureWideEnoughForTheRowKeepsItsSlice)
{
    const double threshold = rowAspect() * 0.85;
    ASSERT_GT(threshold, 1);
    const int justWide = int(std::ceil(threshold * 50));
    const QString wide = widePicture();
    const QString atThreshold = picture(justWide, 50, "threshold.png");
    const QString narrow = picture(justWide - 1, 50, "narrow.png");
    const QString text = dir.filePath("notes.png");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    struct Case {
        const char *name;
        VXArtboardBackgroundStyle style;
        bool qualifies;
        // Renders of the board the change asks for: the new slice, or its own background.
        int renders;
    };
    const std::vector<Case> cases {
        { "unchanged wide picture", filled(wide), true, 0 },
        { "exactly 85 % of the row", filled(atThreshold), true, 1 },
        { "colour", VXArtboardBackgroundStyle::color(Color::white()), false, 1 },
        { "gradient", VXArtboardBackgroundStyle::linearGradient(Color::white(), Color::black()), false, 1 },
        { "fit", filled(wide, FillMode::fit), false, 1 },
        { "stretch", filled(wide, FillMode::stretch), false, 1 },
        { "missing file", filled(dir.filePath("gone.png")), false, 1 },
        { "not a picture", filled(text), false, 1 },
        { "one pixel too narrow", filled(narrow), false, 1 },
        { "document name found nowhere",
            VXArtboardBackgroundStyle::image(ImageRef::document("no-such-background"), FillMode::fill), false, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an installed slice, so a case that fails to qualify must remove it.
        boards[1]->setBackgroundStyle(filled(wide));
        run(1);
        ASSERT_TRUE(hasOverride(1));
        const qsizetype dirty = dirtyCount(1);

        boards[1]->setBackgroundStyle(c.style);
        run(1);
        EXPECT_EQ(hasOverride(1), c.qualifies);
        EXPECT_EQ(keys.contains(boards[1]->id()), c.qualifies);
        EXPECT_EQ(dirtyCount(1), dirty + c.renders);
        if (c.qualifies) {
            const std::lock_guard guard(compositor.cacheLock());
            EXPECT_EQ(compositor.backgroundOverrides().value(boards[1]->id()).size(), QSize(240, 480));
        }
    }
}

TEST_F(PanoramaPrefetchTest, ABoardOutsideAnyRowGetsNoSlice)
{
    // Wide enough for the row it had, before it is left alone.
    const QString wide = widePicture();
    boards.resize(1);
    boards[0]->setBackgroundStyle(filled(wide));
    run(0);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(PanoramaPrefetchTest, ASecondRequestForTheSameSliceStartsNoLoad)
{
    holdLoads = true;
    boards[0]->setBackgroundStyle(filled(widePicture()));
    run(0);
    run(0);
    ASSERT_EQ(requests.size(), 1);
    const PanoramaSliceRequest &request = requests.front();
    EXPECT_EQ(request.pixelSize, QSizeF(240, 480));
    EXPECT_TRUE(request.modDate.has_value());
    EXPECT_EQ(request.fileSize, QFileInfo(request.path).size());
    EXPECT_EQ(request.plan.index, 1);
    EXPECT_EQ(request.plan.total, 3);

    finish(0, QImage(240, 480, QImage::Format_ARGB32_Premultiplied));
    EXPECT_TRUE(hasOverride(0));
    EXPECT_EQ(dirtyCount(0), 1);
}

TEST_F(PanoramaPrefetchTest, ALoadOvertakenByANewerRequestOrAClearChangesNothing)
{
    holdLoads = true;
    const QString wide = widePicture();
    boards[0]->setBackgroundStyle(filled(wide));
    boards[2]->setBackgroundStyle(filled(wide));
    run(0);
    run(2);
    // A new size is a new key; the first load's slice no longer fits the board.
    boards[0]->setSize({ 0.31f, 0.6f });
    run(0);
    prefetch->clearPanoramaOverride(boards[2]->id());
    ASSERT_EQ(requests.size(), 3);
    EXPECT_NE(keys.value(boards[0]->id()), QString());

    QImage old(240, 480, QImage::Format_ARGB32_Premultiplied);
    old.fill(Qt::red);
    finish(0, old);
    finish(1, old);
    EXPECT_FALSE(hasOverride(0));
    EXPECT_FALSE(hasOverride(2));
    EXPECT_EQ(dirtyCount(0), 0);
    EXPECT_FALSE(keys.contains(boards[2]->id()));

    QImage current(248, 480, QImage::Format_ARGB32_Premultiplied);
    current.fill(Qt::blue);
    finish(2, current);
    ASSERT_TRUE(hasOverride(0));
    const std::lock_guard guard(compositor.cacheLock());
    EXPECT_EQ(compositor.backgroundOverrides().value(boards[0]->id()).size(), QSize(248, 480));
    EXPECT_EQ(dirtyCount(0), 1);
}

TEST_F(PanoramaPrefetchTest, ALoadThatMakesNoSliceClearsSoTheNextPrefetchTriesAgain)
{
    holdLoads = true;
    boards[1]->setBackgroundStyle(filled(widePicture()));
    run(1);
    finish(0, std::nullopt);
    EXPECT_FALSE(keys.contains(boards[1]->id()));
    EXPECT_FALSE(hasOverride(1));
    run(1);
    EXPECT_EQ(requests.size(), 2);
}

TEST_F(PanoramaPrefetchTest, ClearingAndLeavingRemoveTheCompositorEntry)
{
    const QString wide = widePicture();
    for (int i = 0; i < 3; ++i) {
        boards[size_t(i)]->setBackgroundStyle(filled(wide));
        run(i);
        ASSERT_TRUE(hasOverride(i));
    }
    const qsizetype dirty = dirtyCount(0);
    prefetch->clearPanoramaOverride(boards[0]->id());
    EXPECT_FALSE(hasOverride(0));
    EXPECT_FALSE(keys.contains(boards[0]->id()));
    EXPECT_EQ(dirtyCount(0), dirty + 1) << "composited again with its own background";
    prefetch->clearPanoramaOverride(boards[0]->id());
    EXPECT_EQ(dirtyCount(0), dirty + 1) << "nothing to clear";

    // A board that leaves the canvas is not rendered again.
    const qsizetype leavingDirty = dirtyCount(1);
    prefetch->dropLeavingBoard(boards[1]->id());
    EXPECT_FALSE(hasOverride(1));
    EXPECT_FALSE(keys.contains(boards[1]->id()));
    EXPECT_EQ(dirtyCount(1), leavingDirty);

    // Without an engine a clear only forgets the key, and a prefetch does nothing.
    engine.reset();
    prefetch->clearPanoramaOverride(boards[2]->id());
    EXPECT_FALSE(keys.contains(boards[2]->id()));
    EXPECT_TRUE(hasOverride(2));
    run(2);
    EXPECT_FALSE(keys.contains(boards[2]->id()));
}

TEST_F(PanoramaPrefetchTest, TheVisibleListPrefetchesOnTheNextTurnInOrder)
{
    const QString wide = widePicture();
    for (const auto &board : boards)
        board->setBackgroundStyle(filled(wide));
    prefetch->prefetchVisibleBackgrounds(boards);
    EXPECT_TRUE(keys.isEmpty()) << "nothing before the task runs";
    scheduler->runPending();
    ASSERT_EQ(requests.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(requests[i].plan.index, i + 1);
    const std::lock_guard guard(compositor.cacheLock());
    EXPECT_NE(compositor.backgroundOverrides().value(boards[0]->id()).pixel(120, 240),
        compositor.backgroundOverrides().value(boards[2]->id()).pixel(120, 240));
}

// The list's boards without a picture to fill are passed over, save one whose slice must go.
TEST_F(PanoramaPrefetchTest, TheVisibleListClearsASliceThatNoLongerFillsAndSlicesThePictures)
{
    const QString wide = widePicture();
    boards[1]->setBackgroundStyle(filled(wide));
    run(1);
    ASSERT_TRUE(hasOverride(1));
    boards[0]->setBackgroundStyle(filled(wide));
    boards[1]->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::white()));
    boards[2]->setBackgroundStyle(filled(wide));
    requests.clear();
    prefetch->prefetchVisibleBackgrounds(boards);
    scheduler->runPending();
    EXPECT_FALSE(hasOverride(1));
    EXPECT_FALSE(keys.contains(boards[1]->id()));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].plan.index, 1);
    EXPECT_EQ(requests[1].plan.index, 3);
    EXPECT_TRUE(hasOverride(0));
    EXPECT_TRUE(hasOverride(2));
}

TEST_F(PanoramaPrefetchTest, WithoutAnEngineTheVisibleListStartsNoTask)
{
    engine.reset();
    prefetch->prefetchVisibleBackgrounds(boards);
    EXPECT_EQ(scheduler->pendingCount(), 0u);
}

TEST_F(PanoramaPrefetchTest, ATaskOutlivingItsCanvasEndsQuietly)
{
    holdLoads = true;
    boards[0]->setBackgroundStyle(filled(widePicture()));
    run(0);
    prefetch.reset();
    finish(0, QImage(240, 480, QImage::Format_ARGB32_Premultiplied));
    EXPECT_FALSE(hasOverride(0));
}

TEST(PanoramaRenderInputs, ChangeWithBackgroundSizeAndParentButNotWithPosition)
{
    const auto board = CanvasTestBoards::board(panoramaPrefetchIphone, { 0, 0, 0 }, { 0.3f, 0.6f }, 1);
    const std::vector<std::shared_ptr<VXArtboard>> list { board };
    const size_t start = CanvasPanoramaPrefetch::renderInputsHash(list);
    board->setPosition({ 4, 0, 0 });
    EXPECT_EQ(CanvasPanoramaPrefetch::renderInputsHash(list), start);
    board->setBackgroundStyle(VXArtboardBackgroundStyle::image(ImageRef::document("Sky"), FillMode::fill));
    const size_t filled = CanvasPanoramaPrefetch::renderInputsHash(list);
    EXPECT_NE(filled, start);
    board->setBackgroundStyle(VXArtboardBackgroundStyle::image(ImageRef::document("Sky"), FillMode::fit));
    EXPECT_NE(CanvasPanoramaPrefetch::renderInputsHash(list), filled);
    const size_t fit = CanvasPanoramaPrefetch::renderInputsHash(list);
    board->setSize({ 0.31f, 0.6f });
    EXPECT_NE(CanvasPanoramaPrefetch::renderInputsHash(list), fit);
    const size_t sized = CanvasPanoramaPrefetch::renderInputsHash(list);
    board->setParentID(QUuid::createUuid());
    EXPECT_NE(CanvasPanoramaPrefetch::renderInputsHash(list), sized);
}

TEST(PanoramaSourceDimensions, ReadsTheHeaderOnceAndAgainAfterARewrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pano.png");
    ASSERT_TRUE(QImage(300, 100, QImage::Format_RGB32).save(path));
    PanoramaSourceDimensionCache cache;
    const auto read = [&](const QString &file) {
        auto future = cache.dimensions(file);
        future.waitForFinished();
        return future.result();
    };
    EXPECT_EQ(read(path), QSize(300, 100));
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(read(path), QSize(300, 100));
    EXPECT_EQ(cache.count(), 1);

    // A rewritten file has another size or date, hence another key.
    ASSERT_TRUE(QImage(500, 100, QImage::Format_RGB32).save(path));
    EXPECT_EQ(read(path), QSize(500, 100));

    const QString text = dir.filePath("notes.png");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const qsizetype known = cache.count();
    EXPECT_EQ(read(text), std::nullopt);
    EXPECT_EQ(read(dir.path()), std::nullopt);
    EXPECT_EQ(read(dir.filePath("gone.png")), std::nullopt);
    EXPECT_EQ(cache.count(), known) << "failures are not remembered";
}
