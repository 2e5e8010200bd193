/*
 * Exercises the static conversion functions of GlimmetTemplateLoader: set labels, the choice and
 * order of base artboards, the building of a VXTemplate and the resolving of image references.
 * Most inputs begin as a JSON record that is parsed into a VXArtboardSnapshot and then handed to
 * the loader. The folder paths are plain strings that go into expected results, and the tests
 * write no packages. The helpers at the top supply records with known values, so an expectation
 * can be traced back to one field.
 */
#include "TemplatesTestSupport.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "tests/support/NameOrderCases.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

VXArtboardSnapshot snapshotFrom(const json &record)
{
    return record.get<VXArtboardSnapshot>();
}

// A fresh id keeps artboards made from the same base record distinct. Passing nullopt for
// sequenceIndex makes an unnumbered artboard, which is ordered by its name alone.
VXArtboardSnapshot named(const QString &name, std::optional<long long> sequenceIndex)
{
    VXArtboardSnapshot s = snapshotFrom(artboardRecordJson());
    s.id = QUuid::createUuid();
    s.name = name;
    s.sequenceIndex = sequenceIndex;
    return s;
}

// The keys of extra replace or add to the defaults at the top level; a nested array is replaced
// whole, not merged. The rotation is in radians, with the float nearest to a quarter turn as its
// second angle.
json deviceRecord(const char *extra = "{}")
{
    json device = json::parse(R"({"id": "AAAAAAAA-0000-0000-0000-000000000001", "assetName": "iPhone17ProMax",
      "deviceStyle": "clay", "clayColorHex": "#FF8800CC", "rotationEuler": [1, 1.5707964, 0], "scale": [1.2, 0.8, 1],
      "positionOffset": [0.1, -0.2, 0.3]})");
    device.update(json::parse(extra));
    return device;
}

// Works like deviceRecord: a test names only the keys it wants changed. The defaults leave out
// strokes, shadows and sidePaddingMode, so a plain record shows how absent keys convert.
json textRecord(const char *extra = "{}")
{
    json text = json::parse(R"({"id": "BBBBBBBB-0000-0000-0000-000000000001", "role": "Title", "index": 0,
      "string": "Hello", "fontFamily": "System Default", "weight": "semibold", "sizePt": 40, "colorHex": "#FF8800CC",
      "alignment": "leading", "paddingTop": 5, "paddingSides": 6, "isItalic": true, "isUnderlined": false,
      "horizontalAlignment": "trailing"})");
    text.update(json::parse(extra));
    return text;
}

struct LabelCase {
    const char *setID;
    const char *label;
};

class SetLabels : public ::testing::TestWithParam<LabelCase>
{
};

} // namespace

TEST_P(SetLabels, ComeFromTheSetIdentifier)
{
    EXPECT_EQ(
        GlimmetTemplateLoader::displayName(QString::fromUtf8(GetParam().setID)), QString::fromUtf8(GetParam().label));
}

// Leading "template-" and "glimmet-" are dropped whatever their case, the rest is split at
// hyphens, and the first letter of each word is raised while the others stay as they are. So
// "glimmet-minimal--ipad" loses its prefix and the empty part between the two hyphens and gives
// "Minimal Ipad", and "myApp-dark" gives "MyApp Dark". A bare "template-" leaves an empty label.
INSTANTIATE_TEST_SUITE_P(Names, SetLabels,
    ::testing::Values(LabelCase { "template-bold-launch", "Bold Launch" },
        LabelCase { "glimmet-minimal--ipad", "Minimal Ipad" }, LabelCase { "myApp-dark", "MyApp Dark" },
        LabelCase { "Template-Glimmet-Dark", "Dark" }, LabelCase { "launch", "Launch" }, LabelCase { "template-", "" },
        LabelCase { "éclair-set", "Éclair Set" }));

TEST(TemplateConversion, BaseArtboardsComeBySequenceIndexThenByName)
{
    // Index 0 would put both of these in front of "One", so their absence from the result shows
    // that they are filtered out. One is excluded for its parent, the other for its tone
    // variation.
    auto variant = named("Variant", 0);
    variant.parentID = QUuid::createUuid();
    auto tone = named("Tone", 0);
    tone.variation = VXVariation { VXVariationKind::tone, "warm" };
    const auto ordered = GlimmetTemplateLoader::templateArtboards({ named("beta", std::nullopt), named("Three", 3),
        variant, named("Alpha", std::nullopt), named("One", 1), tone, named("One bis", 1) });
    QStringList names;
    for (const auto &s : ordered)
        names << s.name;
    // The two artboards with index 1 are ordered by name, 3 follows, and the unnumbered ones come
    // after the numbered.
    EXPECT_EQ(names, (QStringList { "One", "One bis", "Three", "Alpha", "beta" }));
    EXPECT_TRUE(GlimmetTemplateLoader::templateArtboards({ variant, tone }).empty());
}

TEST(TemplateConversion, UnnumberedArtboardsComeByNameWithoutRegardToCaseInTheUsersLocale)
{
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // The locale must be in place before templateArtboards runs, because the sort compares
        // names by the default locale.
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        std::vector<VXArtboardSnapshot> artboards;
        for (const QString &name : TestSupport::mixedNames)
            artboards.push_back(named(name, std::nullopt));
        QStringList names;
        for (const auto &s : GlimmetTemplateLoader::templateArtboards(artboards))
            names << s.name;
        EXPECT_EQ(names, row.caseInsensitiveOrder);
    }
}

TEST(TemplateConversion, TheRecordTakesTheCatalogsVocabulary)
{
    json record = artboardRecordJson();
    record["sizePresetID"] = "app_store_header";
    record["cameraProjection"] = "orthographic";
    record["spanDevicesEnabled"] = true;
    record["models"] = json::array({ deviceRecord() });
    // The second block overrides the font, adds an empty stroke list and one shadow, and keeps the
    // other defaults.
    record["textBlocks"] = json::array({ textRecord(), textRecord(R"({"fontFamily": "Avenir Next",
        "textStrokes": [], "textShadows": [{"colorHex": "#000000FF", "radius": 2, "x": 1, "y": -1}],
        "sidePaddingMode": "individual", "paddingLeft": 3})") });
    record["background"] = { { "linearGradient", { { "topHex", "#1A2B3CFF" }, { "bottomHex", "#000000FF" } } } };
    const VXTemplate first = GlimmetTemplateLoader::makeTemplate(
        snapshotFrom(record), "set", 0, QStringLiteral("/T/Set.glimmet/Assets"), TemplateSource::user);

    // The id is the set's id, a hyphen and the index passed in.
    EXPECT_EQ(first.id, "set-0");
    EXPECT_EQ(first.label, "Home");
    EXPECT_EQ(first.weight, 100);
    EXPECT_EQ(first.sizePresetIDs, QStringList { "app_store_header" });
    EXPECT_EQ(first.assetPurpose, "header");
    EXPECT_EQ(first.camera, VXTemplateCamera { VXCameraProjection::orthographic });
    EXPECT_EQ(first.spanDevicesEnabled, true);
    EXPECT_EQ(first.source, TemplateSource::user);
    EXPECT_EQ(first.backgroundStyle.type, VXBackgroundStyleType::gradient);
    // Only the "#" goes here and the alpha digits stay, whereas the clay colour below loses both:
    // "#FF8800CC" becomes "FF8800".
    EXPECT_EQ(first.backgroundStyle.topHex, "1A2B3CFF");
    ASSERT_EQ(first.models.size(), 1u);
    const VXModelSpec &device = first.models.front();
    EXPECT_EQ(device.clayColorHex, "FF8800");
    EXPECT_EQ(device.scale, 1.2f);
    ASSERT_TRUE(device.rotationEulerDeg);
    EXPECT_FLOAT_EQ((*device.rotationEulerDeg)[0], 57.295784f);
    // The expected value repeats the float arithmetic, multiplying before dividing, because the
    // comparison is exact. The divisor lies just under pi, so a quarter turn comes out slightly
    // above 90 degrees.
    EXPECT_EQ((*device.rotationEulerDeg)[1], 1.5707964f * 180.0f / 3.1415925f);
    EXPECT_NE((*device.rotationEulerDeg)[1], 90.0f);
    EXPECT_EQ(device.positionOffset, (std::vector<float> { 0.1f, -0.2f, 0.3f }));
    EXPECT_EQ(device.deviceStyle, VXDeviceStyle::clay);
    // Converting the same record twice gives different device ids, so the record's own id is not
    // carried over.
    EXPECT_NE(device.id,
        GlimmetTemplateLoader::makeTemplate(snapshotFrom(record), "set", 0, {}, TemplateSource::user)
            .models.front()
            .id);

    ASSERT_TRUE(first.textBlocks);
    const VXTextStyle &plain = first.textBlocks->at(0).style;
    // "System Default" is stored as no family at all, while a real name such as "Avenir Next" is
    // kept.
    EXPECT_FALSE(plain.fontFamily);
    EXPECT_EQ(plain.weight, "semibold");
    EXPECT_EQ(plain.colorHex, "FF8800CC");
    // "leading" is translated to "left" for alignment, but horizontalAlignment keeps the record's
    // word.
    EXPECT_EQ(plain.alignment, "left");
    EXPECT_EQ(plain.horizontalAlignment, "trailing");
    EXPECT_EQ(plain.paddingSides, 6);
    EXPECT_EQ(plain.isItalic, true);
    EXPECT_FALSE(plain.strokes);
    EXPECT_EQ(first.textBlocks->at(0).string, "Hello");
    const VXTextStyle &styled = first.textBlocks->at(1).style;
    EXPECT_EQ(styled.fontFamily, "Avenir Next");
    // An empty list in the record converts to an absent value, the same as a missing key.
    EXPECT_FALSE(styled.strokes);
    ASSERT_TRUE(styled.shadows);
    EXPECT_EQ(styled.shadows->front().colorHex, "000000FF");
    EXPECT_EQ(styled.sidePaddingMode, "individual");
    EXPECT_EQ(styled.paddingLeft, 3);
    EXPECT_FALSE(first.imageBlocks);

    // A record without the optional keys, at index 1 and with no assets folder. The template at
    // index 0 had weight 100; this one has none.
    const VXTemplate second = GlimmetTemplateLoader::makeTemplate(
        snapshotFrom(artboardRecordJson()), "set", 1, std::nullopt, TemplateSource::bundled);
    EXPECT_FALSE(second.weight);
    EXPECT_FALSE(second.textBlocks); // absent, not an empty list
    EXPECT_TRUE(second.models.empty());
    EXPECT_FALSE(second.sizePresetIDs);
    EXPECT_FALSE(second.assetPurpose);
    EXPECT_FALSE(second.camera);
    EXPECT_EQ(second.backgroundStyle.hex, "FF0000FF");
}

TEST(TemplateConversion, ImageReferencesPointIntoTheAssetsFolderOrAtTheResources)
{
    const std::optional<QString> assets = QStringLiteral("/T/Set.glimmet/Assets");
    struct Case {
        ImageRefSnapshot ref;
        std::optional<QString> assets;
        BackgroundImageRef expected;
    };
    // A plain document name is joined to the assets folder and becomes a "file" reference. Without
    // a folder the name is kept as a "bundle" reference. A url, or a document without a name, ends
    // as "bundle" with an empty name, which stands for a missing image.
    const std::vector<Case> cases {
        { { "document", "bg.png", std::nullopt }, assets, { "file", "/T/Set.glimmet/Assets/bg.png" } },
        { { "bundle", "sky", std::nullopt }, assets, { "bundle", "sky" } },
        { { "url", std::nullopt, "file:///elsewhere/a.png" }, assets, { "bundle", "" } },
        { { "document", std::nullopt, std::nullopt }, assets, { "bundle", "" } },
        { { "document", "bg.png", std::nullopt }, std::nullopt, { "bundle", "bg.png" } },
        // Names that could leave the folder are missing images.
        { { "document", "../x.png", std::nullopt }, assets, { "bundle", "" } },
        { { "document", "sub/x.png", std::nullopt }, assets, { "bundle", "" } },
        { { "document", "..", std::nullopt }, assets, { "bundle", "" } },
        { { "document", "a\\b.png", std::nullopt }, assets, { "bundle", "" } },
    };
    for (const Case &c : cases) {
        const VXBackgroundStyle style = GlimmetTemplateLoader::makeBackgroundStyle(
            { VXBackgroundStyleSnapshot::Image { c.ref, "stretch" } }, c.assets);
        EXPECT_EQ(style.type, VXBackgroundStyleType::image);
        EXPECT_EQ(style.fill, "stretch");
        // The reference's name is added to a failure message to tell the rows apart, with "-" for
        // rows that have none.
        EXPECT_EQ(style.ref, c.expected) << c.ref.name.value_or("-").toStdString();
    }
}
