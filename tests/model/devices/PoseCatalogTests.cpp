/*
 * Checks which poses each device family offers and how a device's present rotation is matched back
 * to one of them. Presets state their angles in degrees, while a model instance and the rotation
 * comparison take radians, so the tests convert between the two. Matching works on orientation
 * rather than on the raw angles, and for the foldable it takes the hinge angle into account as
 * well. Foldable presets depend on DuoAvailability, which has to be in scope before the catalog is
 * asked.
 */
#include "model/devices/VXDevicePoseCatalog.h"
#include "model/devices/VXDevicePosePreset.h"
#include "model/devices/VXModelInstance.h"
#include "tests/model/devices/DuoAvailability.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr float poseCatalogPi = float(M_PI);
// Multiplying by this turns degrees into radians, the unit of setRotationEuler and rotationsMatch.
constexpr float degree = poseCatalogPi / 180;

// Keeps the catalog's order, so comparing the result checks the sequence of the presets as well as
// their presence.
QStringList ids(const std::vector<VXDevicePosePreset> &presets)
{
    QStringList out;
    for (const auto &p : presets)
        out << p.id();
    return out;
}

// Compares angles one by one, so it suits results whose Euler form is known; two different triples
// for the same orientation would fail here.
void expectNear(Float3 a, Float3 b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

} // namespace

TEST(DevicePoseCatalog, PresetsPerFamily)
{
    DuoAvailability duo(false);
    const auto phone = VXDevicePoseCatalog::presets("iPhone17ProMax");
    EXPECT_EQ(ids(phone), (QStringList { "phone.portrait", "phone.landscape", "phone.left", "phone.right" }));
    for (const auto &p : phone) {
        EXPECT_EQ(p.assetName, QStringLiteral("iPhone17ProMax"));
        // Phones have no hinge, so their presets leave the angle unset rather than zero.
        EXPECT_FALSE(p.hingeAngleDegrees);
    }
    // Index 2 is phone.left, as the list above has just established.
    expectNear(phone[2].rotationDegrees, { 8, -28, -6 });
    EXPECT_EQ(ids(VXDevicePoseCatalog::presets("iPadPro129")),
        (QStringList { "tablet.portrait", "tablet.landscape", "tablet.left", "tablet.right" }));
    EXPECT_EQ(ids(VXDevicePoseCatalog::presets("MacbookPro16")),
        (QStringList { "macbook.front", "macbook.left", "macbook.right", "macbook.elevated" }));
    EXPECT_EQ(ids(VXDevicePoseCatalog::presets("Generic")),
        (QStringList { "generic.front", "generic.quarterTurn", "generic.left", "generic.right" }));

    // An aliased name gets the presets of the model it stands for, and they carry that model's
    // asset name, not the one asked for.
    const auto legacy = VXDevicePoseCatalog::presets("iPhone16");
    // Stops the test before the element access below if the list has another length.
    ASSERT_EQ(legacy.size(), 4u);
    EXPECT_EQ(legacy[0].assetName, QStringLiteral("iPhone15ProMax"));
    // The foldable is in this list because its runtime is switched off for this test; the other
    // names have no preset family.
    for (const char *name : { "AppleWatchSeries7", "AppleWatch7", "Unlisted", "iPhoneDuo" })
        EXPECT_TRUE(VXDevicePoseCatalog::presets(name).empty()) << name;
}

TEST(DevicePoseCatalog, FoldablePosesWhileItsRuntimeIsAvailable)
{
    DuoAvailability duo(true);
    const auto presets = VXDevicePoseCatalog::presets("iPhoneDuo");
    EXPECT_EQ(ids(presets),
        (QStringList { "duo.closed", "duo.seated", "duo.tent", "duo.portrait", "duo.book", "duo.landscape" }));
    // The tent offset lies outside the principal range and comes back as its equivalent.
    expectNear(presets[2].rotationDegrees, { -160, -55, -90 });
    // The hinge is stored in degrees and compared exactly, unlike the rotation.
    EXPECT_EQ(presets[2].hingeAngleDegrees, 60.0f);
    expectNear(presets[4].rotationDegrees, { -15.32f, 1.567f, -1.252f });
}

TEST(DevicePoseCatalog, PresetById)
{
    // A preset is looked up among those of the given asset, so an id is found only where that
    // device's family offers it.
    const auto tilted = VXDevicePoseCatalog::preset("watch.tilted", "AppleWatchUltra");
    ASSERT_TRUE(tilted);
    expectNear(tilted->rotationDegrees, { 28, 0, -12 });
    EXPECT_EQ(tilted->kind, VXDevicePosePreset::Kind::tilted);
    // Front is a valid kind, but phones start from portrait, so the id finds nothing.
    EXPECT_FALSE(VXDevicePoseCatalog::preset("phone.front", "iPhone17ProMax"));
}

TEST(DevicePoseCatalog, RotationsCompareByOrientation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Float3 a, b;
        bool match;
    };
    // Angles are in radians. Half turns about x and z together equal a half turn about y, and a
    // full turn equals none. The limit lies between 0.09 and 0.11 of a degree. A NaN or infinite
    // angle matches nothing, not even an identical triple.
    const Case cases[] = {
        { { poseCatalogPi, 0, poseCatalogPi }, { 0, poseCatalogPi, 0 }, true },
        { { 0, 2 * poseCatalogPi, 0 }, { 0, 0, 0 }, true },
        { { 0, 0.09f * degree, 0 }, { 0, 0, 0 }, true },
        { { 0, 0, 0.11f * degree }, { 0, 0, 0 }, false },
        { { 0.11f * degree, 0, 0 }, { 0, 0, 0 }, false },
        { { 0.3f, 0.2f, 0.1f }, { 0.3f, 0.2f, 0.1f }, true },
        { { nan, 0, 0 }, { nan, 0, 0 }, false },
        { { 0, 0, 0 }, { 0, std::numeric_limits<float>::infinity(), 0 }, false },
    };
    for (const Case &k : cases) {
        EXPECT_EQ(VXDevicePoseCatalog::rotationsMatch(k.a, k.b), k.match)
            << k.a.x << "," << k.a.y << "," << k.a.z << " vs " << k.b.x << "," << k.b.y << "," << k.b.z;
    }
}

TEST(DevicePoseCatalog, CurrentPresetOfAFoldable)
{
    DuoAvailability duo(true);
    VXModelInstance::Properties p;
    p.assetName = "iPhoneDuo";
    VXModelInstance device(p);
    // Checked before the dereference on the next line, since the result is empty when no pose
    // fits.
    ASSERT_TRUE(VXDevicePoseCatalog::currentPreset(device));
    // A foldable that is given nothing but its name starts out in the landscape pose.
    EXPECT_EQ(VXDevicePoseCatalog::currentPreset(device)->id(), QStringLiteral("duo.landscape"));

    // A hinge angle below zero still counts as closed once the rotation fits.
    device.setHingeAngleDeg(-5.0f);
    device.setRotationEuler({ 0, -poseCatalogPi / 2, 0 });
    ASSERT_TRUE(VXDevicePoseCatalog::currentPreset(device));
    EXPECT_EQ(VXDevicePoseCatalog::currentPreset(device)->id(), QStringLiteral("duo.closed"));

    // Just short of flat is near enough for the portrait pose; 170 degrees below is not, although
    // the rotation stays the same.
    device.setHingeAngleDeg(179.95f);
    device.setRotationEuler({ 0, 0, -poseCatalogPi / 2 });
    ASSERT_TRUE(VXDevicePoseCatalog::currentPreset(device));
    EXPECT_EQ(VXDevicePoseCatalog::currentPreset(device)->id(), QStringLiteral("duo.portrait"));

    device.setHingeAngleDeg(170.0f);
    EXPECT_FALSE(VXDevicePoseCatalog::currentPreset(device));
}

TEST(DevicePoseCatalog, PhonePresetsIgnoreTheHinge)
{
    VXModelInstance phone("iPhone17ProMax");
    // This hinge angle fits no flat pose, so the match below shows that it is left out of the
    // comparison for phones.
    phone.setHingeAngleDeg(12.0f);
    ASSERT_TRUE(VXDevicePoseCatalog::currentPreset(phone));
    EXPECT_EQ(VXDevicePoseCatalog::currentPreset(phone)->id(), QStringLiteral("phone.portrait"));
    phone.setRotationEuler({ 8 * degree, -28 * degree, -6 * degree });
    EXPECT_EQ(VXDevicePoseCatalog::currentPreset(phone)->id(), QStringLiteral("phone.left"));
    // Only a device built whole carries a NaN; it matches no preset.
    VXModelInstance::Properties spoilt;
    spoilt.assetName = QStringLiteral("iPhone17ProMax");
    spoilt.rotationEuler = { 0, 0, std::numeric_limits<float>::quiet_NaN() };
    EXPECT_FALSE(VXDevicePoseCatalog::currentPreset(VXModelInstance(spoilt)));
}

TEST(DevicePoseCatalog, RotationRelativeToFront)
{
    const Quatf q = VXDevicePoseCatalog::rotationRelativeToFront("iPhone17ProMax", { 10, 20, 30 });
    const Quatf expected = VXDevicePoseCatalog::unitQuaternionFromDegrees({ 10, 20, 30 });
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1. The phone's front pose adds no turn of its own here.
    EXPECT_NEAR(std::fabs(q.dot(expected)), 1.0f, 1e-6f);
    EXPECT_NEAR(q.length(), 1.0f, 1e-6f);
}

TEST(DevicePosePreset, KindsAndFamiliesByStringForm)
{
    EXPECT_EQ(VXDevicePosePreset::allKinds().size(), 12u);
    EXPECT_EQ(VXDevicePosePreset::allKinds().front(), VXDevicePosePreset::Kind::front);
    EXPECT_EQ(VXDevicePosePreset::allKinds().back(), VXDevicePosePreset::Kind::book);
    // Each kind must survive the trip to text and back, so a kind added without a matching string
    // shows up here.
    for (auto kind : VXDevicePosePreset::allKinds())
        EXPECT_EQ(VXDevicePosePreset::kindFromString(VXDevicePosePreset::toString(kind)), kind);
    // Parsing respects case: the capital at the start is enough to make the name unknown. The same
    // holds for families below.
    EXPECT_FALSE(VXDevicePosePreset::kindFromString(u"QuarterTurn"));
    EXPECT_EQ(VXDevicePosePreset::title(VXDevicePosePreset::Kind::left), QStringLiteral("Three-quarter Left"));
    EXPECT_EQ(VXDevicePosePreset::helpText(VXDevicePosePreset::Kind::quarterTurn),
        QString::fromUtf8("Turn the device 90\u00b0 from its front pose."));
    EXPECT_EQ(VXDevicePoseCatalog::familyFromString(u"duo"), VXDevicePoseCatalog::Family::duo);
    EXPECT_FALSE(VXDevicePoseCatalog::familyFromString(u"Duo"));
}
