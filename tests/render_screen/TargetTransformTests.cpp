/*
 * Checks the geometry that places a device and describes the camera, using plain values without a
 * running engine or renderer. One table sets a model's scale, angles and offset and compares the
 * resulting transform, while a second test pins down the order in which the three rotations
 * combine. The remaining tests cover the projection built from a board's camera fields and the
 * base values of an emissive screen material.
 */
#include "model/devices/VXModelInstance.h"
#include "platform/scene3d/PhysicallyBasedMaterial.h"
#include "platform/scene3d/Scene3DTransform.h"
#include "render/board/DeviceSceneGeometry.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/RenderEngineCore.h"
#include "render/devices/CanvasDeviceProjection.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr float targetTransformPi = std::numbers::pi_v<float>;
// A quarter turn has sin(45°) = cos(45°), about 0.7071, in its quaternion, so this one value
// serves for both the axis part and w.
const float s45 = std::sin(targetTransformPi / 4);

// Compares part by part, so q and -q count as different here although they stand for the same
// rotation.
void targetTransformExpectNear(Quatf actual, Quatf expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
    EXPECT_NEAR(actual.w, expected.w, 1e-6f);
}

Quatf about(Float3 axis, float angle)
{
    return Quatf::axisAngle(axis, angle);
}

// One row of the table: the three values given to the model, then the transform they must lead to.
struct TransformCase {
    const char *name;
    const char *assetName;
    Float3 scale;
    Float3 rotationEuler;
    Float3 positionOffset;
    Float3 expectedScale;
    Quatf expectedRotation;
    Float3 expectedTranslation;
};

} // namespace

TEST(DeviceTargetTransform, MirrorsThePoseInXAndAppliesTheAssetsBaseValues)
{
    // The expected scale is the asset's base times the user's value: for "Generic", 0.65 times (2,
    // 1, 0.5) gives (1.3, 0.65, 0.325). Mirroring in x reverses the x offset and the y and z
    // angles but keeps the x angle, so a quarter turn about y comes out as (0, -s45, 0, s45).
    const TransformCase cases[] = {
        { "neutral pose of a phone", "iPhone15ProMax", { 1, 1, 1 }, {}, {}, { 1, 1, 1 }, Quatf::identity(), {} },
        { "laptop base scale", "MacbookPro16", { 1, 1, 1 }, {}, {}, { 0.6f, 0.6f, 0.6f }, Quatf::identity(), {} },
        { "generic base scale times the user's", "Generic", { 2, 1, 0.5f }, {}, {}, { 1.3f, 0.65f, 0.325f },
            Quatf::identity(), {} },
        { "tablet base scale", "iPadPro129", { 1, 1, 1 }, {}, {}, { 0.5f, 0.5f, 0.5f }, Quatf::identity(), {} },
        { "unknown asset: the user's values alone", "NoSuchDevice", { 1.5f, 1.5f, 1.5f }, {}, {}, { 1.5f, 1.5f, 1.5f },
            Quatf::identity(), {} },
        { "only the x offset changes sign", "iPhone15ProMax", { 1, 1, 1 }, {}, { 0.1f, 0.2f, 0.3f }, { 1, 1, 1 },
            Quatf::identity(), { -0.1f, 0.2f, 0.3f } },
        { "y angle changes sign", "iPhone15ProMax", { 1, 1, 1 }, { 0, targetTransformPi / 2, 0 }, {}, { 1, 1, 1 },
            { 0, -s45, 0, s45 }, {} },
        { "x angle keeps its sign", "iPhone15ProMax", { 1, 1, 1 }, { targetTransformPi / 2, 0, 0 }, {}, { 1, 1, 1 },
            { s45, 0, 0, s45 }, {} },
        { "z angle changes sign", "iPhone15ProMax", { 1, 1, 1 }, { 0, 0, targetTransformPi / 2 }, {}, { 1, 1, 1 },
            { 0, 0, -s45, s45 }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VXModelInstance model(QString::fromLatin1(c.assetName));
        model.setScale(c.scale);
        model.setRotationEuler(c.rotationEuler);
        model.setPositionOffset(c.positionOffset);
        const Scene3DTransform t = DeviceSceneGeometry::targetTransform(model);
        EXPECT_NEAR(t.scale.x, c.expectedScale.x, 1e-6f);
        EXPECT_NEAR(t.scale.y, c.expectedScale.y, 1e-6f);
        EXPECT_NEAR(t.scale.z, c.expectedScale.z, 1e-6f);
        targetTransformExpectNear(t.rotation, c.expectedRotation);
        // Compared exactly, because the offset at most changes its sign and no rounding comes in.
        EXPECT_EQ(t.translation, c.expectedTranslation);
    }
}

TEST(DeviceTargetTransform, ComposesZThenYThenXWithTheMirroredAngles)
{
    // All three angles are non-zero and differ in size, so a swapped order or a missing sign
    // change shows up.
    const float a = 0.4f, b = -0.7f, c = 1.1f;
    VXModelInstance model(QStringLiteral("iPhone17ProMax"));
    model.setRotationEuler({ a, b, c });
    const Quatf rotation = DeviceSceneGeometry::targetTransform(model).rotation;

    // The rightmost factor acts first: x, then y, then z.
    const Quatf expected = about({ 0, 0, 1 }, -c) * about({ 0, 1, 0 }, -b) * about({ 1, 0, 0 }, a);
    targetTransformExpectNear(rotation, expected);
    // Any other order gives another rotation.
    const Quatf xyz = about({ 1, 0, 0 }, a) * about({ 0, 1, 0 }, -b) * about({ 0, 0, 1 }, -c);
    // For unit quaternions the absolute dot product is 1 when both give the same rotation, even
    // with opposite signs. A value below 0.999 therefore means a truly different one.
    EXPECT_LT(std::fabs(rotation.dot(xyz)), 0.999f);
    // The x axis turned this way is where the composed rotation sends it.
    const Float3 turned = rotation.act({ 1, 0, 0 });
    // Turns the vector one axis at a time, without multiplying quaternions, as a second check on
    // the order. Rounding adds up over the steps, hence the wider tolerance.
    const Float3 stepwise
        = about({ 0, 0, 1 }, -c).act(about({ 0, 1, 0 }, -b).act(about({ 1, 0, 0 }, a).act({ 1, 0, 0 })));
    EXPECT_NEAR(turned.x, stepwise.x, 1e-5f);
    EXPECT_NEAR(turned.y, stepwise.y, 1e-5f);
    EXPECT_NEAR(turned.z, stepwise.z, 1e-5f);
}

TEST(DeviceProjection, CameraSitsAtTheLookAtPointPlusTheDistanceAlongZ)
{
    RegisteredBoard board;
    board.textureSize = { 1290, 2796 };
    // With the camera fields left at their defaults the look-at point adds nothing, so the
    // distance of 0.3 stands alone.
    EXPECT_EQ(DeviceSceneGeometry::deviceProjection(board, 10, 1270).cameraPosition, (Float3 { 0, 0, 0.3f }));

    board.cameraDesc.lookAt = { 0, 0.1f, 0 };
    board.cameraProjection = CameraProjectionMode::orthographic;
    board.perspectiveFOVDeg = 28;
    board.orthoHeight = 0.25f;
    const CanvasDeviceProjection p = DeviceSceneGeometry::deviceProjection(board, 10, 1270);
    // The look-at point (0, 0.1, 0) plus 0.3 along z.
    EXPECT_EQ(p.cameraPosition, (Float3 { 0, 0.1f, 0.3f }));
    EXPECT_FALSE(p.isPerspective);
    // The field of view is passed on even though the projection is orthographic and reports
    // isPerspective as false.
    EXPECT_EQ(p.fieldOfViewDegrees, 28);
    EXPECT_EQ(p.verticalExtent, 0.25f);
    EXPECT_EQ(p.textureSize, QSizeF(1290, 2796));
    EXPECT_EQ(p.cropX, 10);
    EXPECT_EQ(p.cropWidth, 1270);
}

TEST(EmissiveScreenBase, SetsTheDarkMatteDoubleSidedBaseAndLeavesEmissionAndBlending)
{
    PhysicallyBasedMaterial material;
    // Starts red so that the change to black is visible. The emissive colour, blending and opacity
    // set next are also unusual values, so an unwanted reset of them would be noticed.
    material.baseColor = Color::rgba(1, 0, 0, 1);
    material.emissiveColor = Color::rgba(0, 1, 0, 1);
    material.blending = Scene3DBlending::transparent;
    material.opacity = 0.5f;
    DeviceSceneGeometry::configureEmissiveScreenBase(material);
    EXPECT_EQ(material.baseColor, Color::black());
    EXPECT_EQ(material.metallic, 0);
    EXPECT_EQ(material.roughness, 1);
    EXPECT_FLOAT_EQ(material.emissiveIntensity, 1.4f);
    EXPECT_EQ(material.faceCulling, Scene3DFaceCulling::none);
    // From here on the values must be those set before the call.
    EXPECT_EQ(material.emissiveColor, Color::rgba(0, 1, 0, 1));
    EXPECT_EQ(material.blending, Scene3DBlending::transparent);
    EXPECT_EQ(material.opacity, 0.5f);
}
