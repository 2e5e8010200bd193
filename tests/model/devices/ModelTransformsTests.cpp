/*
 * Checks the lookups that place an overlay image on a device model: plane geometry, scale,
 * rotation, names and symbols, each asked for by asset name. The helpers compare whole planes and
 * fetch table rows by exact name, so alias and fallback results can be held against the row they
 * should equal. Tests that depend on the foldable create a DuoAvailability first, and it must stay
 * in scope for as long as the lookups run. Expected numbers are written out here rather than taken
 * from the code under test, so a change to a table or a calibration value must be repeated here.
 */
#include "model/devices/VXDuoConfiguration.h"
#include "model/devices/VXModelTransforms.h"
#include "tests/model/devices/DuoAvailability.h"

#include <gtest/gtest.h>

namespace {

using Plane = VXModelTransforms::OverlayPlaneConfig;

// Compares field by field with exact equality, so a failure points at the field that differs. A
// field added to the plane type has to be added here too, or differences in it go unnoticed.
void expectSamePlane(const Plane &a, const Plane &b)
{
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.positionOffset, b.positionOffset);
    EXPECT_EQ(a.normalAxis, b.normalAxis);
    EXPECT_EQ(a.zOffset, b.zOffset);
    EXPECT_EQ(a.cornerRadiusFactor, b.cornerRadiusFactor);
    EXPECT_EQ(a.overscanFactor, b.overscanFactor);
    EXPECT_EQ(a.placeholderImageAssetName, b.placeholderImageAssetName);
    EXPECT_EQ(a.flipHorizontal, b.flipHorizontal);
    EXPECT_EQ(a.flipVertical, b.flipVertical);
    EXPECT_EQ(a.bezelSize, b.bezelSize);
}

// Searches the table by exact, case-sensitive name and follows no aliases, which makes it the
// reference against which the alias-following lookup is checked.
const Plane &row(const char *name)
{
    for (const auto &r : VXModelTransforms::overlayPlaneConfigs()) {
        if (r.first == QLatin1String(name))
            return r.second;
    }
    // A missing row fails the test without ending it; the fallback plane gives the caller
    // something to go on with.
    ADD_FAILURE() << "no row " << name;
    return VXModelTransforms::fallbackOverlayPlaneConfig();
}

} // namespace

TEST(ModelTransforms, KnownAssetNamesAreSortedAndListTheFoldableOnlyWhenAvailable)
{
    // The order is by character code: capitals come before the small i, and digits before letters,
    // so the foldable's name falls after the three numbered phones and can simply be appended.
    const QStringList withoutDuo { "AppleWatchSeries11", "AppleWatchUltra", "Generic", "MacbookPro16", "Pixel10Pro",
        "iPadPro11-2024", "iPadPro129", "iPhone15ProMax", "iPhone17ProMax", "iPhone18ProMax" };
    {
        // The inner block ends this guard before the next one is made, so the two settings do not
        // overlap.
        DuoAvailability duo(true);
        EXPECT_EQ(VXModelTransforms::knownAssetNames(), withoutDuo + QStringList { "iPhoneDuo" });
    }
    DuoAvailability duo(false);
    EXPECT_EQ(VXModelTransforms::knownAssetNames(), withoutDuo);
}

TEST(ModelTransforms, OverlayPlaneLookupFollowsAliasesAndFallsBack)
{
    DuoAvailability duo(false);
    // An older phone name resolves to the row of another model, while a name that has its own row
    // resolves to itself.
    expectSamePlane(VXModelTransforms::overlayPlaneConfig("iPhone16"), row("iPhone15ProMax"));
    expectSamePlane(VXModelTransforms::overlayPlaneConfig("MacbookPro16"), row("MacbookPro16"));
    // None of these has a row or an alias: two watch names, the empty string, and a known name in
    // the wrong case, which shows that lookup respects case.
    for (const char *name : { "AppleWatchSeries7", "AppleWatch7", "", "iphone17promax" }) {
        SCOPED_TRACE(name);
        const Plane p = VXModelTransforms::overlayPlaneConfig(name);
        // These values identify the fallback plane; its missing placeholder image is checked as an
        // empty optional.
        EXPECT_EQ(p.size, (Float2 { 15, 32 }));
        EXPECT_FLOAT_EQ(p.bezelSize, 0.02f);
        EXPECT_TRUE(p.flipVertical);
        EXPECT_FALSE(p.placeholderImageAssetName);
    }
    // The foldable's plane is there even without its runtime.
    expectSamePlane(VXModelTransforms::overlayPlaneConfig("iPhoneDuo"), VXModelTransforms::duoOverlayPlaneConfig());
}

TEST(ModelTransforms, TableRowsCarryTheirGeometry)
{
    const Plane &mac = row("MacbookPro16");
    EXPECT_EQ(mac.positionOffset, (Float3 { 0, 0, 0.184f }));
    EXPECT_EQ(mac.normalAxis, (Float3 { 0, 0.67f, -0.33f }));
    EXPECT_TRUE(mac.flipHorizontal && mac.flipVertical);
    EXPECT_EQ(mac.placeholderImageAssetName, QStringLiteral("Placeholder-Mac"));
    const Plane &ultra = row("AppleWatchUltra");
    EXPECT_EQ(ultra.positionOffset, (Float3 { 0, -0.007f, 0 }));
    const Plane &old = row("iPhone15ProMax");
    EXPECT_EQ(old.normalAxis, (Float3 { 0, 1, 0 }));
    EXPECT_FALSE(old.flipHorizontal);
    // Ten rows, the same number as the asset names known while the foldable is unavailable.
    EXPECT_EQ(VXModelTransforms::overlayPlaneConfigs().size(), 10u);
}

TEST(ModelTransforms, FoldablePlaneIsComputedFromItsCalibration)
{
    const Plane &p = VXModelTransforms::duoOverlayPlaneConfig();
    // The sizes are computed floats, so they get a small tolerance instead of exact equality.
    EXPECT_NEAR(p.size.x, 0.16216654f, 1e-7);
    EXPECT_NEAR(p.size.y, 0.113768525f, 1e-7);
    EXPECT_NEAR(p.positionOffset.x, 0.00087597873f, 1e-8);
    // The tolerance is smaller than the expected value, so an offset of plain zero would fail.
    EXPECT_NEAR(p.positionOffset.y, 1.6491695e-07f, 1e-8);
    EXPECT_FLOAT_EQ(p.positionOffset.z, 0.01124f);
    EXPECT_FLOAT_EQ(p.zOffset, 0.0001f);
    EXPECT_TRUE(p.flipHorizontal);
    EXPECT_FALSE(p.flipVertical);

    // The inner screen shares the size of the foldable's overlay plane; the cover screen has its
    // own, smaller one.
    const Plane &inner = VXDuoConfiguration::innerScreenPlane();
    EXPECT_EQ(inner.size, p.size);
    EXPECT_TRUE(inner.flipHorizontal);
    const Plane &cover = VXDuoConfiguration::coverScreenPlane();
    EXPECT_EQ(cover.size, (Float2 { 0.07948724f, 0.11525083f }));
    EXPECT_TRUE(cover.flipHorizontal);
    EXPECT_FLOAT_EQ(cover.zOffset, 0.0001f);
}

TEST(ModelTransforms, BaseScaleAndRotation)
{
    DuoAvailability duo(true);
    // Names without a scale of their own, listed or not, get 1.0. Scales are compared exactly, so
    // they must be stored as these float values and not computed.
    const std::vector<std::pair<const char *, float>> cases { { "iPadPro129", 0.5f }, { "iPadPro11-2024", 0.6f },
        { "Generic", 0.65f }, { "iPhone16", 1.0f }, { "iPhoneDuo", 1.0f }, { "Unlisted", 1.0f },
        { "MacbookPro16", 0.6f } };
    for (const auto &[name, scale] : cases) {
        EXPECT_EQ(VXModelTransforms::baseScale(name), scale) << name;
        EXPECT_EQ(VXModelTransforms::baseRotation(name), Quatf::identity()) << name;
    }
}

TEST(ModelTransforms, DisplayNamesTakeNoAliases)
{
    // The plane lookup would turn this name into another model's; here it comes back unchanged, as
    // it has no display name of its own.
    EXPECT_EQ(VXModelTransforms::displayName("iPhone16"), QStringLiteral("iPhone16"));
    // The inch sign is the double prime character, not an ASCII quote, hence the UTF-8 conversion.
    EXPECT_EQ(VXModelTransforms::displayName("MacbookPro16"), QString::fromUtf8("MacBook Pro 16\u2033"));
    EXPECT_EQ(VXModelTransforms::displayName("iPadPro129"), QString::fromUtf8("iPad Pro 12.9\u2033"));
    EXPECT_EQ(VXModelTransforms::displayName("iPhoneDuo"), QStringLiteral("iPhone Duo"));
    EXPECT_EQ(VXModelTransforms::displayName("Generic"), QStringLiteral("Generic Device"));
}

TEST(ModelTransforms, DisplayCutoutOnlyOnTheNewestPhone)
{
    EXPECT_EQ(VXModelTransforms::displayCutoutAssetName("iPhone18ProMax"), QStringLiteral("DisplayCutout"));
    EXPECT_FALSE(VXModelTransforms::displayCutoutAssetName("iPhone17ProMax"));
    EXPECT_FALSE(VXModelTransforms::displayCutoutAssetName("iPhoneDuo"));
}

TEST(ModelTransforms, SymbolNames)
{
    // Words are found inside a name without regard to case, as with ANDROID, but the generic
    // device needs its exact spelling. A name holding both iPad and iPhone gives the tablet, so
    // the tablet test must come first.
    const std::vector<std::pair<const char *, const char *>> cases {
        { "Pixel10Pro", "iphone" },
        { "MacbookPro16", "laptopcomputer" },
        { "AppleWatchUltra", "applewatch" },
        { "iPadPro129", "ipad" },
        { "Generic", "tv" },
        { "generic", "cube" },
        { "My ANDROID phone", "iphone" },
        { "iPhoneDuo", "iphone" },
        { "", "cube" },
        { "iPad with iPhone name", "ipad" },
    };
    for (const auto &[name, symbol] : cases)
        EXPECT_EQ(VXModelTransforms::symbolName(name), QString::fromLatin1(symbol)) << name;
}

TEST(ModelTransforms, GenericDeviceRecipeFromTheGenericPlane)
{
    // The body adds 0.007 on each side of the screen: 0.3006 + 0.014 = 0.3146 wide and 0.169338 +
    // 0.014 = 0.183338 high. The corner radius grows by the same border, 0.013547 + 0.007 =
    // 0.020547.
    const auto r = VXModelTransforms::genericDeviceRecipe(VXModelTransforms::overlayPlaneConfig("Generic"));
    EXPECT_NEAR(r.screenSize.x, 0.3006f, 1e-6);
    EXPECT_NEAR(r.screenSize.y, 0.169338f, 1e-6);
    EXPECT_NEAR(r.screenCornerRadius, 0.013547f, 1e-6);
    EXPECT_NEAR(r.bodySize.x, 0.3146f, 1e-6);
    EXPECT_NEAR(r.bodySize.y, 0.183338f, 1e-6);
    EXPECT_NEAR(r.bodyCornerRadius, 0.020547f, 1e-6);
    EXPECT_NEAR(r.fallbackBoxCornerRadius, 0.020547f, 1e-6);
    EXPECT_EQ(r.bezelPosition, (Float3 { 0, 0, 0.0075f }));
    EXPECT_EQ(r.bodyName, QStringLiteral("GenericDeviceBody"));
}
