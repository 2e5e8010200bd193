/*
 * Tests adding, changing and removing text blocks on an artboard and on its variant. These
 * handlers return their results directly, so nothing has to be waited for, and the tests compare
 * the reply text with the blocks stored on the board. Argument problems are collected into one
 * message and leave the board unchanged, while document and artboard lookups are settled before
 * arguments are looked at. Side padding has two modes, and the fields sent in a call decide which
 * one a block ends up in.
 */
#include "ToolTestSupport.h"
#include "agent/MCPDesignTools+TextBlocks.h"

using namespace MCPDesignTools;

namespace {

class TextBlockToolTest : public ToolTest
{
protected:
    std::shared_ptr<VXArtboard> board = addBoard();

    MCPToolResult upsert(nlohmann::json extra) { return designUpsertTextBlock(call(board, std::move(extra))); }
};

TEST_F(TextBlockToolTest, ArgumentErrorsChangeNothing)
{
    // The last case has two faults and expects both, one per line, so checking does not stop at
    // the first. The padding conflict concerns several fields together, so its line starts with no
    // parameter name.
    const struct {
        nlohmann::json args;
        std::string lines;
    } cases[] = {
        { { { "sizePt", 0 } }, "- sizePt: expected a number greater than 0, got 0." },
        { { { "sizePt", "big" } }, "- sizePt: expected a number, got \"big\"." },
        { { { "weight", "fat" } },
            "- weight: expected one of 'ultralight', 'thin', 'light', 'regular', 'medium', 'semibold', 'bold', "
            "'heavy', 'black', got \"fat\"." },
        { { { "colorHex", "#12" } }, "- colorHex: expected a hex color such as '#FF5733', got \"#12\"." },
        { { { "alignment", "middle" } },
            "- alignment: expected one of 'leading', 'center', 'trailing', 'left', 'right', got \"middle\"." },
        { { { "textBlockId", "nope" } }, "- textBlockId: expected a UUID, got \"nope\"." },
        { { { "paddingSides", 3 }, { "paddingRight", 4 } },
            "- Send paddingSides for equal side padding, or paddingLeft and paddingRight, not both." },
        { { { "string", 5 }, { "role", true } },
            "- string: expected a string, got 5.\n- role: expected a string, got true." },
    };
    for (const auto &c : cases) {
        const auto result = upsert(c.args);
        EXPECT_TRUE(failed(result)) << c.args.dump();
        // Unlike a prefix check, this compares the whole message, so an extra or missing problem
        // line fails the test.
        EXPECT_EQ(text(result), "Invalid parameters. Nothing was changed.\n" + c.lines);
    }
    EXPECT_TRUE(board->textBlocks().empty());
}

// Lengths are doubles: a huge one is stored as it is, a NaN or infinity is refused, and the
// document saves either way.
TEST_F(TextBlockToolTest, HostileNumbersLeaveASavableDocument)
{
    const auto created = upsert({ { "string", "Hello" } });
    ASSERT_FALSE(failed(created)) << text(created);
    const std::string id = upper(board->textBlocks().front().id);
    // The padding fields are sent to an existing block. Afterwards there must still be one block,
    // so none of these calls may fall back to creating a new one.
    sendHostileNumbers({ "sizePt", "paddingTop", "paddingSides", "paddingLeft", "paddingRight" },
        { { "textBlockId", id } }, [&](const nlohmann::json &args) { return upsert(args); });
    ASSERT_EQ(board->textBlocks().size(), 1u);
    // Sizes that are zero or negative are refused, so the stored size stays positive whatever was
    // sent before.
    EXPECT_GT(board->textBlocks().front().sizePt, 0);
}

TEST_F(TextBlockToolTest, LookupsComeBeforeArguments)
{
    // The size is invalid too, but the reply mentions only the artboard, which shows that the
    // lookup comes first.
    auto args = call(nullptr, { { "artboardId", "not-a-uuid" }, { "sizePt", -1 } });
    EXPECT_EQ(text(designUpsertTextBlock(args)),
        "Artboard not found: not-a-uuid. Use design_list_artboards to see artboards.");
    // The bad artboard id is still in the arguments, so this also shows that the document is
    // looked up before the artboard. An id that isn't a string is reported as nil.
    args.arguments["documentId"] = 7;
    EXPECT_EQ(text(designUpsertTextBlock(args)), "Document not found: nil. Use document_list to see open documents.");
}

TEST_F(TextBlockToolTest, CreatesWithDefaultsAfterExistingBlocks)
{
    board->setTextBlocks({ VXTextBlock::makeDefault("A", 0, "a"), VXTextBlock::makeDefault("B", 1, "b"),
        VXTextBlock::makeDefault("C", 2, "c") });
    // Forgets the engine calls caused by setting up the blocks, so the check at the end counts
    // only the sync made by the upsert.
    engine->calls.clear();
    const auto result = upsert({});
    ASSERT_FALSE(failed(result)) << text(result);
    ASSERT_EQ(board->textBlocks().size(), 4u);
    const auto &block = board->textBlocks().back();
    EXPECT_EQ(text(result).substr(0, text(result).find('\n')), "Created text block " + upper(block.id) + ".");
    const auto json = jsonAfterMessage(result);
    // Three blocks hold the indexes 0 to 2, so the new one gets 3.
    EXPECT_EQ(json["index"], 3);
    EXPECT_EQ(json["string"], "Text");
    EXPECT_EQ(json["fontFamily"], "System Default");
    EXPECT_EQ(json["weight"], "regular");
    EXPECT_EQ(json["sizePt"], 48.0);
    EXPECT_EQ(json["colorHex"], "#777777FF");
    EXPECT_EQ(json["alignment"], "center");
    EXPECT_EQ(json["sidePaddingMode"], "individual");
    EXPECT_EQ(json["role"], "Text");
    // Creating one block sends the board to the engine exactly once.
    EXPECT_EQ(engine->callsNamed("syncBoard"), QStringList { FakeRenderEngine::key(board->id()) });
}

TEST_F(TextBlockToolTest, UpdatesAndSwitchesPaddingModes)
{
    // Starts in uniform mode with 5 on both sides, so the next call has to change the mode as well
    // as one value.
    auto block = VXTextBlock::makeDefault("T", 0, "old");
    block.sidePaddingMode = VXSidePaddingMode::uniform;
    block.paddingSides = 5;
    board->setTextBlocks({ block });
    const std::string id = upper(block.id);

    auto result
        = upsert({ { "textBlockId", id }, { "paddingLeft", 8 }, { "weight", "Bold" }, { "alignment", "right" } });
    ASSERT_FALSE(failed(result)) << text(result);
    EXPECT_EQ(text(result).substr(0, 8), "Updated ");
    auto stored = board->textBlocks()[0];
    EXPECT_EQ(stored.paddingLeft, 8);
    // Only the left side was sent. On leaving uniform mode the right side takes over the uniform
    // value of 5, so it keeps its distance.
    EXPECT_EQ(stored.paddingRight, 5);
    EXPECT_EQ(stored.sidePaddingMode, VXSidePaddingMode::individual);
    EXPECT_EQ(stored.weight, FontWeight::bold);
    // "right" is another name for trailing, and both alignment fields are updated together. The
    // weight "Bold" is likewise accepted despite its capital.
    EXPECT_EQ(stored.horizontalAlignment, VXHorizontalAlignment::trailing);
    EXPECT_EQ(stored.alignment, TextAlignment::trailing);
    EXPECT_EQ(stored.string, "old");

    upsert({ { "textBlockId", id }, { "paddingSides", 12 }, { "paddingTop", -4 } });
    stored = board->textBlocks()[0];
    EXPECT_EQ(stored.sidePaddingMode, VXSidePaddingMode::uniform);
    EXPECT_EQ(stored.paddingSides, 12);
    // Going back to uniform leaves the individual value stored, so the 8 survives although the
    // mode is now uniform.
    EXPECT_EQ(stored.paddingLeft, 8);
    EXPECT_EQ(stored.paddingTop, -4) << "paddings are not range-checked";

    const QUuid unknown = QUuid::createUuid();
    // Sent in lower case, while the reply is expected in the form upper gives, so the message
    // doesn't simply echo the argument.
    result = upsert({ { "textBlockId", unknown.toString(QUuid::WithoutBraces).toLower().toStdString() } });
    EXPECT_TRUE(failed(result));
    EXPECT_EQ(text(result),
        "Text block not found: " + upper(unknown)
            + ". Omit textBlockId to create a new block, or use design_get_artboard to list blocks.");
}

TEST_F(TextBlockToolTest, VariantEditsStayOnTheVariant)
{
    const auto variant = addVariant(board);
    std::vector<QUuid> sent;
    // The subscription is kept in a variable for the length of the test, and it is declared after
    // the list it writes to, so it is destroyed first.
    const auto subscription
        = viewModel().artboardChangeSubject().subscribe([&](const QUuid &id) { sent.push_back(id); });
    ASSERT_FALSE(failed(designUpsertTextBlock(call(variant))));
    EXPECT_EQ(variant->textBlocks().size(), 1u);
    EXPECT_TRUE(board->textBlocks().empty());
    // A change to the variant neither reaches its base artboard nor announces a change. The edit
    // of the base below announces exactly one, with the base's id.
    EXPECT_TRUE(sent.empty());
    ASSERT_FALSE(failed(upsert({})));
    EXPECT_EQ(sent, std::vector<QUuid> { board->id() });
}

TEST_F(TextBlockToolTest, RemoveNeedsAnExistingBlock)
{
    board->setTextBlocks({ VXTextBlock::makeDefault("A", 0, "a"), VXTextBlock::makeDefault("B", 1, "b") });
    // Copied out of the list, because the id is needed again after the removal calls.
    const QUuid first = board->textBlocks()[0].id;
    // Null, a number and text that isn't a UUID share one message; a well-formed but unknown id
    // gets a different one below.
    for (const nlohmann::json &bad : { nlohmann::json(), nlohmann::json(3), nlohmann::json("xyz") }) {
        const auto result = designRemoveTextBlock(call(board, { { "textBlockId", bad } }));
        EXPECT_TRUE(failed(result));
        EXPECT_EQ(text(result), "Missing or invalid textBlockId");
    }
    const QUuid unknown = QUuid::createUuid();
    auto result = designRemoveTextBlock(call(board, { { "textBlockId", upper(unknown) } }));
    EXPECT_TRUE(failed(result));
    EXPECT_EQ(text(result), "Text block not found: " + upper(unknown));
    EXPECT_EQ(board->textBlocks().size(), 2u);

    result = designRemoveTextBlock(call(board, { { "textBlockId", upper(first) } }));
    EXPECT_FALSE(result.isError.has_value());
    EXPECT_EQ(text(result), "Text block removed.");
    ASSERT_EQ(board->textBlocks().size(), 1u);
    EXPECT_EQ(board->textBlocks()[0].string, "b");
    // The remaining block had index 1 and moves to 0, so removal closes the gap in the numbering.
    EXPECT_EQ(board->textBlocks()[0].index, 0);
}

} // namespace
