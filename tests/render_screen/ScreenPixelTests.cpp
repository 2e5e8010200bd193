/*
 * Renders one device's overlay plane with the real renderer and checks the pixels that come back.
 * The fixture's engine first makes the plane and puts the screenshot on it; the device and an
 * orthographic camera then go under one root, which passes through submit, poll and readback in
 * that order. Without a graphics context the test is skipped, not failed.
 */
#include "ScreenTestSupport.h"
#include "platform/scene3d/CameraComponent.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DRenderer.h"

using namespace ScreenTest;

using ScreenPixels = Fixture;

TEST_F(ScreenPixels, SolidScreenshotOnThePlaneShowsItsColour)
{
    auto model = addModel("iPhone17ProMax", writeImage("green.png", QColor(0, 200, 0)));
    auto device = Scene3DEntity::make("device");
    ASSERT_TRUE(run(engine->syncOverlayPlane(model, device, *board)));
    ASSERT_TRUE(run(engine->applyScreenTexture(model, *board)));

    auto root = Scene3DEntity::make("root");
    root->addChild(device);
    auto camera = Scene3DEntity::make("camera");
    camera->camera = CameraComponent {};
    camera->camera->projection = CameraProjection::orthographic;
    camera->camera->viewHeight = 0.2f;
    camera->look({ 0, 0, 0 }, { 0, 0, 0.3f });
    root->addChild(camera);

    Scene3DRenderer renderer;
    const auto submitted = renderer.submit(*root, *camera, QSize(96, 96));
    if (std::holds_alternative<Scene3DRenderError>(submitted))
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    const auto ticket = std::get<Scene3DRenderTicket>(submitted);
    // At most 100 polls, so a frame that stays pending cannot hang the test.
    for (int i = 0; i < 100 && renderer.poll(ticket, 100'000'000) == Scene3DFrameState::pending; ++i) { }
    const std::optional<QImage> image = renderer.readback(ticket);
    ASSERT_TRUE(image);
    const QRgb centre = image->pixel(48, 48);
    EXPECT_LE(qRed(centre), 2);
    EXPECT_NEAR(qGreen(centre), 200, 2);
    EXPECT_LE(qBlue(centre), 2);
    EXPECT_EQ(qAlpha(centre), 255);
    // The corner lies outside the plane, so the background must stay fully transparent.
    EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0);
}
