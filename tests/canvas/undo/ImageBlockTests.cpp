/*
 * Exercises edits to the image layers of the fixture's artboard 2: inserting, reordering, moving
 * and resizing shapes. Each test starts from a freshly opened fixture, makes its edit through a
 * short-lived helper built on the shared coordinator, then reads the artboard back. The move tests
 * also step through the undo manager, since what a session records shows only in what undo and
 * redo restore.
 */
#include "UndoTestSupport.h"
#include "canvas/undo/ImageBlockEdits.h"
#include "canvas/undo/MoveSessions.h"
#include "canvas/undo/ShapeBlockEdits.h"

#include <limits>

namespace {

class ImageBlocks : public UndoTest
{
public:
    void SetUp() override { openFixture(); }
    // Sorts a copy by index, so the result follows the stack order rather than the storage order.
    // Each call also checks that the indexes run 0, 1, 2 without gaps or duplicates.
    QStringList roles(int artboard)
    {
        std::vector<VXImageBlock> blocks = at(artboard)->imageBlocks();
        std::ranges::stable_sort(blocks, {}, &VXImageBlock::index);
        QStringList list;
        for (qsizetype i = 0; i < qsizetype(blocks.size()); ++i) {
            EXPECT_EQ(blocks[size_t(i)].index, i) << "numbered without gaps";
            list << blocks[size_t(i)].role;
        }
        return list;
    }
};

TEST_F(ImageBlocks, InsertingPlacesTheLayerWithinTheStack)
{
    struct Case {
        qsizetype position;
        bool sameIdentifierAsPhoto;
        QStringList roles;
    };
    // Positions outside the stack go to the nearest end: -3 to the front, 99 to the back. In the
    // last case the new block carries Photo's id and takes its place, leaving two layers instead
    // of three.
    const Case cases[] = {
        { -3, false, { "New", "Photo", "Plain" } },
        { 1, false, { "Photo", "New", "Plain" } },
        { 99, false, { "Photo", "Plain", "New" } },
        { 99, true, { "Plain", "New" } },
    };
    for (const Case &c : cases) {
        // Reopened for each case, so that earlier insertions don't add to the expected roles.
        openFixture();
        VXImageBlock block;
        block.role = "New";
        if (c.sameIdentifierAsPhoto)
            block.id = at(2)->imageBlocks().front().id;
        ImageBlockEdits(*coordinator).insertImageBlock(at(2)->id(), block, c.position);
        EXPECT_EQ(roles(2), c.roles) << c.position;
    }
}

TEST_F(ImageBlocks, AnOrderKeepsTheLayersItOmits)
{
    VXImageBlock third;
    third.role = "Third";
    ImageBlockEdits(*coordinator).insertImageBlock(at(2)->id(), third, 2);
    // The random id matches no layer and is ignored. Photo and Plain, missing from the order,
    // follow Third in their former sequence.
    ImageBlockEdits(*coordinator).applyImageOrder(at(2)->id(), { third.id, QUuid::createUuid() });
    EXPECT_EQ(roles(2), QStringList({ "Third", "Photo", "Plain" }));
}

TEST_F(ImageBlocks, AMoveBackOutsideTheRangeIsClamped)
{
    const auto a = at(2);
    const QUuid photo = a->imageBlocks().front().id;
    auto blocks = a->imageBlocks();
    // Written directly to the artboard, 250 is the position the session starts from; undo brings
    // back 200, not 250.
    blocks.front().xPct = 250;
    a->setImageBlocks(blocks);
    MoveSessions(*coordinator).beginImageMove(a->id(), { photo });
    a->setImageBlockValue(10, &VXImageBlock::xPct, photo);
    MoveSessions(*coordinator).endImageMove(a->id());
    manager->undo();
    EXPECT_EQ(a->imageBlocks().front().xPct, 200);
    manager->redo();
    EXPECT_EQ(a->imageBlocks().front().xPct, 10);
}

TEST_F(ImageBlocks, ASecondBeginReplacesTheSession)
{
    const auto a = at(2);
    const QUuid photo = a->imageBlocks().front().id;
    MoveSessions(*coordinator).beginImageMove(a->id(), { photo });
    a->setImageBlockValue(10, &VXImageBlock::xPct, photo);
    MoveSessions(*coordinator).beginImageMove(a->id(), { photo });
    a->setImageBlockValue(20, &VXImageBlock::xPct, photo);
    MoveSessions(*coordinator).endImageMove(a->id());
    manager->undo();
    EXPECT_EQ(a->imageBlocks().front().xPct, 10) << "compared with the second begin";
    EXPECT_FALSE(coordinator->moveSessions().image);
}

TEST_F(ImageBlocks, AShapeResizeIsClampedToItsRanges)
{
    struct Case {
        double scale;
        double aspect;
        double storedScale;
        double storedAspect;
    };
    // Scale is held to 0.1 through 200 and a finite aspect to at most 100. An infinite aspect
    // becomes 1, not the upper limit.
    const Case cases[] = {
        { 500, 2, 200, 2 },
        { 0.01, 1000, 0.1, 100 },
        { 50, std::numeric_limits<double>::infinity(), 50, 1 },
    };
    const auto a = at(2);
    const QUuid block = a->imageBlocks().back().id;
    // The aspect is stored in the block's shape, so the block needs one before the resizes below.
    ShapeBlockEdits(*coordinator).editShapeBlock(a->id(), block, "Edit Shape", [](VXImageBlock &b) {
        VXShapeRecipe recipe;
        recipe.kindRaw = "rectangle";
        b.shape = recipe;
    });
    for (const Case &c : cases) {
        ShapeBlockEdits(*coordinator).resizeShapeBlock(a->id(), block, "Resize Shape", 50, 50, c.scale, c.aspect);
        EXPECT_EQ(a->imageBlocks().back().scalePct, c.storedScale);
        EXPECT_EQ(a->imageBlocks().back().shape->aspect, c.storedAspect);
    }
}

} // namespace
