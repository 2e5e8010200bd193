/*
 * Covers a device instance from construction and property setters through asset switching,
 * duplication, equality and attribute copying to the values derived from its state. Many tests
 * attach a recorder to the instance's registrar and count announcements by property name, so the
 * recorder must be created after the setup whose changes should not count. The rules differ by
 * entry point: the full initialiser normalises the hinge angle and stores other values as given,
 * whereas the setters refuse numbers that are not finite but do not clamp.
 */
#include "model/core/JsonDecodingError.h"
#include "model/devices/VXModelInstance.h"
#include "tests/model/devices/DuoAvailability.h"
#include "tests/support/ChangeRecorder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The corner and bezel defaults matter little to equality, which ignores both. The tests on
// equality and on the effective overlay pass their own.
VXModelTransforms::OverlayPlaneConfig overridePlane(Float2 size, float corner = 0.3f, float bezel = 0)
{
    VXModelTransforms::OverlayPlaneConfig c;
    c.size = size;
    c.normalAxis = { 0, 0, 1 };
    c.cornerRadiusFactor = corner;
    c.bezelSize = bezel;
    return c;
}

// Each call gives a new id, so a test that compares lists has to keep and reuse one callout.
VXCallout calloutOn(VXScreenRole role)
{
    VXCallout c;
    c.screenRole = role;
    c.sourceRect = QRectF(0, 0, 0.5, 0.5);
    return c;
}

const QUrl shot = QUrl::fromLocalFile("/tmp/shot.png");
const QUrl coverShot = QUrl::fromLocalFile("/tmp/cover.png");

} // namespace

TEST(ModelInstance, ShortInitialiser)
{
    const VXModelInstance phone("iPhone17ProMax");
    EXPECT_EQ(phone.instanceLabel(), QStringLiteral("iPhone 17 Pro Max"));
    EXPECT_EQ(phone.scale(), (Float3 { 1, 1, 1 }));
    EXPECT_FALSE(phone.hingeAngleDeg());
    // Without a base model given, an instance is its own source.
    EXPECT_EQ(phone.sourceModelID(), phone.id());
    EXPECT_EQ(phone.deviceStyle(), VXDeviceStyle::realistic);
    EXPECT_EQ(phone.clayColor(), Color::rgba(0.8, 0.8, 0.8, 1));
    EXPECT_FALSE(phone.realisticFinish());
    EXPECT_FALSE(phone.showsDisplayCutout());
    EXPECT_FALSE(phone.dynamicOverlayConfig());
    EXPECT_TRUE(phone.callouts().empty());

    const VXModelInstance duo("iPhoneDuo", QStringLiteral("Fold"));
    EXPECT_EQ(duo.instanceLabel(), QStringLiteral("Fold"));
    // The foldable starts at half scale and with a hinge angle, while other assets such as the
    // phone above start at full scale with none.
    EXPECT_EQ(duo.scale(), (Float3 { 0.5f, 0.5f, 0.5f }));
    EXPECT_EQ(duo.hingeAngleDeg(), 90.0f);
    EXPECT_NE(VXModelInstance("iPhoneDuo").id(), duo.id());
}

TEST(ModelInstance, FullInitialiserNormalisesOnlyTheHingeAngle)
{
    // Finite angles are clamped to 0..180, so -10 becomes 0 and 200 becomes 180. NaN and both
    // infinities become absent, so plus infinity does not end up as 180.
    const std::vector<std::pair<std::optional<float>, std::optional<float>>> cases { { -10.0f, 0.0f },
        { 200.0f, 180.0f }, { 45.5f, 45.5f }, { kNaN, std::nullopt }, { kInf, std::nullopt }, { -kInf, std::nullopt },
        { std::nullopt, std::nullopt } };
    for (const auto &[given, stored] : cases) {
        VXModelInstance::Properties p;
        p.assetName = "iPhoneDuo";
        p.hingeAngleDeg = given;
        p.scale = { -1, 0, kNaN };
        EXPECT_EQ(VXModelInstance(p).hingeAngleDeg(), stored);
        EXPECT_EQ(VXModelInstance(p).sourceModelID(), p.id);
    }
    VXModelInstance::Properties p;
    const QUuid base = QUuid::createUuid();
    p.sourceModelID = base;
    EXPECT_EQ(VXModelInstance(p).sourceModelID(), base);
}

TEST(ModelInstance, SettersAnnounceOnlyRealChanges)
{
    VXModelInstance device("iPhone17ProMax");
    ChangeRecorder log(device.registrar());
    // Each call down to the assignment of the asset name passes the value already held, so none
    // may be announced.
    device.setRotationEuler({ 0, 0, 0 });
    device.setScale({ 1, 1, 1 });
    device.setClayColor(Color::rgba(0.8, 0.8, 0.8, 1));
    device.setHingeAngleDeg(std::nullopt);
    device.setInstanceLabel("iPhone 17 Pro Max");
    device.setCallouts({});
    device.assignAssetName("iPhone17ProMax");
    EXPECT_EQ(log.total(), 0);

    device.setRotationEuler({ 0.1f, 0, 0 });
    // The repeat equals what the line before stored, so the count stays at one.
    device.setRotationEuler({ 0.1f, 0, 0 });
    EXPECT_EQ(log.count("rotationEuler"), 1);

    // No document can hold a number that is not finite: it is refused, and nobody is told.
    device.setRotationEuler({ 0.1f, kNaN, 0 });
    device.setScale({ 1, std::numeric_limits<float>::infinity(), 1 });
    device.setPositionOffset({ -std::numeric_limits<float>::infinity(), 0, 0 });
    device.setUiOnlyOverlayCornerRadiusFactor(kNaN);
    device.setHingeAngleDeg(kNaN);
    EXPECT_EQ(log.count("rotationEuler"), 1);
    // The single announcement is the rotation set earlier. A refused value must leave both the
    // property and the count untouched.
    EXPECT_EQ(log.total(), 1);
    EXPECT_EQ(device.rotationEuler(), (Float3 { 0.1f, 0, 0 }));
    EXPECT_EQ(device.scale(), (Float3 { 1, 1, 1 }));
    EXPECT_EQ(device.hingeAngleDeg(), std::nullopt);

    // Setters store what they are given.
    device.setHingeAngleDeg(500.0f);
    // 500 is outside the hinge range but finite, so the setter keeps it. The clamp applies when an
    // instance is built from properties.
    EXPECT_EQ(device.hingeAngleDeg(), 500.0f);

    device.setScreenImageURL(shot);
    device.setScreenImageURL(shot);
    EXPECT_EQ(log.count("screenImageURL"), 1);
}

TEST(ModelInstance, OverlayOverrideAnnouncesEveryAssignment)
{
    VXModelInstance device("Generic");
    ChangeRecorder log(device.registrar());
    // Even absent to absent counts here, unlike the other setters, so the three assignments give
    // three announcements although just one changes the value.
    device.setDynamicOverlayConfig(std::nullopt);
    const auto plane = overridePlane({ 0.1f, 0.2f });
    device.setDynamicOverlayConfig(plane);
    device.setDynamicOverlayConfig(plane);
    EXPECT_EQ(log.count("dynamicOverlayConfig"), 3);
}

TEST(ModelInstance, CalloutListsCompareByCalloutEquality)
{
    VXModelInstance device("iPhone17ProMax");
    VXCallout callout = calloutOn(VXScreenRole::primary);
    device.setCallouts({ callout });
    // Attached after the first assignment, which therefore is not counted.
    ChangeRecorder log(device.registrar());
    // 0.9999 * 255 = 254.97 rounds to 255, so the hex form is still that of white.
    callout.borderColor = Color::rgba(0.9999, 1, 1, 1);
    device.setCallouts({ callout });
    EXPECT_EQ(log.count("callouts"), 0) << "same #RRGGBBAA colour";
    callout.scale = 2;
    device.setCallouts({ callout });
    EXPECT_EQ(log.count("callouts"), 1);
    // The length of the list counts too: a second copy of the same callout is a change.
    device.setCallouts({ callout, callout });
    EXPECT_EQ(log.count("callouts"), 2);
}

TEST(ModelInstance, SwitchingAssetResetsFoldableAndFinishSettings)
{
    VXModelInstance device("iPhoneDuo");
    // Explicit settings are stored first, so the switch below has something to clear for each key
    // it is checked on.
    device.setShowsDisplayCutout(false);
    device.setRealisticFinish(QStringLiteral("iphone18pro.silver.v1"));
    device.setDynamicOverlayConfig(overridePlane({ 1, 2 }));
    {
        ChangeRecorder log(device.registrar());
        // Naming the asset already in use must return early. If it ran the reset, the hinge angle
        // and the override would be lost.
        device.setAssetName("iPhoneDuo");
        EXPECT_EQ(log.total(), 0);
        EXPECT_EQ(device.hingeAngleDeg(), 90.0f);
        EXPECT_TRUE(device.dynamicOverlayConfig());
    }
    ChangeRecorder log(device.registrar());
    device.setAssetName("iPhone18ProMax");
    EXPECT_EQ(device.assetName(), QStringLiteral("iPhone18ProMax"));
    EXPECT_FALSE(device.hingeAngleDeg());
    EXPECT_FALSE(device.showsDisplayCutout());
    EXPECT_FALSE(device.realisticFinish());
    EXPECT_FALSE(device.dynamicOverlayConfig());
    EXPECT_EQ(device.instanceLabel(), QStringLiteral("iPhone Duo")) << "the label stays";
    // Each property is announced once, so the reset may not write a property twice on its way to
    // the final value.
    for (const char *key :
        { "assetName", "hingeAngleDeg", "showsDisplayCutout", "realisticFinish", "dynamicOverlayConfig" })
        EXPECT_EQ(log.count(key), 1) << key;

    // Back to the foldable: no hinge angle, and only the absent-to-absent override still announces.
    ChangeRecorder second(device.registrar());
    // The 90 degrees come from the short initialiser and not from the switch, so going back leaves
    // the angle absent.
    device.setAssetName("iPhoneDuo");
    EXPECT_FALSE(device.hingeAngleDeg());
    EXPECT_EQ(second.count("hingeAngleDeg"), 0);
    EXPECT_EQ(second.count("dynamicOverlayConfig"), 1);

    // Plain assignment of the name touches nothing else.
    device.setHingeAngleDeg(30.0f);
    // A caller that uses this in place of setAssetName() keeps settings that belonged to the
    // former asset, here the hinge angle of 30.
    device.assignAssetName("Generic");
    EXPECT_EQ(device.hingeAngleDeg(), 30.0f);
}

TEST(ModelInstance, DuplicateWithoutIdIsAnIndependentEqualClone)
{
    VXModelInstance::Properties p;
    p.assetName = "iPhoneDuo";
    p.sourceModelID = QUuid::createUuid();
    p.screenImageURL = shot;
    p.callouts = { calloutOn(VXScreenRole::cover) };
    p.dynamicOverlayConfig = overridePlane({ 0.1f, 0.2f });
    p.hingeAngleDeg = 45.0f;
    VXModelInstance device(p);

    const auto clone = device.duplicate();
    // Equality and hash must agree, and both cover a clone that shares the id of its original.
    EXPECT_EQ(*clone, device);
    EXPECT_EQ(qHash(*clone), qHash(device));
    // The clone keeps the separate base model id and does not fall back to its own id.
    EXPECT_EQ(clone->sourceModelID(), *p.sourceModelID);
    // Changing the clone must not reach the original, so the two cannot share their state.
    clone->setScale({ 2, 2, 2 });
    EXPECT_EQ(device.scale(), (Float3 { 1, 1, 1 }));
    EXPECT_NE(*clone, device);

    const QUuid fresh = QUuid::createUuid();
    const auto copy = device.duplicate(fresh);
    EXPECT_EQ(copy->id(), fresh);
    // A new id also becomes the source id, so the copy starts its own lineage and drops the base
    // id that the plain clone kept.
    EXPECT_EQ(copy->sourceModelID(), fresh);
    EXPECT_NE(*copy, device);
    ASSERT_EQ(copy->callouts().size(), 1u);
    // Callouts are copied with their ids, so a callout id alone does not tell which of the two
    // devices it belongs to.
    EXPECT_EQ(copy->callouts()[0].id, device.callouts()[0].id);

    // The copy goes through the full initialiser, so the hinge angle is clamped again.
    device.setHingeAngleDeg(250.0f);
    // The setter stored 250 as given, so here the duplicate holds 180 and differs from the device
    // it came from.
    EXPECT_EQ(device.duplicate()->hingeAngleDeg(), 180.0f);
}

TEST(ModelInstance, NaNValuesMakeAnInstanceUnequalToItsClone)
{
    // The setters refuse a NaN; the full initialiser stores one.
    VXModelInstance::Properties properties;
    properties.assetName = QStringLiteral("iPhone17ProMax");
    properties.rotationEuler = { kNaN, 0, 0 };
    VXModelInstance device(properties);
    // A NaN is unequal to itself, so comparing with a clone cannot serve as proof that nothing
    // changed when such a value is stored.
    EXPECT_NE(*device.duplicate(), device);
    EXPECT_FALSE(device == device);
}

TEST(ModelInstance, EqualityIgnoresOverrideFieldsOtherThanGeometry)
{
    VXModelInstance::Properties p;
    p.assetName = "Generic";
    p.dynamicOverlayConfig = overridePlane({ 0.3f, 0.2f }, 0.1f, 0.01f);
    VXModelInstance a(p);
    // Corner factor and bezel differ from the first plane, 0.5 against 0.1 and 0.09 against 0.01,
    // while the size is the same, so the instances count as equal.
    p.dynamicOverlayConfig = overridePlane({ 0.3f, 0.2f }, 0.5f, 0.09f);
    VXModelInstance b(p);
    EXPECT_EQ(a, b);
    // A shift of the plane is geometry and does count, as does having no override at all.
    p.dynamicOverlayConfig->positionOffset = { 0, 0.01f, 0 };
    EXPECT_NE(VXModelInstance(p), a);
    p.dynamicOverlayConfig.reset();
    EXPECT_NE(VXModelInstance(p), a);
}

TEST(ModelInstance, CopyAttributesKeepsTheTargetsOwnScreenshot)
{
    // The source sets a primary screenshot, a callout and an override but no cover screenshot, so
    // the two targets below show both what is taken over and what is cleared.
    VXModelInstance::Properties sp;
    sp.assetName = "iPhoneDuo";
    sp.deviceStyle = VXDeviceStyle::clay;
    sp.rotationEuler = { 0.1f, 0.2f, 0.3f };
    sp.hingeAngleDeg = 60.0f;
    sp.screenImageURL = shot;
    sp.callouts = { calloutOn(VXScreenRole::primary) };
    sp.dynamicOverlayConfig = overridePlane({ 0.5f, 0.5f });
    const VXModelInstance source(sp);

    VXModelInstance withShot("iPhone17ProMax", QStringLiteral("Mine"));
    const QUrl own = QUrl::fromLocalFile("/tmp/own.png");
    withShot.setScreenImageURL(own);
    withShot.setCoverScreenImageURL(coverShot);
    const QUuid id = withShot.id();
    // The target already has a primary screenshot. It takes the look, pose and hinge angle, but
    // keeps its images and gets neither the callouts nor the override of the source.
    withShot.copyAttributes(source);
    EXPECT_EQ(withShot.assetName(), QStringLiteral("iPhoneDuo"));
    EXPECT_EQ(withShot.deviceStyle(), VXDeviceStyle::clay);
    EXPECT_EQ(withShot.rotationEuler(), sp.rotationEuler);
    EXPECT_EQ(withShot.hingeAngleDeg(), 60.0f);
    EXPECT_EQ(withShot.screenImageURL(), own);
    EXPECT_EQ(withShot.coverScreenImageURL(), coverShot);
    EXPECT_TRUE(withShot.callouts().empty());
    EXPECT_FALSE(withShot.dynamicOverlayConfig());
    // Identity is not an attribute: id, source id and label stay those of the target.
    EXPECT_EQ(withShot.id(), id);
    EXPECT_EQ(withShot.sourceModelID(), id);
    EXPECT_EQ(withShot.instanceLabel(), QStringLiteral("Mine"));

    VXModelInstance empty("Generic");
    // A cover screenshot alone does not count as having one's own, so this target still takes the
    // images, callouts and override as a group.
    empty.setCoverScreenImageURL(coverShot);
    empty.copyAttributes(source);
    EXPECT_EQ(empty.screenImageURL(), shot);
    EXPECT_FALSE(empty.coverScreenImageURL()) << "the source's absent cover screenshot is taken too";
    EXPECT_EQ(empty.callouts(), sp.callouts);
    ASSERT_TRUE(empty.dynamicOverlayConfig());
    EXPECT_EQ(empty.dynamicOverlayConfig()->size, (Float2 { 0.5f, 0.5f }));
}

TEST(ModelInstance, CalloutVisibility)
{
    struct Case {
        const char *asset;
        VXScreenRole role;
        bool primaryShot;
        bool coverShot;
        bool visible;
    };
    // A callout is visible when the device has the screen of its role and that same screen has a
    // screenshot. The first row fails because the phone has no cover screen, even with both images
    // set. The second and fourth fail because the image present belongs to the other screen.
    const Case cases[] = {
        { "iPhone17ProMax", VXScreenRole::cover, true, true, false },
        { "iPhone17ProMax", VXScreenRole::primary, false, true, false },
        { "iPhone17ProMax", VXScreenRole::primary, true, false, true },
        { "iPhoneDuo", VXScreenRole::cover, true, false, false },
        { "iPhoneDuo", VXScreenRole::cover, false, true, true },
        { "iPhoneDuo", VXScreenRole::primary, true, false, true },
    };
    for (const Case &k : cases) {
        VXModelInstance device(k.asset);
        if (k.primaryShot)
            device.setScreenImageURL(shot);
        if (k.coverShot)
            device.setCoverScreenImageURL(coverShot);
        EXPECT_EQ(device.isCalloutVisible(calloutOn(k.role)), k.visible)
            << k.asset << " " << toString(k.role).toStdString() << " " << k.primaryShot << k.coverShot;
    }
}

TEST(ModelInstance, ScreenImageByRoleReadsOnlyThatProperty)
{
    VXModelInstance device("iPhoneDuo");
    device.setCoverScreenImageURL(coverShot);
    EXPECT_EQ(device.screenImageURL(VXScreenRole::cover), coverShot);
    EXPECT_FALSE(device.screenImageURL(VXScreenRole::primary));
    int changes = 0;
    auto token
        = ObservationTracking::track([&] { (void)device.screenImageURL(VXScreenRole::cover); }, [&] { ++changes; });
    // The tracked read was for the cover, so a change to the primary image must not notify.
    // Reading both properties before choosing would break this.
    device.setScreenImageURL(shot);
    EXPECT_EQ(changes, 0);
    device.setCoverScreenImageURL(std::nullopt);
    EXPECT_EQ(changes, 1);
}

TEST(ModelInstance, EffectiveOverlayUsesTheUiOnlyCornerFactor)
{
    VXModelInstance device("iPhone17ProMax");
    // With no override, the corner factor comes from the built-in configuration of the asset.
    EXPECT_FLOAT_EQ(device.effectiveOverlayConfig().cornerRadiusFactor, 0.125f);
    device.setDeviceStyle(VXDeviceStyle::uiOnly);
    // In the UI-only style the separate factor replaces the built-in 0.125, and it is 0 until set.
    EXPECT_EQ(device.effectiveOverlayConfig().cornerRadiusFactor, 0.0f);
    device.setUiOnlyOverlayCornerRadiusFactor(0.2f);
    device.setDynamicOverlayConfig(overridePlane({ 0.4f, 0.3f }, 0.7f));
    // The UI-only factor of 0.2 wins over the override's 0.7, but the size still comes from the
    // override.
    EXPECT_EQ(device.effectiveOverlayConfig().cornerRadiusFactor, 0.2f);
    EXPECT_EQ(device.effectiveOverlayConfig().size, (Float2 { 0.4f, 0.3f }));
    device.setDeviceStyle(VXDeviceStyle::clay);
    // Leaving the UI-only style brings the override's own factor back, so the replacement is
    // worked out on reading and not written into the override.
    EXPECT_EQ(device.effectiveOverlayConfig().cornerRadiusFactor, 0.7f);
}

TEST(ModelInstance, DisplayCutoutSupport)
{
    // The answer depends on the asset name alone here, since each instance is built with nothing
    // else set.
    const std::vector<std::pair<const char *, bool>> cases { { "iPhone18ProMax", true }, { "iPhoneDuo", true },
        { "iPhone17ProMax", false }, { "iPhone16", false } };
    for (const auto &[asset, supported] : cases)
        EXPECT_EQ(VXModelInstance(asset).supportsDisplayCutout(), supported) << asset;
}

TEST(DeviceEnums, StringFormsAndJson)
{
    // The display label has its own wording and is not accepted when parsing, so it must not be
    // written where the string form is expected.
    EXPECT_FALSE(deviceStyleFromString(u"UI Only"));
    EXPECT_EQ(deviceStyleFromString(u"uiOnly"), VXDeviceStyle::uiOnly);
    EXPECT_EQ(displayLabel(VXDeviceStyle::uiOnly), QStringLiteral("UI Only"));
    EXPECT_EQ(allDeviceStyles(),
        (std::array<VXDeviceStyle, 3> { VXDeviceStyle::realistic, VXDeviceStyle::clay, VXDeviceStyle::uiOnly }));
    EXPECT_EQ(screenRoleFromString(u"cover"), VXScreenRole::cover);
    EXPECT_FALSE(screenRoleFromString(u"Cover"));
    EXPECT_EQ(nlohmann::json(VXScreenRole::primary), nlohmann::json("primary"));
    EXPECT_EQ(nlohmann::json("clay").get<VXDeviceStyle>(), VXDeviceStyle::clay);
    // As with border styles, case matters, and an unknown name throws instead of falling back to a
    // default.
    EXPECT_THROW((void)nlohmann::json("Clay").get<VXDeviceStyle>(), JsonDecodingError);
    EXPECT_THROW((void)nlohmann::json("secondary").get<VXScreenRole>(), JsonDecodingError);
    EXPECT_EQ(qHash(VXDeviceStyle::clay), qHash(QStringLiteral("clay")));
}
