/*
 * Draws small scenes through a Scene3DRenderer and judges the pixels, frame states, counters and
 * kept memory that come back. A test builds a scene of a root and a camera, submits it or a draw
 * list made from it, polls the ticket until the frame is done and then reads the picture, which
 * releases the ticket. Fixture tests share one renderer between their own frames, so targets,
 * textures and buffers left by an earlier frame are part of what a later one is checked against.
 * Where no OpenGL context can be made, the submit reports that as an error and the test skips. Two
 * further tests inject a context factory that returns null, so they need no display.
 */
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DDrawList.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DEnvironmentMap.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"
#include "platform/scene3d/Scene3DRenderer.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/Scene3DFrames.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <sched.h>
#include <string_view>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The camera stands at z = 3 and looks at the origin, so models near z = 0 are in view and one at
// z = 6 is behind it. Both entities are public because tests change the projection and add lights
// or groups of their own directly.
struct RendererScene {
    Scene3DEntity::Pointer root = Scene3DEntity::make("root");
    Scene3DEntity::Pointer camera = Scene3DEntity::make("camera");

    RendererScene()
    {
        // This component is what makes the entity usable as a camera: a submit that names an
        // entity without one, such as the root, ends in noCamera.
        camera->camera = CameraComponent {};
        camera->look({ 0, 0, 0 }, { 0, 0, 3 });
        root->addChild(camera);
    }

    // Hangs a new entity with one mesh and one material under the root and returns it, so that a
    // test can move, turn, hide or pose it between frames. The newest model is the root's last
    // child until something else is added, which FramesArePolledAndReadOnce relies on to find its
    // plane.
    Scene3DEntity::Pointer add(const std::shared_ptr<const Mesh3D> &mesh, Scene3DMaterial material)
    {
        auto entity = Scene3DEntity::make("model");
        entity->model.emplace();
        entity->model->mesh = mesh;
        entity->model->materials = { std::move(material) };
        root->addChild(entity);
        return entity;
    }
};

// GoogleTest builds a new fixture for each test, so the renderer and the flag start fresh and
// nothing drawn in one test can reach the next. Within one test the renderer is the same for every
// frame.
class Scene3DRendererTest : public ::testing::Test
{
protected:
    // Renders, or skips the test where this machine has no OpenGL (no display server).
    QImage render(const RendererScene &scene, QSize size)
    {
        // A failed submit gives a null picture whatever the error. A missing context just raises
        // the flag, since GTEST_SKIP leaves the function it stands in and can't be used in one
        // that returns a picture. Other errors are recorded as failures here, where their
        // description is at hand.
        const auto result = renderer.submit(*scene.root, *scene.camera, size);
        if (const auto *error = std::get_if<Scene3DRenderError>(&result)) {
            if (*error == Scene3DRenderError::contextUnavailable)
                skipped = true;
            else
                ADD_FAILURE() << scene3DRenderErrorDescription(*error).toStdString();
            return {};
        }
        return TestSupport::finishFrame(renderer, std::get<Scene3DRenderTicket>(result));
    }

    Scene3DRenderer renderer;
    // Raised by render, and by the lambdas of tests that submit draw lists themselves. It has to
    // be looked at before the picture is: a null picture with the flag raised means a skip,
    // without it a failure.
    bool skipped = false;
};

// Declares the picture in the caller's own scope and may return from the caller, so it belongs
// directly in a test body and needs a new name for each use in one scope. The flag is tested
// before the null check, or a machine without OpenGL would fail instead of skipping.
#define RENDER_OR_SKIP(image, scene, size)                                                                             \
    const QImage image = render(scene, size);                                                                          \
    if (skipped)                                                                                                       \
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";                      \
    ASSERT_FALSE(image.isNull())

// Pixels that differ, or -1 for pictures of other sizes or formats.
qsizetype differingPixels(const QImage &a, const QImage &b)
{
    // The result -1 keeps a comparison with 0 from passing for pictures that can't be compared
    // pixel by pixel. Two null pictures have the same size and format and so give 0, which is why
    // callers make sure beforehand that one side is not null.
    if (a.size() != b.size() || a.format() != b.format())
        return -1;
    qsizetype count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

UnlitMaterial unlit(Color color)
{
    UnlitMaterial m;
    m.color = color;
    return m;
}

} // namespace

// During an export the software rasteriser's threads keep every core busy; their
// wake-ups yield to the main thread, but they keep its share of a machine other programs
// also keep busy.
TEST_F(Scene3DRendererTest, TheSoftwareRasterisersThreadsYieldToTheMainThreadOnlyOnWaking)
{
    // Something to draw: a frame with nothing in it never reaches the rasterisers. Once a
    // frame has been drawn and read, every rasteriser has run and carries its name.
    RendererScene scene;
    scene.add(Mesh3D::makePlane(1, 1), unlit(Color::rgba(1, 0, 0)));
    RENDER_OR_SKIP(image, scene, QSize(64, 48));
    // On Linux the process id is also the thread id of the main thread, and getpriority with
    // PRIO_PROCESS takes a thread id. The two calls in this test therefore compare single threads
    // and not whole processes.
    const int mainNice = getpriority(PRIO_PROCESS, id_t(getpid()));
    int rasterisers = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        // A thread may end between the listing and the open, so a name that can't be read is
        // passed over. The name is matched by its start because the kernel ends it with a line
        // break and the rasterisers' names may carry a suffix.
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("llvmpipe"))
            continue;
        ++rasterisers;
        EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(tid.toInt())), mainNice) << "thread " << tid.toStdString();
        EXPECT_EQ(sched_getscheduler(tid.toInt()), SCHED_BATCH) << "thread " << tid.toStdString();
    }
    // With no rasteriser found the loop has checked nothing, so the test skips instead of passing
    // on no evidence.
    if (rasterisers == 0)
        GTEST_SKIP() << "OpenGL is not Mesa's llvmpipe here";
}

TEST_F(Scene3DRendererTest, UnlitPlaneFacingTheCameraFillsTheCentreAndLeavesCornersClear)
{
    RendererScene scene;
    scene.add(Mesh3D::makePlane(1, 1), unlit(Color::rgba(1, 0, 0)));
    RENDER_OR_SKIP(image, scene, QSize(64, 48));

    EXPECT_EQ(image.size(), QSize(64, 48));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    // The middle of the 64 by 48 frame lies on the camera's axis and so on the plane; the four
    // corners lie outside it and must keep alpha 0, as nothing is drawn there.
    EXPECT_EQ(image.pixel(32, 24), qRgba(255, 0, 0, 255));
    for (const QPoint corner : { QPoint(0, 0), QPoint(63, 0), QPoint(0, 47), QPoint(63, 47) })
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
}

TEST_F(Scene3DRendererTest, TexturedPlaneKeepsTheImageUpright)
{
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgb(0, 0, 255)); // top row blue
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    picture.setPixel(0, 1, qRgb(0, 255, 0)); // bottom row green
    picture.setPixel(1, 1, qRgb(0, 255, 0));
    RendererScene scene;
    UnlitMaterial material;
    material.texture = Scene3DTexture::make(picture);
    scene.add(Mesh3D::makePlane(2, 2), material);
    // An orthographic view 2 high shows exactly the 2 by 2 plane in a square frame, so the 32
    // pixel rows map straight onto the picture's two texel rows, 16 pixels to each.
    scene.camera->camera->projection = CameraProjection::orthographic;
    scene.camera->camera->viewHeight = 2;
    RENDER_OR_SKIP(image, scene, QSize(32, 32));

    // The texel rows have their centres at heights 8 and 24. Rows 4 and 27 lie beyond them towards
    // the frame's edges, where the colour of the nearer texel row prevails, and the bounds 200 and
    // 60 leave room for filtering. A picture drawn upside down would swap blue and green.
    const QRgb top = image.pixel(16, 4), bottom = image.pixel(16, 27);
    EXPECT_GT(qBlue(top), 200);
    EXPECT_LT(qGreen(top), 60);
    EXPECT_GT(qGreen(bottom), 200);
    EXPECT_LT(qBlue(bottom), 60);
}

TEST_F(Scene3DRendererTest, ReleasingSpareMemoryFreesTheGpuCopiesOfTexturesNothingDrawsAndDrawsOnAfterwards)
{
    RendererScene scene;
    UnlitMaterial material;
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    material.texture = Scene3DTexture::make(picture);
    auto textured = scene.add(Mesh3D::makePlane(2, 2), material);
    scene.camera->camera->projection = CameraProjection::orthographic;
    scene.camera->camera->viewHeight = 2;
    {
        RENDER_OR_SKIP(image, scene, QSize(16, 16));
        EXPECT_EQ(renderer.gpuTextureCount(), 1u);
    }
    // The board showing the texture has gone; no frame follows.
    textured->removeFromParent();
    // The entity's material and the local one both refer to the texture. Both references have to
    // go before the memory is released, or the texture would still have a user and the count of 0
    // below would not be a fair demand.
    textured.reset();
    material = {};
    renderer.releaseSpareMemory();
    EXPECT_EQ(renderer.gpuTextureCount(), 0u);

    // Drawing again proves that the release took just what was spare: the renderer must still
    // have, or be able to make again, what a new frame needs.
    scene.add(Mesh3D::makePlane(2, 2), unlit(Color::rgba(0, 0, 1)));
    RENDER_OR_SKIP(after, scene, QSize(16, 16));
    EXPECT_EQ(after.pixel(8, 8), qRgba(0, 0, 255, 255));
}

// A frame with nothing in it is not drawn: its picture must be the one drawing it gives,
// here a frame whose only plane lies behind the camera, to the bit, whatever picture it
// is read into.
TEST_F(Scene3DRendererTest, AFrameWithNothingInItIsThePictureDrawingItWouldGive)
{
    RendererScene scene;
    const auto plane = scene.add(Mesh3D::makePlane(1, 1), unlit(Color::rgba(1, 0, 0)));
    plane->setPosition({ 0, 0, 6 });
    enum class Into { nothing, samePictureInUse, otherSize };
    const struct {
        QSize size;
        Into into;
    } cases[] = {
        { QSize(1, 1), Into::nothing },
        { QSize(64, 48), Into::samePictureInUse },
        { QSize(37, 5), Into::otherSize },
        { QSize(603, 1311), Into::samePictureInUse },
    };
    // Each turn leaves the plane at the origin and enabled, so the next one has to put it back
    // behind the camera first. The sizes run from a single pixel to a tall board, and the last
    // case repeats the picture in use at a larger size.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " into " << int(c.into));
        plane->setPosition({ 0, 0, 6 });
        plane->setEnabled(true);
        // The plane behind the camera still counts as an item, so this frame really goes through
        // drawing and comes out clear. Were the list empty, the test would compare the undrawn
        // frame with another undrawn one.
        ASSERT_EQ(
            std::get<Scene3DDrawList>(Scene3DDrawList::build(*scene.root, *scene.camera, c.size)).items.size(), 1u);
        RENDER_OR_SKIP(drawn, scene, c.size);

        plane->setEnabled(false);
        ASSERT_TRUE(
            std::get<Scene3DDrawList>(Scene3DDrawList::build(*scene.root, *scene.camera, c.size)).items.empty());
        QImage into;
        // White pixels make any leftover visible: if the readback failed to replace or clear the
        // picture, the comparison with the drawn frame would fail. For Into::nothing the picture
        // stays null and the readback has to supply one.
        if (c.into == Into::samePictureInUse) {
            into = QImage(c.size, QImage::Format_ARGB32_Premultiplied);
            into.fill(Qt::white);
        } else if (c.into == Into::otherSize) {
            into = QImage(QSize(3, 3), QImage::Format_ARGB32_Premultiplied);
            into.fill(Qt::white);
        }
        const auto result = renderer.submit(*scene.root, *scene.camera, c.size);
        ASSERT_TRUE(std::holds_alternative<Scene3DRenderTicket>(result));
        const auto ticket = std::get<Scene3DRenderTicket>(result);
        // One poll is enough here. Nothing was given to the GPU, so there is nothing to wait for
        // and the frame is complete as soon as it is submitted.
        EXPECT_EQ(renderer.poll(ticket), Scene3DFrameState::complete);
        ASSERT_TRUE(renderer.readback(ticket, into));
        EXPECT_EQ(into.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(into, drawn);
        EXPECT_EQ(into.pixel(0, 0), 0u);
        EXPECT_EQ(into.pixel(c.size.width() - 1, c.size.height() - 1), 0u);
        EXPECT_TRUE(Scene3DPictureBuffers::isBlank(into)) << "every empty frame reads the one blank of its size";
        EXPECT_EQ(renderer.poll(ticket), Scene3DFrameState::unknown) << "a read frame is released";

        // The next frame drawn into that picture has pixels of its own; the blank stays clear.
        plane->setEnabled(true);
        plane->setPosition({ 0, 0, 0 });
        RENDER_OR_SKIP(again, scene, c.size);
        const auto next = renderer.submit(*scene.root, *scene.camera, c.size);
        ASSERT_TRUE(std::holds_alternative<Scene3DRenderTicket>(next));
        const auto nextTicket = std::get<Scene3DRenderTicket>(next);
        // At most 100 polls, so a frame that stays pending ends the loop instead of hanging the
        // suite; the readback after it then judges the result.
        for (int i = 0; i < 100 && renderer.poll(nextTicket, 100'000'000) == Scene3DFrameState::pending; ++i) { }
        ASSERT_TRUE(renderer.readback(nextTicket, into));
        EXPECT_EQ(into, again);
        // In a 1 by 1 frame the single pixel is centre and corner at once, so the plane can't be
        // expected to cover it fully. The larger cases have a pixel in the middle that it does
        // cover.
        if (c.size.width() > 1) {
            EXPECT_EQ(qAlpha(into.pixel(c.size.width() / 2, c.size.height() / 2)), 255);
        }
        EXPECT_FALSE(Scene3DPictureBuffers::isBlank(into));
        QImage clear(c.size, QImage::Format_ARGB32_Premultiplied);
        clear.fill(0);
        // The picture just drawn into had been the shared blank. Had the frame been written into
        // those pixels instead of its own, each later empty frame of this size would show the
        // plane.
        EXPECT_EQ(Scene3DPictureBuffers::blank(c.size), clear);
    }
}

TEST_F(Scene3DRendererTest, OrthographicViewHeightIsTheVisibleHeight)
{
    RendererScene scene;
    scene.add(Mesh3D::makePlane(1, 1), unlit(Color::white()));
    scene.camera->camera->projection = CameraProjection::orthographic;
    scene.camera->camera->viewHeight = 2; // the unit plane covers the middle half
    RENDER_OR_SKIP(image, scene, QSize(40, 40));

    // A height of 2 over 40 pixels gives 20 pixels a unit, so the unit plane spans pixels 10 to 30
    // both ways. Pixels 20 and 12 are inside it, 7 and 33 outside. If the height were taken as
    // half the view, the plane would span 15 to 25 and pixel 12 would be clear.
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 255);
    EXPECT_EQ(qAlpha(image.pixel(12, 20)), 255);
    EXPECT_EQ(qAlpha(image.pixel(7, 20)), 0);
    EXPECT_EQ(qAlpha(image.pixel(20, 33)), 0);
}

TEST_F(Scene3DRendererTest, PhysicallyBasedBoxIsShadedUnevenly)
{
    RendererScene scene;
    PhysicallyBasedMaterial grey;
    grey.baseColor = Color::rgba(0.7, 0.7, 0.7);
    grey.roughness = 0.6f;
    auto box = scene.add(Mesh3D::makeBox({ 1, 1, 1 }), grey);
    box->setOrientation(Quatf::fromEulerRadians(0.5f, 0.7f, 0));
    RENDER_OR_SKIP(image, scene, QSize(96, 96));

    // The extremes start the wrong way round, so a frame without one opaque pixel leaves a spread
    // of 0 - 255 = -255 and fails the last check too, instead of passing it by accident.
    int lit = 0, minLuma = 255, maxLuma = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Pixels that are not opaque mix the box's edge with the clear background, which would
            // darken the minimum and fake a spread between faces, so they are left out.
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 255)
                continue;
            ++lit;
            minLuma = std::min(minLuma, qGray(p));
            maxLuma = std::max(maxLuma, qGray(p));
        }
    EXPECT_GT(lit, 500);
    EXPECT_GT(maxLuma, 20) << "the box is lit";
    EXPECT_GT(maxLuma - minLuma, 30) << "faces turned differently to the light differ";
}

TEST_F(Scene3DRendererTest, DisabledEntitiesAndTransparentMaterialsBlend)
{
    RendererScene scene;
    // The hidden plane is blue, larger than the green one and at the same depth, so any blue at
    // the centre means that a disabled entity was drawn.
    auto hidden = scene.add(Mesh3D::makePlane(2, 2), unlit(Color::rgba(0, 0, 1)));
    hidden->setEnabled(false);
    UnlitMaterial halfGreen = unlit(Color::rgba(0, 1, 0));
    halfGreen.blending = Scene3DBlending::transparent;
    halfGreen.opacity = 0.5f;
    scene.add(Mesh3D::makePlane(1, 1), halfGreen);
    RENDER_OR_SKIP(image, scene, QSize(32, 32));

    // Half of 255 is 127.5, so alpha comes to about 128 and the margin of 2 takes up rounding.
    // Green is about 128 as well and not 255, because the picture holds colours already multiplied
    // by their alpha.
    const QRgb centre = image.pixel(16, 16);
    EXPECT_NEAR(qAlpha(centre), 128, 2);
    EXPECT_NEAR(qGreen(centre), 128, 2) << "premultiplied";
    EXPECT_EQ(qBlue(centre), 0);
}

TEST_F(Scene3DRendererTest, FramesArePolledAndReadOnce)
{
    RendererScene scene;
    scene.add(Mesh3D::makePlane(1, 1), unlit(Color::white()));
    const auto first = renderer.submit(*scene.root, *scene.camera, QSize(8, 8));
    if (std::holds_alternative<Scene3DRenderError>(first))
        GTEST_SKIP() << "no OpenGL 3.3 context here";
    // Three frames are in flight before the first is read. They differ in size or content, so a
    // ticket that led to another frame's picture would show in the checks below.
    const auto second = renderer.submit(*scene.root, *scene.camera, QSize(20, 10));
    ASSERT_TRUE(std::holds_alternative<Scene3DRenderTicket>(second));
    const auto a = std::get<Scene3DRenderTicket>(first), b = std::get<Scene3DRenderTicket>(second);
    EXPECT_NE(a, b);

    // Back to the first size, whose render target is reused, with the plane gone.
    scene.root->children().back()->setEnabled(false);
    const auto third = renderer.submit(*scene.root, *scene.camera, QSize(8, 8));
    ASSERT_TRUE(std::holds_alternative<Scene3DRenderTicket>(third));
    const auto c = std::get<Scene3DRenderTicket>(third);

    // Read out of the order of submission: the tickets must work independently of each other. The
    // first frame still shows the plane that was disabled after its submit, so later changes to
    // the scene don't reach a frame already submitted.
    EXPECT_EQ(TestSupport::finishFrame(renderer, b).size(), QSize(20, 10));
    const QImage firstImage = TestSupport::finishFrame(renderer, a);
    EXPECT_EQ(firstImage.size(), QSize(8, 8));
    EXPECT_EQ(qAlpha(firstImage.pixel(4, 4)), 255);
    const QImage thirdImage = TestSupport::finishFrame(renderer, c);
    EXPECT_EQ(thirdImage.size(), QSize(8, 8));
    EXPECT_EQ(qAlpha(thirdImage.pixel(4, 4)), 0) << "a reused target starts clear";
    // A ticket is good for one read. Afterwards the renderer no longer knows it, and a second read
    // gives an empty optional instead of an old picture.
    EXPECT_EQ(renderer.poll(a), Scene3DFrameState::unknown);
    EXPECT_FALSE(renderer.readback(a).has_value());
}

TEST_F(Scene3DRendererTest, ArgumentErrorsAreTyped)
{
    RendererScene scene;
    // This test has no skip, so the argument errors are expected even on a machine without OpenGL:
    // the arguments have to be judged before a context is needed. The size is valid here, which
    // leaves the missing camera as the one reason to refuse.
    auto result = renderer.submit(*scene.root, *scene.root, QSize(8, 8));
    EXPECT_EQ(std::get<Scene3DRenderError>(result), Scene3DRenderError::noCamera);
    // Zero in either direction alone is refused, as well as negative sizes. Should a submit be
    // accepted after all, std::get throws on the ticket it finds and the test fails.
    for (const QSize size : { QSize(0, 8), QSize(8, 0), QSize(-1, -1) }) {
        result = renderer.submit(*scene.root, *scene.camera, size);
        EXPECT_EQ(std::get<Scene3DRenderError>(result), Scene3DRenderError::invalidSize);
    }
}

TEST(Scene3DRendererWithoutContext, ReportsTheTypedErrorAndKeepsRunning)
{
    int attempts = 0;
    // The factory stands in for a driver that gives no context, by returning null, and counts how
    // often it is asked.
    Scene3DRenderer renderer([&] {
        ++attempts;
        return std::unique_ptr<QOpenGLContext>();
    });
    RendererScene scene;
    scene.add(Mesh3D::makePlane(1, 1), unlit(Color::white()));
    // The first submit learns that there is no context and the next two get the remembered error.
    // Trying again each time would raise the count to 3 and repeat a costly failure for each
    // frame.
    for (int i = 0; i < 3; ++i) {
        const auto result = renderer.submit(*scene.root, *scene.camera, QSize(8, 8));
        ASSERT_TRUE(std::holds_alternative<Scene3DRenderError>(result));
        EXPECT_EQ(std::get<Scene3DRenderError>(result), Scene3DRenderError::contextUnavailable);
    }
    EXPECT_EQ(attempts, 1) << "the context is tried once";
    EXPECT_EQ(renderer.contextError(), Scene3DRenderError::contextUnavailable);
    EXPECT_FALSE(scene3DRenderErrorDescription(Scene3DRenderError::contextUnavailable).isEmpty());
    // No submit succeeded, so no ticket was ever handed out; a made-up one has to be reported as
    // unknown rather than pending, or a caller would wait for it forever.
    EXPECT_EQ(renderer.poll(Scene3DRenderTicket { 1 }), Scene3DFrameState::unknown);
}

// A renderer on another thread and one on the caller's (a document engine's render thread
// beside a pixel test's probe) make their contexts one after the other. Qt's offscreen
// platform, which the suite draws through, opens its display connection with the first
// context and without a lock: two made at once each open one, and the later closes the
// one the other still draws through.
TEST(Scene3DRendererWithoutContext, TwoRenderersNeverMakeTheirContextsAtOnce)
{
    std::atomic<int> making = 0;
    std::atomic<int> mostAtOnce = 0;
    // Unguarded and touched before any atomic, so ThreadSanitizer reports two makers that
    // no lock orders, whichever comes first.
    std::vector<std::thread::id> makers;
    const auto factory = [&] {
        // The two makers run on different threads, and the order between their entries comes
        // entirely from whatever keeps the renderers apart. A lock added here would supply that
        // order itself and hide its absence from the thread checker.
        makers.push_back(std::this_thread::get_id());
        const int now = ++making;
        // Raises the maximum to this maker's count without losing a higher one: a failed exchange
        // reloads the stored value and the loop ends once that is no smaller. With the makers
        // apart, each counts 1 and the maximum stays 1; a second one arriving inside would count 2
        // and move it from 1 to 2.
        for (int most = mostAtOnce; most < now && !mostAtOnce.compare_exchange_weak(most, now);) { }
        // The other maker's turn, were it not held back: a wait for what must not happen.
        const QDeadlineTimer overlap(200);
        // Each maker stays inside for up to 200 ms to give the other time to arrive. When they are
        // kept apart both waits run out, so a passing test takes about 400 ms; an overlap ends the
        // wait early.
        while (making < 2 && !overlap.hasExpired())
            std::this_thread::yield();
        --making;
        return std::unique_ptr<QOpenGLContext>();
    };
    // Each thread builds, uses and destroys its own scene and renderer, so the factory and its
    // counters are the one thing the two have in common.
    const auto submit = [&] {
        RendererScene scene;
        scene.add(Mesh3D::makePlane(1, 1), unlit(Color::white()));
        Scene3DRenderer renderer(factory);
        const auto result = renderer.submit(*scene.root, *scene.camera, QSize(8, 8));
        EXPECT_EQ(std::get<Scene3DRenderError>(result), Scene3DRenderError::contextUnavailable);
    };
    std::thread elsewhere(submit);
    submit();
    // Joining has to come before the checks: it orders the other thread's writes before the reads
    // of the unguarded vector, and the lambdas refer to locals that must outlive that thread.
    elsewhere.join();
    EXPECT_EQ(mostAtOnce.load(), 1) << "the second context is made once the first is";
    // Asserted rather than expected, because front and back below need entries. Two entries from
    // different threads show that both renderers really asked for a context.
    ASSERT_EQ(makers.size(), 2U);
    EXPECT_NE(makers.front(), makers.back());
}

TEST_F(Scene3DRendererTest, SkinnedVerticesFollowTheirJoints)
{
    // A plane whose left half is bound to "Root" and right half to "Root/Right".
    auto mesh = std::make_shared<Mesh3D>(*Mesh3D::makePlane(1, 1));
    Mesh3DSkin skin;
    skin.jointNames = { "Root", "Root/Right" };
    skin.inverseBindMatrices = { Float4x4::identity(), Float4x4::identity() };
    for (const Float3 p : mesh->positions) {
        // Indices and weights are kept one entry to a vertex, in the order of the positions. Each
        // vertex follows one joint with its full weight; the other three slots have weight 0, so
        // the index 0 in them has no effect.
        skin.jointIndices.push_back({ std::uint8_t(p.x > 0 ? 1 : 0), 0, 0, 0 });
        skin.jointWeights.push_back({ 1, 0, 0, 0 });
    }
    mesh->skin = skin;
    RendererScene scene;
    auto entity = scene.add(mesh, unlit(Color::white()));
    scene.camera->camera->projection = CameraProjection::orthographic;
    scene.camera->camera->viewHeight = 2;

    RENDER_OR_SKIP(bindPose, scene, QSize(40, 40));
    EXPECT_EQ(qAlpha(bindPose.pixel(33, 20)), 0) << "nothing past the plane's right edge in the bind pose";

    Scene3DTransform stretched;
    stretched.translation = { 0.5f, 0, 0 };
    // The transforms stand in the order of the joint names, so the second one moves "Root/Right".
    // At 20 pixels a unit the plane spans pixels 10 to 30; moving the right half by 0.5 shifts its
    // edge to 40 and covers pixel 33, while the left edge stays at 10 and pixel 7 stays clear.
    entity->model->jointTransforms = { Scene3DTransform {}, stretched };
    RENDER_OR_SKIP(posed, scene, QSize(40, 40));
    EXPECT_EQ(qAlpha(posed.pixel(33, 20)), 255) << "the right edge moved out with its joint";
    EXPECT_EQ(qAlpha(posed.pixel(7, 20)), 0) << "the left edge stayed";
}

TEST_F(Scene3DRendererTest, TextureTransformPicksPartOfTheImage)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    RendererScene scene;
    UnlitMaterial material;
    material.texture = Scene3DTexture::make(picture);
    // The coordinate is scaled and then offset: across the plane u runs from 0 * 0.25 + 0.75 =
    // 0.75 to 1 * 0.25 + 0.75 = 1. The blue texel's centre is at 0.75, so the range starts there
    // and leads away from the red one. Offset before scale would give 0.19 to 0.44 and show red.
    material.textureTransform.scale = { 0.25f, 1 };
    material.textureTransform.offset = { 0.75f, 0 }; // only the right (blue) texel's inner half
    scene.add(Mesh3D::makePlane(2, 2), material);
    scene.camera->camera->projection = CameraProjection::orthographic;
    RENDER_OR_SKIP(image, scene, QSize(16, 16));

    for (const int x : { 2, 8, 13 }) {
        EXPECT_GT(qBlue(image.pixel(x, 8)), 200) << x;
        EXPECT_LT(qRed(image.pixel(x, 8)), 60) << x;
    }
}

TEST_F(Scene3DRendererTest, ReceiversTakeTheirImageBasedLight)
{
    PhysicallyBasedMaterial white;
    white.roughness = 1;
    RendererScene scene;
    auto bright = Scene3DEntity::make("bright");
    bright->imageBasedLight = ImageBasedLightComponent {};
    auto dim = Scene3DEntity::make("dim");
    dim->imageBasedLight = ImageBasedLightComponent {};
    dim->imageBasedLight->intensityExponent = -3;
    // The order matters: a model that names no light takes the first in the tree, so the bright
    // one has to be added before the dim one.
    scene.root->addChild(bright);
    scene.root->addChild(dim);
    // At 20 pixels a unit the planes are centred on pixels 10 and 30 and are 16 pixels wide,
    // spanning 2 to 18 and 22 to 38. They don't overlap, so each sample sees one plane under one
    // light.
    auto left = scene.add(Mesh3D::makePlane(0.8f, 0.8f), white);
    left->setPosition({ -0.5f, 0, 0 });
    auto right = scene.add(Mesh3D::makePlane(0.8f, 0.8f), white);
    right->setPosition({ 0.5f, 0, 0 });
    right->imageBasedLightReceiver = ImageBasedLightReceiverComponent { dim };
    scene.camera->camera->projection = CameraProjection::orthographic;
    scene.camera->camera->viewHeight = 2;
    RENDER_OR_SKIP(image, scene, QSize(40, 40));

    // Left follows the first light of the tree, right the dim one it names.
    const int leftLuma = qGray(image.pixel(10, 20)), rightLuma = qGray(image.pixel(30, 20));
    EXPECT_GT(leftLuma, 100);
    EXPECT_LT(rightLuma, leftLuma - 40);
}

TEST_F(Scene3DRendererTest, AFrameIsReadIntoThePixelsOfAPictureOfItsSize)
{
    RendererScene scene;
    scene.add(Mesh3D::makePlane(1, 1), unlit(Color::rgba(0, 0, 1)));
    QImage into(32, 32, QImage::Format_ARGB32_Premultiplied);
    into.fill(Qt::white);
    // The address is taken through constBits, which never makes QImage copy its pixels, so it can
    // be compared after each readback to tell whether the picture's memory was kept.
    const uchar *pixels = into.constBits();
    // The second pass reads into a picture that already holds the first result, where the address
    // must still be the same and the corner still clear.
    for (int pass = 0; pass < 2; ++pass) {
        const auto result = renderer.submit(*scene.root, *scene.camera, QSize(32, 32));
        if (std::holds_alternative<Scene3DRenderError>(result))
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        const auto ticket = std::get<Scene3DRenderTicket>(result);
        for (int i = 0; i < 100 && renderer.poll(ticket, 100'000'000) == Scene3DFrameState::pending; ++i) { }
        ASSERT_TRUE(renderer.readback(ticket, into));
        EXPECT_EQ(into.constBits(), pixels) << "pass " << pass;
        EXPECT_EQ(into.pixel(16, 16), qRgba(0, 0, 255, 255)) << "pass " << pass;
        EXPECT_EQ(qAlpha(into.pixel(0, 0)), 0) << "pass " << pass;
    }
    // A picture of another size is replaced.
    QImage small(4, 4, QImage::Format_ARGB32_Premultiplied);
    // No check for an error here: the passes above have already drawn with this renderer, so a
    // context exists.
    const auto result = renderer.submit(*scene.root, *scene.camera, QSize(32, 32));
    const auto ticket = std::get<Scene3DRenderTicket>(result);
    for (int i = 0; i < 100 && renderer.poll(ticket, 100'000'000) == Scene3DFrameState::pending; ++i) { }
    ASSERT_TRUE(renderer.readback(ticket, small));
    EXPECT_EQ(small.size(), QSize(32, 32));

    // The read frames' buffers wait for the next frames until the memory is asked back.
    EXPECT_GT(renderer.spareBufferBytes(), 0u);
    renderer.releaseSpareMemory();
    EXPECT_EQ(renderer.spareBufferBytes(), 0u);
}

// A frame draws and reads only the part of the board its items can cover; the picture
// must be the whole frame's to the bit. The whole frame is drawn here by a plane far
// larger than the view whose material adds nothing to any pixel. Sizes odd and even,
// poses that put the device in the middle, at an edge, cut by the frame, turned, close,
// far, partly behind the camera and wholly outside it, through both projections.
TEST_F(Scene3DRendererTest, APartOfTheFrameIsDrawnAsTheWholeFrameDrawsIt)
{
    QImage screen(16, 32, QImage::Format_ARGB32);
    // Each texel gets its own colour, so a shift by one shows. The channels stay within 0 to 255:
    // at most 15 * 16 = 240 and 31 * 8 = 248, and at least 255 - 15 * 8 = 135.
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            screen.setPixel(x, y, qRgb(x * 16, y * 8, 255 - x * 8));
    RendererScene scene;
    auto device = Scene3DEntity::make("device");
    scene.root->addChild(device);
    // Parts hang under the device and not under the root, so that one position and one orientation
    // move the whole stack in each case. The offsets place the screen just in front of the body's
    // face and the glass just in front of the screen.
    const auto part = [&](const std::shared_ptr<const Mesh3D> &mesh, Scene3DMaterial material, Float3 position) {
        auto entity = Scene3DEntity::make("part");
        entity->model.emplace();
        entity->model->mesh = mesh;
        entity->model->materials = { std::move(material) };
        entity->setPosition(position);
        device->addChild(entity);
    };
    PhysicallyBasedMaterial body;
    body.baseColor = Color::rgba(0.3, 0.3, 0.34);
    body.metallic = 0.9f;
    body.roughness = 0.3f;
    part(Mesh3D::makeExtrudedRoundedRectangle(0.77f, 1.63f, 0.08f, 0.12f), body, {});
    UnlitMaterial shown;
    shown.texture = Scene3DTexture::make(screen);
    part(Mesh3D::makePlane(0.7f, 1.52f, 0.1f), shown, { 0, 0, 0.041f });
    UnlitMaterial glass = unlit(Color::rgba(1, 1, 1));
    glass.blending = Scene3DBlending::transparent;
    glass.opacity = 0.2f;
    part(Mesh3D::makePlane(0.72f, 1.55f, 0.1f), glass, { 0, 0, 0.045f });

    UnlitMaterial nothing = unlit(Color::rgba(1, 0, 0));
    nothing.blending = Scene3DBlending::transparent;
    nothing.opacity = 0;
    // The covering plane reaches past the view on all sides, which forces the part to be drawn to
    // grow to the whole frame, while an opacity of 0 leaves each pixel as it was. It stands behind
    // the device at z = -1.
    auto cover = scene.add(Mesh3D::makePlane(400, 400), nothing);
    cover->setPosition({ 0, 0, -1 });

    const struct {
        QSize size;
        Float3 position;
        Float3 euler;
        bool orthographic;
        const char *what;
    } cases[] = {
        { QSize(1206, 2622), {}, {}, false, "middle" },
        { QSize(1206, 2622), { 0.1f, -0.2f, 0.5f }, { 0.3f, -0.6f, 0.2f }, false, "turned and nearer" },
        { QSize(603, 1311), { 0.9f, 0.4f, 0 }, { 0, 0.4f, 0 }, false, "cut by the right edge" },
        { QSize(333, 517), { -0.5f, 1.2f, -2 }, { 1.1f, 0, 0.5f }, false, "far, cut by the top" },
        { QSize(301, 199), { 0.2f, 0.1f, -20 }, { 0, 0, 0.3f }, false, "a few pixels" },
        { QSize(640, 480), { 0, 0, 2.3f }, { 1.4f, 0, 0 }, false, "partly behind the camera" },
        { QSize(256, 256), { 6, 0, 0 }, {}, false, "outside" },
        { QSize(1290, 2796), { 0.3f, 0.2f, 0 }, { 0.2f, 0.5f, 0 }, true, "orthographic" },
        { QSize(97, 131), { 0, -1.3f, 0 }, {}, true, "orthographic, cut by the bottom" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        device->setPosition(c.position);
        device->setOrientation(Quatf::fromEulerRadians(c.euler.x, c.euler.y, c.euler.z));
        scene.camera->camera->projection
            = c.orthographic ? CameraProjection::orthographic : CameraProjection::perspective;
        scene.camera->camera->viewHeight = 2.5f;

        // The same pose is drawn twice, first with the cover and then without. Nothing but the
        // area drawn differs between them, so any pixel apart comes from leaving out the rest of
        // the frame.
        cover->setEnabled(true);
        RENDER_OR_SKIP(whole, scene, c.size);
        cover->setEnabled(false);
        // Inside the loop this picture's name hides the lambda of the same name above, so parts
        // can't be added from here on.
        RENDER_OR_SKIP(part, scene, c.size);
        // Into a picture that holds another one: every pixel outside the part is cleared.
        QImage into(c.size, QImage::Format_ARGB32_Premultiplied);
        into.fill(Qt::white);
        const auto result = renderer.submit(*scene.root, *scene.camera, c.size);
        ASSERT_TRUE(std::holds_alternative<Scene3DRenderTicket>(result));
        const auto ticket = std::get<Scene3DRenderTicket>(result);
        for (int i = 0; i < 200 && renderer.poll(ticket, 100'000'000) == Scene3DFrameState::pending; ++i) { }
        ASSERT_TRUE(renderer.readback(ticket, into));

        // Counts what the device covers, to make sure that each case tests something: a blank
        // picture would match trivially, and a device filling the frame would leave no area
        // outside the part to go wrong.
        qsizetype covered = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                covered += qAlpha(whole.pixel(x, y)) != 0;
        if (std::string_view(c.what) == "outside")
            EXPECT_EQ(covered, 0);
        else
            EXPECT_GT(covered, 0) << "the device shows";
        EXPECT_LT(covered, qsizetype(c.size.width()) * c.size.height()) << "and leaves some of the frame clear";
        EXPECT_EQ(differingPixels(part, whole), 0);
        EXPECT_EQ(differingPixels(into, whole), 0);
    }
}

// A picture shown smaller than its size is drawn at the size shown and scaled up: a
// picture of the full size, as the full drawing seen at the size shown, with every pixel
// outside the device clear although the smaller targets held another frame before.
TEST_F(Scene3DRendererTest, APictureDrawnSmallerIsTheFullPictureAsShownSmaller)
{
    RendererScene scene;
    PhysicallyBasedMaterial body;
    body.baseColor = Color::rgba(0.3, 0.3, 0.34);
    body.metallic = 0.9f;
    body.roughness = 0.3f;
    auto device = scene.add(Mesh3D::makeExtrudedRoundedRectangle(0.77f, 1.63f, 0.08f, 0.12f), body);
    device->setOrientation(Quatf::fromEulerRadians(0.2f, 0.5f, 0));
    const QSize size(1206, 2622);
    // The list is built for the full size and only its raster and samples are changed, so the
    // picture read back keeps the full size whatever size is drawn. An empty raster leaves the
    // drawing at full size. An error other than a missing context gives a null picture with the
    // flag down, which the callers' checks turn into a failure.
    const auto draw = [&](QSize raster, int samples) {
        auto built = Scene3DDrawList::build(*scene.root, *scene.camera, size);
        if (!std::holds_alternative<Scene3DDrawList>(built))
            return QImage();
        Scene3DDrawList list = std::get<Scene3DDrawList>(std::move(built));
        list.rasterSize = raster;
        list.samples = samples;
        const auto result = renderer.submit(list);
        if (const auto *error = std::get_if<Scene3DRenderError>(&result)) {
            skipped = *error == Scene3DRenderError::contextUnavailable;
            return QImage();
        }
        return TestSupport::finishFrame(renderer, std::get<Scene3DRenderTicket>(result));
    };
    const QImage full = draw({}, 4);
    if (skipped)
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    ASSERT_FALSE(full.isNull());
    EXPECT_EQ(differingPixels(draw(size, 4), full), 0) << "a raster of the full size is the full drawing";

    // The first raster is exactly half of 1206 by 2622 and the second a quarter, 301.5 by 655.5,
    // rounded up. The third is no simple fraction, and the sample counts go down to 1 so that
    // drawing without multisampling is covered too.
    const struct {
        QSize raster;
        int samples;
    } cases[] = { { { 603, 1311 }, 4 }, { { 302, 656 }, 4 }, { { 417, 907 }, 2 }, { { 302, 656 }, 1 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raster.width());
        SCOPED_TRACE(c.samples);
        // The device moved away first leaves the smaller targets holding another picture.
        device->setPosition({ 0.4f, 0.3f, 0 });
        ASSERT_FALSE(draw(c.raster, c.samples).isNull());
        device->setPosition({});
        const QImage smaller = draw(c.raster, c.samples);
        ASSERT_EQ(smaller.size(), size);
        // Both pictures are brought to the raster's size by the same smooth scaling, so they are
        // compared as a viewer would see them; at full size the scaled-up one is naturally softer.
        const QImage fullShown = full.scaled(c.raster, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage smallerShown = smaller.scaled(c.raster, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        qsizetype apart = 0;
        for (int y = 0; y < fullShown.height(); ++y)
            for (int x = 0; x < fullShown.width(); ++x) {
                const QRgb a = fullShown.pixel(x, y);
                const QRgb b = smallerShown.pixel(x, y);
                // A pixel counts as apart when its worst channel differs by more than 24; the
                // comparison adds 1 or 0. For the raster of 603 by 1311 fewer than (603 + 1311) *
                // 2 = 3828 of its 790533 pixels may be apart, under half a percent, so a shifted
                // or wrongly lit body fails while soft edges pass.
                apart += std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                             std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b)) })
                    > 24;
            }
        // Only along the device's edges, a pixel wide at most.
        EXPECT_LT(apart, qsizetype(c.raster.width() + c.raster.height()) * 2);
        // A corner must be zero in all four channels: neither the scaling nor the earlier picture
        // of the moved device may leave a trace outside the body.
        for (const QPoint corner : { QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1) })
            EXPECT_EQ(smaller.pixel(corner), 0u);
    }
}

// `raster` scaled up to `size` by the driver itself, in a context of its own, as a frame
// drawn smaller was always scaled: a linear blit from the whole to the whole.
QImage scaledByDriver(const QImage &raster, QSize size)
{
    QOpenGLContext context;
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    context.setFormat(format);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    // A null picture tells the caller that the driver couldn't be asked, which is asserted there
    // before the comparison.
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    QImage scaled(size, QImage::Format_RGBA8888_Premultiplied);
    {
        // This inner block ends before doneCurrent so that the two framebuffer objects are
        // destroyed while their context is still current, as freeing their textures requires.
        QOpenGLExtraFunctions &gl = *context.extraFunctions();
        QOpenGLFramebufferObjectFormat plain;
        plain.setInternalTextureFormat(GL_RGBA8);
        QOpenGLFramebufferObject from(raster.size(), plain);
        QOpenGLFramebufferObject to(size, plain);
        // OpenGL rows run bottom-up and hold R, G, B, A bytes.
        const QImage bytes = raster.convertToFormat(QImage::Format_RGBA8888_Premultiplied).mirrored();
        // Writes the small drawing straight into the texture behind the source framebuffer.
        // Nothing is rendered, so the blit starts from exactly the given bytes. Four bytes a pixel
        // satisfy the alignment of 4 at any width, so rows follow each other without gaps on both
        // the way in and the way out.
        gl.glBindTexture(GL_TEXTURE_2D, from.texture());
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl.glTexSubImage2D(
            GL_TEXTURE_2D, 0, 0, 0, raster.width(), raster.height(), GL_RGBA, GL_UNSIGNED_BYTE, bytes.constBits());
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        QOpenGLFramebufferObject::blitFramebuffer(
            &to, QRect(QPoint(0, 0), size), &from, QRect(QPoint(0, 0), raster.size()), GL_COLOR_BUFFER_BIT, GL_LINEAR);
        to.bind();
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl.glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, scaled.bits());
        to.release();
    }
    // Making this context current replaced whichever one the thread had, and none is current
    // afterwards. The renderer therefore has to make its own current again for the next frame it
    // draws on this thread.
    context.doneCurrent();
    // Turns the rows top-down again and returns to the format the renderer's pictures have, since
    // differingPixels reports -1 for pictures of different formats.
    return scaled.mirrored().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The renderer scales a picture drawn smaller up on the CPU: to the bit as the driver
// scales the same smaller drawing, at sizes whose scaling splits the frame's two triangles
// apart and across the part of the frame the device covers.
TEST_F(Scene3DRendererTest, APictureDrawnSmallerIsScaledUpToTheBitAsTheDriverScales)
{
    RendererScene scene;
    PhysicallyBasedMaterial body;
    body.baseColor = Color::rgba(0.8, 0.5, 0.2);
    body.metallic = 0.4f;
    body.roughness = 0.5f;
    auto device = scene.add(Mesh3D::makeExtrudedRoundedRectangle(0.77f, 1.63f, 0.08f, 0.12f), body);
    device->setOrientation(Quatf::fromEulerRadians(0.1f, -0.4f, 0));
    const struct {
        QSize size;
        QSize raster;
    } cases[] = { { { 1206, 2622 }, { 368, 801 } }, { { 1290, 2796 }, { 369, 800 } }, { { 1206, 2622 }, { 417, 907 } },
        { { 2048, 1536 }, { 800, 600 } } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raster.width());
        auto built = Scene3DDrawList::build(*scene.root, *scene.camera, c.size);
        ASSERT_TRUE(std::holds_alternative<Scene3DDrawList>(built));
        Scene3DDrawList list = std::get<Scene3DDrawList>(std::move(built));
        list.rasterSize = c.raster;
        // Submits one list and waits for its picture. It serves both the small drawing and the
        // full frame, so the two sides of the comparison come from the same renderer and the same
        // items.
        const auto frame = [&](const Scene3DDrawList &drawn) {
            const auto result = renderer.submit(drawn);
            if (const auto *error = std::get_if<Scene3DRenderError>(&result)) {
                skipped = *error == Scene3DRenderError::contextUnavailable;
                return QImage();
            }
            return TestSupport::finishFrame(renderer, std::get<Scene3DRenderTicket>(result));
        };
        // The smaller drawing alone: the same view into a frame of the raster's size.
        Scene3DDrawList smaller = list;
        // Takes the raster as the frame's own size and clears the raster, so the same view is
        // drawn without any scaling. That picture is what the driver is then given to scale up.
        smaller.pixelSize = c.raster;
        smaller.rasterSize = {};
        const QImage raster = frame(smaller);
        if (skipped)
            GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
        ASSERT_FALSE(raster.isNull());
        // At least a twentieth of the raster must be covered, 14738 pixels at 368 by 801, since an
        // almost clear picture would match however it was scaled. Pixels of 32 bits leave no
        // padding at the row ends, so the whole picture can be counted as one run.
        EXPECT_GT(std::count_if(reinterpret_cast<const QRgb *>(raster.constBits()),
                      reinterpret_cast<const QRgb *>(raster.constBits()) + raster.width() * raster.height(),
                      [](QRgb pixel) { return qAlpha(pixel) != 0; }),
            qsizetype(c.raster.width()) * c.raster.height() / 20)
            << "the device covers a good part of the picture";
        const QImage expected = scaledByDriver(raster, c.size);
        ASSERT_FALSE(expected.isNull());
        // A size seen for the first time is scaled by the driver until the renderer has
        // learnt it; the frames after are scaled on the CPU.
        for (int turn = 0; turn < 8; ++turn) {
            SCOPED_TRACE(turn);
            // The same list is drawn in each turn and must give the same bits, so the switch from
            // one way of scaling to the other can't be seen in the picture.
            const QImage scaled = frame(list);
            ASSERT_EQ(scaled.size(), c.size);
            EXPECT_EQ(differingPixels(scaled, expected), 0);
        }
    }
}

// Lit items with and without a studio map and unlit ones are each drawn by a program of
// their own; the pictures are those of the one program that drew them all, kept as
// references to the bit: metal, plastic and textured parts, glass over them, glowing
// and unlit screens, under both projections.
TEST_F(Scene3DRendererTest, EachKindOfMaterialDrawsThePixelsItAlwaysDrew)
{
    QImage checks(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checks.setPixel(x, y, (x + y) % 2 ? qRgb(230, 40, 30) : qRgb(20, 60, 210));
    QImage rough(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            rough.setPixel(x, y, qRgb(60 * x, 60 * x, 60 * x));
    // Builds a map by formula instead of loading one: red rises with x, green with y, and blue
    // falls from level to level. A wrong texel, direction or level therefore changes the colour.
    // Each level holds its texels row by row with x running fastest.
    std::vector<std::vector<Float3>> levels;
    for (int level = 0; level < Scene3DEnvironmentMap::levelCount; ++level) {
        std::vector<Float3> texels;
        for (int y = 0; y < Scene3DEnvironmentMap::levelHeight; ++y)
            for (int x = 0; x < Scene3DEnvironmentMap::levelWidth; ++x)
                texels.push_back({ 0.2f + float(x) / 40, 0.3f + float(y) / 30, 1.5f - float(level) / 5 });
        levels.push_back(std::move(texels));
    }
    const auto map = Scene3DEnvironmentMap::fromLevels(std::move(levels));
    ASSERT_TRUE(map);

    // Builds the same five models in a new scene for each case, so that a case differs from the
    // others just in its light and projection. Without the studio entity the scene has no image
    // based light of its own.
    const auto scene = [&](bool studio, bool orthographic) {
        auto made = std::make_unique<RendererScene>();
        if (studio) {
            auto light = Scene3DEntity::make("studio");
            light->imageBasedLight = ImageBasedLightComponent {};
            light->imageBasedLight->environment.map = map;
            // Turning the light makes its orientation count: a renderer that ignored it would look
            // up the map in other directions and miss the reference.
            light->setOrientation(Quatf::fromEulerRadians(0, 0.6f, 0));
            made->root->addChild(light);
        }
        PhysicallyBasedMaterial metal;
        metal.baseColor = Color::rgba(0.8, 0.7, 0.5);
        metal.metallic = 1;
        metal.roughness = 0.25f;
        made->add(Mesh3D::makeExtrudedRoundedRectangle(0.9f, 1.6f, 0.1f, 0.15f), metal)
            ->setOrientation(Quatf::fromEulerRadians(0.3f, -0.5f, 0.1f));
        // One material uses the base colour, roughness and emissive textures together with factors
        // other than 1 for roughness and emission, so leaving out a texture or a factor shows in
        // the picture.
        PhysicallyBasedMaterial plastic;
        plastic.baseColor = Color::rgba(1, 1, 1);
        plastic.baseColorTexture = Scene3DTexture::make(checks);
        plastic.roughnessTexture = Scene3DTexture::make(rough);
        plastic.roughness = 0.9f;
        plastic.specular = 0.7f;
        plastic.emissiveColor = Color::rgba(0.1, 0.3, 0.1);
        plastic.emissiveTexture = Scene3DTexture::make(rough);
        plastic.emissiveIntensity = 0.5f;
        auto box = made->add(Mesh3D::makeBox({ 0.5f, 0.5f, 0.5f }), plastic);
        box->setPosition({ 0.6f, -0.5f, 0.3f });
        box->setOrientation(Quatf::fromEulerRadians(0.7f, 0.4f, 0));
        UnlitMaterial screen;
        screen.texture = Scene3DTexture::make(checks);
        made->add(Mesh3D::makePlane(0.6f, 1.2f, 0.08f), screen)->setPosition({ -0.5f, 0.2f, 0.2f });
        // The glass and the tint lie in front of the opaque parts, at z = 0.5 and 0.6, and blend
        // with what is behind them. Their colours carry an alpha of their own beside the
        // material's opacity.
        PhysicallyBasedMaterial glass;
        glass.baseColor = Color::rgba(0.9, 0.95, 1, 0.3);
        glass.blending = Scene3DBlending::transparent;
        glass.opacity = 0.6f;
        glass.roughness = 0.05f;
        made->add(Mesh3D::makePlane(1.4f, 0.5f), glass)->setPosition({ 0, -0.1f, 0.5f });
        UnlitMaterial tint = unlit(Color::rgba(0.2, 1, 0.4, 0.5));
        tint.blending = Scene3DBlending::transparent;
        made->add(Mesh3D::makePlane(0.4f, 0.4f), tint)->setPosition({ -0.6f, -0.6f, 0.6f });
        if (orthographic) {
            made->camera->camera->projection = CameraProjection::orthographic;
            made->camera->camera->viewHeight = 2.4f;
        }
        return made;
    };
    const struct {
        bool studio;
        bool orthographic;
        const char *name;
    } cases[] = {
        { false, false, "scene3d/materials-gradient-pinhole" },
        { true, false, "scene3d/materials-studio-pinhole" },
        { true, true, "scene3d/materials-studio-orthographic" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = scene(c.studio, c.orthographic);
        // The references hold for this size and these exact parts: changing a position, colour or
        // mesh above changes the picture and calls for new references.
        RENDER_OR_SKIP(image, *made, QSize(150, 200));
        EXPECT_TRUE(TestSupport::matchesReference(image, QString::fromLatin1(c.name), { 0, 0 }));
    }
}

// A device as the library builds one: a body, its glass, its display and a part of it
// out of sight behind them, under the screen's picture on a plane drawn both sides. The
// renderer leaves out the part behind and draws the body, glass and display only around
// the screen: the pictures are those it drew when it drew every item whole, kept as
// references to the bit, at full size and shown smaller, turned several ways.
TEST_F(Scene3DRendererTest, ADeviceIsDrawnToTheBitAsWhenEveryItemWasDrawnInTurn)
{
    QImage shot(60, 120, QImage::Format_ARGB32);
    // A gradient in both directions shows any shift of the screen's picture. Its channels stay in
    // range: at most 4 * 59 = 236 and 2 * 119 = 238, and at least 255 - 238 = 17.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            shot.setPixel(x, y, qRgba(4 * x, 2 * y, 255 - 2 * y, 255));
    RendererScene scene;
    auto device = Scene3DEntity::make("device");
    scene.root->addChild(device);
    const auto part = [&](std::shared_ptr<const Mesh3D> mesh, Scene3DMaterial material, float z) {
        auto entity = Scene3DEntity::make("part");
        entity->model.emplace();
        entity->model->mesh = std::move(mesh);
        entity->model->materials = { std::move(material) };
        entity->setPosition({ 0, 0, z });
        device->addChild(entity);
    };
    PhysicallyBasedMaterial body;
    body.baseColor = Color::rgba(0.5, 0.5, 0.55);
    body.metallic = 0.9f;
    body.roughness = 0.3f;
    part(Mesh3D::makeExtrudedRoundedRectangle(0.8f, 1.65f, 0.08f, 0.12f), body, 0);
    // The small box is the part out of sight: at z = -0.02 and 0.02 deep it lies between -0.03 and
    // -0.01, inside the body. Leaving it out must therefore not change a pixel.
    part(Mesh3D::makeBox({ 0.2f, 0.2f, 0.02f }), body, -0.02f);
    PhysicallyBasedMaterial glass;
    glass.baseColor = Color::rgba(0.015, 0.015, 0.017);
    glass.roughness = 0.06f;
    part(Mesh3D::makePlane(0.78f, 1.63f, 0.11f), glass, 0.041f);
    PhysicallyBasedMaterial display;
    display.baseColor = Color::rgba(0.005, 0.005, 0.006);
    display.roughness = 0.04f;
    part(Mesh3D::makePlane(0.7f, 1.55f, 0.08f), display, 0.042f);
    UnlitMaterial screen;
    screen.texture = Scene3DTexture::make(shot);
    // Without culling, the screen's plane is also drawn when it is seen from the back, so in the
    // turned-away case the body in front of it is what has to hide it.
    screen.faceCulling = Scene3DFaceCulling::none;
    // The layers rise from the glass at 0.041 over the display at 0.042 to the screen at 0.044.
    // The screen is 0.005 larger than the display each way, so it overlaps the display's edge by
    // 0.0025 on each side.
    part(Mesh3D::makePlane(0.705f, 1.555f, 0.08f), screen, 0.044f);

    const QSize size(240, 400);
    const struct {
        QSize raster;
        Float3 turn;
        const char *name;
    } cases[] = {
        { {}, { 0, 0, 0 }, "scene3d/device-facing" },
        { {}, { 0.3f, -0.6f, 0.2f }, "scene3d/device-turned" },
        { { 96, 160 }, { -0.2f, 0.5f, -0.3f }, "scene3d/device-turned-shown-smaller" },
        { { 96, 160 }, { 0.1f, 2.9f, 0 }, "scene3d/device-from-behind-shown-smaller" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device->setOrientation(Quatf::fromEulerRadians(c.turn.x, c.turn.y, c.turn.z));
        auto built = Scene3DDrawList::build(*scene.root, *scene.camera, size);
        ASSERT_TRUE(std::holds_alternative<Scene3DDrawList>(built));
        Scene3DDrawList list = std::get<Scene3DDrawList>(std::move(built));
        // An empty raster keeps the full drawing; 96 by 160 is 0.4 of 240 by 400 in both
        // directions, so the smaller cases keep the frame's proportions.
        list.rasterSize = c.raster;
        const auto result = renderer.submit(list);
        if (const auto *error = std::get_if<Scene3DRenderError>(&result)) {
            if (*error == Scene3DRenderError::contextUnavailable)
                GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
            FAIL() << scene3DRenderErrorDescription(*error).toStdString();
        }
        // A quarter turn is about 1.571, so among the listed turns just 2.9 shows the back. The
        // test looks at positive turns about y alone; a new case that faces away has to be turned
        // that way too.
        const bool behind = c.turn.y > 1.6f;
        // Read straight after the submit, because the counters describe the last frame submitted.
        // Of the five items seen from the front, one is left out, three are drawn in part and the
        // screen is drawn whole. From behind, the screen hides nothing, so both counts are 0.
        EXPECT_EQ(renderer.hiddenItemsOfLastFrame(), behind ? 0u : 1u) << "the part behind the screen";
        EXPECT_EQ(renderer.partlyDrawnItemsOfLastFrame(), behind ? 0u : 3u) << "the body, glass and display";
        const QImage image = TestSupport::finishFrame(renderer, std::get<Scene3DRenderTicket>(result));
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(TestSupport::matchesReference(image, QString::fromLatin1(c.name), { 0, 0 }));
    }
}
