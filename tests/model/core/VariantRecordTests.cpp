#include "model/core/DynamicBackgroundRecipe.h"
#include "model/core/JsonDecodingError.h"
#include "model/core/LangPayload.h"
#include "model/core/VXVariation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

TEST(Variation, IdentityEqualityAndHash)
{
    const VXVariation german { VXVariationKind::language, "de-DE" };
    EXPECT_EQ(german.identity(), "language:de-DE");
    EXPECT_EQ(german, (VXVariation { VXVariationKind::language, QStringLiteral("de-") + "DE" }));
    EXPECT_EQ(qHash(german), qHash(VXVariation { VXVariationKind::language, "de-DE" }));
    EXPECT_NE(german, (VXVariation { VXVariationKind::tone, "de-DE" }));
    EXPECT_EQ(allVariationKinds[0], VXVariationKind::language);
    EXPECT_EQ(allVariationKinds[1], VXVariationKind::tone);
}

TEST(Variation, JsonForm)
{
    const auto french = json::parse(R"({"kind":"language","code":"fr-FR","extra":1})").get<VXVariation>();
    EXPECT_EQ(french, (VXVariation { VXVariationKind::language, "fr-FR" }));
    const json encoded = VXVariation { VXVariationKind::tone, "playful" };
    EXPECT_EQ(encoded, json::parse(R"({"kind":"tone","code":"playful"})"));
    EXPECT_EQ(encoded.size(), 2u);
    EXPECT_EQ(encoded.get<VXVariation>(), (VXVariation { VXVariationKind::tone, "playful" }));

    for (const char *bad : { R"({"kind":"Language","code":"fr-FR"})", R"({"kind":"language"})", R"({"code":"fr-FR"})",
             R"({"kind":"language","code":5})", R"(["language"])" }) {
        EXPECT_THROW((void)json::parse(bad).get<VXVariation>(), JsonDecodingError) << bad;
    }
}

TEST(LangPayload, EqualityInOrderAndByFlag)
{
    EXPECT_EQ(LangPayload {}, LangPayload {});
    const auto a = VXTextBlock::makeDefault("A", 0, "a");
    const auto b = VXTextBlock::makeDefault("B", 1, "b");
    LangPayload first { .textBlocks = { a, b } };
    LangPayload swapped { .textBlocks = { b, a } };
    EXPECT_NE(first, swapped);
    for (bool LangPayload::*flag : { &LangPayload::linkTextStyles, &LangPayload::linkBackground,
             &LangPayload::linkImages, &LangPayload::linkCallouts }) {
        LangPayload changed = first;
        EXPECT_TRUE(changed.*flag);
        changed.*flag = false;
        EXPECT_NE(first, changed);
    }
}

namespace {
DynamicBackgroundRecipe bakedRecipe()
{
    DynamicBackgroundRecipe r;
    r.designID = "waves";
    r.colors["Design#1"] = { "#FF0000", 0.5 };
    r.props["Slot.count"] = 3;
    r.seed = 5'000'000'000ULL;
    r.bakedAssetName = "bg.heic";
    r.bakedGiant = DynamicBackgroundRecipe::Size { 2640, 2868 };
    return r;
}
} // namespace

TEST(DynamicBackgroundRecipe, EqualityCoversEveryField)
{
    const auto base = bakedRecipe();
    EXPECT_EQ(base, bakedRecipe());
    const std::vector<void (*)(DynamicBackgroundRecipe &)> changes {
        [](DynamicBackgroundRecipe &r) { r.bakedAssetName.reset(); },
        [](DynamicBackgroundRecipe &r) { r.bakedGiant->height = 2869; },
        [](DynamicBackgroundRecipe &r) { r.colors["Design#1"].hex = "#ff0000"; },
        [](DynamicBackgroundRecipe &r) { r.props["Slot.other"] = 0; },
        [](DynamicBackgroundRecipe &r) { r.designVersion = 2; },
        [](DynamicBackgroundRecipe &r) { r.seed = 1; },
    };
    for (const auto change : changes) {
        auto changed = base;
        change(changed);
        EXPECT_NE(base, changed);
    }
}

TEST(DynamicBackgroundRecipe, JsonKeysAndRoundTrip)
{
    DynamicBackgroundRecipe plain;
    plain.designID = "grain";
    const json unbaked = plain;
    EXPECT_EQ(unbaked, json::parse(R"({"designID":"grain","designVersion":1,"colors":{},"props":{},"seed":42})"));

    const json baked = bakedRecipe();
    EXPECT_EQ(baked["bakedGiant"], json::parse("[2640.0, 2868.0]"));
    EXPECT_EQ(baked["bakedAssetName"], "bg.heic");
    EXPECT_EQ(baked["colors"], json::parse(R"({"Design#1":{"hex":"#FF0000","opacity":0.5}})"));
    EXPECT_EQ(baked["seed"].get<quint64>(), 5'000'000'000ULL);
    EXPECT_EQ(baked.get<DynamicBackgroundRecipe>(), bakedRecipe());
}

TEST(DynamicBackgroundRecipe, JsonReadingRequiresItsKeys)
{
    const auto read = json::parse(R"({"designID":"g","designVersion":1,"colors":{},"props":{},"seed":7})")
                          .get<DynamicBackgroundRecipe>();
    EXPECT_FALSE(read.bakedGiant.has_value());
    EXPECT_EQ(read.seed, 7u);

    for (const char *bad : {
             R"({"designID":"g","designVersion":1,"colors":{},"seed":7})",
             R"({"designVersion":1,"colors":{},"props":{},"seed":7})",
             R"({"designID":"g","designVersion":1,"colors":{"k":{"hex":"#000000"}},"props":{},"seed":7})",
             R"({"designID":"g","designVersion":1,"colors":{},"props":{"a":"1"},"seed":7})",
             R"({"designID":"g","designVersion":1,"colors":{},"props":{},"seed":-1})",
             R"({"designID":"g","designVersion":1.5,"colors":{},"props":{},"seed":7})",
             R"({"designID":"g","designVersion":1,"colors":{},"props":{},"seed":7,"bakedGiant":[1]})",
         }) {
        EXPECT_THROW((void)json::parse(bad).get<DynamicBackgroundRecipe>(), JsonDecodingError) << bad;
    }
}
