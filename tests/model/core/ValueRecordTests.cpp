#include "model/core/FillMode.h"
#include "model/core/FontWeight.h"
#include "model/core/ImageRef.h"
#include "model/core/JsonDecodingError.h"
#include "model/core/TextAlignment.h"
#include "model/core/UniqueInstanceLabel.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXCameraProjection.h"
#include "model/core/VXShadowStyle.h"

#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using nlohmann::json;

TEST(ImageRef, CasesDifferEvenWithTheSameNameAndHashAlikeWhenEqual)
{
    EXPECT_NE(ImageRef::document("a.png"), ImageRef::bundle("a.png"));
    EXPECT_NE(qHash(ImageRef::document("a.png")), qHash(ImageRef::bundle("a.png")));
    EXPECT_EQ(ImageRef::bundle("a.png"), ImageRef::bundle("a.png"));
    EXPECT_EQ(qHash(ImageRef::bundle("a.png")), qHash(ImageRef::bundle("a.png")));
    const auto url = QUrl::fromLocalFile("/tmp/x y/pic.png");
    EXPECT_EQ(ImageRef::fromUrl(url), ImageRef::fromUrl(QUrl::fromLocalFile("/tmp/x y/pic.png")));
    EXPECT_EQ(std::hash<ImageRef> {}(ImageRef::fromUrl(url)), qHash(ImageRef::fromUrl(url)));
    EXPECT_EQ(ImageRef::fromUrl(url).fileName(), "pic.png");
    EXPECT_EQ(ImageRef::document("d.heic").fileName(), "d.heic");
}

TEST(ImageRef, JsonRoundTripsEveryCase)
{
    for (const auto &ref : { ImageRef::fromUrl(QUrl::fromLocalFile("/tmp/with space/ü.png")),
             ImageRef::document("doc.png"), ImageRef::bundle("Res") }) {
        const json encoded = ref;
        EXPECT_EQ(encoded.get<ImageRef>(), ref) << encoded.dump();
    }
    const json url = ImageRef::fromUrl(QUrl::fromLocalFile("/tmp/with space/a.png"));
    EXPECT_EQ(url, json::parse(R"({"type":"url","url":"file:///tmp/with%20space/a.png"})"));
    EXPECT_EQ(json(ImageRef::bundle("B")), json::parse(R"({"type":"bundle","name":"B"})"));
    // Keys that do not belong to the case are ignored.
    EXPECT_EQ(
        json::parse(R"({"type":"document","name":"n","url":"file:///x"})").get<ImageRef>(), ImageRef::document("n"));
}

TEST(ImageRef, JsonReadingFailures)
{
    try {
        (void)json::parse(R"({"type":"URL","url":"file:///x"})").get<ImageRef>();
        FAIL() << "an upper-case type must not read";
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.kind(), JsonDecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.key(), "type");
        EXPECT_STREQ(error.what(), "Invalid ImageRef type: URL");
    }
    const struct {
        const char *text;
        JsonDecodingError::Kind kind;
        const char *key;
    } cases[] = {
        { R"({"name":"x"})", JsonDecodingError::Kind::keyNotFound, "type" },
        { R"({"type":"url","name":"x"})", JsonDecodingError::Kind::keyNotFound, "url" },
        { R"({"type":"bundle"})", JsonDecodingError::Kind::keyNotFound, "name" },
        { R"({"type":"document","name":3})", JsonDecodingError::Kind::typeMismatch, "name" },
    };
    for (const auto &c : cases) {
        try {
            (void)json::parse(c.text).get<ImageRef>();
            ADD_FAILURE() << c.text;
        } catch (const JsonDecodingError &error) {
            EXPECT_EQ(error.kind(), c.kind) << c.text;
            EXPECT_EQ(error.key(), c.key) << c.text;
        }
    }
}

TEST(EnumStringForms, FillModeAndProjectionAreCaseSensitiveAndOrdered)
{
    EXPECT_EQ(fillModeFromString(u"fit"), FillMode::fit);
    EXPECT_EQ(fillModeFromString(u"Fit"), std::nullopt);
    EXPECT_EQ(fillModeFromString(u"stretch"), FillMode::stretch);
    EXPECT_EQ((std::vector<FillMode>(allFillModes.begin(), allFillModes.end())),
        (std::vector<FillMode> { FillMode::fit, FillMode::fill, FillMode::stretch }));
    EXPECT_EQ(allCameraProjections[0], VXCameraProjection::orthographic);
    EXPECT_EQ(allCameraProjections[1], VXCameraProjection::perspective);
    EXPECT_EQ(displayName(VXCameraProjection::orthographic), "Orthographic");
    EXPECT_EQ(identity(VXCameraProjection::perspective), "perspective");
    EXPECT_EQ(cameraProjectionFromString(u"Perspective"), std::nullopt);

    EXPECT_EQ(json(FillMode::fill), json("fill"));
    EXPECT_EQ(json("stretch").get<FillMode>(), FillMode::stretch);
    EXPECT_THROW((void)json("Fill").get<FillMode>(), JsonDecodingError);
    EXPECT_THROW((void)json("Orthographic").get<VXCameraProjection>(), JsonDecodingError);
    EXPECT_EQ(qHash(FillMode::fit), qHash(QStringLiteral("fit")));
}

TEST(BackgroundStyle, EqualityByCaseAndValuesInOrder)
{
    const Color red = Color::rgba(1, 0, 0), blue = Color::rgba(0, 0, 1);
    using S = VXArtboardBackgroundStyle;
    EXPECT_EQ(S::color(red), S::color(red));
    EXPECT_NE(S::color(red), S::color(blue));
    EXPECT_EQ(S::linearGradient(red, blue), S::linearGradient(red, blue));
    EXPECT_NE(S::linearGradient(red, blue), S::linearGradient(blue, red));
    EXPECT_NE(S::image(ImageRef::bundle("a"), FillMode::fit), S::image(ImageRef::bundle("a"), FillMode::fill));
    EXPECT_NE(S::image(ImageRef::bundle("a"), FillMode::fit), S::image(ImageRef::document("a"), FillMode::fit));
    EXPECT_NE(S::color(red), S::linearGradient(red, red));

    const auto &kinds = S::allKinds();
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[0], S::color(Color::white()));
    ASSERT_TRUE(kinds[1].asLinearGradient());
    EXPECT_EQ(kinds[1].asLinearGradient()->topColor, Color::rgba(0, 0, 1));
    ASSERT_TRUE(kinds[2].asImage());
    EXPECT_EQ(kinds[2].asImage()->ref, ImageRef::fromUrl(QUrl::fromLocalFile("/tmp/placeholder")));
    EXPECT_EQ(kinds[2].asImage()->fill, FillMode::fit);
    EXPECT_EQ(S::defaultStyle(), S::color(Color::white()));
}

TEST(ShadowStyle, DefaultValuesAndNaNNeverEqual)
{
    const VXShadowStyle style = VXShadowStyle::defaultStyle();
    EXPECT_TRUE(style.enabled);
    EXPECT_FLOAT_EQ(style.angleDeg, 20);
    EXPECT_FLOAT_EQ(style.distance, 0.012f);
    EXPECT_FLOAT_EQ(style.softness, 0.008f);
    EXPECT_FLOAT_EQ(style.opacity, 0.35f);
    EXPECT_EQ(style.color, Color::black());
    VXShadowStyle nan = style;
    nan.opacity = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(nan, nan);
    VXShadowStyle tinted = style;
    tinted.color.r = 1e-6; // below 8-bit rounding, still a different colour here
    EXPECT_NE(tinted, style);
}

TEST(NamedStyles, FontWeightAndAlignmentNames)
{
    const std::pair<const char *, FontWeight> weights[] = {
        { "ultralight", FontWeight::ultraLight },
        { "UltraLight", FontWeight::ultraLight },
        { "THIN", FontWeight::thin },
        { "light", FontWeight::light },
        { "regular", FontWeight::regular },
        { "Medium", FontWeight::medium },
        { "semibold", FontWeight::semibold },
        { "bold", FontWeight::bold },
        { "heavy", FontWeight::heavy },
        { "black", FontWeight::black },
        { "extrabold", FontWeight::regular },
        { "", FontWeight::regular },
    };
    for (const auto &[name, weight] : weights)
        EXPECT_EQ(fontWeight(QString::fromUtf8(name)), weight) << name;
    EXPECT_EQ(toString(FontWeight::ultraLight), "ultraLight");

    const std::pair<const char *, TextAlignment> alignments[] = {
        { "leading", TextAlignment::leading },
        { "LEFT", TextAlignment::leading },
        { "Center", TextAlignment::center },
        { "trailing", TextAlignment::trailing },
        { "right", TextAlignment::trailing },
        { "justified", TextAlignment::center },
    };
    for (const auto &[name, alignment] : alignments)
        EXPECT_EQ(textAlignment(QString::fromUtf8(name)), alignment) << name;
}

TEST(UniqueInstanceLabel, SmallestFreeNumberFromTwo)
{
    EXPECT_EQ(uniqueInstanceLabel("iPhone", {}), "iPhone");
    EXPECT_EQ(uniqueInstanceLabel("iPhone", { "iphone" }), "iPhone");
    EXPECT_EQ(uniqueInstanceLabel("iPhone", { "iPhone" }), "iPhone 2");
    EXPECT_EQ(uniqueInstanceLabel("iPhone", { "iPhone", "iPhone 2", "iPhone 4" }), "iPhone 3");
}
