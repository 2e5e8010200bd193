/*
 * Checks the service that renders stale shape blocks to image files and writes the new file and
 * key back to the block. Scans and write-backs run on a manual scheduler and the rendering on a
 * thread pool, so nothing advances until a test runs them, usually through settle(). A block is
 * stale when the key of its recipe and pixel size differs from the recorded one. Files go to the
 * imported images folder, or to a staging folder while the block is being edited live. A
 * process-wide activity counter lets others wait until the bakes are done.
 */
#include "backgrounds/ShapeBakeActivity.h"
#include "backgrounds/ShapeBakeService.h"
#include "backgrounds/VXShapeRecipe+Bake.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"
#include "platform/FileLocations.h"
#include "platform/ManualScheduler.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// Member order matters here: members are destroyed in reverse, so the pool outlives the fixture's
// hold on the service that was given its address, and the announced list outlives the subscription
// that appends to it.
class ShapeBakeServiceTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<VXCanvasViewModel> viewModel
        = GlimmetDocument::startViewModel(engine, { scheduler, std::make_shared<FakeThumbnailQueue>() });
    QThreadPool pool;
    std::shared_ptr<ShapeBakeService> service = std::make_shared<ShapeBakeService>(viewModel, scheduler, &pool);
    std::shared_ptr<VXArtboard> artboard;
    QUuid blockID;
    std::vector<QUuid> announced;
    Cancellable subscription
        = viewModel->artboardChangeSubject().subscribe([this](const QUuid &id) { announced.push_back(id); });

    void SetUp() override
    {
        // A shape that shows its first bake, whose key is not recorded yet.
        VXImageBlock block;
        block.scalePct = 40;
        block.shape = makeShapeRecipe(VXShapeKind::rectangle, 0.6);
        // The recipe and the image name the same file, so the block counts as a shape showing its
        // own bake. With no key recorded, the first scan finds it stale.
        block.shape->bakedAssetName = "shape-first.png";
        block.ref = ImageRef::fromUrl(QUrl::fromLocalFile("/nowhere/shape-first.png"));
        blockID = block.id;
        VXArtboard::Init init;
        // Board sizes are pixels divided by 800, so this one is 1290 by 2796 pixels.
        init.size = { 1290.0f / 800, 2796.0f / 800 };
        init.imageBlocks = { block };
        artboard = VXArtboard::make(std::move(init));
        viewModel->setArtboards({ artboard });
    }

    // Returns a copy, so it has to be called again after a bake to see the new file and key.
    VXImageBlock block() const { return artboard->imageBlocks().front(); }
    // Edits a copy of the list and sets it as a whole, so the change goes through the artboard's
    // setter.
    void editBlock(const std::function<void(VXImageBlock &)> &edit)
    {
        auto blocks = artboard->imageBlocks();
        edit(blocks.front());
        artboard->setImageBlocks(blocks);
    }
    // Runs scans, bakes and their write-backs until nothing is left to do.
    void settle()
    {
        // The first run starts due scans and bakes, the wait lets the pool finish, and the second
        // run delivers the results. A write-back can schedule another scan, so this repeats until
        // no bake is in flight and no scan is due. The limit of 20 rounds turns an endless rebake
        // into a failure instead of a hang.
        for (int round = 0; round < 20; ++round) {
            scheduler->runPending();
            pool.waitForDone();
            scheduler->runPending();
            if (service->inFlight().isEmpty() && !service->isScanScheduled())
                return;
        }
        ADD_FAILURE() << "bakes did not settle";
    }
};

} // namespace

TEST_F(ShapeBakeServiceTest, BakesStaleShapesIntoTheImportedImagesFolder)
{
    service->start();
    // Starting twice must not bake or announce twice, which the single announced id below
    // confirms.
    service->start();
    settle();
    const auto baked = block();
    ASSERT_TRUE(baked.shape);
    // The key lists what affects the pixels. Its size is 40 percent of 1290, which is 516, and 516
    // * 0.6 = 309.6, rounded to 310.
    EXPECT_EQ(baked.shape->bakedKey, "v1|rectangle|0.6000|fill:#FFD149/255|stroke:none|radius:0.0000|516x310");
    const QString path = baked.ref.url()->toLocalFile();
    EXPECT_EQ(QFileInfo(path).path(), FileLocations::importedImages());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("shape-rectangle-"));
    EXPECT_EQ(baked.shape->bakedAssetName, QFileInfo(path).fileName());
    EXPECT_EQ(QImage(path).size(), QSize(516, 310));
    EXPECT_TRUE(baked.isShape());
    // The write-back must also reach the render engine, or the canvas would go on showing the old
    // image.
    EXPECT_TRUE(engine->calls.contains("syncBoard " + FakeRenderEngine::key(artboard->id())));
    EXPECT_EQ(announced, std::vector<QUuid> { artboard->id() });
    // The counter is shared by the whole process, so a count left open here would also block later
    // tests.
    EXPECT_EQ(ShapeBakeActivity::shared().inFlight(), 0);
}

TEST_F(ShapeBakeServiceTest, RebakesOnlyWhenWhatShowsChanges)
{
    service->start();
    settle();
    // The edits build on one another, and each is compared with the image just before it.
    // Position, rotation and opacity are not part of the key, so they keep the file. Scale, fill
    // and corner radius are part of it and give a new one.
    const struct {
        const char *what;
        std::function<void(VXImageBlock &)> edit;
        bool bakes;
    } edits[] = {
        { "move", [](VXImageBlock &b) { b.xPct = 10; }, false },
        { "rotate", [](VXImageBlock &b) { b.rotationDeg = 30; }, false },
        { "fade", [](VXImageBlock &b) { b.opacity = 40; }, false },
        { "scale", [](VXImageBlock &b) { b.scalePct = 50; }, true },
        { "fill",
            [](VXImageBlock &b) {
                b.shape->fill = VXShapeColor { 0, 0, 1, 1 };
            },
            true },
        { "radius", [](VXImageBlock &b) { b.shape->cornerRadiusPx = 8; }, true },
    };
    for (const auto &e : edits) {
        const auto before = block().ref;
        editBlock(e.edit);
        settle();
        EXPECT_EQ(block().ref != before, e.bakes) << e.what;
    }
    const auto before = block().ref;
    // The scale is relative to the board's width, so at 50 percent the shape shrinks from 645 to
    // 400 pixels wide with no change to the block.
    artboard->setSize({ 1.0f, 2.0f });
    settle();
    EXPECT_NE(block().ref, before);
}

TEST_F(ShapeBakeServiceTest, EditsDuringABakeLeadToOneMoreBake)
{
    const auto files = [] { return QDir(FileLocations::importedImages()).entryList(QDir::Files).size(); };
    // The folder is shared with other tests, so the difference in files counts and not the total.
    const auto before = files();
    service->start();
    // Runs the scan and starts the bake, but does not wait for the pool, so the edits below come
    // while the bake is still counted as in flight.
    scheduler->runPending();
    ASSERT_EQ(service->inFlight().size(), 1);
    for (double scale : { 41.0, 42.0, 43.0 }) {
        editBlock([&](VXImageBlock &b) { b.scalePct = scale; });
        scheduler->runPending();
    }
    settle();
    // Only the last scale, 43, may be left in the key and in the file's size.
    const auto size = shapeBakePixelSize(1290, 43, 0.6);
    EXPECT_EQ(block().shape->bakedKey, shapeBakeKey(*block().shape, size.width, size.height));
    EXPECT_EQ(QImage(block().ref.url()->toLocalFile()).size(), QSize(size.width, size.height));
    // The first bake, whose result no longer fits, and one for the latest state.
    EXPECT_EQ(files() - before, 2);
}

TEST_F(ShapeBakeServiceTest, ADeletedBlockDropsItsBakeAndEndsTheCount)
{
    service->start();
    scheduler->runPending();
    auto idle = ShapeBakeActivity::shared().waitUntilIdle();
    EXPECT_FALSE(idle.isFinished());
    // The block disappears while its bake is under way, so the result has nowhere to go. The count
    // must still be ended, or the waiter above would never resume.
    artboard->setImageBlocks({});
    settle();
    EXPECT_TRUE(idle.isFinished());
    EXPECT_TRUE(artboard->imageBlocks().empty());
}

TEST_F(ShapeBakeServiceTest, LinkedVariantsAreNotScanned)
{
    VXArtboard::Init init;
    init.parentID = artboard->id();
    // A variant takes its images from its parent while they are linked, so its own copy of the
    // stale shape is left alone.
    init.variation = VXVariation { VXVariationKind::language, "de" };
    init.size = artboard->size();
    init.imageBlocks = artboard->imageBlocks();
    auto variant = VXArtboard::make(std::move(init));
    viewModel->setArtboards({ artboard, variant });
    service->start();
    settle();
    EXPECT_FALSE(variant->imageBlocks().front().shape->bakedKey);

    auto payload = variant->langPayload();
    // Unlinking makes the variant's images its own, and this change alone must lead to a scan.
    payload.linkImages = false;
    variant->setLangPayload(payload);
    settle();
    EXPECT_TRUE(variant->imageBlocks().front().shape->bakedKey);
    // A variant's write-back is not announced as a base edit.
    EXPECT_EQ(std::count(announced.begin(), announced.end(), variant->id()), 0);
}

TEST_F(ShapeBakeServiceTest, LiveEditsStageUntilTheEditEnds)
{
    service->start();
    settle();
    // Has to be set before the edit, so that the bake the edit causes goes to the staging folder.
    service->setInteractiveBlockID(blockID);
    editBlock([](VXImageBlock &b) { b.scalePct = 60; });
    settle();
    const QString staged = block().ref.url()->toLocalFile();
    EXPECT_EQ(QFileInfo(staged).path(), ShapeBakeService::stagingDirectory());
    EXPECT_TRUE(QFileInfo(staged).fileName().startsWith("shape-rectangle-"));

    // An end for some other block is ignored: no scan is scheduled and the interaction stays open.
    service->endInteraction(artboard->id(), QUuid::createUuid());
    EXPECT_FALSE(service->isScanScheduled());
    // The shape looks the same as when it was staged, yet it is baked again, because the file must
    // end up in the imported images folder.
    service->endInteraction(artboard->id(), blockID);
    EXPECT_FALSE(service->interactiveBlockID());
    settle();
    const QString final = block().ref.url()->toLocalFile();
    EXPECT_EQ(QFileInfo(final).path(), FileLocations::importedImages());
    EXPECT_EQ(block().shape->bakedAssetName, QFileInfo(final).fileName());
    // Superseded files stay.
    EXPECT_TRUE(QFileInfo::exists(staged));
}

TEST(ShapeBakeActivity, WaitersResumeInOrderOnceIdle)
{
    auto &activity = ShapeBakeActivity::shared();
    // Relies on earlier tests having left the shared counter at zero; a waiter then finishes
    // immediately.
    EXPECT_TRUE(activity.waitUntilIdle().isFinished());
    // Counts nest: after two begins, the first end leaves one bake open and wakes nobody.
    activity.begin();
    activity.begin();
    std::vector<int> order;
    auto first = activity.waitUntilIdle().then([&] { order.push_back(1); });
    auto second = activity.waitUntilIdle().then([&] { order.push_back(2); });
    activity.end();
    EXPECT_TRUE(order.empty());
    activity.end();
    // Both continuations must have run before the order is read.
    first.waitForFinished();
    second.waitForFinished();
    EXPECT_EQ(order, (std::vector<int> { 1, 2 }));
    // A surplus end leaves the count at zero instead of making it negative.
    activity.end();
    EXPECT_EQ(activity.inFlight(), 0);
}

TEST_F(ShapeBakeServiceTest, ANewShapesFirstBakeIsNotBakedAgainAndStartingMakesTheServiceTheBaker)
{
    // Baked without a running service, with the same measures as the fixture's block, hence 516 by
    // 310 again.
    const auto result = ShapeBakeService::bakeNewShape(VXShapeKind::rectangle, std::nullopt, 0.6, 1290, 40);
    ASSERT_TRUE(std::holds_alternative<CanvasServices::NewShapeBake>(result));
    const auto &baked = std::get<CanvasServices::NewShapeBake>(result);
    EXPECT_EQ(QImage(baked.path).size(), QSize(516, 310));
    EXPECT_EQ(baked.recipe.bakedAssetName, QFileInfo(baked.path).fileName());
    // The recipe brings the key of its bake along, so the scan finds it up to date and the whole
    // block stays equal.
    editBlock([&](VXImageBlock &b) {
        b.shape = baked.recipe;
        b.ref = ImageRef::fromUrl(QUrl::fromLocalFile(baked.path));
    });
    const auto before = block();
    EXPECT_FALSE(viewModel->shapeBaker());
    service->start();
    EXPECT_EQ(viewModel->shapeBaker(), service);
    settle();
    EXPECT_EQ(block(), before);
    // This file was made outside the service and is removed by the test itself.
    QFile::remove(baked.path);
}

// Boards appended a batch at a time, as a loading document's, are watched as the first
// ones are: a later change of a shape on any of them is baked, and so it is after the
// list changed otherwise.
TEST_F(ShapeBakeServiceTest, BoardsAppendedLaterAreWatchedAsTheFirstOnes)
{
    service->start();
    settle();
    // Builds the same stale shape as the fixture, so a recorded key proves that an appended board
    // was scanned.
    const auto shapeBoard = [] {
        VXImageBlock block;
        block.scalePct = 40;
        block.shape = makeShapeRecipe(VXShapeKind::rectangle, 0.6);
        block.shape->bakedAssetName = "shape-first.png";
        block.ref = ImageRef::fromUrl(QUrl::fromLocalFile("/nowhere/shape-first.png"));
        VXArtboard::Init init;
        init.size = { 1290.0f / 800, 2796.0f / 800 };
        init.imageBlocks = { block };
        return VXArtboard::make(std::move(init));
    };
    std::vector<std::shared_ptr<VXArtboard>> appended;
    // Three batches of two, settled one by one, so that later batches arrive while earlier boards
    // are already being watched.
    for (int batch = 0; batch < 3; ++batch) {
        VXCanvasViewModel::ArtboardList boards { shapeBoard(), shapeBoard() };
        appended.insert(appended.end(), boards.begin(), boards.end());
        viewModel->appendArtboards(boards);
        settle();
    }
    for (const auto &board : appended)
        EXPECT_TRUE(board->imageBlocks().front().shape->bakedKey) << "baked once appended";
    const auto rescale = [&](const std::shared_ptr<VXArtboard> &board, double scale) {
        auto blocks = board->imageBlocks();
        blocks.front().scalePct = scale;
        board->setImageBlocks(blocks);
    };
    // The changes apply one after another to the same list of seven boards. The swap moves the
    // fixture's board from place 0 to place 3, and the removal then takes out the second appended
    // board, which is none of those checked below.
    const std::vector<std::pair<std::string, std::function<void()>>> listChanges {
        { "appended", [] {} },
        { "reordered",
            [&] {
                auto list = viewModel->artboards();
                std::swap(list[0], list[3]);
                viewModel->setArtboards(std::move(list));
            } },
        { "removed",
            [&] {
                auto list = viewModel->artboards();
                list.erase(list.begin() + 2);
                viewModel->setArtboards(std::move(list));
            } },
    };
    // Raised before each use, from 51 up to 59, so no scale repeats and each rescale makes its
    // shape stale.
    double scale = 50;
    for (const auto &[name, change] : listChanges) {
        change();
        settle();
        // The last and the first appended board and the original one, so both ends of the appended
        // range are covered.
        for (const auto &board : { appended.back(), appended.front(), artboard }) {
            const auto before = board->imageBlocks().front().ref;
            rescale(board, ++scale);
            settle();
            EXPECT_NE(board->imageBlocks().front().ref, before) << name;
        }
    }
}
