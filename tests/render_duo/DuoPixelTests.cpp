#include "DuoTestSupport.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DRenderer.h"
#include "render/lighting/RenderLightingRig.h"
#include "tests/support/Scene3DFrames.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <algorithm>

namespace {

// Two colours side by side, so a mirrored image shows.
QUrl halves(const QTemporaryDir &dir, const char *name, QColor left, QColor right)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 32, 64, left);
    painter.fillRect(32, 0, 32, 64, right);
    painter.end();
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path));
    return QUrl::fromLocalFile(path);
}

bool near(QRgb pixel, QColor colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 8 && std::abs(qGreen(pixel) - colour.green()) < 8
        && std::abs(qBlue(pixel) - colour.blue()) < 8 && qAlpha(pixel) == 255;
}

} // namespace

// The folded rig on the GPU: each display shows its own image the right way round,
// open and closed.
TEST(DuoPixels, DisplaysShowTheirImagesFlatAndClosed)
{
    VXDuoRuntime::resetTextureLoader();
    QTemporaryDir dir;
    auto runtime = DuoTest::makeRuntime();
    bool loaded = false;
    runtime->setScreenImages(halves(dir, "inner.png", Qt::red, Qt::yellow),
        halves(dir, "cover.png", Qt::green, Qt::blue), [&] { loaded = true; });
    // The screens are read on a worker thread.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return loaded; }));
    runtime->applyStyle(VXDeviceStyle::realistic, Color::white(), true);

    auto scene = Scene3DEntity::make("scene");
    scene->addChild(runtime->root());
    auto camera = Scene3DEntity::make("camera");
    camera->camera = CameraComponent {};
    scene->addChild(camera);
    Scene3DRenderer renderer;
    const auto render = [&]() -> QImage {
        const auto result = renderer.submit(*scene, *camera, QSize(120, 80));
        if (std::holds_alternative<Scene3DRenderError>(result))
            return {};
        return TestSupport::finishFrame(renderer, std::get<Scene3DRenderTicket>(result));
    };

    // Flat, from the front: the inner image across both halves.
    camera->look({ 0, 0, 0 }, { 0, 0, 0.4f });
    const QImage flat = render();
    if (renderer.contextError())
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    ASSERT_FALSE(flat.isNull());
    EXPECT_TRUE(near(flat.pixel(52, 40), Qt::red));
    EXPECT_TRUE(near(flat.pixel(68, 40), Qt::yellow));
    EXPECT_EQ(qAlpha(flat.pixel(2, 2)), 0);

    // Closed, from the cover's side: the cover image, upright and not mirrored.
    runtime->applyHingeAngle(0);
    const Float3 coverCentre { -0.3f, 0, 0.0526f };
    camera->look({ 0, 0, coverCentre.z }, coverCentre);
    const QImage closed = render();
    ASSERT_FALSE(closed.isNull());
    EXPECT_TRUE(near(closed.pixel(55, 40), Qt::green));
    EXPECT_TRUE(near(closed.pixel(65, 40), Qt::blue));
}

// Closed and seen from its cover, the foldable ends at its fold: the hinge folds with the
// halves instead of standing out beyond the fold as a bar of its own.
TEST(DuoPixels, ClosedNothingStandsOutBeyondTheFold)
{
    auto runtime = DuoTest::makeRuntime();
    runtime->applyStyle(VXDeviceStyle::realistic, Color::white(), true);
    ASSERT_TRUE(runtime->applyHingeAngle(0));
    auto scene = Scene3DEntity::make("scene");
    scene->addChild(runtime->root());
    auto camera = Scene3DEntity::make("camera");
    const QSize size(400, 300);
    const float viewHeight = 0.2f;
    camera->camera = CameraComponent { CameraProjection::orthographic, 35, viewHeight, 0.01f, 10 };
    // Looking along +x at the cover: the picture's x runs along the device's z, its y along y.
    const float centreZ = 0.0526f;
    camera->look({ 0, 0, centreZ }, { -0.4f, 0, centreZ });
    scene->addChild(camera);
    Scene3DRenderer renderer;
    const auto result = renderer.submit(*scene, *camera, size);
    if (renderer.contextError())
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    ASSERT_TRUE(std::holds_alternative<Scene3DRenderTicket>(result));
    const QImage closed = TestSupport::finishFrame(renderer, std::get<Scene3DRenderTicket>(result));
    ASSERT_FALSE(closed.isNull());
    const auto alphaAt = [&](float z) {
        const float perMetre = float(size.height()) / viewHeight;
        return qAlpha(closed.pixel(int(std::lround(size.width() / 2.0 + (z - centreZ) * perMetre)), size.height() / 2));
    };
    const float fold = VXDuoConfiguration::innerScreenPlane().positionOffset.z + 0.00016f;
    EXPECT_EQ(alphaAt(fold + 0.01f), 255) << "the folded halves";
    EXPECT_EQ(alphaAt(fold - 0.002f), 0) << "beyond the fold";
    EXPECT_EQ(alphaAt(fold - 0.004f), 0) << "beyond the fold";
}

namespace {

// Where a point of the flat rig's mesh lands in the picture of an orthographic camera
// looking down -z from in front of the origin.
struct FrontView {
    QSize size;
    float viewHeight;

    [[nodiscard]] QPoint pixel(Float3 world) const
    {
        const float perMetre = float(size.height()) / viewHeight;
        return { int(std::lround(size.width() / 2.0 + world.x * perMetre)),
            int(std::lround(size.height() / 2.0 - world.y * perMetre)) };
    }
};

// Mean position of the front-facing vertices of one material's triangles.
Float3 centreOfSlot(const Mesh3D &mesh, std::uint32_t slot)
{
    Float3 sum;
    int count = 0;
    for (const Mesh3DSubmesh &part : mesh.submeshes) {
        if (part.materialIndex != slot)
            continue;
        for (std::uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
            if (mesh.normals[mesh.indices[i]].z > 0.5f) {
                sum = sum + mesh.positions[mesh.indices[i]];
                ++count;
            }
        }
    }
    return count ? sum * (1.0f / float(count)) : Float3 {};
}

} // namespace

// Flat open and seen head-on, the foldable reads as a phone: rounded outer corners, the
// hinge showing between the halves at the top edge, and the inner camera's punch-hole
// over the screen, which the display-cutout choice hides.
TEST(DuoPixels, FlatOpenShowsRoundedCornersTheHingeAndThePunchHole)
{
    VXDuoRuntime::resetTextureLoader();
    QTemporaryDir dir;
    auto runtime = DuoTest::makeRuntime();
    bool loaded = false;
    runtime->setScreenImages(halves(dir, "inner.png", Qt::red, Qt::red), halves(dir, "cover.png", Qt::green, Qt::blue),
        [&] { loaded = true; });
    ASSERT_TRUE(TestSupport::spinUntil([&] { return loaded; }));

    auto scene = Scene3DEntity::make("scene");
    auto rig = std::make_shared<RenderLightingRig>(LightingConfig::defaultConfig());
    rig->install(nullptr, scene);
    QCoreApplication::processEvents();
    scene->addChild(runtime->root());
    const FrontView view { { 700, 500 }, 0.13f };
    auto camera = Scene3DEntity::make("camera");
    camera->camera = CameraComponent { CameraProjection::orthographic, 35, view.viewHeight, 0.01f, 10 };
    camera->look({ 0, 0, 0 }, { 0, 0, 0.4f });
    scene->addChild(camera);
    Scene3DRenderer renderer;
    const auto render = [&]() -> QImage {
        const auto result = renderer.submit(*scene, *camera, view.size);
        if (std::holds_alternative<Scene3DRenderError>(result))
            return {};
        return TestSupport::finishFrame(renderer, std::get<Scene3DRenderTicket>(result));
    };

    runtime->applyStyle(VXDeviceStyle::realistic, Color::white(), true);
    const QImage shown = render();
    if (renderer.contextError())
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    ASSERT_FALSE(shown.isNull());
    if (const QByteArray folder = qgetenv("GLIMMET_DEVICE_GRABS"); !folder.isEmpty())
        shown.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("iPhoneDuo.png")));

    const Mesh3D &mesh = *runtime->rig()->model->mesh;
    const Float4x4 toWorld = runtime->rig()->worldMatrix();
    const Scene3DBounds body = mesh.bounds();
    const auto at = [&](const QImage &image, Float3 local) {
        const QPoint p = view.pixel(toWorld.transformPoint(local));
        return image.pixel(p);
    };
    const float front = body.max.z;

    // The punch-hole is dark over the red screen; hidden, the screen shows through.
    const auto &names = runtime->materialNames();
    const auto black = std::find(names.begin(), names.end(), QStringLiteral("Camera_Cover_Black"));
    ASSERT_NE(black, names.end());
    const Float3 punch = centreOfSlot(mesh, std::uint32_t(black - names.begin()));
    ASSERT_GT(punch.z, 0.01f);
    EXPECT_LT(qRed(at(shown, punch)), 60);
    EXPECT_TRUE(near(at(shown, { punch.x, punch.y - 0.006f, punch.z }), Qt::red));
    runtime->applyStyle(VXDeviceStyle::realistic, Color::white(), false);
    const QImage hidden = render();
    EXPECT_TRUE(near(at(hidden, punch), Qt::red));

    // Rounded: the very corner of the body's box is background, its edges are not.
    const float inset = 0.0006f;
    EXPECT_EQ(qAlpha(at(shown, { body.min.x + inset, body.max.y - inset, front })), 0);
    EXPECT_EQ(qAlpha(at(shown, { body.max.x - inset, body.min.y + inset, front })), 0);
    EXPECT_EQ(qAlpha(at(shown, { body.min.x + inset, 0, front })), 255);
    EXPECT_EQ(qAlpha(at(shown, { 0.03f, body.max.y - inset, front })), 255);

    // The hinge: between the halves at the top edge the picture is neither background nor
    // the black bezel beside it.
    const float fold = VXDuoConfiguration::innerScreenPlane().positionOffset.x;
    const QRgb hinge = at(shown, { fold, body.max.y - 0.0009f, front });
    const QRgb bezel = at(shown, { fold + 0.008f, body.max.y - 0.0009f, front });
    EXPECT_EQ(qAlpha(hinge), 255);
    EXPECT_GT(std::abs(qGray(hinge) - qGray(bezel)), 12) << qGray(hinge) << " against " << qGray(bezel);
}
