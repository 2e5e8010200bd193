/*
 * Drives ImageBlockOperations against the fixture's view model and checks resizing, aspect changes
 * and reordering of image blocks. Edits are observed through the artboard's blocks, the undo
 * manager, the announced artboard ids and the calls recorded by the engine. Several tests detach
 * the undo coordinator first, to show that the same edits still apply but leave nothing to undo.
 */
#include "ShapesTestSupport.h"
#include "canvas/undo/ImageBlockOperations.h"
#include "tests/support/ChangeRecorder.h"

namespace {

// Sorts a copy of the blocks by index, so the artboard's own array is untouched. The sort must be
// stable: blocks with equal indices then come out in array order, which the shared-index test
// relies on.
QList<QUuid> order(const VXArtboard &artboard)
{
    auto blocks = artboard.imageBlocks();
    std::ranges::stable_sort(blocks, {}, &VXImageBlock::index);
    QList<QUuid> ids;
    for (const auto &b : blocks)
        ids << b.id;
    return ids;
}

} // namespace

class ImageBlockEditTest : public ShapesTest
{
};

TEST_F(ImageBlockEditTest, AResizeIsClampedAndOneStepUnlessNothingChanges)
{
    const VXImageBlock before = block(*home(), photoID());
    ImageBlockOperations(*viewModel)
        .commitImageResize(home()->id(), photoID(), before.xPct, before.yPct, before.scalePct);
    turn();
    EXPECT_FALSE(manager->canUndo());

    // Each value is out of range in its own way: x 250 drops to 200, y -300 rises to -100 and
    // scale 0 rises to 0.1, so the scale never reaches zero.
    ImageBlockOperations(*viewModel).commitImageResize(home()->id(), photoID(), 250, -300, 0);
    const VXImageBlock after = block(*home(), photoID());
    EXPECT_EQ(after.xPct, 200);
    EXPECT_EQ(after.yPct, -100);
    EXPECT_EQ(after.scalePct, 0.1);
    EXPECT_EQ(manager->undoActionName(), "Resize Image");
    // One entry also proves that the unchanged resize above announced nothing.
    EXPECT_EQ(announced, QList<QUuid> { home()->id() });
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(block(*home(), photoID()), before);
    manager->redo();
    EXPECT_EQ(block(*home(), photoID()), after);
}

TEST_F(ImageBlockEditTest, WithoutAWindowTheResizeTakesTheSameGuardsAndRegistersNothing)
{
    viewModel->setUndoCoordinator(nullptr);
    ChangeRecorder changes(home()->registrar());
    const VXImageBlock before = block(*home(), photoID());
    ImageBlockOperations(*viewModel)
        .commitImageResize(home()->id(), photoID(), before.xPct, before.yPct, before.scalePct);
    EXPECT_EQ(changes.total(), 0) << "an unchanged frame writes nothing";
    EXPECT_TRUE(announced.isEmpty());
    ImageBlockOperations(*viewModel).commitImageResize(home()->id(), photoID(), 10, 20, 30);
    EXPECT_EQ(block(*home(), photoID()).xPct, 10);
    EXPECT_EQ(block(*home(), photoID()).scalePct, 30);
    // Two commits have run, but just the one that changed the frame reaches the engine.
    EXPECT_EQ(engine->callsNamed("syncBoard").size(), 1);
    EXPECT_EQ(announced.size(), 1);
    turn();
    EXPECT_FALSE(manager->canUndo());
    // Nothing happens for a block that is not there.
    ImageBlockOperations(*viewModel).commitImageResize(home()->id(), QUuid::createUuid(), 1, 1, 1);
    EXPECT_EQ(announced.size(), 1);
}

TEST_F(ImageBlockEditTest, WithoutAWindowAShapeResizeWritesTheAspectOfShapesOnly)
{
    viewModel->setUndoCoordinator(nullptr);
    ImageBlockOperations ops(*viewModel);
    const VXImageBlock photo = block(*home(), photoID());
    ops.commitShapeResize(home()->id(), photoID(), photo.xPct, photo.yPct, photo.scalePct, 3);
    EXPECT_TRUE(announced.isEmpty()) << "a picture ignores the aspect, so nothing changed";

    // An infinite aspect falls back to 1.0, while the scale of 300 is clamped to 200.
    ops.commitShapeResize(home()->id(), shapeID, 10, 20, 300, std::numeric_limits<double>::infinity());
    EXPECT_EQ(shape().shape->aspect, 1.0);
    EXPECT_EQ(shape().scalePct, 200);
    EXPECT_EQ(announced.size(), 1);
    turn();
    EXPECT_FALSE(manager->canUndo());

    // A variant's change is rendered but not announced.
    const auto variantPhoto = german()->imageBlocks().front();
    ops.commitShapeResize(german()->id(), variantPhoto.id, 70, 70, 70, 1);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_TRUE(engine->callsNamed("syncBoard").contains(FakeRenderEngine::key(german()->id())));
}

TEST_F(ImageBlockEditTest, ReorderingIsOneStepAndIgnoresUnknownIDs)
{
    const QList<QUuid> before = order(*home());
    // Stops the test here on a different count, since the lines below index up to before[2].
    ASSERT_EQ(before.size(), 3);
    ImageBlockOperations(*viewModel).reorderImageBlocks(home()->id(), before);
    turn();
    EXPECT_FALSE(manager->canUndo());

    // Listed blocks are dealt out over the slots they already hold, and the unlisted one stays
    // put. With a, b, c stored and c, a requested, slots 0 and 2 receive c and a, giving c, b, a;
    // the unknown id takes no slot.
    ImageBlockOperations(*viewModel).reorderImageBlocks(home()->id(), { QUuid::createUuid(), before[2], before[0] });
    const QList<QUuid> after { before[2], before[1], before[0] };
    EXPECT_EQ(order(*home()), after);
    EXPECT_EQ(manager->undoActionName(), "Reorder Images");
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(order(*home()), before);

    viewModel->setUndoCoordinator(nullptr);
    ImageBlockOperations(*viewModel).reorderImageBlocks(home()->id(), { before[2], before[0] });
    EXPECT_EQ(order(*home()), after);
    // Read in array order without sorting, so 0, 1, 2 shows that the stored array itself follows
    // the new order and is renumbered without gaps.
    QList<qint64> indices;
    for (const auto &b : home()->imageBlocks())
        indices << b.index;
    EXPECT_EQ(indices, (QList<qint64> { 0, 1, 2 }));
}

TEST_F(ImageBlockEditTest, BlocksSharingAnIndexKeepTheirArrayOrder)
{
    auto blocks = home()->imageBlocks();
    for (auto &b : blocks)
        b.index = 0;
    home()->setImageBlocks(blocks);
    const QList<QUuid> stored { blocks[0].id, blocks[1].id, blocks[2].id };
    // With every index at 0, the starting order can come from array position alone. The first two
    // blocks swap and the unlisted third remains last.
    ImageBlockOperations(*viewModel).reorderImageBlocks(home()->id(), { stored[1], stored[0] });
    EXPECT_EQ(order(*home()), (QList<QUuid> { stored[1], stored[0], stored[2] }));
}
