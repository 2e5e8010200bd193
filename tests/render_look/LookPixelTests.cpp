/*
 * Renders small lit scenes off screen and compares single pixels to check that device styles and
 * the studio light change what is seen. The fixture builds one root holding a camera and the
 * lighting rig, and each test adds meshes under that root before it renders. Pixel positions are
 * worked out from the camera's distance and angle, so moving the camera or resizing a mesh can put
 * a sample on the wrong surface. Without an OpenGL 3.3 context the tests skip instead of failing.
 */
#include "model/devices/VXDeviceStyle.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DRenderer.h"
#include "render/core/LightingAndMaterials.h"
#include "render/core/RenderEngineCore.h"
#include "render/lighting/RenderLightingRig.h"
#include "tests/support/Scene3DFrames.h"

#include <QCoreApplication>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr int side = 96;

// A lit scene: a render volume with the rig's studio light and a camera 0.5 in front.
class LookScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The 40 is the full viewing angle in degrees. The light test takes half of it, 20, to
        // turn scene positions into pixels, so change both together.
        camera->camera = CameraComponent { CameraProjection::perspective, 40, 2, 0.01f, 10 };
        camera->look({ 0, 0, 0 }, { 0, 0, 0.5f });
        root->addChild(camera);
        rig->install(nullptr, root);
        // The events must run between installing the rig and checking it, since part of the
        // lighting arrives from a queued task.
        QCoreApplication::processEvents();
        ASSERT_TRUE(rig->lightingRoot());
    }

    Scene3DEntity::Pointer add(const QString &name, std::shared_ptr<const Mesh3D> mesh, Scene3DMaterial material,
        const Scene3DEntity::Pointer &parent = {})
    {
        auto e = Scene3DEntity::make(name);
        e->model.emplace();
        e->model->mesh = std::move(mesh);
        e->model->materials = { std::move(material) };
        (parent ? parent : root)->addChild(e);
        return e;
    }

    // Renders, or notes that this machine has no OpenGL 3.3 (then the test skips).
    QImage render() { return TestSupport::renderFrame(renderer, *root, *camera, { side, side }, noOpenGL); }

    Scene3DEntity::Pointer root = Scene3DEntity::make(QStringLiteral("RenderVolume"));
    Scene3DEntity::Pointer camera = Scene3DEntity::make(QStringLiteral("Camera"));
    std::shared_ptr<RenderLightingRig> rig = std::make_shared<RenderLightingRig>(LightingConfig::defaultConfig());
    Scene3DRenderer renderer;
    bool noOpenGL = false;
};

// Declares the image under the given name, so each use in one test needs its own name. The skip
// and the assertion both return from the enclosing function, so this belongs directly in a test
// body.
#define RENDER_OR_SKIP(image)                                                                                          \
    const QImage image = render();                                                                                     \
    if (noOpenGL)                                                                                                      \
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";                      \
    ASSERT_FALSE(image.isNull())

// Sums the four channel differences, so the result runs from 0 to 1020. Two opaque greys of 50 and
// 90 are 120 apart.
int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
        + std::abs(qAlpha(a) - qAlpha(b));
}

double brightness(QRgb c)
{
    return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c);
}

} // namespace

TEST_F(LookScene, ClayAndUIOnlyLookClearlyUnlikeRealistic)
{
    PhysicallyBasedMaterial caseBlack;
    caseBlack.name = QStringLiteral("Case_Black");
    caseBlack.baseColor = Color::rgba(0.12, 0.12, 0.14);
    caseBlack.metallic = 0.9f;
    caseBlack.roughness = 0.35f;
    auto device = add(QStringLiteral("Device"), Mesh3D::makeBox({ 0.16f, 0.24f, 0.02f }), caseBlack);
    UnlitMaterial screenMaterial;
    screenMaterial.color = Color::rgba(0, 0.8, 0);
    auto screen = add(QStringLiteral("Screen"), Mesh3D::makePlane(0.08f, 0.12f), screenMaterial, device);
    // Half of the box's 0.02 depth is 0.01, so 0.011 puts the screen 0.001 in front of the body
    // and keeps the two from sharing a plane.
    screen->setPosition({ 0, 0, 0.011f });
    rig->addIBLReceivers(*device);

    // About 0.182 of the scene fits in 48 pixels, so the screen's half height of 0.06 ends near 16
    // pixels and the body's 0.12 near 32. An offset of 30 falls between them.
    const QPoint body(side / 2, side / 2 + 30); // on the body below the screen
    const QPoint centre(side / 2, side / 2);

    RENDER_OR_SKIP(realistic);
    ASSERT_EQ(qAlpha(realistic.pixel(body)), 255);

    LightingAndMaterials::applyDeviceStyleMaterials(
        VXDeviceStyle::clay, *device, Color::rgba(0.9, 0.9, 0.9), { screen->id() }, true);
    RENDER_OR_SKIP(clay);
    EXPECT_GT(distance(clay.pixel(body), realistic.pixel(body)), 120);
    EXPECT_GT(brightness(clay.pixel(body)), brightness(realistic.pixel(body)));
    EXPECT_EQ(clay.pixel(centre), realistic.pixel(centre)) << "the screen keeps its own material";

    LightingAndMaterials::applyDeviceStyleMaterials(
        VXDeviceStyle::uiOnly, *device, Color::rgba(0.9, 0.9, 0.9), { screen->id() }, true);
    RENDER_OR_SKIP(uiOnly);
    EXPECT_EQ(qAlpha(uiOnly.pixel(body)), 0) << "the body is invisible";
    EXPECT_EQ(uiOnly.pixel(centre), realistic.pixel(centre)) << "only the screen shows";
}

TEST_F(LookScene, TheStudioLightsSurfacesFacingUpAndRightMoreThanThoseFacingDownAndLeft)
{
    PhysicallyBasedMaterial matte;
    matte.roughness = 1;
    matte.specular = 0;
    auto facing = [&](float x, Float3 normal) {
        auto plane = add(QStringLiteral("Plane"), Mesh3D::makePlane(0.06f, 0.06f), matte);
        plane->setPosition({ x, 0, 0 });
        const Float3 z { 0, 0, 1 };
        const Float3 n = normal * (1 / normal.length());
        // Turns the plane's +z normal onto n around their cross product. The wanted normal must
        // not be parallel to z, as the axis would then have length zero and the division would
        // fail.
        const Float3 axis = z.cross(n);
        plane->setOrientation(Quatf::axisAngle(axis * (1 / axis.length()), std::acos(z.dot(n))));
        rig->addIBLReceivers(*plane);
    };
    facing(-0.08f, { -0.6f, -0.6f, 1 });
    facing(0.08f, { 0.6f, 0.6f, 1 });

    RENDER_OR_SKIP(image);
    // 0.08 / (0.5 * tan 20°) is about 0.44 of the half width, and 0.44 * 48 rounds to 21, so the
    // samples sit in columns 27 and 69.
    const int offset = int(std::lround(0.08 / (0.5 * std::tan(20 * M_PI / 180)) * side / 2));
    const QRgb left = image.pixel(side / 2 - offset, side / 2);
    const QRgb right = image.pixel(side / 2 + offset, side / 2);
    ASSERT_EQ(qAlpha(left), 255);
    ASSERT_EQ(qAlpha(right), 255);
    EXPECT_GT(brightness(right), 1.3 * brightness(left));
}
