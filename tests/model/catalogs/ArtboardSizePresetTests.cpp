/*
 * Checks the preset catalog from its JSON text to the placement of a 3D device. The first tests
 * feed small hand-made presets and JSON to sorting, decoding and equality; the next ones check how
 * a preset's optional model fields become a placement and how a device's present pose is compared
 * with it. The last ones read the shipped catalog and check that its entries, and the display-type
 * sets that refer to them by id, agree with each other. Decoding is all or nothing: one bad
 * element leaves no catalog.
 */
#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/devices/VXModelTransforms.h"

#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

// The size is the same for each preset made here, so tests that use this helper differ only in id,
// label, index and the fields they set themselves.
ArtboardSizePreset preset(const char *id, const char *label, std::optional<qint64> index)
{
    ArtboardSizePreset p;
    p.id = QString::fromUtf8(id);
    p.label = QString::fromUtf8(label);
    p.width = 100;
    p.height = 200;
    p.index = index;
    return p;
}

QStringList ids(const QList<ArtboardSizePreset> &presets)
{
    QStringList result;
    for (const auto &p : presets)
        result.append(p.id);
    return result;
}

} // namespace

TEST(ArtboardSizePresetCatalog, SortsByIndexThenLabelKeepingFileOrderForTies)
{
    // Index decides first: 1, then 2, then the three with 5. Among those, label "A" comes before
    // "M", and the two "M" presets keep their input order, which needs a stable sort. In the last
    // block "none-a" and "max" share label "A", so input order decides again, and "B" follows.
    const auto sorted = ArtboardSizePreset::sortedCatalog({
        preset("two", "Z", 2),
        preset("none-b", "B", std::nullopt),
        preset("one", "Z", 1),
        preset("none-a", "A", std::nullopt),
        preset("tie-first", "M", 5),
        preset("same-index-a", "A", 5),
        preset("tie-second", "M", 5),
        preset("max", "A", std::numeric_limits<qint64>::max()),
    });
    // An index equal to the largest integer sorts with the absent ones, by label.
    EXPECT_EQ(ids(sorted),
        (QStringList { "one", "two", "same-index-a", "tie-first", "tie-second", "none-a", "max", "none-b" }));
}

TEST(ArtboardSizePresetCatalog, DecodesOptionalFieldsAndNulls)
{
    // The first element shows that a null index counts as absent and that an unknown key is
    // ignored. The second fills in the optional fields.
    const QByteArray data = R"([
        {"id": "a", "label": "A", "width": 10, "height": 20, "index": null, "extra": true},
        {"id": "b", "label": "B", "width": 30, "height": 40, "index": 3, "preferred3DModel": "iPhoneDuo",
         "preferred3DModelOffset": [0.5, -1, 2], "preferred3DModelRotation": [0, 1.25, 0],
         "preferred3DModelScale": 0.75, "preferred3DModelHingeAngleDeg": 120}
    ])";
    const auto decoded = ArtboardSizePreset::decodeCatalog(data);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->size(), 2);
    const auto &a = decoded->at(0);
    EXPECT_EQ(a.id, "a");
    EXPECT_EQ(a.width, 10);
    EXPECT_FALSE(a.index.has_value());
    EXPECT_FALSE(a.preferred3DModel.has_value());
    EXPECT_FALSE(a.preferred3DModelOffset.has_value());
    const auto &b = decoded->at(1);
    EXPECT_EQ(b.index, 3);
    EXPECT_EQ(b.preferred3DModel, QStringLiteral("iPhoneDuo"));
    // These values are exact in binary floating point, so they can be compared for equality after
    // the trip through JSON text.
    EXPECT_EQ(b.preferred3DModelOffset, (Float3 { 0.5f, -1, 2 }));
    EXPECT_EQ(b.preferred3DModelRotation, (Float3 { 0, 1.25f, 0 }));
    EXPECT_EQ(b.preferred3DModelScale, 0.75f);
    EXPECT_EQ(b.preferred3DModelHingeAngleDeg, 120.0f);

    // Writing leaves absent fields out, and reads back equal.
    nlohmann::json written = b;
    // Equality compares the optional fields too, so a field lost in writing or reading would fail
    // here.
    EXPECT_EQ(written.get<ArtboardSizePreset>(), b);
    nlohmann::json writtenA = a;
    EXPECT_FALSE(writtenA.contains("index"));
    EXPECT_FALSE(writtenA.contains("preferred3DModelScale"));
}

TEST(ArtboardSizePresetCatalog, OneMalformedElementEmptiesTheWholeCatalog)
{
    const char *good = R"({"id": "ok", "label": "OK", "width": 1, "height": 2})";
    // Each element breaks one rule. A null is accepted for an optional key, as the index above
    // shows, but not for a required one, and an optional key that is present with the wrong type
    // or length is an error rather than absent.
    const std::vector<std::string> badElements = {
        R"({"id": "x", "label": "X", "height": 2})", // width missing
        R"({"id": "x", "label": "X", "width": "1", "height": 2})", // width as text
        R"({"id": "x", "label": "X", "width": 1.5, "height": 2})", // width not an integer
        R"({"id": 7, "label": "X", "width": 1, "height": 2})", // id not a string
        R"({"id": "x", "label": null, "width": 1, "height": 2})", // required key null
        R"({"id": "x", "label": "X", "width": 1, "height": 2, "index": "1"})",
        R"({"id": "x", "label": "X", "width": 1, "height": 2, "preferred3DModelOffset": [1, 2]})",
        R"({"id": "x", "label": "X", "width": 1, "height": 2, "preferred3DModelScale": "big"})",
        R"([1, 2])",
    };
    QTemporaryDir dir;
    for (const auto &bad : badElements) {
        // A valid element comes before the bad one, so a decoder that merely skipped bad elements
        // would return one preset and fail the test.
        const QByteArray data = QByteArray("[") + good + "," + bad.c_str() + "]";
        // The same bytes go through both entry points: decodeCatalog reports failure as an absent
        // result, while loadCatalog turns it into an empty list, which callers can't tell from a
        // file that holds no presets.
        EXPECT_FALSE(ArtboardSizePreset::decodeCatalog(data).has_value()) << bad;
        const QString path = dir.filePath("presets.json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
        // Closing flushes the buffered bytes to disk, so loadCatalog, which opens the path itself,
        // sees the whole text.
        file.close();
        EXPECT_TRUE(ArtboardSizePreset::loadCatalog(path).isEmpty()) << bad;
    }
    // The top level must be an array, so a lone object is refused even though it is valid JSON. A
    // missing file and an empty path both give an empty list rather than an error.
    EXPECT_FALSE(ArtboardSizePreset::decodeCatalog(R"({"id": "ok"})").has_value());
    EXPECT_FALSE(ArtboardSizePreset::decodeCatalog("not json").has_value());
    EXPECT_TRUE(ArtboardSizePreset::loadCatalog(dir.filePath("missing.json")).isEmpty());
    EXPECT_TRUE(ArtboardSizePreset::loadCatalog(QString()).isEmpty());
}

TEST(ArtboardSizePresetCatalog, EqualityCoversEveryOptionalField)
{
    ArtboardSizePreset a = preset("duo", "Duo", 1);
    ArtboardSizePreset b = a;
    EXPECT_EQ(a, b);
    // Setting an angle on one side only must already break equality: absent and present are
    // different values.
    b.preferred3DModelHingeAngleDeg = 90;
    EXPECT_NE(a, b);
    // NaN is unequal to itself, so two presets that both hold it compare as different. Code that
    // looks for changes by comparing presets would see one each time.
    a.preferred3DModelHingeAngleDeg = std::numeric_limits<float>::quiet_NaN();
    b.preferred3DModelHingeAngleDeg = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(a, b);
}

TEST(ArtboardSizePresetPlacement, PreferredPlacementDefaultsAndHingeRules)
{
    ArtboardSizePreset plain = preset("p", "P", 1);
    // With no model fields set, the placement is the identity: no turn, no shift, scale 1 on each
    // axis and no hinge.
    auto placement = ArtboardSizePreset::preferredModelPlacement(plain);
    EXPECT_EQ(placement.rotation, (Float3 { 0, 0, 0 }));
    EXPECT_EQ(placement.offset, (Float3 { 0, 0, 0 }));
    EXPECT_EQ(placement.scale, (Float3 { 1, 1, 1 }));
    EXPECT_FALSE(placement.hingeAngle.has_value());

    // The file holds one scale number, which is spread over the three axes: 0.5 becomes (0.5, 0.5,
    // 0.5).
    plain.preferred3DModelScale = 0.5f;
    plain.preferred3DModelOffset = Float3 { 1, 2, 3 };
    EXPECT_EQ(ArtboardSizePreset::preferredModelPlacement(plain).scale, (Float3 { 0.5f, 0.5f, 0.5f }));
    EXPECT_EQ(ArtboardSizePreset::preferredModelPlacement(plain).offset, (Float3 { 1, 2, 3 }));

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A hinge angle is given only for the exact model name "iPhoneDuo"; other models drop the
    // angle even if the file has one. Finite angles are clamped to 0 through 180, so -15 gives 0
    // and 200 gives 180. An absent, infinite or NaN angle gives 90, so infinity is not clamped to
    // 180.
    const struct {
        const char *model;
        std::optional<float> fileAngle;
        std::optional<float> expected;
    } cases[] = {
        { "iPhoneDuo", std::nullopt, 90.0f },
        { "iPhoneDuo", -15.0f, 0.0f },
        { "iPhoneDuo", 200.0f, 180.0f },
        { "iPhoneDuo", 45.0f, 45.0f },
        { "iPhoneDuo", inf, 90.0f },
        { "iPhoneDuo", nan, 90.0f },
        { "iphoneduo", 45.0f, std::nullopt },
        { "iPhone17ProMax", 45.0f, std::nullopt },
    };
    for (const auto &c : cases) {
        ArtboardSizePreset p = preset("d", "D", 1);
        p.preferred3DModel = QString::fromUtf8(c.model);
        p.preferred3DModelHingeAngleDeg = c.fileAngle;
        // In the failure message -999 marks an absent angle, a number that none of the cases use.
        EXPECT_EQ(ArtboardSizePreset::preferredModelPlacement(p).hingeAngle, c.expected)
            << c.model << " " << c.fileAngle.value_or(-999);
    }
}

TEST(ArtboardSizePresetPlacement, MatchingIsInclusiveAtTheTolerance)
{
    ArtboardSizePreset::PreferredPlacement placement;
    placement.offset = Float3 { 0, 0, 0 };
    placement.rotation = Float3 { 0, 0, 0 };
    // A difference of 0.0001 still matches and 0.0002 does not. The failing calls vary another
    // axis, the other vector and the sign, so a check limited to x, to one vector or to positive
    // differences would be caught.
    EXPECT_TRUE(ArtboardSizePreset::matchesPreferredPlacement(placement, Float3 { 0.0001f, 0, 0 }, Float3 {}));
    EXPECT_FALSE(ArtboardSizePreset::matchesPreferredPlacement(placement, Float3 { 0, 0.0002f, 0 }, Float3 {}));
    EXPECT_FALSE(ArtboardSizePreset::matchesPreferredPlacement(placement, Float3 {}, Float3 { 0, 0, -0.0002f }));
    // The plain match ignores scale and hinge.
    placement.scale = Float3 { 3, 3, 3 };
    placement.hingeAngle = 10;
    EXPECT_TRUE(ArtboardSizePreset::matchesPreferredPlacement(placement, Float3 {}, Float3 {}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two NaN components don't match even each other, since a comparison with NaN is false.
    EXPECT_FALSE(isApproximatelyEqual(Float3 { nan, 0, 0 }, Float3 { nan, 0, 0 }));
}

TEST(ArtboardSizePresetPlacement, MatchingWithHingeNormalisesAngles)
{
    ArtboardSizePreset::PreferredPlacement absentHinge;
    ArtboardSizePreset::PreferredPlacement zeroHinge;
    zeroHinge.hingeAngle = 0;
    const Float3 unit { 1, 1, 1 };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An absent hinge counts as 180, fully open, on either side. NaN also becomes 180 here, unlike
    // in preferredModelPlacement, where it becomes 90. Finite angles are clamped first, so 250
    // matches 180 and -5 matches 0. The tolerance is wider than for positions: 179.95 is 0.05 away
    // and matches, while 0.2 against 0 does not.
    const struct {
        const ArtboardSizePreset::PreferredPlacement *placement;
        std::optional<float> deviceHinge;
        bool expected;
    } cases[] = {
        { &absentHinge, 180.0f, true },
        { &absentHinge, std::nullopt, true },
        { &absentHinge, nan, true },
        { &absentHinge, 250.0f, true },
        { &absentHinge, 90.0f, false },
        { &absentHinge, 179.95f, true },
        { &zeroHinge, -5.0f, true },
        { &zeroHinge, 0.2f, false },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ArtboardSizePreset::matchesPreferredPlacementAndHinge(
                      *c.placement, Float3 {}, Float3 {}, unit, c.deviceHinge),
            c.expected)
            << c.deviceHinge.value_or(-999);
    }
}

TEST(ArtboardSizePresetPlacement, MatchingWithHingeComparesOrientationNotNumbers)
{
    ArtboardSizePreset::PreferredPlacement placement;
    placement.rotation = Float3 { 0, 0, 0 };
    const Float3 unit { 1, 1, 1 };
    const float twoPi = 6.2831855f;
    // A full turn is the same orientation; the plain match compares numbers and says no.
    EXPECT_TRUE(ArtboardSizePreset::matchesPreferredPlacementAndHinge(
        placement, Float3 { 0, 0, twoPi }, Float3 {}, unit, std::nullopt));
    // The turn is passed as the second vector here but as the first in the hinge match above, so
    // arguments can't be moved between the two calls unchanged.
    EXPECT_FALSE(ArtboardSizePreset::matchesPreferredPlacement(placement, Float3 {}, Float3 { 0, 0, twoPi }));
    // Treating full turns as equal must not loosen the rest: a real turn of 0.01 radians, a scale
    // off by 0.001 on one axis and an offset of 0.001 are each enough to refuse the match.
    EXPECT_FALSE(ArtboardSizePreset::matchesPreferredPlacementAndHinge(
        placement, Float3 { 0, 0, 0.01f }, Float3 {}, unit, std::nullopt));
    EXPECT_FALSE(ArtboardSizePreset::matchesPreferredPlacementAndHinge(
        placement, Float3 {}, Float3 {}, Float3 { 1, 1, 1.001f }, std::nullopt));
    EXPECT_FALSE(ArtboardSizePreset::matchesPreferredPlacementAndHinge(
        placement, Float3 {}, Float3 { 0.001f, 0, 0 }, unit, std::nullopt));
}

TEST(ArtboardSizePresetResource, ShippedCatalogHoldsTheNamedPresetsCoherently)
{
    const auto &all = ArtboardSizePreset::all();
    ASSERT_FALSE(all.isEmpty());
    // The same address both times shows that the catalog is one shared list and not a copy per
    // call, so references into it may be kept.
    EXPECT_EQ(&all, &ArtboardSizePreset::all());
    // Sorting the loaded list again changes nothing, so callers of all() can rely on its order.
    EXPECT_EQ(all, ArtboardSizePreset::sortedCatalog(all));

    const QStringList required = { "app_store_iphone_medium", "app_store_iphone", "app_store_iphone_6_5",
        "app_store_iphone_landscape", "app_store_iphone_medium_landscape", "app_store_iphone_6_5_landscape",
        "app_store_ipad", "app_store_ipad_landscape", "app_store_iphone_duo", "app_store_iphone_duo_landscape",
        "app_store_iphone_duo_closed", "app_store_iphone_duo_closed_landscape", "app_store_apple_watch",
        "app_store_apple_tv", "app_store_mac", "app_store_visionos", "google_play_store", "app_store_header",
        "app_store_search_results", "app_store_creative_universal" };
    QSet<QString> seen;
    const QStringList devices = { "iPhone15ProMax", "iPhone17ProMax", "iPhone18ProMax", "iPadPro129", "iPadPro11-2024",
        "MacbookPro16", "Pixel10Pro", "AppleWatchUltra", "AppleWatchSeries11", "Generic", "iPhoneDuo" };
    for (const auto &p : all) {
        // Lookups by id take the first hit, so a duplicate would hide the later entry.
        EXPECT_FALSE(seen.contains(p.id)) << "duplicate " << p.id.toStdString();
        seen.insert(p.id);
        EXPECT_TRUE(p.index.has_value()) << p.id.toStdString();
        EXPECT_GT(p.width, 0);
        EXPECT_GT(p.height, 0);
        // A preset may leave the model out, but a name that is given has to be one of the devices
        // listed above.
        if (p.preferred3DModel) {
            EXPECT_TRUE(devices.contains(*p.preferred3DModel)) << p.id.toStdString();
        }
        // The suffix is checked one way only: a preset without it may still be wider than it is
        // tall.
        if (p.id.endsWith("_landscape")) {
            EXPECT_GT(p.width, p.height) << p.id.toStdString();
        }
    }
    for (const auto &id : required)
        EXPECT_TRUE(seen.contains(id)) << id.toStdString();

    // Returns a copy. An unknown id gives a default-built preset, so the expectations below fail
    // on its values and the test runs on.
    auto find = [&](const char *id) {
        for (const auto &p : all) {
            if (p.id == QLatin1String(id))
                return p;
        }
        return ArtboardSizePreset {};
    };
    EXPECT_EQ(find("app_store_iphone_medium").width, 1206);
    EXPECT_EQ(find("app_store_iphone_medium").height, 2622);
    EXPECT_EQ(find("app_store_iphone_duo").width, 2007);
    EXPECT_EQ(find("app_store_iphone_duo_closed").height, 2034);
    // The foldable's presets hold the device in the poses of its pose catalog.
    EXPECT_EQ(ArtboardSizePreset::preferredModelPlacement(find("app_store_iphone_duo_closed")).hingeAngle, 0.0f);
    // The Duo's hinge tells its presets apart: 0 is closed and 180 is flat open. Both differ from
    // the 90 used when the file gives no angle, so a missing angle in the catalog would show up
    // here.
    EXPECT_EQ(ArtboardSizePreset::preferredModelPlacement(find("app_store_iphone_duo_landscape")).hingeAngle, 180.0f);
}

// The App Store Connect display-type sets name presets by id: a typo would silently drop
// a size from every check that tests membership.
TEST(ArtboardSizePresetResource, AppStoreDisplayTypeSetsNameShippedPresets)
{
    EXPECT_TRUE(ascRequiredMediumIPhoneTypes().contains(QStringLiteral("app_store_iphone_medium")));
    // The count is pinned, so adding or removing a display type means changing this number too.
    EXPECT_EQ(ascIPhoneDisplayTypes().size(), 6);
    for (const QString &id : ascIPhoneDisplayTypes()) {
        EXPECT_TRUE(ArtboardSizePreset::withID(id).has_value()) << id.toStdString();
        // A name equal to the id would mean that the raw id reaches the user in place of a
        // readable title.
        EXPECT_NE(ascScreenshotDisplayTypeName(*ArtboardSizePreset::withID(id)), id) << id.toStdString();
    }
    for (const QString &id : ascRequiredMediumIPhoneTypes())
        EXPECT_TRUE(ascIPhoneDisplayTypes().contains(id)) << id.toStdString();
}
