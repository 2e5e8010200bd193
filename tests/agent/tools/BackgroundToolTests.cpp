/*
 * Exercises the background tool with colours, gradients, single images and panoramas that span a
 * row of artboards. The fixture makes one artboard and sends calls through set(), which waits for
 * the tool with finish(). Tests that follow the undo history run the scheduler's pending work
 * between edits, so that each call closes its own step. Built-in panoramas come from a hook on the
 * shared Services object, which a test replaces and the fixture's destructor clears again.
 */
#include "ToolTestSupport.h"
#include "agent/MCPDesignTools+Backgrounds.h"
#include "agent/MCPDesignTools+Services.h"

using namespace MCPDesignTools;

namespace {

class BackgroundToolTest : public ToolTest
{
protected:
    // The base fixture is constructed before this initializer runs, so the document is ready to
    // take an artboard. It is also made before a test body can bind undo, so creating it never
    // shows up as a step.
    std::shared_ptr<VXArtboard> board = addBoard();

    // Services outlives a single test. Without this reset, the next test in the same process would
    // still see the panorama list set by the last one.
    ~BackgroundToolTest() override { Services::shared().builtInPanoramaPaths = nullptr; }
    MCPToolResult set(const std::shared_ptr<VXArtboard> &artboard, nlohmann::json extra)
    {
        return finish(designSetBackground(call(artboard, std::move(extra))));
    }
    // Shorthand for the fixture's own artboard; tests that need a variant use the overload above.
    MCPToolResult set(nlohmann::json extra) { return set(board, std::move(extra)); }
};

TEST_F(BackgroundToolTest, ArgumentErrors)
{
    const std::string head = "Invalid parameters. Nothing was changed.\n";
    // Colours are checked even when the type has no use for them, so a bad topHex is reported next
    // to a bad colorHex for type 'color'. The text "TRUE" is read as true: with type 'color' it
    // breaks two rules, being meant for images only and having no image to span. The last three
    // rows come back without the common heading.
    const struct {
        nlohmann::json args;
        std::string text;
    } cases[] = {
        { { { "type", "color" }, { "colorHex", "#FFF" }, { "topHex", "blue" } },
            head
                + "- colorHex: expected a hex color such as '#FF5733', got \"#FFF\".\n- topHex: expected a hex color "
                  "such as '#FF5733', got \"blue\"." },
        { { { "type", "color" } }, head + "- colorHex is required for type 'color'." },
        { { { "type", "gradient" }, { "topHex", "#000000" } },
            head + "- topHex and bottomHex are both required for type 'gradient'." },
        { { { "type", "color" }, { "colorHex", "#000000" }, { "panorama", "TRUE" } },
            head
                + "- builtInId and panorama apply to type 'image' only.\n- panorama needs the image to span: imagePath "
                  "or builtInId." },
        { { { "type", "image" }, { "panorama", true } },
            head + "- panorama needs the image to span: imagePath or builtInId." },
        { { { "type", "image" }, { "imagePath", "/a.png" }, { "panorama", true }, { "fill", "fit" } },
            head + "- fill must be 'fill' or omitted when panorama is true. Only a filled image spans a row." },
        { { { "type", "plaid" } },
            head + "- type: expected one of 'color', 'gradient', 'image', 'dynamic', got \"plaid\"." },
        { {}, "Missing required parameter: type" },
        { { { "type", "dynamic" } }, "Dynamic Backgrounds are not available in this build of Glimmet." },
        { { { "type", "image" } }, "Missing required parameter for 'image' type: imagePath or builtInId" },
    };
    // Taken once before the loop. The rows share one artboard, so the comparison at the end covers
    // every refused call together.
    const auto before = board->backgroundStyle();
    for (const auto &c : cases) {
        const auto result = set(c.args);
        EXPECT_TRUE(failed(result)) << c.args.dump();
        EXPECT_EQ(text(result), c.text) << c.args.dump();
    }
    EXPECT_EQ(board->backgroundStyle(), before);
}

TEST_F(BackgroundToolTest, ColoursAndGradientsAreOneUndoStepEach)
{
    bindUndo();
    const auto before = board->backgroundStyle();
    // The type is matched without regard to case, and the colour may have spaces around it and a
    // 0x prefix. " 0x336699 " ends up equal to #336699.
    auto result = set({ { "type", "Color" }, { "colorHex", " 0x336699 " } });
    EXPECT_EQ(text(result), "Background updated to color.");
    EXPECT_EQ(board->backgroundStyle(), VXArtboardBackgroundStyle::color(*Color::fromHex(u"#336699")));
    // Each call comes in an event of its own.
    scheduler->runPending();
    // Eight hex digits are accepted as well as six, while the three-digit "#FFF" is refused in the
    // error table.
    result = set({ { "type", "gradient" }, { "topHex", "#000000" }, { "bottomHex", "#FFFFFF80" } });
    EXPECT_EQ(text(result), "Background updated to gradient.");
    EXPECT_TRUE(board->backgroundStyle().asLinearGradient());
    scheduler->runPending();
    EXPECT_EQ(undoManager->undoActionName(), "Background Gradient");
    undoManager->undo();
    // One undo goes back to the colour, not to the starting background, which shows that the two
    // calls were not merged.
    EXPECT_EQ(board->backgroundStyle(), VXArtboardBackgroundStyle::color(*Color::fromHex(u"#336699")));
    EXPECT_EQ(undoManager->undoActionName(), "Background Color");
    undoManager->undo();
    EXPECT_EQ(board->backgroundStyle(), before);
    // With both steps undone the stack is empty, so neither call left an extra one.
    EXPECT_FALSE(undoManager->canUndo());
}

TEST_F(BackgroundToolTest, ImageIsOneUndoStepAndFillCanChangeAlone)
{
    bindUndo();
    const auto before = board->backgroundStyle();
    const auto result = set({ { "type", "image" }, { "imagePath", stagedPicture("bg.png").toStdString() } });
    ASSERT_EQ(text(result), "Background updated to image.");
    const auto *image = board->backgroundStyle().asImage();
    ASSERT_TRUE(image);
    // No fill was sent, so this is the default for a new image.
    EXPECT_EQ(image->fill, FillMode::fill);
    scheduler->runPending();
    EXPECT_EQ(undoManager->undoActionName(), "Background Image");

    // No image is named here. The artboard already shows one, so the fill alone is enough and the
    // picture stays. The word is accepted in any case.
    EXPECT_EQ(text(set({ { "type", "image" }, { "fill", "STRETCH" } })), "Background fill mode updated to stretch.");
    EXPECT_EQ(board->backgroundStyle().asImage()->fill, FillMode::stretch);
    scheduler->runPending();

    undoManager->undo();
    ASSERT_TRUE(board->backgroundStyle().asImage());
    EXPECT_EQ(board->backgroundStyle().asImage()->fill, FillMode::fill) << "the fill-only change is a step of its own";
    undoManager->undo();
    EXPECT_EQ(board->backgroundStyle(), before);
}

TEST_F(BackgroundToolTest, PanoramaSpansTheRowOrSaysWhy)
{
    const QString wide = stagedPicture("wide.png", { 400, 100 });
    // The list is captured by value, so the hook stays valid for as long as it is installed. A
    // picture's identifier is its file name without folder and extension.
    Services::shared().builtInPanoramaPaths = [wide] { return QStringList { wide }; };

    // "WIDE.png" is found although case and extension differ, since the call gets as far as the
    // complaint about the row. Later calls find the same picture as "wide" and "WIDE".
    auto result = set({ { "type", "image" }, { "builtInId", "WIDE.png" }, { "panorama", true } });
    EXPECT_EQ(text(result),
        "This artboard is alone in its row, so a panorama has nothing to span. A row is the artboards of one size, in "
        "order. Add another artboard of this size first. Nothing was changed.");

    // This second base artboard is what makes a row of two. The German variant added next does not
    // count towards it.
    const auto second = addBoard("Second");
    const auto german = addVariant(board);
    // A panorama is refused on a variant that follows its base, and the message gives the base's
    // identifier to use instead.
    result = set(german, { { "type", "image" }, { "builtInId", "wide" }, { "panorama", true } });
    EXPECT_EQ(text(result),
        "panorama works on base artboards. A language variant that links its background follows its base, so set the "
        "panorama on base artboard "
            + upper(board->id()) + ". Nothing was changed.");

    // Bound only now, after the artboards exist, so that the panorama is the step to undo.
    bindUndo();
    result = set({ { "type", "image" }, { "builtInId", "WIDE" }, { "panorama", true } });
    ASSERT_FALSE(failed(result)) << text(result);
    const auto json = nlohmann::json::parse(text(result));
    EXPECT_EQ(json["builtInId"], "wide");
    // Just the two base artboards are reported, in row order; the German variant is not in the
    // list.
    EXPECT_EQ(json["artboardIds"], nlohmann::json({ upper(board->id()), upper(second->id()) }));
    // The neighbour gets the same picture although the call named only the first artboard.
    EXPECT_EQ(second->backgroundStyle(), VXArtboardBackgroundStyle::image(ImageRef::bundle("wide"), FillMode::fill));
    scheduler->runPending();
    EXPECT_EQ(undoManager->undoActionName(), "Panoramic Background");
    // A single undo takes the picture off both artboards, so the row changes as one step.
    undoManager->undo();
    EXPECT_TRUE(board->backgroundStyle().asColor());
    EXPECT_TRUE(second->backgroundStyle().asColor());

    // 50x100 is taller than wide, while the 400x100 picture above was accepted for the same two
    // artboards.
    const QString narrow = stagedPicture("narrow.png", { 50, 100 });
    result = set({ { "type", "image" }, { "imagePath", narrow.toStdString() }, { "panorama", true } });
    EXPECT_TRUE(failed(result));
    EXPECT_TRUE(text(result).starts_with("The image is 50x100 px, too narrow to span this row of 2 artboards."))
        << text(result);
    // Only the start and the end of the message are compared, which leaves the sizes it suggests
    // in between open.
    EXPECT_TRUE(text(result).ends_with(" px. Nothing was changed."));
}

TEST_F(BackgroundToolTest, UnknownBuiltInListsTheKnownOnes)
{
    // These paths are only names and no files are created for them. The error lists their base
    // names, 'background-pano-1' and 'background-pano-2', as the values to choose from.
    Services::shared().builtInPanoramaPaths = [] {
        return QStringList { "/r/background-pano-1.jpg", "/r/background-pano-2.jpg" };
    };
    EXPECT_EQ(text(set({ { "type", "image" }, { "builtInId", "sunset" } })),
        "Invalid parameters. Nothing was changed.\n- builtInId: expected 'background-pano-1', 'background-pano-2' from "
        "design_list_panoramas, got \"sunset\".");
}

} // namespace
