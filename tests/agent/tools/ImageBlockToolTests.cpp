/*
 * Tests creating, updating, ordering and removing image blocks through the tool calls. An upsert
 * without imageBlockId creates a block and needs a picture; with an id it changes that block, and
 * the picture is optional. Numbers out of range are pulled to the nearest limit, while values of
 * the wrong type are refused. The blocks' indices are kept equal to their positions, which the
 * reordering and removal tests check.
 */
#include "ToolTestSupport.h"
#include "agent/MCPDesignTools+ImageBlocks.h"

#include <QTemporaryDir>

using namespace MCPDesignTools;

namespace {

class ImageBlockToolTest : public ToolTest
{
protected:
    std::shared_ptr<VXArtboard> board = addBoard();

    MCPToolResult upsert(nlohmann::json extra) { return finish(designUpsertImageBlock(call(board, std::move(extra)))); }
    // Role and file name come from the same letter, so after a reorder a test can tell whether a
    // block kept its own picture.
    VXImageBlock block(const QString &role, qint64 index)
    {
        VXImageBlock b;
        b.role = role;
        b.index = index;
        b.ref = ImageRef::document(role + ".png");
        return b;
    }
};

TEST_F(ImageBlockToolTest, ArgumentErrorsAndMissingThings)
{
    // The first three rows fail on type: 1.5 is a number but not a whole one. An empty call has
    // nothing wrong in that sense and fails because creating needs a path.
    const struct {
        nlohmann::json args;
        std::string text;
    } cases[] = {
        { { { "index", 1.5 } },
            "Invalid parameters. Nothing was changed.\n- index: expected a whole number, got 1.5." },
        { { { "xPct", "left" } },
            "Invalid parameters. Nothing was changed.\n- xPct: expected a number, got \"left\"." },
        { { { "imageBlockId", 12 } },
            "Invalid parameters. Nothing was changed.\n- imageBlockId: expected a string, got 12." },
        { {}, "Missing required parameter: imagePath" },
    };
    for (const auto &c : cases) {
        const auto result = upsert(c.args);
        EXPECT_TRUE(failed(result));
        EXPECT_EQ(text(result), c.text);
    }
    const QUuid unknown = QUuid::createUuid();
    EXPECT_EQ(text(upsert({ { "imageBlockId", upper(unknown) } })),
        "Image block not found: " + upper(unknown)
            + ". Omit imageBlockId to create a new image, or use design_get_artboard to list images.");
    // An id that matches nothing must not fall through to creating a block.
    EXPECT_TRUE(board->imageBlocks().empty());
}

TEST_F(ImageBlockToolTest, PathsOutsideTheAgentFoldersAreRefused)
{
    QTemporaryDir outside;
    const QString path = outside.filePath("secret.png");
    // The picture really exists and is valid, so the refusal can come from its location alone.
    QImage(4, 4, QImage::Format_ARGB32).save(path, "PNG");
    const auto result = upsert({ { "imagePath", path.toStdString() } });
    EXPECT_TRUE(failed(result));
    EXPECT_TRUE(text(result).starts_with("Cannot read file: " + path.toStdString() + ". ")) << text(result);
    EXPECT_TRUE(board->imageBlocks().empty());
}

TEST_F(ImageBlockToolTest, CreatesFromAStagedPicture)
{
    const QString path = stagedPicture("logo.png");
    auto result = upsert({ { "imagePath", path.toStdString() } });
    ASSERT_FALSE(failed(result)) << text(result);
    ASSERT_EQ(board->imageBlocks().size(), 1u);
    const auto &created = board->imageBlocks()[0];
    EXPECT_EQ(text(result).substr(0, text(result).find('\n')), "Created image block " + upper(created.id) + ".");
    EXPECT_EQ(created.role, "Image1");
    EXPECT_EQ(created.xPct, 50);
    EXPECT_EQ(created.scalePct, 30);
    EXPECT_EQ(created.opacity, 100);
    ASSERT_TRUE(created.ref.url());
    EXPECT_NE(created.ref.url()->toLocalFile(), path) << "the document refers to its imported copy";
    EXPECT_EQ(jsonAfterMessage(result)["ref"]["type"], "url");

    // The role differs from the existing Image1 just in case and still counts as taken. The
    // numbers land on the limits: -500 becomes -100, 0 becomes 0.1, 150 becomes 100 and 400
    // becomes 360. The reference to the first block is not used after this call, which changes the
    // list it points into.
    result = upsert({ { "imagePath", path.toStdString() }, { "role", "image1" }, { "xPct", -500 }, { "scalePct", 0 },
        { "opacity", 150 }, { "rotationDeg", 400 } });
    ASSERT_FALSE(failed(result)) << text(result);
    const auto &second = board->imageBlocks()[1];
    EXPECT_EQ(second.role, "Image2") << "a taken role gives the next of the series";
    EXPECT_EQ(second.xPct, -100);
    EXPECT_EQ(second.scalePct, 0.1);
    EXPECT_EQ(second.opacity, 100);
    EXPECT_EQ(second.rotationDeg, 360);
}

// Every position, size, opacity and angle is limited to its range or refused.
TEST_F(ImageBlockToolTest, HostileNumbersLeaveASavableDocument)
{
    const auto created = upsert({ { "imagePath", stagedPicture("logo.png").toStdString() } });
    ASSERT_FALSE(failed(created)) << text(created);
    const std::string id = upper(board->imageBlocks().front().id);
    // The id is part of the arguments, so the numbers are aimed at the existing block and no
    // second one may appear.
    sendHostileNumbers({ "xPct", "yPct", "scalePct", "opacity", "rotationDeg" }, { { "imageBlockId", id } },
        [&](const nlohmann::json &args) { return upsert(args); });
    ASSERT_EQ(board->imageBlocks().size(), 1u);
    const VXImageBlock &block = board->imageBlocks().front();
    EXPECT_GE(block.xPct, -100);
    EXPECT_LE(block.scalePct, 200);
    EXPECT_LE(block.rotationDeg, 360);
}

TEST_F(ImageBlockToolTest, UpdateWithoutAPictureKeepsTheImageAndReorders)
{
    // The starting indices match the positions, which is the state the reorder must restore.
    board->setImageBlocks({ block("A", 0), block("B", 1), block("C", 2) });
    const QUuid c = board->imageBlocks()[2].id;
    // An index of -3 is limited to 0, so C moves to the front and the others shift back, giving
    // C0, A1, B2. The rotation of -10 becomes 0.
    const auto result = upsert({ { "imageBlockId", upper(c) }, { "rotationDeg", -10 }, { "index", -3 } });
    ASSERT_FALSE(failed(result)) << text(result);
    EXPECT_EQ(text(result).substr(0, 8), "Updated ");
    QStringList order;
    for (const auto &b : board->imageBlocks())
        order << b.role + QString::number(b.index);
    EXPECT_EQ(order, QStringList({ "C0", "A1", "B2" }));
    EXPECT_EQ(board->imageBlocks()[0].rotationDeg, 0);
    // No imagePath was sent, so the block has to keep the image reference it had.
    EXPECT_EQ(board->imageBlocks()[0].ref, ImageRef::document("C.png"));

    // An index past the end means the last place, not an error.
    moveImageBlock(*board, c, 99);
    EXPECT_EQ(board->imageBlocks().back().id, c);
}

TEST(ImageBlockOrder, StableSortByIndex)
{
    std::vector<VXImageBlock> blocks(4);
    // Roles record the starting positions. Sorting 2, 0, 2, 1 gives roles 1, 3, 0, 2: the two
    // blocks with index 2 keep their relative order, with 0 ahead of 2.
    const qint64 indices[] = { 2, 0, 2, 1 };
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].index = indices[i];
        blocks[i].role = QString::number(i);
    }
    sortByIndex(blocks);
    QStringList roles;
    for (const auto &b : blocks)
        roles << b.role;
    EXPECT_EQ(roles, QStringList({ "1", "3", "0", "2" }));
    const auto numbered = renumbered(blocks);
    // Renumbering replaces indices by positions, so the last block goes from the duplicate 2 to 3.
    EXPECT_EQ(numbered[3].index, 3);
}

TEST_F(ImageBlockToolTest, RemoveNeedsAnExistingBlock)
{
    board->setImageBlocks({ block("A", 0), block("B", 1) });
    EXPECT_EQ(text(designRemoveImageBlock(call(board))), "Missing or invalid imageBlockId");
    const QUuid unknown = QUuid::createUuid();
    const auto missing = designRemoveImageBlock(call(board, { { "imageBlockId", upper(unknown) } }));
    EXPECT_TRUE(failed(missing));
    EXPECT_EQ(text(missing), "Image block not found: " + upper(unknown));
    const auto removed = designRemoveImageBlock(call(board, { { "imageBlockId", upper(board->imageBlocks()[0].id) } }));
    EXPECT_EQ(text(removed), "Image block removed.");
    ASSERT_EQ(board->imageBlocks().size(), 1u);
    // B had index 1 and moves up to 0, so removal leaves no gap in the numbering.
    EXPECT_EQ(board->imageBlocks()[0].index, 0);
}

} // namespace
