/*
 * Decodes artboard presets from JSON and applies them to an artboard, checking what changes and
 * what stays. Presets are written inline, turned into objects by presetFrom, applied to a board
 * from makeTestArtboard and judged by the board's state afterwards. Several tests apply one preset
 * after another to the same board, so later expectations build on what earlier applications left
 * behind and the order of the steps matters. The fourth argument of apply keeps the existing
 * background when true.
 */
#include "TemplatesTestSupport.h"
#include "model/templates/VXArtboardPreset.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Wraps the object in a one-element array, because fromData accepts only a top-level array. A
// rejected preset gives an empty list; the failure is then recorded with the JSON text and a
// default preset returned, so front() is not reached on an empty list. EXPECT is used because
// ASSERT macros need a function returning void.
VXArtboardPreset presetFrom(const json &j)
{
    const std::string text = json::array({ j }).dump();
    const auto presets = VXArtboardPreset::fromData(QByteArray(text.data(), qsizetype(text.size())));
    EXPECT_EQ(presets.size(), 1u) << text;
    return presets.empty() ? VXArtboardPreset {} : presets.front();
}

// Gives italics, colour, outline and shadow recognisable values, so a test can tell which
// attributes a preset kept and which it overwrote.
VXTextBlock styledBlock()
{
    VXTextBlock block = VXTextBlock::makeDefault("Headline", 0, "Keep me");
    block.isItalic = true;
    block.color = Color::rgba(0, 0, 1, 1);
    block.textStrokes = { { Color::black(), 3 } };
    block.textShadows = { { Color::black(), 1, 1, 1 } };
    return block;
}

} // namespace

TEST(ArtboardPreset, BundledListHoldsTheStarterPreset)
{
    const auto preset = VXArtboardPreset::find("VX_MinimalFront_Single");
    ASSERT_TRUE(preset);
    EXPECT_FALSE(preset->label.isEmpty());
    EXPECT_FALSE(VXArtboardPreset::find("no-such-preset"));
}

TEST(ArtboardPreset, OneBadElementEmptiesTheList)
{
    const json good = { { "id", "a" }, { "label", "A" } };
    auto decode = [](const json &array) {
        const std::string text = array.dump();
        return VXArtboardPreset::fromData(QByteArray(text.data(), qsizetype(text.size())));
    };
    // Both elements carry the id "a" and both are kept, so decoding does not merge duplicates.
    EXPECT_EQ(decode(json::array({ good, good })).size(), 2u);
    json badType = good;
    badType["backgroundStyle"] = { { "type", "pattern" } };
    EXPECT_TRUE(decode(json::array({ good, badType })).empty());
    json badStyle = good;
    // The extra braces matter: the inner pairs become one object, and the outer level makes an
    // array holding it.
    badStyle["models"] = { { { "assetName", "Generic" }, { "deviceStyle", "glass" } } };
    EXPECT_TRUE(decode(json::array({ good, badStyle })).empty());
    json noLabel = good;
    noLabel.erase("label");
    EXPECT_TRUE(decode(json::array({ noLabel })).empty());
    EXPECT_TRUE(decode(good).empty()); // not an array
    // Unlike an unknown deviceStyle, a realisticFinish of the wrong type reads as absent and the
    // preset survives.
    json finish = good;
    finish["models"] = { { { "assetName", "Generic" }, { "realisticFinish", 4 } } };
    const auto tolerated = decode(json::array({ finish }));
    ASSERT_EQ(tolerated.size(), 1u);
    EXPECT_FALSE((*tolerated[0].models)[0].realisticFinish);
}

TEST(ArtboardPreset, DevicesBackgroundAndSpanning)
{
    auto board = makeTestArtboard();
    auto phone = makeTestDevice("iPhone17ProMax", "iPhone 17 Pro Max");
    // The board starts with one device while the preset lists two, so one apply covers both
    // reusing and adding a device.
    board->setModels({ phone });
    const VXArtboardPreset preset = presetFrom(json::parse(R"({"id": "p", "label": "P", "spanDevicesEnabled": true,
      "models": [{"assetName": "iPhone17ProMax"}, {"assetName": "iPhone17ProMax", "scale": 0.7}],
      "backgroundStyle": {"type": "gradient", "hex": "#FF0000"}})"));
    // Records the calls that apply makes. Later steps pass nullptr instead, so apply has to work
    // without an engine too.
    FakePresetRenderSync engine;
    preset.apply(board, &engine, true, false);
    ASSERT_EQ(board->models().size(), 2u);
    // The comparison is with the original device itself: the first model entry takes over the
    // existing device instead of building a new one.
    EXPECT_EQ(board->models()[0], phone);
    // The plain name is already taken by the first device, so the added one gets a number.
    EXPECT_EQ(board->models()[1]->instanceLabel(), "iPhone 17 Pro Max 2");
    // A single number in the JSON spreads to all three axes.
    EXPECT_EQ(board->models()[1]->scale(), (Float3 { 0.7f, 0.7f, 0.7f }));
    EXPECT_TRUE(board->spanDevicesEnabled());
    // The red in "hex" does not reach the result: this gradient entry becomes opaque blue to
    // purple.
    EXPECT_EQ(board->backgroundStyle(),
        VXArtboardBackgroundStyle::linearGradient(
            Color::rgba(0, 0, 1, 1), Color::rgba(128 / 255.0, 0, 128 / 255.0, 1)));
    EXPECT_EQ(engine.calls.size(), 1u);

    // Without "models" the devices stay; with keepBackground the background stays.
    presetFrom(json::parse(R"({"id": "p", "label": "P", "backgroundStyle": {"type": "color"}})"))
        .apply(board, nullptr, false, true);
    EXPECT_EQ(board->models().size(), 2u);
    EXPECT_TRUE(board->backgroundStyle().asLinearGradient());

    struct Case {
        const char *background;
        VXArtboardBackgroundStyle expected;
    };
    // A colour without a value and an image without a reference both end as white. The source
    // "file" is read as a bundle image, and a missing "fill" means fit.
    const std::vector<Case> cases = {
        { R"({"type": "color"})", VXArtboardBackgroundStyle::color(Color::white()) },
        { R"({"type": "image"})", VXArtboardBackgroundStyle::color(Color::white()) },
        { R"({"type": "image", "ref": {"source": "file", "name": "x"}})",
            VXArtboardBackgroundStyle::image(ImageRef::bundle("x"), FillMode::fit) },
        { R"({"type": "image", "ref": {"source": "document", "name": "x"}, "fill": "fill"})",
            VXArtboardBackgroundStyle::image(ImageRef::document("x"), FillMode::fill) },
    };
    for (const Case &c : cases) {
        presetFrom({ { "id", "p" }, { "label", "P" }, { "backgroundStyle", json::parse(c.background) } })
            .apply(board, nullptr, false, false);
        EXPECT_EQ(board->backgroundStyle(), c.expected) << c.background;
    }

    // An empty list is not the same as a missing key: it removes the two devices still on the
    // board.
    presetFrom(json::parse(R"({"id": "p", "label": "P", "models": []})")).apply(board, nullptr, false, false);
    EXPECT_TRUE(board->models().empty());
}

TEST(ArtboardPreset, TextStyleRestylesTheFirstBlockOnly)
{
    auto board = makeTestArtboard();
    VXTextBlock second = VXTextBlock::makeDefault("Other", 1, "b");
    // Four blocks go in and one comes out: a textPreset restyles the first block and drops the
    // rest.
    board->setTextBlocks({ styledBlock(), second, second, second });
    presetFrom(json::parse(R"({"id": "p", "label": "P", "overlayText": "ignored",
      "textPreset": {"size": 60, "colorHex": "nope", "paddingSides": 9, "strokes": [], "shadows": []}})"))
        .apply(board, nullptr, false, false);
    ASSERT_EQ(board->textBlocks().size(), 1u);
    const VXTextBlock &block = board->textBlocks()[0];
    // With a textPreset present, overlayText is not used and the block keeps its own string.
    EXPECT_EQ(block.string, "Keep me");
    EXPECT_EQ(block.role, "Headline");
    EXPECT_TRUE(block.isItalic);
    EXPECT_EQ(block.sizePt, 60);
    EXPECT_EQ(block.color, Color::rgba(0, 0, 1, 1)); // unparsable colour leaves it
    EXPECT_EQ(block.sidePaddingMode, VXSidePaddingMode::uniform);
    EXPECT_EQ(block.textStrokes.size(), 1u); // an empty list keeps the outlines
    // Shadows follow the opposite rule from outlines: here an empty list clears them.
    EXPECT_TRUE(block.textShadows.empty());

    // Runs on the block left by the previous preset. A stroke of width 0 removes the outline that
    // the empty list had kept, and the unknown mode name "mirrored" does not fail decoding; with
    // paddingLeft given, the mode becomes individual.
    presetFrom(json::parse(R"({"id": "p", "label": "P",
      "textPreset": {"stroke": {"width": 0}, "paddingLeft": 4, "sidePaddingMode": "mirrored", "shadows": [{"colorHex": "#FF0000"}]}})"))
        .apply(board, nullptr, false, false);
    // Fetched again instead of reusing block, since apply may have replaced the list that block
    // refers into.
    const VXTextBlock &after = board->textBlocks()[0];
    EXPECT_TRUE(after.textStrokes.empty());
    EXPECT_EQ(after.sidePaddingMode, VXSidePaddingMode::individual);
    ASSERT_EQ(after.textShadows.size(), 1u);
    // A shadow that gives only a colour is filled in with radius 6 and offset (0, 2).
    EXPECT_EQ(after.textShadows[0].radius, 6);
    EXPECT_EQ(after.textShadows[0].x, 0);
    EXPECT_EQ(after.textShadows[0].y, 2);
}

TEST(ArtboardPreset, OverlayTextOnAnArtboardWithoutText)
{
    auto board = makeTestArtboard();
    presetFrom(json::parse(R"({"id": "p", "label": "P", "textColorHex": "#00FF00"})"))
        .apply(board, nullptr, false, false);
    // A text colour alone is enough to create a block; its string, role, font and size come from
    // defaults.
    ASSERT_EQ(board->textBlocks().size(), 1u);
    EXPECT_EQ(board->textBlocks()[0].string, "Text");
    EXPECT_EQ(board->textBlocks()[0].role, "Text");
    EXPECT_EQ(board->textBlocks()[0].fontFamily, "System Default");
    EXPECT_EQ(board->textBlocks()[0].sizePt, 48);
    EXPECT_EQ(board->textBlocks()[0].color, Color::rgba(0, 1, 0, 1));

    presetFrom(json::parse(R"({"id": "p", "label": "P", "overlayText": "Hi", "textColorHex": "nope"})"))
        .apply(board, nullptr, false, false);
    EXPECT_EQ(board->textBlocks()[0].string, "Hi");
    // The block was green before, so black is a real fallback. An unparsable textPreset colour, by
    // contrast, leaves the old colour in place.
    EXPECT_EQ(board->textBlocks()[0].color, Color::black());

    // Neither text key: the text blocks stay as they are.
    board->setTextBlocks({ styledBlock(), VXTextBlock::makeDefault("B", 1, "b") });
    presetFrom(json::parse(R"({"id": "p", "label": "P"})")).apply(board, nullptr, false, false);
    EXPECT_EQ(board->textBlocks().size(), 2u);
}
