/*
 * Checks how a device's screen plane is turned, sized, placed and found in the entity tree, and
 * how its state is packed into one signature number. Plane configurations, hand-written or looked
 * up by asset name, go through ScreenOverlayGeometry::from, and the resulting size, corner radius,
 * translation, rotation and scale are compared with worked values. Nothing is rendered: the tests
 * work on numbers, small entity trees and one-pixel textures, and share no state.
 */
#include "model/devices/VXModelTransforms.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "render/board/DeviceSceneGeometry.h"
#include "render/board/ScreenOverlayGeometry.h"
#include "render/core/RenderEngineCore.h"
#include "render/devices/ScreenOverlaySignature.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr float pi = std::numbers::pi_v<float>;
using Config = VXModelTransforms::OverlayPlaneConfig;

void expectNear(Float3 actual, Float3 expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST(RotationFromZ, TurnsPlusZOntoTheNormal)
{
    EXPECT_EQ(DeviceSceneGeometry::rotationFromZ({ 0, 0, 1 }), Quatf::identity());
    // The opposite direction leaves the turning axis open, since any axis perpendicular to z would
    // do. A half turn about x is the expected choice, with w almost zero.
    EXPECT_EQ(DeviceSceneGeometry::rotationFromZ({ 0, 0, -1 }), (Quatf { 1, 0, 0, 7.549790e-08f }));

    // A quarter turn about y: a quaternion holds the half angle, so y and w are both about 0.7071.
    const Quatf quarter = DeviceSceneGeometry::rotationFromZ({ 1, 0, 0 });
    EXPECT_NEAR(quarter.y, std::sin(pi / 4), 1e-6f);
    EXPECT_NEAR(quarter.w, std::cos(pi / 4), 1e-6f);
    EXPECT_NEAR(quarter.x, 0, 1e-7f);
    EXPECT_NEAR(quarter.z, 0, 1e-7f);

    for (const Float3 normal :
        { Float3 { 0, 1, 0 }, Float3 { 1, 0, 0 }, Float3 { 0.6f, 0, -0.8f }, Float3 { 0, 0.8f, 0.6f } }) {
        // Folds the normal into one number to tell the cases apart: 100, 10, 5.2 and 80.6.
        SCOPED_TRACE(normal.x * 10 + normal.y * 100 + normal.z);
        expectNear(DeviceSceneGeometry::rotationFromZ(normal).act({ 0, 0, 1 }), normal, 1e-5f);
    }
}

TEST(OverlayPlaneGeometry, ShapesAndPlacesThePlaneFromTheConfiguration)
{
    Config config;
    config.size = { 0.07f, 0.15f };
    config.overscanFactor = 1.02f;
    config.cornerRadiusFactor = 0.1f;
    config.positionOffset = { 0, 0.01f, 0.002f };
    config.normalAxis = { 0, 0, 1 };
    config.zOffset = 0.001f;
    ScreenOverlayGeometry g = ScreenOverlayGeometry::from(config);
    // Overscan scales both sides: 0.07 * 1.02 = 0.0714 and 0.15 * 1.02 = 0.153.
    EXPECT_NEAR(g.width, 0.0714f, 1e-7f);
    EXPECT_NEAR(g.height, 0.153f, 1e-7f);
    EXPECT_NEAR(g.cornerRadius, 0.00714f, 1e-7f); // the shorter side decides
    // The z offset is pushed along the normal and added to the position offset: 0.002 + 0.001 =
    // 0.003.
    expectNear(g.translation, { 0, 0.01f, 0.003f });
    EXPECT_EQ(g.rotation, Quatf::identity());
    // With no flip asked for, x is already mirrored; flipHorizontal below turns it back to 1,
    // while flipVertical makes y negative.
    EXPECT_EQ(g.scale, (Float3 { -1, 1, 1 }));

    config.cornerRadiusFactor = 0;
    config.flipHorizontal = true;
    config.flipVertical = true;
    g = ScreenOverlayGeometry::from(config);
    EXPECT_EQ(g.cornerRadius, 0);
    EXPECT_EQ(g.scale, (Float3 { 1, -1, 1 }));
    // The mesh itself carries the overscanned size, even with a corner radius of zero.
    const auto bounds = g.makeMesh()->bounds();
    EXPECT_NEAR(bounds.max.x - bounds.min.x, 0.0714f, 1e-6f);
    EXPECT_NEAR(bounds.max.y - bounds.min.y, 0.153f, 1e-6f);
}

TEST(OverlayPlaneGeometry, CatalogScreensSitWhereTheirConfigurationsSay)
{
    struct Case {
        const char *asset;
        Float3 translation;
        // Mirroring is held as the sign of the scale, apart from the rotation that gives the
        // facing.
        Float3 scale;
        Float3 facing;
    };
    const Case cases[] = {
        // Faces up the model's y axis; mirrored in x (no horizontal flip) and in y.
        { "iPhone15ProMax", { 0, 0.0067f, 0 }, { -1, -1, 1 }, { 0, 1, 0 } },
        { "iPhone16", { 0, 0.0067f, 0 }, { -1, -1, 1 }, { 0, 1, 0 } },
        { "iPadPro129", { 0, 0, 0.0077f }, { 1, 1, 1 }, { 0, 0, 1 } },
        { "AppleWatchUltra", { 0, -0.007f, 0.0322f }, { 1, 1, 1 }, { 0, 0, 1 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asset);
        const Config config = VXModelTransforms::overlayPlaneConfig(QString::fromLatin1(c.asset));
        const ScreenOverlayGeometry g = ScreenOverlayGeometry::from(config);
        expectNear(g.translation, c.translation);
        EXPECT_EQ(g.scale, c.scale);
        expectNear(g.rotation.act({ 0, 0, 1 }), c.facing, 1e-6f);
        EXPECT_NEAR(g.width, config.size.x * config.overscanFactor, 1e-7f);
    }
    // The laptop's lid normal is not of unit length: the push follows it as it stands.
    const Config mac = VXModelTransforms::overlayPlaneConfig(QStringLiteral("MacbookPro16"));
    // The y push is 0.67 * 0.233, about 0.156; a normal scaled to unit length would give about
    // 0.209.
    expectNear(ScreenOverlayGeometry::from(mac).translation, { 0, 0.67f * 0.233f, 0.184f - 0.33f * 0.233f });
}

TEST(ScreenEntityLookup, SearchesTheFourNamesInOrderElseTheDeviceItself)
{
    const char *names[] = { "display", "screen", "Screen", "Display" };
    for (int first = 0; first < 4; ++first) {
        SCOPED_TRACE(names[first]);
        // A fresh tree each round holds only the names from `first` on, so every name in turn is
        // the best one present.
        auto device = Scene3DEntity::make("device");
        auto body = Scene3DEntity::make("body");
        device->addChild(body);
        // Later names come earlier in the tree, so only the search order can pick `first`.
        for (int i = 3; i >= first; --i)
            (i % 2 ? device : body)->addChild(Scene3DEntity::make(QString::fromLatin1(names[i])));
        EXPECT_EQ(DeviceSceneGeometry::screenEntity(device)->name(), QString::fromLatin1(names[first]));
    }
    // Names must match whole and in case: neither "DISPLAY" nor "Screen_Glass" counts, so the
    // device itself comes back.
    auto bare = Scene3DEntity::make("DISPLAY");
    bare->addChild(Scene3DEntity::make("Screen_Glass"));
    EXPECT_EQ(DeviceSceneGeometry::screenEntity(bare), bare);
}

TEST(OverlaySignature, UpperHalfFollowsGeometryLowerHalfTextureAndFlips)
{
    Config config = VXModelTransforms::overlayPlaneConfig(QStringLiteral("iPhone17ProMax"));
    const quint64 geometry = ScreenOverlaySignature::geometryHash(config);
    const quint64 texture = ScreenOverlaySignature::textureHash(nullptr, true, false);
    const qint64 signature = ScreenOverlaySignature::combine(geometry, texture);
    EXPECT_EQ(ScreenOverlaySignature::geometryHalf(quint64(signature)), ScreenOverlaySignature::geometryHalf(geometry));
    // The cast keeps the low 32 bits, which must be the texture's share unchanged.
    EXPECT_EQ(quint32(signature), quint32(texture));

    Config moved = config;
    // Negative zero equals zero but has different bits, so hashing the raw bits would change the
    // signature of an unmoved plane.
    moved.positionOffset.z = -0.0f;
    EXPECT_EQ(ScreenOverlaySignature::geometryHash(moved), geometry); // -0 is 0
    moved.cornerRadiusFactor += 0.01f;
    EXPECT_NE(ScreenOverlaySignature::geometryHash(moved), geometry);
    Config turned = config;
    turned.normalAxis = { 0, 1, 0 };
    turned.flipHorizontal = !config.flipHorizontal;
    EXPECT_EQ(ScreenOverlaySignature::geometryHash(turned), geometry); // outside the geometry half

    EXPECT_NE(ScreenOverlaySignature::textureHash(nullptr, false, false), texture);
    // Both textures have the same size and format, so the hash must tell them apart by something
    // else.
    const auto a = Scene3DTexture::make(QImage(1, 1, QImage::Format_RGB32));
    const auto b = Scene3DTexture::make(QImage(1, 1, QImage::Format_RGB32));
    EXPECT_NE(ScreenOverlaySignature::textureHash(a.get(), true, false),
        ScreenOverlaySignature::textureHash(b.get(), true, false));
    EXPECT_EQ(ScreenOverlaySignature::textureHash(a.get(), true, false),
        ScreenOverlaySignature::textureHash(a.get(), true, false));
}
