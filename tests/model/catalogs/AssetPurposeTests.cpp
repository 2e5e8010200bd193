/*
 * Checks how a board's preset id and its stated purpose text together decide its purpose, and how
 * that leads to a group key, a paired group with its scale, a family key and the titles shown for
 * them. The tests follow that path in order, mostly as tables of inputs and expected results. All
 * but the last use the shipped catalog; the last one runs in a child process with no catalog file,
 * because the catalog is loaded once and kept.
 */
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using OptString = std::optional<QString>;
const OptString none;

OptString optText(const char *text)
{
    return QString::fromUtf8(text);
}

// Present text is put in quotes, so a preset whose text is the word none can't be mistaken for an
// absent one in a failure message.
std::string show(const OptString &value)
{
    return value ? '"' + value->toStdString() + '"' : std::string("none");
}

// Falls back to a default-built preset for an unknown id, so a misspelt id shows up as a failed
// expectation.
const ArtboardSizePreset &assetPurposeCatalogPreset(const char *id)
{
    for (const auto &preset : ArtboardSizePreset::all()) {
        if (preset.id == QLatin1String(id))
            return preset;
    }
    static const ArtboardSizePreset missing;
    return missing;
}

} // namespace

TEST(AssetPurpose, ParsesOnlyTheExactRawValues)
{
    // List equality also compares the order, so rearranging the cases fails here even if none is
    // lost.
    EXPECT_EQ(AssetPurpose::allCases(),
        (QList<AssetPurpose> {
            AssetPurpose::screenshot, AssetPurpose::header, AssetPurpose::searchResults, AssetPurpose::universal }));
    for (AssetPurpose purpose : AssetPurpose::allCases())
        EXPECT_EQ(AssetPurpose::fromRawValue(purpose.rawValue()), purpose);
    EXPECT_EQ(AssetPurpose(AssetPurpose::searchResults).rawValue(), "searchResults");
    // Matching is case-sensitive and doesn't trim: "Header" and " header" are both refused.
    for (const char *text : { "Header", "SCREENSHOT", "", "searchresults", " header" })
        EXPECT_FALSE(AssetPurpose::fromRawValue(QString::fromUtf8(text))) << text;
}

TEST(AssetPurpose, InferredAndEffectivePurposes)
{
    EXPECT_FALSE(AssetPurpose::inferred(none));
    // The three creative ids map to purposes of their own. Another App Store preset in the catalog
    // counts as a screenshot, and an unknown id gives no purpose, even with the app_store_ prefix.
    EXPECT_EQ(AssetPurpose::inferred(optText("app_store_header")), AssetPurpose::header);
    EXPECT_EQ(AssetPurpose::inferred(optText("app_store_search_results")), AssetPurpose::searchResults);
    EXPECT_EQ(AssetPurpose::inferred(optText("app_store_creative_universal")), AssetPurpose::universal);
    EXPECT_EQ(AssetPurpose::inferred(optText("app_store_ipad")), AssetPurpose::screenshot);
    EXPECT_FALSE(AssetPurpose::inferred(optText("app_store_nothing")));

    // With nothing stated, the purpose is inferred from the id. A stated screenshot holds on any
    // board, even one without a preset, but header and universal need a known preset. Stated text
    // that can't be parsed gives no purpose at all: "Header" on an iPhone preset doesn't fall back
    // to the inferred screenshot.
    const struct {
        OptString preset;
        OptString stated;
        std::optional<AssetPurpose> expected;
    } cases[] = {
        { optText("app_store_iphone"), none, AssetPurpose::screenshot },
        { optText("app_store_header"), none, AssetPurpose::header },
        { none, none, std::nullopt },
        { none, optText("screenshot"), AssetPurpose::screenshot },
        { optText("custom_thing"), optText("screenshot"), AssetPurpose::screenshot },
        { optText("app_store_header"), optText("screenshot"), AssetPurpose::screenshot },
        { none, optText("header"), std::nullopt },
        { optText("custom_thing"), optText("universal"), std::nullopt },
        { optText("app_store_iphone"), optText("header"), AssetPurpose::header },
        { optText("app_store_iphone"), optText("universal"), AssetPurpose::universal },
        { optText("app_store_iphone"), optText("Header"), std::nullopt },
        { optText("app_store_iphone"), optText(""), std::nullopt },
        { optText("app_store_iphone"), optText("unknown-malformed-purpose"), std::nullopt },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AssetPurpose::effective(c.preset, c.stated), c.expected) << show(c.preset) << " " << show(c.stated);
    }
}

TEST(AssetPurpose, GroupKeysAndPairedGroups)
{
    // A key is the plain preset id when the stated purpose is absent or equals the inferred one,
    // and "purpose::id" otherwise. So "header" adds a prefix on app_store_iphone but not on
    // app_store_header, where "screenshot" does. Unknown purpose text is kept as it is in the
    // prefix, which keeps such boards apart. A board without a known preset is "custom" whatever
    // it states.
    const struct {
        OptString preset;
        OptString stated;
        const char *key;
        OptString pairedGroup;
    } cases[] = {
        { none, none, "custom", none },
        { none, optText("header"), "custom", none },
        { optText("not_a_preset"), optText("screenshot"), "custom", none },
        { optText("app_store_iphone"), none, "app_store_iphone", none },
        { optText("app_store_iphone"), optText("screenshot"), "app_store_iphone", none },
        { optText("app_store_iphone"), optText("header"), "header::app_store_iphone", none },
        { optText("app_store_iphone"), optText("unknown-malformed-purpose"),
            "unknown-malformed-purpose::app_store_iphone", none },
        { optText("app_store_header"), none, "app_store_header", none },
        { optText("app_store_header"), optText("header"), "app_store_header", none },
        { optText("app_store_header"), optText("screenshot"), "screenshot::app_store_header", none },
        { optText("app_store_iphone_duo"), none, "app_store_iphone_duo", optText("app_store_iphone_duo") },
        { optText("app_store_iphone_duo_landscape"), none, "app_store_iphone_duo", optText("app_store_iphone_duo") },
        { optText("app_store_iphone_duo_closed"), optText("screenshot"), "app_store_iphone_duo",
            optText("app_store_iphone_duo") },
        { optText("app_store_iphone_duo_closed_landscape"), none, "app_store_iphone_duo",
            optText("app_store_iphone_duo") },
        { optText("app_store_iphone_duo_closed"), optText("header"), "header::app_store_iphone_duo_closed", none },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AssetPurpose::groupKey(c.preset, c.stated), QString::fromUtf8(c.key))
            << show(c.preset) << " " << show(c.stated);
        // The four Duo sizes share one paired group only while they count as screenshots. The
        // closed size stated as a header leaves it and gets a key with its own preset id.
        EXPECT_EQ(AssetPurpose::pairedGroupID(c.preset, c.stated), c.pairedGroup)
            << show(c.preset) << " " << show(c.stated);
    }
}

TEST(AssetPurpose, PairedGroupScalesBringMembersToTheTallestHeight)
{
    // The open portrait size is taken as the tallest, and the check on each member below confirms
    // that none exceeds it.
    const qint64 tallest = assetPurposeCatalogPreset("app_store_iphone_duo").height;
    ASSERT_GT(tallest, 0);
    for (const char *id : { "app_store_iphone_duo", "app_store_iphone_duo_landscape", "app_store_iphone_duo_closed",
             "app_store_iphone_duo_closed_landscape" }) {
        const qint64 height = assetPurposeCatalogPreset(id).height;
        ASSERT_LE(height, tallest) << id;
        // Each member is enlarged to the tallest height, never reduced. With a tallest height of
        // 3000, for example, a member 2000 high would get 1.5.
        const float expected = float(tallest) / float(height);
        // The lookup by board and the table keyed by preset id must give the same factor. It comes
        // from a division, hence the comparison with a small float tolerance.
        EXPECT_FLOAT_EQ(AssetPurpose::pairedGroupScale(optText(id), none), expected) << id;
        EXPECT_FLOAT_EQ(AssetPurpose::pairedGroupScales().value(QString::fromUtf8(id)), expected) << id;
        // A member stated as another purpose leaves the group and its scale.
        EXPECT_EQ(AssetPurpose::pairedGroupScale(optText(id), optText("header")), 1.0f) << id;
    }
    // At least one factor has to be above 1; otherwise a catalog with four equal heights would
    // pass the loop without testing any scaling.
    EXPECT_GT(AssetPurpose::pairedGroupScale(optText("app_store_iphone_duo_closed_landscape"), none), 1.0f);
    // Outside a paired group the factor is 1, so callers can multiply by it without asking first
    // whether there is a group.
    EXPECT_EQ(AssetPurpose::pairedGroupScale(none, none), 1.0f);
    EXPECT_EQ(AssetPurpose::pairedGroupScale(optText("app_store_iphone"), none), 1.0f);
    // The group's id is also the preset id of its open portrait member, so that member maps to
    // itself.
    EXPECT_EQ(AssetPurpose::pairedGroupIDs().value("app_store_iphone_duo"), "app_store_iphone_duo");
    EXPECT_EQ(AssetPurpose::closedDuoDisplayTypes().size(), 2);
}

TEST(AssetPurpose, FamilyKeysFromPurposeAndPresetID)
{
    const std::optional<AssetPurpose> shot = AssetPurpose::screenshot;
    // The purpose is looked at first: header, searchResults and universal name the family whatever
    // the preset, and no purpose means "custom". Only for a screenshot does the id matter. There a
    // shared prefix isn't enough: app_store_iphone_pro is "custom", and so is a search results
    // preset stated as a screenshot.
    const struct {
        OptString preset;
        std::optional<AssetPurpose> purpose;
        const char *family;
    } cases[] = {
        { optText("app_store_iphone"), AssetPurpose::header, "header" },
        { none, AssetPurpose::searchResults, "searchResults" },
        { optText("app_store_iphone"), AssetPurpose::universal, "universal" },
        { optText("app_store_iphone"), std::nullopt, "custom" },
        { none, shot, "custom" },
        { optText("app_store_iphone_pro"), shot, "custom" },
        { optText("app_store_iphone_duo_closed"), shot, "iphoneDuo" },
        { optText("app_store_iphone_medium_landscape"), shot, "iphone" },
        { optText("app_store_ipad_landscape"), shot, "ipad" },
        { optText("app_store_apple_watch"), shot, "watch" },
        { optText("app_store_mac"), shot, "mac" },
        { optText("app_store_mac_1440"), shot, "mac" },
        { optText("app_store_visionos"), shot, "vision" },
        { optText("app_store_apple_tv"), shot, "tv" },
        { optText("google_play_store"), shot, "googlePlay" },
        { optText("app_store_search_results"), shot, "custom" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(AssetPurpose::familyKey(c.preset, c.purpose), QString::fromUtf8(c.family)) << show(c.preset);
}

TEST(AssetPurpose, TitlesOfFamiliesGroupsAndSections)
{
    // The last row shows that keys are matched exactly: "Header" with a capital is unknown and
    // gets the same title as "custom".
    const std::pair<const char *, const char *> families[] = {
        { "header", "Header" },
        { "searchResults", "Search Results" },
        { "universal", "Shared Header & Search Results" },
        { "iphone", "iPhone Screenshots" },
        { "ipad", "iPad Screenshots" },
        { "iphoneDuo", "iPhone Duo Screenshots" },
        { "watch", "Apple Watch Screenshots" },
        { "mac", "Mac Screenshots" },
        { "vision", "Apple Vision Pro Screenshots" },
        { "tv", "Apple TV Screenshots" },
        { "googlePlay", "Google Play Screenshots" },
        { "custom", "Custom" },
        { "Header", "Custom" },
    };
    for (const auto &[key, title] : families)
        EXPECT_EQ(AssetPurpose::familyTitle(QString::fromUtf8(key)), QString::fromUtf8(title)) << key;

    // The title is looked for in three steps: a paired group has a fixed one, a plain preset id
    // uses its catalog label, and anything else comes back unchanged, including a key with a
    // purpose prefix.
    EXPECT_EQ(AssetPurpose::pairedGroupTitle("app_store_iphone_duo"), "iPhone Duo for App Store");
    EXPECT_EQ(AssetPurpose::pairedGroupTitle("app_store_ipad"), assetPurposeCatalogPreset("app_store_ipad").label);
    EXPECT_EQ(AssetPurpose::pairedGroupTitle("custom"), "custom");
    EXPECT_EQ(AssetPurpose::pairedGroupTitle("header::app_store_iphone"), "header::app_store_iphone");

    const QString sixNine = QStringLiteral("6.9\u2033");
    // A section title says only what the family heading above it doesn't. "app_store_header" under
    // "header" would repeat the heading and gets none, but under "universal" it reads "Header". A
    // purpose prefix is left out, so "header::app_store_iphone" gives just the screen size.
    // Unknown presets and families with nothing to add give none.
    const struct {
        const char *group;
        const char *family;
        OptString expected;
    } sections[] = {
        { "app_store_iphone_duo", "iphoneDuo", none },
        { "app_store_iphone", "iphone", sixNine },
        { "app_store_iphone_landscape", "iphone", sixNine + " Landscape" },
        { "header::app_store_iphone", "header", sixNine },
        { "app_store_header", "header", none },
        { "app_store_header", "universal", optText("Header") },
        { "screenshot::app_store_search_results", "custom", optText("Search Results") },
        { "header::app_store_creative_universal", "universal", none },
        { "app_store_creative_universal", "header", optText("Shared Header & Search Results") },
        { "app_store_visionos", "vision", none },
        { "custom", "custom", none },
        { "not_a_preset", "custom", none },
    };
    for (const auto &c : sections) {
        EXPECT_EQ(AssetPurpose::sectionTitle(QString::fromUtf8(c.group), QString::fromUtf8(c.family)), c.expected)
            << c.group;
    }
}

// A fresh process, so the catalog's first load sees a resources folder without the file.
TEST(AssetPurposeDeathTest, EmptyCatalogMakesEverySizeCustom)
{
    // In this style the child runs the test binary again from the start, so it doesn't inherit a
    // catalog that an earlier test has already loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variable has to be set before the first call to all(), which loads the catalog for good;
    // being set in the child, it doesn't reach other tests. Without a catalog the header id still
    // gives its purpose, while the iPhone id gives none, since screenshots are recognised through
    // the catalog. The test passes only if the child exits with 0 and also prints "all custom".
    EXPECT_EXIT(
        {
            QTemporaryDir emptyResources;
            qputenv("GLIMMET_RESOURCES", emptyResources.path().toUtf8());
            bool ok = ArtboardSizePreset::all().isEmpty() && AssetPurpose::appStorePresetIDs().isEmpty();
            ok = ok && AssetPurpose::groupKey(optText("app_store_iphone"), none) == u"custom";
            ok = ok && AssetPurpose::groupKey(optText("app_store_iphone_duo"), optText("screenshot")) == u"custom";
            ok = ok && AssetPurpose::familyKey(optText("app_store_iphone"), AssetPurpose::screenshot) == u"custom";
            ok = ok && AssetPurpose::inferred(optText("app_store_header")) == AssetPurpose::header;
            ok = ok && !AssetPurpose::inferred(optText("app_store_iphone"));
            ok = ok && AssetPurpose::pairedGroupScales().isEmpty();
            ok = ok && AssetPurpose::pairedGroupScale(optText("app_store_iphone_duo_closed"), none) == 1.0f;
            ok = ok && AssetPurpose::pairedGroupTitle("app_store_ipad") == u"app_store_ipad";
            std::fprintf(stderr, ok ? "all custom\n" : "mismatch\n");
            emptyResources.remove(); // exit() skips the destructor
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "all custom");
}
