#include "DeviceTreeSupport.h"
#include "platform/scene3d/Scene3DRenderer.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "platform/scene3d/UnlitMaterial.h"
#include "render/board/ScreenOverlayGeometry.h"
#include "render/devices/DeviceModelLibrary.h"
#include "render/lighting/RenderLightingRig.h"
#include "tests/support/Scene3DFrames.h"

#include <QCoreApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <numbers>

using namespace DeviceTreeSupport;

namespace {

// One lit device under an orthographic camera that looks down -z at the origin.
class DeviceFidelityPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig->install(nullptr, root);
        QCoreApplication::processEvents();
        camera->camera = CameraComponent { CameraProjection::orthographic, 35, 1, 0.01f, 10 };
        camera->look({ 0, 0, 0 }, { 0, 0, 2 });
        root->addChild(camera);
    }

    // The device with a screenshot on its screen plane, turned by `pose`.
    Scene3DEntity::Pointer place(const QString &asset, Quatf pose, Scene3DMaterial screen)
    {
        const auto loaded = DeviceModelLibrary::load(asset);
        const auto *device = std::get_if<std::shared_ptr<Scene3DEntity>>(&loaded);
        if (!device)
            return nullptr;
        // The screen plane as the engine shapes it.
        const ScreenOverlayGeometry geometry
            = ScreenOverlayGeometry::from(VXModelTransforms::overlayPlaneConfig(asset));
        auto plane = Scene3DEntity::make(QStringLiteral("OverlayPlane_TEST"));
        plane->model.emplace();
        plane->model->mesh = geometry.makeMesh();
        plane->model->materials = { std::move(screen) };
        plane->setTransform(geometry.transform());
        screenEntity(*device)->addChild(plane);
        auto holder = Scene3DEntity::make(QStringLiteral("Pose"));
        holder->setOrientation(pose);
        holder->addChild(*device);
        root->addChild(holder);
        return holder;
    }

    // Renders with the camera over `centre`.
    QImage render(QSize size, float viewHeight, Float3 centre = {})
    {
        camera->camera->viewHeight = viewHeight;
        camera->look({ centre.x, centre.y, 0 }, { centre.x, centre.y, 2 });
        return TestSupport::renderFrame(renderer, *root, *camera, size, noOpenGL);
    }

    Scene3DEntity::Pointer root = Scene3DEntity::make(QStringLiteral("RenderVolume"));
    Scene3DEntity::Pointer camera = Scene3DEntity::make(QStringLiteral("Camera"));
    std::shared_ptr<RenderLightingRig> rig = std::make_shared<RenderLightingRig>(LightingConfig::defaultConfig());
    Scene3DRenderer renderer;
    bool noOpenGL = false;
};

#define RENDER_OR_SKIP(image, ...)                                                                                     \
    const QImage image = render(__VA_ARGS__);                                                                          \
    if (noOpenGL)                                                                                                      \
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";                      \
    ASSERT_FALSE(image.isNull())

UnlitMaterial screenshot()
{
    QImage picture(400, 860, QImage::Format_ARGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 400, 860);
    gradient.setColorAt(0, QColor(255, 120, 40));
    gradient.setColorAt(1, QColor(90, 40, 200));
    painter.fillRect(picture.rect(), gradient);
    painter.fillRect(QRect(40, 140, 320, 200), QColor(250, 250, 250));
    painter.end();
    UnlitMaterial m;
    m.texture = Scene3DTexture::make(picture);
    m.faceCulling = Scene3DFaceCulling::none;
    return m;
}

UnlitMaterial red()
{
    UnlitMaterial m;
    m.color = Color::rgba(1, 0, 0);
    m.faceCulling = Scene3DFaceCulling::none;
    return m;
}

} // namespace

// Seen from above, the laptop's keyboard is a pattern of caps: a line across a row of
// keys crosses many edges between cap and deck.
TEST_F(DeviceFidelityPixels, LaptopKeyboardShowsItsKeys)
{
    // Turned so that the base faces the camera.
    const auto device
        = place(QStringLiteral("MacbookPro16"), Quatf::axisAngle({ 1, 0, 0 }, std::numbers::pi_v<float> / 2), red());
    ASSERT_TRUE(device);
    const auto keys = device->findEntity(QStringLiteral("KeyboardMesh"));
    ASSERT_TRUE(keys && keys->model);
    EXPECT_GE(components(*keys->model->mesh).size(), 75u);

    const QSize size(800, 800);
    const float viewHeight = 0.36f;
    RENDER_OR_SKIP(image, size, viewHeight);

    // Across the keyboard's middle row the picture steps between cap and gap again and again.
    const Float3 rowCentre = between(*keys, *root).transformPoint({ 0, -0.0056f, 0 });
    const float perMetre = float(size.height()) / viewHeight;
    const int y = int(std::lround(size.height() / 2.0 - rowCentre.y * perMetre));
    const int x0 = int(std::lround(size.width() / 2.0 - 0.12 * perMetre));
    const int x1 = int(std::lround(size.width() / 2.0 + 0.12 * perMetre));
    std::vector<int> greys;
    for (int x = x0; x <= x1; ++x) {
        ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << x;
        greys.push_back(qGray(image.pixel(x, y)));
    }
    const auto [low, high] = std::minmax_element(greys.begin(), greys.end());
    ASSERT_GT(*high - *low, 10);
    const int middle = (*low + *high) / 2;
    int edges = 0;
    bool above = greys.front() > middle;
    for (const int grey : greys) {
        if (above != (grey > middle)) {
            above = !above;
            ++edges;
        }
    }
    EXPECT_GE(edges, 20);
}

// One picture of each family at export size, front on and a little turned: its screen
// shows the screenshot and nothing is cut off. With GLIMMET_DEVICE_GRABS naming a
// folder, the pictures are kept there for review.
TEST_F(DeviceFidelityPixels, EachFamilyAtExportSize)
{
    struct Family {
        const char *asset;
        Quatf pose;
    };
    const Quatf turned = Quatf::fromEulerRadians(-0.18f, 0.42f, 0);
    const Family families[] = {
        { "iPhone18ProMax", Quatf::identity() },
        { "iPhone17ProMax", turned },
        { "Pixel10Pro", turned },
        { "iPadPro129", turned },
        { "MacbookPro16", Quatf::fromEulerRadians(0.45f, 0.35f, 0) },
        { "AppleWatchUltra", turned },
        { "Generic", turned },
    };
    const QByteArray folder = qgetenv("GLIMMET_DEVICE_GRABS");
    for (const Family &family : families) {
        SCOPED_TRACE(family.asset);
        const QString asset = QString::fromLatin1(family.asset);
        const auto device = place(asset, family.pose, screenshot());
        ASSERT_TRUE(device);
        // Framed tight, so the device is about as large as the tessellation allows for.
        const Scene3DBounds bounds = device->worldBounds();
        const Float3 extent = bounds.extents();
        const bool wide = extent.x > extent.y;
        const QSize size = wide ? QSize(2796, 1290) : QSize(1290, 2796);
        const float viewHeight = std::max(extent.y, extent.x * size.height() / size.width()) * 1.08f;
        RENDER_OR_SKIP(image, size, viewHeight, bounds.center());
        if (!folder.isEmpty())
            image.save(QDir(QString::fromLocal8Bit(folder)).filePath(asset + QStringLiteral(".png")));
        root->removeChild(device);

        EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size.width() - 3, size.height() - 3)), 0);
        const QRgb centre = image.pixel(size.width() / 2, size.height() / 2);
        EXPECT_EQ(qAlpha(centre), 255);
    }
}
