/*
 * Builds models in memory, asks the description functions for their JSON and compares it key by
 * key. Much of what is pinned down is absence: a key that does not apply is left out rather than
 * written as null or false, so readers of the JSON can test for its presence. The helpers board
 * and shapeBlock supply inputs whose pixel sizes can be worked out by hand. The background test
 * also swaps a hook on the shared Services object, which has to be put back before other tests
 * run.
 */
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+Services.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <gtest/gtest.h>

using namespace MCPDesignTools;

namespace {

// The default size is in scene units, and the summary reports pixels at 800 to the unit: 1.6125 ×
// 800 = 1290 and 3.495 × 800 = 2796.
std::shared_ptr<VXArtboard> board(Float2 size = { 1.6125f, 3.495f })
{
    VXArtboard::Init init;
    // The spaces around the name are deliberate input: the summary has to return them untrimmed.
    init.name = " Home ";
    init.size = size;
    return VXArtboard::make(std::move(init));
}

TEST(Descriptions, SummaryOfBaseAndVariant)
{
    const auto base = board();
    base->setTextBlocks({ VXTextBlock::makeDefault("T1", 0, "a"), VXTextBlock::makeDefault("T2", 1, "b") });
    const auto baseJson = artboardSummary(*base);
    EXPECT_EQ(baseJson["name"], " Home ");
    EXPECT_EQ(baseJson["widthPx"], 1290);
    EXPECT_EQ(baseJson["heightPx"], 2796);
    EXPECT_EQ(baseJson["textBlockCount"], 2);
    EXPECT_EQ(baseJson["id"], uuidText(base->id()).toStdString());
    // A base artboard made without a sequence index, parent or variation must omit these keys, so
    // their presence marks what was set.
    for (const char *absent : { "sequenceIndex", "parentId", "variationCode" })
        EXPECT_FALSE(baseJson.contains(absent)) << absent;

    VXArtboard::Init init;
    init.parentID = base->id();
    init.variation = VXVariation { VXVariationKind::language, "de" };
    init.sequenceIndex = 4;
    init.textBlocks = { VXTextBlock::makeDefault("T1", 0, "x") };
    const auto variant = VXArtboard::make(std::move(init));
    const auto json = artboardSummary(*variant);
    EXPECT_EQ(json["parentId"], uuidText(base->id()).toStdString());
    EXPECT_EQ(json["variationCode"], "de");
    EXPECT_EQ(json["sequenceIndex"], 4);
    EXPECT_EQ(json["textBlockCount"], 1);
}

TEST(Descriptions, TextBlockPaddingsFollowTheMode)
{
    auto block = VXTextBlock::makeDefault("", 2, "Hi");
    block.sidePaddingMode = VXSidePaddingMode::uniform;
    // The two paddings differ so that the mode decides which is seen: uniform reports 7 on both
    // sides and hides the stored left value of 1, which shows up again once the mode is
    // individual.
    block.paddingSides = 7;
    block.paddingLeft = 1;
    block.weight = FontWeight::semibold;
    block.horizontalAlignment = VXHorizontalAlignment::trailing;
    block.doNotTranslate = true;
    auto json = textBlockDescription(block);
    EXPECT_EQ(json["paddingLeft"], 7.0);
    EXPECT_EQ(json["paddingRight"], 7.0);
    EXPECT_EQ(json["paddingSides"], 7.0);
    EXPECT_EQ(json["sidePaddingMode"], "uniform");
    EXPECT_EQ(json["weight"], "semibold");
    EXPECT_EQ(json["alignment"], "trailing");
    EXPECT_EQ(json["doNotTranslate"], true);
    EXPECT_FALSE(json.contains("role"));
    EXPECT_FALSE(json.contains("translatedString"));

    block.sidePaddingMode = VXSidePaddingMode::individual;
    // Turning the flag off drops the key altogether; it is not reported as false.
    block.doNotTranslate = false;
    block.translatedString = "Hallo";
    json = textBlockDescription(block);
    EXPECT_EQ(json["paddingLeft"], 1.0);
    EXPECT_FALSE(json.contains("paddingSides"));
    EXPECT_FALSE(json.contains("doNotTranslate"));
    EXPECT_EQ(json["translatedString"], "Hallo");
}

TEST(Descriptions, WeightNamesRoundTrip)
{
    for (const auto &[name, weight] : namedFontWeights) {
        EXPECT_EQ(weightName(weight), name);
        EXPECT_EQ(fontWeight(name), weight);
    }
    // A name that matches no entry gives regular instead of an error, so a wrongly cased name
    // passes silently as regular.
    EXPECT_EQ(fontWeight("Bold"), FontWeight::regular) << "exact names only";
    EXPECT_EQ(namedFontWeights[0].first, "ultralight");
}

// The recipe's baked asset has the same name as the block's image. The description relies on that
// match to treat the block as a shape.
VXImageBlock shapeBlock(std::optional<VXShapeColor> fill, double stroke)
{
    VXImageBlock block;
    block.ref = ImageRef::document("shape-1.png");
    block.scalePct = 25;
    VXShapeRecipe recipe;
    recipe.kindRaw = "rectangle";
    recipe.aspect = 0.6;
    recipe.fill = fill;
    recipe.strokeWidthPx = stroke;
    recipe.strokeColor = { 1, 0, 0, 0.5 };
    recipe.bakedAssetName = "shape-1.png";
    block.shape = recipe;
    return block;
}

TEST(Descriptions, ShapeBlocks)
{
    // The channels 255, 209 and 73 are FF, D1 and 49 in hex. An alpha of 1 adds no fourth pair.
    // The width is 25 percent of the 1290 passed in.
    auto json = imageBlockDescription(shapeBlock(VXShapeColor { 1, 209.0 / 255, 73.0 / 255, 1 }, 0), 1290);
    EXPECT_EQ(json["shape"]["fillColor"], "#FFD149");
    // The recipe still has a stroke colour here, but a stroke width of 0 means there is no border
    // to report.
    EXPECT_FALSE(json["shape"].contains("borderColor"));
    EXPECT_EQ(json["shape"]["widthPx"], 323); // 322.5 rounds away from zero
    EXPECT_EQ(json["shape"]["heightPx"], 194); // 322.5 × 0.6 = 193.5
    EXPECT_EQ(json["ref"], nlohmann::json({ { "type", "document" }, { "name", "shape-1.png" } }));

    // With no artboard width the percentage cannot become pixels, so the size is omitted. The
    // border's alpha of 0.5 gives 127.5, rounded to 128, which is hex 80.
    json = imageBlockDescription(shapeBlock(std::nullopt, 2), std::nullopt);
    EXPECT_EQ(json["shape"]["fillColor"], "none");
    EXPECT_EQ(json["shape"]["borderColor"], "#FF000080");
    EXPECT_FALSE(json["shape"].contains("widthPx"));

    // Once the block's image is no longer the one baked from the recipe, the recipe is out of date
    // and the block is described as a plain picture.
    auto stale = shapeBlock(std::nullopt, 0);
    stale.ref = ImageRef::document("other.png");
    EXPECT_FALSE(imageBlockDescription(stale, 1290).contains("shape"));
}

TEST(Descriptions, Devices)
{
    VXModelInstance phone("iPhone17ProMax");
    phone.setRotationEuler({ 0, 1.5707964f, 0 });
    auto json = deviceDescription(phone);
    // The expected value repeats the conversion in float and widens it afterwards. Exact equality
    // depends on the same constant and order of operations, and the result is close to 90 but not
    // equal to it.
    EXPECT_EQ(json["rotationDeg"][1].get<double>(), double(1.5707964f * 180.0f / 3.1415925f));
    EXPECT_NE(json["rotationDeg"][1].get<double>(), 90.0);
    EXPECT_FALSE(json.contains("hasScreenshot"));
    EXPECT_FALSE(json.contains("hingeAngleDeg"));
    EXPECT_FALSE(json.contains("hasCoverScreenshot"));

    phone.setScreenImageURL(QUrl::fromLocalFile("/tmp/a.png"));
    EXPECT_EQ(deviceDescription(phone)["hasScreenshot"], true);

    // Naming just the asset leaves the other properties unset, so the foldable has to report its
    // defaults: hinge at 180, cutout shown, and an explicit false for the cover screenshot.
    VXModelInstance::Properties unset;
    unset.assetName = "iPhoneDuo";
    VXModelInstance duo(unset);
    json = deviceDescription(duo);
    EXPECT_EQ(json["hingeAngleDeg"], 180.0);
    EXPECT_EQ(json["hasCoverScreenshot"], false);
    EXPECT_EQ(json["showsDisplayCutout"], true);
    duo.setHingeAngleDeg(95);
    EXPECT_EQ(deviceDescription(duo)["hingeAngleDeg"], 95.0);

    VXModelInstance finished("iPhone18ProMax");
    json = deviceDescription(finished);
    EXPECT_EQ(json["realisticFinish"], "original");
    EXPECT_FALSE(json["availableRealisticFinishes"].empty());
}

TEST(Descriptions, Backgrounds)
{
    const auto artboard = board();
    artboard->setBackgroundStyle(VXArtboardBackgroundStyle::linearGradient(Color::white(), Color::black()));
    // Gradient colours carry the alpha pair even when opaque, unlike the shape fill above.
    EXPECT_EQ(backgroundDescription(*artboard),
        nlohmann::json({ { "type", "gradient" }, { "topHex", "#FFFFFFFF" }, { "bottomHex", "#000000FF" } }));

    auto &services = Services::shared();
    // The built-in id is the path's file name without extension, and the match ignores case: the
    // bundle name below is spelled with capitals.
    services.builtInPanoramaPaths = [] { return QStringList { "/res/Background Images/background-pano-3.jpg" }; };
    artboard->setBackgroundStyle(
        VXArtboardBackgroundStyle::image(ImageRef::bundle("Background-Pano-3.JPG"), FillMode::fill));
    auto json = backgroundDescription(*artboard);
    EXPECT_EQ(json["ref"], "bundle(name: \"Background-Pano-3.JPG\")");
    EXPECT_EQ(json["fill"], "fill");
    EXPECT_EQ(json["builtInId"], "background-pano-3");
    // Services is shared by the whole process, so a hook left in place would leak into later
    // tests.
    services.builtInPanoramaPaths = nullptr;

    artboard->setBackgroundStyle(
        VXArtboardBackgroundStyle::image(ImageRef::fromUrl(QUrl::fromLocalFile("/tmp/a b.png")), FillMode::fit));
    json = backgroundDescription(*artboard);
    // The URL is shown in encoded form, so the space in the file name appears as %20.
    EXPECT_EQ(json["ref"], "url(file:///tmp/a%20b.png)");
    EXPECT_FALSE(json.contains("builtInId"));
    // Quotes inside a name are escaped, which keeps the end of the quoted name recognisable.
    EXPECT_EQ(imageRefText(ImageRef::document("say \"hi\"")), "document(name: \"say \\\"hi\\\"\")");
}

} // namespace
