/*
 * Drives the tools that list, describe, create, rename and delete artboards, and pins the exact
 * wording of many of their replies. A test sets up artboards in the fixture's document, or starts
 * with none, passes arguments through call(), then compares the reply and usually the view model
 * too. Base artboards and their translations are treated differently: renaming a translation is
 * passed on to its source, while deleting one is refused. Undo is bound in the rename test only.
 */
#include "ToolTestSupport.h"
#include "agent/MCPDesignTools+Artboards.h"
#include "canvas/undo/ArtboardListEdits.h"

using namespace MCPDesignTools;

namespace {

using ArtboardToolTest = ToolTest;

TEST_F(ArtboardToolTest, ListAndDescribe)
{
    // A document without artboards gives an empty JSON array, not an error or a sentence.
    EXPECT_EQ(nlohmann::json::parse(text(designListArtboards(call()))), nlohmann::json::array());
    const auto home = addBoard("Home");
    const auto german = addVariant(home);
    const auto list = nlohmann::json::parse(text(designListArtboards(call())));
    ASSERT_EQ(list.size(), 2u);
    // The base comes first and its translation second; the second entry points back to the base
    // through parentId.
    EXPECT_EQ(list[1]["parentId"], upper(home->id()));

    const auto described = designGetArtboard(call(german));
    ASSERT_FALSE(failed(described)) << text(described);
    const auto json = nlohmann::json::parse(text(described));
    EXPECT_EQ(json["id"], upper(german->id()));
    // The link to the base shows in the list but is left out of the description of a single
    // artboard.
    EXPECT_FALSE(json.contains("parentId"));
    EXPECT_EQ(json["widthPx"], 1290);
    EXPECT_EQ(json["sizePresetId"], "app_store_iphone");
    // Two artboards exist here, yet the translation does not count as a neighbour of its base, so
    // there is no row to describe.
    EXPECT_FALSE(json.contains("panorama")) << "alone in its size group";

    const QUuid unknown = QUuid::createUuid();
    EXPECT_EQ(text(designGetArtboard(call(nullptr, { { "artboardId", upper(unknown) } }))),
        "Artboard not found: " + upper(unknown) + ". Use design_list_artboards to see artboards.");
    // With no artboardId at all the message prints "nil" where the identifier would stand.
    EXPECT_EQ(text(designGetArtboard(call())), "Artboard not found: nil. Use design_list_artboards to see artboards.");
}

TEST_F(ArtboardToolTest, CreateArgumentErrors)
{
    // Problems found while reading the parameters are gathered under this heading, one line each.
    // The unknown preset in the last row is reported without it.
    const std::string head = "Invalid parameters. Nothing was changed.\n";
    // In the 101-character name the quoted value is cut: the opening quote, 76 letters and three
    // dots make 80 characters, and the fourth dot ends the sentence. For sizes, 0 is refused for
    // its range but still counts as sent, so no further line follows. A width of 1.5 is no whole
    // number and counts as absent, which adds the line saying that both sides are needed.
    const struct {
        nlohmann::json args;
        std::string text;
    } cases[] = {
        { { { "name", "a\tb" } },
            head + "- name: expected one line with no line breaks, tabs, or control characters, got \"a\\tb\"." },
        { { { "name", "   " } }, head + "- name: expected at least one visible character, got \"   \"." },
        { { { "name", std::string(101, 'x') } },
            head + "- name: expected at most 100 characters, got \"" + std::string(76, 'x') + "...." },
        { { { "name", 4 } }, head + "- name: expected a string, got 4." },
        { { { "name", "A" }, { "widthPx", 0 }, { "heightPx", 0 } },
            head
                + "- widthPx: expected a whole number greater than 0, got 0.\n- heightPx: expected a whole number "
                  "greater than 0, got 0." },
        { { { "name", "A" }, { "widthPx", 1.5 }, { "heightPx", 10 } },
            head + "- widthPx: expected a whole number, got 1.5.\n- A custom size needs both widthPx and heightPx." },
        { { { "name", "A" }, { "sizePresetId", "app_store_ipad" }, { "widthPx", 10 } },
            head + "- Send sizePresetId, or widthPx and heightPx for a custom size, not both." },
        { { { "name", "A" }, { "sizePresetId", "tiny" } },
            "Unknown sizePresetId: 'tiny'. Use design_list_size_presets to see valid IDs." },
    };
    for (const auto &c : cases) {
        const auto result = designCreateArtboard(call(nullptr, c.args));
        EXPECT_TRUE(failed(result)) << c.args.dump();
        EXPECT_EQ(text(result), c.text) << c.args.dump();
    }
    // A missing name fails in another way: the result is an error with no content at all.
    const auto unnamed = designCreateArtboard(call());
    EXPECT_TRUE(failed(unnamed));
    EXPECT_TRUE(unnamed.content.empty());
    // The document is shared by all the calls above, so this one check shows that none of them
    // left an artboard behind.
    EXPECT_TRUE(viewModel().artboards().empty());
}

TEST_F(ArtboardToolTest, CreatesStyledAndPlainArtboards)
{
    // The name is trimmed before it is checked. The trailing line break therefore passes and
    // "Hero" is stored, while the tab inside "a\tb" in the error table is refused.
    auto result
        = designCreateArtboard(call(nullptr, { { "name", "  Hero\n" }, { "sizePresetId", "app_store_iphone_6_5" } }));
    ASSERT_FALSE(failed(result)) << text(result);
    ASSERT_EQ(viewModel().artboards().size(), 1u);
    const auto hero = viewModel().artboards()[0];
    EXPECT_EQ(text(result), "Artboard created.\n- id: " + upper(hero->id()) + "\n- name: Hero\n- size: 1284x2778");
    EXPECT_EQ(hero->sizePresetID(), "app_store_iphone_6_5");
    // A preset brings its default look along: one text, one device and a tinted background. The
    // plain artboard below, made without a preset, gets none of these and stays white.
    EXPECT_EQ(hero->textBlocks().size(), 1u);
    EXPECT_EQ(hero->models().size(), 1u);
    EXPECT_EQ(hero->backgroundStyle(), VXArtboardBackgroundStyle::color(*Color::fromHex(u"#F3ECE2")));

    result = designCreateArtboard(call(nullptr, { { "name", "Plain" } }));
    ASSERT_FALSE(failed(result));
    // New artboards go to the end, so the second one is at index 1.
    const auto plain = viewModel().artboards()[1];
    EXPECT_FALSE(plain->sizePresetID());
    EXPECT_TRUE(plain->textBlocks().empty());
    EXPECT_TRUE(plain->models().empty());
    EXPECT_EQ(plain->backgroundStyle(), VXArtboardBackgroundStyle::color(Color::white()));

    result = designCreateArtboard(call(nullptr, { { "name", "Wide" }, { "widthPx", 1000 }, { "heightPx", 400 } }));
    // Only the ending is compared, because the identifier earlier in the reply is new on each run.
    EXPECT_TRUE(text(result).ends_with("- size: 1000x400")) << text(result);
}

TEST_F(ArtboardToolTest, OneHeaderPerDocument)
{
    ASSERT_FALSE(
        failed(designCreateArtboard(call(nullptr, { { "name", "H" }, { "sizePresetId", "app_store_header" } }))));
    const auto header = viewModel().artboards()[0];
    const auto second
        = designCreateArtboard(call(nullptr, { { "name", "H2" }, { "sizePresetId", "app_store_header" } }));
    // The second header is refused even though its name differs; the preset decides. The message
    // gives the first header's identifier so that the caller can edit that one.
    EXPECT_TRUE(failed(second));
    EXPECT_EQ(text(second),
        "This document already has a Header artboard (id: " + upper(header->id())
            + "). A document holds one, so edit that artboard instead.");
}

TEST_F(ArtboardToolTest, RenameGoesToTheSourceAndIsOneUndoStep)
{
    const auto home = addBoard("Home");
    const auto german = addVariant(home);
    // Bound after the artboards are made, so that the rename is the step being looked at.
    bindUndo();

    // The call names the translation, but the name belongs to the source. The reply explains the
    // detour and counts the translations renamed along with it.
    auto result = designRenameArtboard(call(german, { { "name", "Start" } }));
    ASSERT_FALSE(failed(result)) << text(result);
    EXPECT_EQ(text(result),
        "Renamed \"Home\" to \"Start\". artboardId is the German (de) translation, so its source artboard ("
            + upper(home->id()) + ") was renamed, along with its 1 translation.");
    EXPECT_EQ(home->name(), "Start");
    // Scheduled work has to run before the step's name is read from the undo manager.
    scheduler->runPending();
    EXPECT_EQ(undoManager->undoActionName(), "Rename");
    undoManager->undo();
    EXPECT_EQ(home->name(), "Home");

    // Undo has just restored "Home", so this asks for the name the artboard already has. That
    // counts as a success with nothing changed, not as an error.
    result = designRenameArtboard(call(home, { { "name", "Home" } }));
    EXPECT_FALSE(result.isError.has_value());
    EXPECT_EQ(text(result), "The artboard is already named \"Home\". Nothing was changed.");

    const auto lone = addBoard("Lone");
    // An artboard without translations gets the short reply, with no remark about a source.
    EXPECT_EQ(text(designRenameArtboard(call(lone, { { "name", "Solo" } }))), "Renamed \"Lone\" to \"Solo\".");
}

TEST_F(ArtboardToolTest, DeleteRefusesTranslations)
{
    const auto home = addBoard("Home");
    const auto german = addVariant(home);
    auto result = designDeleteArtboard(call(german));
    EXPECT_TRUE(failed(result));
    EXPECT_EQ(text(result),
        "artboardId is the German (de) translation of \"Home\", and a translation can't be deleted on its own. Nothing "
        "was changed.\n- To drop this language from every artboard, use localization_remove_language.\n- To delete "
        "this screenshot in every language, call design_delete_artboard with the source artboard's ID: "
            + upper(home->id()) + ".");
    // Both artboards are still there, so the refusal came before anything was removed.
    EXPECT_EQ(viewModel().artboards().size(), 2u);

    // Deleting the source takes its translation with it: two artboards become none. Success here
    // is an empty reply with the error flag unset.
    result = designDeleteArtboard(call(home));
    EXPECT_FALSE(result.isError.has_value());
    EXPECT_TRUE(result.content.empty());
    EXPECT_TRUE(viewModel().artboards().empty());
}

} // namespace
