/*
 * Exercises the tool that creates and edits shape blocks, from argument checks through default
 * sizes, limits and undo to the hex color parser. The fixture replaces two services: one writes a
 * small PNG in place of the real bake, the other counts requests to redo stale bakes. Calls go
 * through upsert, which waits for the asynchronous reply, and created then finds the resulting
 * block on the default board by the id in the reply's JSON. Undo tests call bindUndo before the
 * first change and run the scheduler's pending work before they look at the undo stack.
 */
#include "ToolTestSupport.h"
#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPDesignTools+Shapes.h"
#include "canvas/CanvasServices.h"

#include <QFutureInterface>
#include <QTemporaryDir>

using namespace MCPDesignTools;

namespace {

class ShapeToolTest : public ToolTest
{
protected:
    // Copied before the constructor body replaces a handler, so the destructor can put the
    // original set back.
    Services saved = Services::shared();
    QTemporaryDir folder;
    int staleBakes = 0;
    std::shared_ptr<VXArtboard> board = addBoard();
    // Writes a real file, as the bake does, so the block shows its own picture.
    ScopedServices<CanvasServices> canvas { [dir = folder.path()](CanvasServices &services) {
        services.bakeNewShape
            = [dir](VXShapeKind, const std::optional<VXShapeRecipe> &recipe, double, int artboardWidthPx,
                  double scalePct) -> std::variant<CanvasServices::NewShapeBake, QString> {
            // The random part of the name keeps two shapes of the same kind from overwriting each
            // other's picture.
            const QString path = dir + "/shape-" + recipe->kindRaw + "-" + QUuid::createUuid().toString() + ".png";
            QImage image(4, 4, QImage::Format_ARGB32);
            image.fill(Qt::yellow);
            // The variant's QString alternative reports a failed bake; the other one carries the
            // file path and the completed recipe.
            if (!image.save(path, "PNG"))
                return QString("not written");
            VXShapeRecipe baked = *recipe;
            // The recipe stores the bare file name, while the full path travels beside it in the
            // result.
            baked.bakedAssetName = QFileInfo(path).fileName();
            baked.bakedKey = QString("%1@%2").arg(artboardWidthPx).arg(scalePct);
            return CanvasServices::NewShapeBake { path, baked };
        };
    } };

    ShapeToolTest()
    {
        // The replacement captures this to count calls, so it must not stay installed after the
        // fixture is gone. It returns a finished future, so a caller that waits for the bakes can
        // go on directly.
        Services::shared().bakeStaleShapes = [this](const std::shared_ptr<VXCanvasViewModel> &) {
            ++staleBakes;
            return QtFuture::makeReadyFuture();
        };
    }
    // Restores the whole set of services, not just the one replaced here.
    ~ShapeToolTest() override { Services::shared() = saved; }

    MCPToolResult upsert(nlohmann::json extra, const std::shared_ptr<VXArtboard> &on = nullptr)
    {
        // Without an explicit artboard the call goes to the fixture's own board.
        return finish(designUpsertShapeBlock(call(on ? on : board, std::move(extra))));
    }
    // The shape a successful call created or changed.
    const VXImageBlock &created(const MCPToolResult &result)
    {
        const auto id = QUuid::fromString(QString::fromStdString(jsonAfterMessage(result)["id"]));
        const auto &blocks = board->imageBlocks();
        const auto found = std::ranges::find(blocks, id, &VXImageBlock::id);
        EXPECT_NE(found, blocks.end()) << text(result);
        return *found;
    }
};

TEST_F(ShapeToolTest, ArgumentErrorsChangeNothing)
{
    // Some cases also fix the order of the checks. "#12" is sent without a kind and still gets the
    // color message, so colors are judged before the missing kind is reported. Only fillColor
    // accepts "none"; borderColor refuses it.
    const struct {
        nlohmann::json args;
        std::string text;
    } cases[] = {
        { { { "kind", "circle" } }, "Unknown kind 'circle'. Use rectangle or ellipse." },
        { { { "kind", "ellipse" }, { "fillColor", "yellow" } },
            "fillColor must be a hex color such as #FFD149 or #FFD14980, or none." },
        { { { "fillColor", "#12" } }, "fillColor must be a hex color such as #FFD149 or #FFD14980, or none." },
        { { { "kind", "ellipse" }, { "borderColor", "none" } },
            "borderColor must be a hex color such as #2C2410 or #2C241080." },
        { { { "kind", "ellipse" }, { "widthPx", 0 } }, "widthPx must be greater than 0." },
        { { { "kind", "ellipse" }, { "heightPx", -3 } }, "heightPx must be greater than 0." },
        { nlohmann::json::object(), "Missing required parameter: kind (rectangle or ellipse) when creating a shape." },
        { { { "kind", "ellipse" }, { "index", 1.5 } }, "Invalid parameters. Nothing was changed.\n- index:" },
        { { { "kind", 3 }, { "shapeBlockId", "nope" } }, "Invalid parameters. Nothing was changed.\n- shapeBlockId:" },
    };
    for (const auto &c : cases) {
        const auto result = upsert(c.args);
        EXPECT_TRUE(failed(result)) << c.args.dump();
        // Only the start is compared, because the type errors listed above stop before the part
        // that describes the received value.
        EXPECT_EQ(text(result).substr(0, c.text.size()), c.text) << c.args.dump();
    }
    EXPECT_TRUE(board->imageBlocks().empty());
    EXPECT_EQ(staleBakes, 0);
}

TEST_F(ShapeToolTest, NewShapesGetTheDefaultBoxOfTheirKind)
{
    const auto landscape = addBoard("Wide");
    // The size works out at 800 pixels per unit: 3.495 gives the 2796 px width used below, and
    // 1.6125 gives a height of 1290 px.
    landscape->setSize({ 3.495f, 1.6125f });
    // The expected boxes follow from the shorter side, 1290 px: 40% of it is 516. A rectangle's
    // height is 0.6 of its width, so it is 516 by 309.6 on the tall board and 860 by 516 on the
    // wide one. A rectangle given only a width of 600 keeps that ratio and gets 360, while an
    // ellipse given only a height of 100 keeps the default width of 516.
    const struct {
        nlohmann::json args;
        bool wide;
        double width, height;
    } cases[] = {
        { { { "kind", "rectangle" } }, false, 516, 309.6 },
        { { { "kind", "ELLIPSE" } }, false, 516, 516 },
        { { { "kind", "rectangle" } }, true, 860, 516 },
        { { { "kind", "rectangle" }, { "widthPx", 600 } }, false, 600, 360 },
        { { { "kind", "ellipse" }, { "heightPx", 100 } }, false, 516, 100 },
    };
    for (const auto &c : cases) {
        const auto &target = c.wide ? landscape : board;
        const auto result = upsert(c.args, target);
        ASSERT_FALSE(failed(result)) << text(result);
        const VXImageBlock &block = target->imageBlocks().back();
        const double artboardWidth = c.wide ? 2796 : 1290;
        // Width is stored as a percentage of the artboard's width and height as a ratio to the
        // shape's own width. The default rectangle on the tall board therefore has scalePct 516 /
        // 1290 * 100 = 40 and aspect 0.6.
        EXPECT_NEAR(block.scalePct, c.width / artboardWidth * 100, 1e-9) << c.args.dump();
        EXPECT_NEAR(block.shape->aspect, c.height / c.width, 1e-9) << c.args.dump();
        EXPECT_EQ(block.xPct, 50);
        EXPECT_EQ(block.yPct, 50);
        const auto shape = jsonAfterMessage(result)["shape"];
        // The reply gives whole pixels, so a height of 309.6 is reported as 310, while the stored
        // aspect keeps the fraction.
        EXPECT_EQ(shape["widthPx"], std::llround(c.width));
        EXPECT_EQ(shape["heightPx"], std::llround(c.height));
    }
}

TEST_F(ShapeToolTest, CreatingIsOneUndoStepAndLimitsTheRecipe)
{
    bindUndo();
    // Out-of-range numbers are limited here instead of refused: a border of 1000 becomes 400, a
    // corner radius of -5 becomes 0 and an xPct of 500 becomes 200.
    const auto result = upsert({ { "kind", "rectangle" }, { "fillColor", "#FFF" }, { "borderColor", "#2C241080" },
        { "borderWidthPx", 1000 }, { "cornerRadiusPx", -5 }, { "xPct", 500 }, { "opacity", 40 }, { "role", "Badge" } });
    ASSERT_FALSE(failed(result)) << text(result);
    // Refers to the block inside the board's list, so it must not be read after the undo below has
    // removed that block.
    const VXImageBlock &block = created(result);
    EXPECT_EQ(text(result).substr(0, text(result).find('\n')), "Created shape block " + upper(block.id) + ".");
    ASSERT_TRUE(block.isShape()) << "the block shows the picture baked for it";
    EXPECT_EQ(block.shape->fill, (VXShapeColor { 1, 1, 1, 1 }));
    // The last two hex digits are the alpha: 80 is 128, out of 255.
    EXPECT_NEAR(block.shape->strokeColor.a, 128.0 / 255, 1e-9);
    EXPECT_EQ(block.shape->strokeWidthPx, 400);
    EXPECT_EQ(block.shape->cornerRadiusPx, 0);
    EXPECT_EQ(block.xPct, 200);
    EXPECT_EQ(block.opacity, 40);
    EXPECT_EQ(block.role, "Badge");
    // Creating a shape also makes it the active image block.
    EXPECT_EQ(viewModel().activeImageBlockID(), block.id);
    EXPECT_EQ(staleBakes, 1) << "the reply waits for the bakes";

    scheduler->runPending();
    EXPECT_EQ(undoManager->undoActionName(), "Add Shape");
    undoManager->undo();
    // A single undo empties the board, so the block, its recipe and its position belong to one
    // step.
    EXPECT_TRUE(board->imageBlocks().empty());

    const auto none = upsert({ { "kind", "ellipse" }, { "fillColor", "NONE" } });
    ASSERT_FALSE(failed(none)) << text(none);
    // "none" is matched without regard to case and leaves the fill without a value.
    EXPECT_FALSE(created(none).shape->fill);
    // With no role sent, the block is named after its kind and a number.
    EXPECT_EQ(created(none).role, "Ellipse 1");
}

// A box of 1e308 pixels, or of the smallest double, makes a scale or aspect out of range:
// each is limited, and neither a new shape nor an edited one leaves a number that the
// document cannot hold.
TEST_F(ShapeToolTest, HostileNumbersLeaveASavableDocument)
{
    const auto send = [&](const nlohmann::json &args) { return upsert(args); };
    // Sent without a block id, so calls that succeed add new shapes to the board; the loop at the
    // end checks those together with the edited one.
    sendHostileNumbers({ "widthPx", "heightPx" }, { { "kind", "rectangle" } }, send);
    const auto first = upsert({ { "kind", "ellipse" } });
    ASSERT_FALSE(failed(first)) << text(first);
    // The id goes with each of these calls, so the bad numbers now reach the editing path,
    // including fields the first round left out.
    sendHostileNumbers(
        { "widthPx", "heightPx", "xPct", "yPct", "borderWidthPx", "cornerRadiusPx", "opacity", "rotationDeg" },
        { { "shapeBlockId", upper(created(first).id) } }, send);
    for (const VXImageBlock &block : board->imageBlocks()) {
        ASSERT_TRUE(block.shape);
        EXPECT_GE(block.shape->aspect, 0.01);
        EXPECT_LE(block.shape->aspect, 100);
        EXPECT_GE(block.scalePct, 0.1);
        EXPECT_LE(block.scalePct, 200);
    }
}

TEST_F(ShapeToolTest, EditsWithinASecondShareOneUndoStep)
{
    bindUndo();
    const auto made = upsert({ { "kind", "rectangle" }, { "widthPx", 400 }, { "heightPx", 200 } });
    const std::string id = upper(created(made).id);
    scheduler->runPending();
    const auto edit = [&](nlohmann::json args) {
        args["shapeBlockId"] = id;
        const auto result = upsert(std::move(args));
        EXPECT_FALSE(failed(result)) << text(result);
        // Pending work runs after each edit while the manual clock stands still, so only the
        // explicit advances below decide which edits share a step.
        scheduler->runPending();
        return result;
    };
    const auto clock = scheduler->manualClock();

    edit({ { "fillColor", "#000000" } });
    clock->advanceSeconds(0.5);
    // Comes 0.5 seconds after the color change and joins its step. To keep the height at 200 while
    // the width doubles to 800, the stored aspect has to fall from 0.5 to 0.25.
    const auto resized = edit({ { "widthPx", 800 }, { "yPct", 10 } });
    EXPECT_EQ(text(resized).substr(0, text(resized).find('\n')), "Updated shape block " + id + ".");
    EXPECT_EQ(jsonAfterMessage(resized)["shape"]["widthPx"], 800);
    EXPECT_EQ(jsonAfterMessage(resized)["shape"]["heightPx"], 200) << "a new width keeps the height";
    // A gap of 1.5 seconds is longer than the grouping time, so the next edit opens a second step.
    clock->advanceSeconds(1.5);
    edit({ { "heightPx", 100 } });
    EXPECT_NEAR(board->imageBlocks()[0].shape->aspect, 100.0 / 800, 1e-9);

    EXPECT_EQ(undoManager->undoActionName(), "Edit Shape");
    undoManager->undo();
    // The first undo takes back only the last height change: 100 / 800 returns to 200 / 800.
    EXPECT_NEAR(board->imageBlocks()[0].shape->aspect, 200.0 / 800, 1e-9);
    EXPECT_EQ(undoManager->undoActionName(), "Edit Shape");
    undoManager->undo();
    const VXImageBlock &original = board->imageBlocks()[0];
    // The second undo reverts the color, width and position together, back to the default fill and
    // the 400 px width the shape was created with.
    EXPECT_EQ(original.shape->fill, shapeColorFromHex(u"#FFD149"));
    EXPECT_NEAR(original.scalePct, 400.0 / 1290 * 100, 1e-9);
    EXPECT_EQ(original.yPct, 50) << "the move is undone with the rest";
    EXPECT_EQ(undoManager->undoActionName(), "Add Shape");
}

TEST_F(ShapeToolTest, UpdatesNeedAnExistingShape)
{
    VXImageBlock picture;
    picture.ref = ImageRef::fromUrl(QUrl::fromLocalFile(stagedPicture("photo.png")));
    board->appendImageBlock(picture);
    // A copy of the list, so the last check compares contents from before the calls and would
    // notice a change to the picture.
    const auto before = board->imageBlocks();
    const QUuid missing = QUuid::createUuid();
    EXPECT_EQ(text(upsert({ { "shapeBlockId", upper(missing) }, { "fillColor", "#000" } })),
        "Shape block not found: " + upper(missing)
            + ". Omit shapeBlockId to create a new shape, or use design_get_artboard to list shapes.");
    // The id exists but belongs to an ordinary picture, which gets its own message pointing to the
    // image tool instead of "not found".
    const auto image = upsert({ { "shapeBlockId", upper(picture.id) }, { "fillColor", "#000" } });
    EXPECT_TRUE(failed(image));
    EXPECT_EQ(text(image),
        "Block " + upper(picture.id) + " is an image, not a shape. Use design_upsert_image_block for images.");
    EXPECT_EQ(board->imageBlocks(), before);
}

TEST(ShapeColorFromHex, ReadsTheThreeForms)
{
    // Three, six or eight digits are read, with or without one leading "#", and surrounding spaces
    // are ignored. Alpha comes last and is 1 when absent, so FF000000 is fully transparent red. A
    // second "#", four digits, letters beyond F and empty text give no color.
    const struct {
        const char16_t *text;
        std::optional<VXShapeColor> color;
    } cases[] = {
        { u" #fff ", VXShapeColor { 1, 1, 1, 1 } },
        { u"FF000000", VXShapeColor { 1, 0, 0, 0 } },
        { u"#00FF00", VXShapeColor { 0, 1, 0, 1 } },
        { u"##FFFFFF", std::nullopt },
        { u"#FFFF", std::nullopt },
        { u"#GGGGGG", std::nullopt },
        { u"", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(shapeColorFromHex(c.text), c.color) << QString::fromUtf16(c.text).toStdString();
}

} // namespace
