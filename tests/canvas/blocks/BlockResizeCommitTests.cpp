/*
 * Commits finished resizes through ImageBlockOperations on a live view model and checks the stored
 * geometry, the undo history, the change announcements and the engine calls. The fixture puts a
 * plain image and an ellipse on one artboard and collects the announced ids in a list. One test
 * installs an undo coordinator before committing, the other leaves it out. Results are read back
 * from the artboard, because the fixture's own blocks are copies that keep their starting values.
 */
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/ImageBlockOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace {

class BlockResizeCommitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VXShapeRecipe recipe;
        recipe.kindRaw = QStringLiteral("ellipse");
        shape.shape = recipe;
        VXArtboard::Init init;
        init.size = { 1, 2 };
        init.imageBlocks = { image, shape };
        artboard = VXArtboard::make(std::move(init));
        viewModel = GlimmetDocument::startViewModel(engine, { artboard }, false, { scheduler, queue });
        announced = viewModel->artboardChangeSubject().subscribe([this](const QUuid &id) { changes << id; });
    }
    void TearDown() override { scheduler->runPending(); }

    // Returns a reference into the artboard's list and dereferences the search result directly, so
    // the id must belong to a block on the board. Copy the result to keep a state across an edit,
    // as `before` and `after` do.
    const VXImageBlock &stored(const QUuid &id) const
    {
        return *std::ranges::find(artboard->imageBlocks(), id, &VXImageBlock::id);
    }

    VXImageBlock image;
    VXImageBlock shape;
    std::shared_ptr<VXArtboard> artboard;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeThumbnailQueue> queue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<VXCanvasViewModel> viewModel;
    QList<QUuid> changes;
    // Declared after `changes`, so it is destroyed before the list its callback appends to.
    Cancellable announced;
};

TEST_F(BlockResizeCommitTest, WithACoordinatorAShapeResizeIsOneNamedStepThatEndsTheMergedEdit)
{
    const auto manager = std::make_shared<UndoManager>(scheduler);
    const auto coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
    coordinator->bindUndoManager(manager);
    viewModel->setUndoCoordinator(coordinator);
    const VXImageBlock before = stored(shape.id);
    // Opens a merged edit, so that the check after the commit can show the commit closed it.
    viewModel->setShapeEditCoalescing(VXCanvasViewModel::ShapeEditCoalescing {});
    ImageBlockOperations(*viewModel).commitShapeResize(artboard->id(), shape.id, 30, 40, 25, 0.5);
    scheduler->runPending();
    EXPECT_FALSE(viewModel->shapeEditCoalescing());
    const VXImageBlock after = stored(shape.id);
    EXPECT_EQ(
        std::tuple(after.xPct, after.yPct, after.scalePct, after.shape->aspect), std::tuple(30.0, 40.0, 25.0, 0.5));
    ASSERT_EQ(manager->undoActionName(), "Resize Shape");
    manager->undo();
    EXPECT_EQ(stored(shape.id), before);
    EXPECT_FALSE(manager->canUndo()) << "one step";
    manager->redo();
    EXPECT_EQ(stored(shape.id), after);
    EXPECT_EQ(stored(image.id), image) << "the other block is left alone";
}

TEST_F(BlockResizeCommitTest, WithoutACoordinatorTheGeometryIsStillWrittenClampedAndAnnounced)
{
    struct Case {
        const char *name;
        bool isShape;
        double x, y, scale, aspect;
        double storedX, storedY, storedScale;
        // Empty for plain images, which have no recipe to read an aspect from.
        std::optional<double> storedAspect;
    };
    // The rows show the limits: x -500 is stored as -100, y 900 as 200, scale 0 as 0.1 and 300 as
    // 200, aspect 1000 as 100. The aspect in the image rows is not passed on.
    const Case cases[] = {
        { "image", false, 10, 20, 40, 3, 10, 20, 40, std::nullopt },
        { "image out of range", false, -500, 900, 0, 1, -100, 200, 0.1, std::nullopt },
        { "shape takes the aspect", true, 30, 40, 25, 0.5, 30, 40, 25, 0.5 },
        { "shape aspect clamped", true, 30, 40, 300, 1000, 30, 40, 200, 100 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one board, so both records are emptied here. The exact comparisons below
        // then fail on a missing announcement or sync as well as on a double one.
        changes.clear();
        engine->calls.clear();
        const QUuid id = c.isShape ? shape.id : image.id;
        if (c.isShape)
            ImageBlockOperations(*viewModel).commitShapeResize(artboard->id(), id, c.x, c.y, c.scale, c.aspect);
        else
            ImageBlockOperations(*viewModel).commitImageResize(artboard->id(), id, c.x, c.y, c.scale);
        const VXImageBlock &block = stored(id);
        EXPECT_DOUBLE_EQ(block.xPct, c.storedX);
        EXPECT_DOUBLE_EQ(block.yPct, c.storedY);
        EXPECT_DOUBLE_EQ(block.scalePct, c.storedScale);
        if (c.storedAspect) {
            EXPECT_DOUBLE_EQ(block.shape->aspect, *c.storedAspect);
        }
        EXPECT_EQ(changes, QList<QUuid> { artboard->id() });
        EXPECT_EQ(
            engine->callsNamed(QStringLiteral("syncBoard")), QStringList { FakeRenderEngine::key(artboard->id()) });
    }
}

} // namespace
