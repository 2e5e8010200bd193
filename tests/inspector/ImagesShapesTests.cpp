/*
 * Exercises the controller behind the picture and shape rows without any widget: value limits, the
 * layers each tab lists, what the style rows write into a shape's recipe, and how changes group
 * into undo steps. The fixture adds one rectangle to an artboard with two pictures and builds
 * controllers on demand, while most checks read the result back from the document. Grouping
 * depends on the time between changes, so its test advances the scheduler by hand.
 */
#include "inspector/images/ImagesShapesController.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Home's two pictures and, added here, a rectangle 10 pixels wide.
class ImagesShapesTest : public UndoTest
{
public:
    void SetUp() override
    {
        openFixture();
        VXImageBlock shape = rectangle(2);
        shape.shape->fill = ImagesShapesController::defaultFill;
        // The scale is a percentage of the artboard's width, so 10 pixels on a width of 400, say,
        // would be 2.5.
        shape.scalePct = 10.0 / images().artboardWidthPx() * 100;
        shapeID = shape.id;
        at(0)->appendImageBlock(shape);
    }
    ImagesShapesController images(bool withUndo = true) const
    {
        // The last argument picks the layers a controller handles: false for pictures, true for
        // shapes.
        return ImagesShapesController(viewModel, withUndo ? coordinator : nullptr, at(0)->id(), false);
    }
    ImagesShapesController shapes() const { return ImagesShapesController(viewModel, coordinator, at(0)->id(), true); }
    const VXImageBlock &block(const QUuid &id) const
    {
        // The search result is dereferenced unchecked, so the id has to belong to a block of this
        // artboard. The reference points into the document's own list; fetch it again after an
        // edit instead of keeping it.
        return *std::ranges::find(at(0)->imageBlocks(), id, &VXImageBlock::id);
    }
    const VXShapeRecipe &recipe() const { return *block(shapeID).shape; }
    // The front block is a picture because SetUp appends the rectangle behind the existing ones.
    QUuid photoID() const { return at(0)->imageBlocks().front().id; }

    QUuid shapeID;
};

} // namespace

TEST(ImagesShapesLimits, TypedTransformValuesAreClampedToTheirRows)
{
    using Field = ImagesShapesController::Field;
    // Limits differ by field: scale stops at 0.1 and so does not reach zero, while a position may
    // leave the artboard, down to -100 or up to 200. Rotation is clamped and not wrapped, so 400
    // gives 360 and not 40.
    const struct {
        Field field;
        double typed, stored;
    } cases[] = {
        { &VXImageBlock::scalePct, 250, 200 },
        { &VXImageBlock::scalePct, 0, 0.1 },
        { &VXImageBlock::rotationDeg, -10, 0 },
        { &VXImageBlock::rotationDeg, 400, 360 },
        { &VXImageBlock::xPct, -150, -100 },
        { &VXImageBlock::yPct, 300, 200 },
        { &VXImageBlock::opacity, 120, 100 },
        { &VXImageBlock::opacity, -5, 0 },
        { &VXImageBlock::xPct, 42, 42 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ImagesShapesController::clampedTransform(c.field, c.typed), c.stored);
    }
}

TEST_F(ImagesShapesTest, EachTabListsItsOwnLayers)
{
    const auto pictures = images().blocks();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].role, "Photo");
    const auto drawn = shapes().blocks();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].id, shapeID);
}

TEST_F(ImagesShapesTest, ATransformValueIsOneStepAndAnUnchangedOneNone)
{
    const auto before = DocumentState::of(*viewModel);
    auto controller = images();
    controller.setTransform(photoID(), &VXImageBlock::scalePct, 250, QStringLiteral("Scale Image"));
    turn();
    EXPECT_EQ(block(photoID()).scalePct, 200);
    EXPECT_EQ(coordinator->undoActionName(), "Scale Image");
    // The 250 above was stored as 200, so this call changes nothing and must add no step. With an
    // extra step, the single undo below would not get back to the starting document.
    controller.setTransform(photoID(), &VXImageBlock::scalePct, 200, QStringLiteral("Scale Image"));
    turn();
    coordinator->undo();
    turn();
    EXPECT_DOCUMENT(*viewModel, before);
    EXPECT_FALSE(coordinator->canUndo());
    coordinator->redo();
    turn();
    EXPECT_EQ(block(photoID()).scalePct, 200);

    // Without undo the value is written straight away, clamped all the same.
    images(false).setTransform(photoID(), &VXImageBlock::rotationDeg, 400, QStringLiteral("Rotate Image"));
    EXPECT_EQ(block(photoID()).rotationDeg, 360);
}

TEST_F(ImagesShapesTest, ShapeStyleRowsWriteTheRecipe)
{
    auto controller = shapes();
    // The fill is stored opaque: the alpha of 0.5 given here comes back as 1.
    controller.setFillColor(shapeID, Color::rgba(1, 0, 0, 0.5));
    EXPECT_EQ(recipe().fill, (VXShapeColor { 1, 0, 0, 1 }));
    controller.setFillEnabled(shapeID, false);
    EXPECT_FALSE(recipe().fill);
    // Switching the fill off loses its colour, so switching it on gives the default and not the
    // earlier red. The border further down keeps its blue, but its width returns as 8 and not as
    // the 12 set before.
    controller.setFillEnabled(shapeID, true);
    EXPECT_EQ(recipe().fill, ImagesShapesController::defaultFill);

    controller.setBorderColor(shapeID, Color::rgba(0, 0, 1, 1));
    // Widths are rounded to whole pixels and held at 1 or more. Plain rounding would turn 0.4 into
    // 0, the value that stands for a border switched off.
    const struct {
        double typed, stored;
    } widths[] = { { 7.5, 8 }, { 0.4, 1 }, { 12, 12 } };
    for (const auto &w : widths) {
        controller.setBorderWidth(shapeID, w.typed);
        EXPECT_EQ(recipe().strokeWidthPx, w.stored) << w.typed;
    }
    controller.setBorderEnabled(shapeID, false);
    EXPECT_EQ(recipe().strokeWidthPx, 0);
    controller.setBorderEnabled(shapeID, true);
    EXPECT_EQ(recipe().strokeWidthPx, 8);
    EXPECT_EQ(recipe().strokeColor, (VXShapeColor { 0, 0, 1, 1 }));

    // Radii are rounded too, 10.5 to 11, but here 0 is a valid lower end.
    const struct {
        double typed, stored;
    } radii[] = { { -3, 0 }, { 10.5, 11 } };
    for (const auto &r : radii) {
        controller.setCornerRadius(shapeID, r.typed);
        EXPECT_EQ(recipe().cornerRadiusPx, r.stored) << r.typed;
    }

    // A height far beyond the width is held at a hundred times the width.
    controller.setShapeHeight(shapeID, 5592);
    // The aspect is height over width, so 5592 on a shape 10 pixels wide would be 559.2 without
    // the limit.
    EXPECT_EQ(recipe().aspect, 100);
}

TEST_F(ImagesShapesTest, FillChangesWithinASecondAreOneStep)
{
    auto controller = shapes();
    const auto before = DocumentState::of(*viewModel);
    controller.setFillColor(shapeID, Color::rgba(1, 0, 0, 1));
    scheduler->advance(500ms);
    controller.setFillColor(shapeID, Color::rgba(0, 1, 0, 1));
    turn();
    EXPECT_EQ(coordinator->undoActionName(), "Change Fill");
    coordinator->undo();
    turn();
    EXPECT_DOCUMENT(*viewModel, before);
    EXPECT_FALSE(coordinator->canUndo());

    // The first wait parts the next change from the earlier ones, and the second parts the two
    // changes from each other. One undo therefore goes from green back to red and leaves a step on
    // the stack.
    scheduler->advance(1500ms);
    controller.setFillColor(shapeID, Color::rgba(1, 0, 0, 1));
    scheduler->advance(1500ms);
    controller.setFillColor(shapeID, Color::rgba(0, 1, 0, 1));
    turn();
    coordinator->undo();
    turn();
    EXPECT_EQ(recipe().fill, (VXShapeColor { 1, 0, 0, 1 }));
    EXPECT_TRUE(coordinator->canUndo());
}
