#include "DuoTestSupport.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>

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
    QElapsedTimer waited;
    waited.start();
    while (!loaded && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(loaded);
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
        const auto ticket = std::get<Scene3DRenderTicket>(result);
        for (int i = 0; i < 100 && renderer.poll(ticket, 100'000'000) == Scene3DFrameState::pending; ++i) { }
        return renderer.readback(ticket).value_or(QImage());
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
