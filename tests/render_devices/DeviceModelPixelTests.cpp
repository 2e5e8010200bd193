/*
 * Hangs a flat red plane on the screen of one built-in device model, renders the tree to a small
 * image and tests single pixels for red, dark or clear. The scene is put together by hand, with
 * the device and the camera under one root. A frame goes through submit, poll and readback in that
 * order, tied together by the ticket that submit returns.
 */
#include "DeviceTreeSupport.h"
#include "platform/scene3d/Scene3DRenderer.h"
#include "platform/scene3d/UnlitMaterial.h"
#include "render/devices/DeviceModelLibrary.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace DeviceTreeSupport;

// A phone seen head-on: its screenshot fills the screen, the camera island is drawn over
// it, and the background stays clear around the device.
TEST(DeviceModelPixels, ScreenshotFillsThePhoneScreenUnderItsCutout)
{
    auto result = DeviceModelLibrary::load(QStringLiteral("iPhone18ProMax"));
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<Scene3DEntity>>(result));
    auto device = std::get<std::shared_ptr<Scene3DEntity>>(result);
    const auto plane = attachScreenPlane(
        screenEntity(device), VXModelTransforms::overlayPlaneConfig(QStringLiteral("iPhone18ProMax")));
    UnlitMaterial red;
    red.color = Color::rgba(1, 0, 0);
    // attachScreenPlane scales the plane by -1 in x unless the config flips it, and a mirroring
    // scale reverses the winding of its triangles. With culling off the plane is drawn whichever
    // way they face.
    red.faceCulling = Scene3DFaceCulling::none;
    plane->model->materials = { red };

    auto root = Scene3DEntity::make(QStringLiteral("root"));
    root->addChild(device);
    auto camera = Scene3DEntity::make(QStringLiteral("camera"));
    camera->camera = CameraComponent {};
    camera->camera->fieldOfViewDegrees = 35;
    const float distance = 0.3f;
    camera->look({ 0, 0, 0 }, { 0, 0, distance });
    root->addChild(camera);

    const QSize size(120, 140);
    Scene3DRenderer renderer;
    const auto submitted = renderer.submit(*root, *camera, size);
    // Only a missing context skips the test; other errors fail it. Both macros return, so the
    // std::get below meets nothing but a ticket.
    if (const auto *error = std::get_if<Scene3DRenderError>(&submitted)) {
        if (*error == Scene3DRenderError::contextUnavailable)
            GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
        FAIL() << scene3DRenderErrorDescription(*error).toStdString();
    }
    const auto ticket = std::get<Scene3DRenderTicket>(submitted);
    for (int i = 0; i < 100 && renderer.poll(ticket, 100'000'000) == Scene3DFrameState::pending; ++i) { }
    const std::optional<QImage> image = renderer.readback(ticket);
    ASSERT_TRUE(image);

    // Scene metres at the screen's depth to pixels from the image centre.
    const float perMetre
        = size.height() / (2 * (distance - 0.0045f) * std::tan(17.5f * std::numbers::pi_v<float> / 180));
    // Image rows grow downwards, hence the minus for y. perMetre is about 751, so y = 0.0713 lies
    // some 54 pixels above the centre row 70, in row 16.
    auto pixel = [&](float x, float y) {
        return image->pixelColor(
            int(std::lround(size.width() / 2.0 + x * perMetre)), int(std::lround(size.height() / 2.0 - y * perMetre)));
    };
    auto isRed = [](const QColor &c) { return c.red() > 200 && c.green() < 40 && c.blue() < 40; };

    EXPECT_TRUE(isRed(pixel(0, 0)));
    EXPECT_TRUE(isRed(pixel(-0.034f, -0.074f))); // near the screen's lower left corner
    EXPECT_TRUE(isRed(pixel(0.034f, 0.06f)));
    const QColor island = pixel(0, 0.0713f);
    EXPECT_LT(island.red(), 60);
    EXPECT_EQ(pixel(-0.05f, 0).alpha(), 0); // beside the phone
    EXPECT_EQ(image->pixelColor(0, 0).alpha(), 0);
}
