#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/BoardRenderScene.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/OffscreenRenderPass.h"
#include "render/core/RenderEngineCore.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QEvent>
#include <QOpenGLContext>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A phone-like device: a dark body with a screen of one colour just in front of it.
std::shared_ptr<Scene3DEntity> device(QColor screenColor)
{
    auto root = Scene3DEntity::make(QStringLiteral("Device"));
    auto body = Scene3DEntity::make(QStringLiteral("BodyMesh"));
    body->model.emplace();
    body->model->mesh = Mesh3D::makeBox({ 0.07f, 0.14f, 0.008f });
    PhysicallyBasedMaterial dark;
    dark.baseColor = Color::rgba(0.1, 0.1, 0.1);
    body->model->materials = { dark };
    root->addChild(body);

    QImage screenshot(8, 16, QImage::Format_ARGB32);
    screenshot.fill(screenColor);
    auto screen = Scene3DEntity::make(QStringLiteral("Screen"));
    screen->model.emplace();
    screen->model->mesh = Mesh3D::makePlane(0.064f, 0.134f);
    UnlitMaterial unlit;
    unlit.texture = Scene3DTexture::make(screenshot);
    screen->model->materials = { unlit };
    screen->setPosition({ 0, 0, 0.0045f });
    root->addChild(screen);
    return root;
}

// A real engine (no loop thread) drawing through the offscreen renderer on this thread.
class RenderPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RenderEngineCore::setHighRenderQuality(true);
        RenderEngineCore::Environment environment;
        environment.startLoop = false;
        engine = std::make_shared<RenderEngineCore>(environment);
        engine->setArtboardImageStore(store);
        pass = OffscreenRenderPass::install(*engine);
        // The scene is built by hand under the board's render root.
        pass->setPopulator({});
    }

    std::shared_ptr<RegisteredBoard> addBoard(QSize pixels, QColor background, std::optional<QColor> screen)
    {
        auto board = std::make_shared<RegisteredBoard>();
        board->artboardID = QUuid::createUuid();
        board->name = QStringLiteral("Pixels");
        board->sizeMeters = { float(pixels.width()) / 800.0f, float(pixels.height()) / 800.0f };
        board->basePixelSize = QSizeF(pixels);
        board->textureSize = pixels;
        board->background
            = VXArtboardBackgroundStyle::color(Color::rgba(background.redF(), background.greenF(), background.blueF()));
        board->renderRoot = Scene3DEntity::make();
        if (screen)
            board->renderRoot->addChild(device(*screen));
        // As registration does: the root hangs under the render volume, switched off.
        board->renderRoot->setEnabled(false);
        engine->hangBoardRoot(board->renderRoot);
        engine->withState([&](RenderEngineState &state) { state.registered.insert(board->artboardID, board); });
        return board;
    }

    // Draws the board until it has settled and its picture is in the store; false when
    // this machine has no OpenGL.
    bool renderAndComposite(const RegisteredBoard &board)
    {
        engine->markDirty(board.artboardID);
        engine->renderFrame();
        if (pass->renderError() == Scene3DRenderError::contextUnavailable)
            return false;
        EXPECT_TRUE(pass->waitForFrames(TestSupport::hangBound));
        // The render thread finds out without a context after the frame was taken.
        if (pass->renderError() == Scene3DRenderError::contextUnavailable)
            return false;
        EXPECT_TRUE(TestSupport::spinUntil([&] { return !store->image(board.artboardID).isNull(); }));
        return true;
    }

    std::shared_ptr<ArtboardImageStore> store = std::make_shared<ArtboardImageStore>();
    std::shared_ptr<RenderEngineCore> engine;
    std::shared_ptr<OffscreenRenderPass> pass;
};

#define SKIP_WITHOUT_OPENGL(rendered)                                                                                  \
    if (!(rendered))                                                                                                   \
    GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)"

} // namespace

TEST_F(RenderPixels, TheScreenColourShowsAtTheScreenCentreAndTheBackgroundAtTheCorners)
{
    const QColor screen(20, 200, 60);
    const QColor background(30, 60, 220);
    const auto board = addBoard({ 120, 240 }, background, screen);
    SKIP_WITHOUT_OPENGL(renderAndComposite(*board));

    const QImage image = store->image(board->artboardID);
    ASSERT_EQ(image.size(), QSize(120, 240));
    // The device stands at the origin, straight in front of the camera.
    const QColor centre = image.pixelColor(60, 120);
    EXPECT_NEAR(centre.red(), screen.red(), 3);
    EXPECT_NEAR(centre.green(), screen.green(), 3);
    EXPECT_NEAR(centre.blue(), screen.blue(), 3);
    for (const QPoint corner : { QPoint(0, 0), QPoint(119, 0), QPoint(0, 239), QPoint(119, 239) }) {
        const QColor c = image.pixelColor(corner);
        EXPECT_NEAR(c.red(), background.red(), 3) << corner.x() << "," << corner.y();
        EXPECT_NEAR(c.green(), background.green(), 3);
        EXPECT_NEAR(c.blue(), background.blue(), 3);
        EXPECT_EQ(c.alpha(), 255);
    }
}

TEST_F(RenderPixels, EachOfManyBoardsShowsItsOwnDeviceWhicheverBoardWasDrawnBefore)
{
    // More boards than the render volume holds in one group, each with a screen of its own.
    const int count = int(BoardRenderScene::rootsPerGroup) + 3;
    std::vector<std::shared_ptr<RegisteredBoard>> boards;
    std::vector<QColor> screens;
    for (int i = 0; i < count; ++i) {
        screens.push_back(QColor::fromHsv(i * 300 / count, 255, 220));
        boards.push_back(addBoard({ 40, 80 }, Qt::white, screens.back()));
    }
    SKIP_WITHOUT_OPENGL(renderAndComposite(*boards.back()));
    // From one group to the other, within one, and back.
    for (const int drawn : { count - 1, 0, 1, count - 2 }) {
        if (drawn != count - 1) {
            ASSERT_TRUE(renderAndComposite(*boards[size_t(drawn)]));
        }
        const QColor centre = store->image(boards[size_t(drawn)]->artboardID).pixelColor(20, 40);
        const QColor screen = screens[size_t(drawn)];
        EXPECT_NEAR(centre.red(), screen.red(), 3) << drawn;
        EXPECT_NEAR(centre.green(), screen.green(), 3) << drawn;
        EXPECT_NEAR(centre.blue(), screen.blue(), 3) << drawn;
    }
}

TEST_F(RenderPixels, ItsRenderThreadEndsWithTheEngine)
{
    const int runningBefore = Scene3DRenderThread::runningCount();
    const auto board = addBoard({ 40, 80 }, Qt::white, Qt::black);
    SKIP_WITHOUT_OPENGL(renderAndComposite(*board));
    EXPECT_FALSE(store->image(board->artboardID).isNull());
    EXPECT_EQ(Scene3DRenderThread::runningCount(), runningBefore + 1);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr) << "the main thread draws nothing itself";

    pass.reset();
    engine.reset();
    EXPECT_EQ(Scene3DRenderThread::runningCount(), runningBefore);
}

TEST_F(RenderPixels, AnExportFrameOfAFullSizePhoneBoardHasExactlyThatSize)
{
    const auto board = addBoard({ 1290, 2796 }, Qt::white, Qt::black);
    SKIP_WITHOUT_OPENGL(renderAndComposite(*board));

    std::optional<std::variant<QImage, LiveExportError>> result;
    engine->composeExportImage(board->artboardID, true, true, 1, [&](auto r) { result = r; });
    ASSERT_TRUE(TestSupport::spinUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<QImage>(*result))
        << std::get<LiveExportError>(*result).description().toStdString();
    EXPECT_EQ(std::get<QImage>(*result).size(), QSize(1290, 2796));
}

// The canvas's board is drawn no wider than the canvas shows it, and sharper when shown
// wider; at 100 % it is drawn in full and its picture is the export's.
TEST_F(RenderPixels, ABoardIsDrawnAtTheWidthItIsShownAndAtFullWidthAsTheExportDrawsIt)
{
    const auto board = addBoard({ 1290, 2796 }, Qt::white, QColor(40, 120, 220));
    const auto drawnWidth = [&] { return engine->withState([&](RenderEngineState &) { return board->drawnWidth; }); };
    const auto devicePicture = [&] {
        return engine->withState([&](RenderEngineState &) {
            return board->readbackTexture ? OffscreenRenderPass::readbackImage(*board->readbackTexture) : QImage();
        });
    };
    store->showAtWidth(board->artboardID, 430);
    SKIP_WITHOUT_OPENGL(renderAndComposite(*board));
    EXPECT_EQ(drawnWidth(), 430);
    EXPECT_EQ(devicePicture().size(), QSize(1290, 2796)) << "scaled up to the board's pixels";

    // Not shown yet: no smaller than the least picture the canvas keeps.
    const auto unseen = addBoard({ 1290, 2796 }, Qt::white, QColor(40, 120, 220));
    ASSERT_TRUE(renderAndComposite(*unseen));
    EXPECT_EQ(engine->withState([&](RenderEngineState &) { return unseen->drawnWidth; }),
        int(std::ceil(800.0 * 1290 / 2796)));

    store->showAtWidth(board->artboardID, 1290);
    EXPECT_TRUE(engine->withState([&](RenderEngineState &) {
        return OffscreenRenderPass::drawnNarrowerThan(*board, store->shownWidth(board->artboardID));
    })) << "shown wider than drawn: it is drawn again";
    ASSERT_TRUE(renderAndComposite(*board));
    EXPECT_EQ(drawnWidth(), 1290);
    const QImage canvas = devicePicture();

    engine->withState([&](RenderEngineState &) { ++board->exportHolds; });
    ASSERT_TRUE(renderAndComposite(*board));
    engine->withState([&](RenderEngineState &) { --board->exportHolds; });
    const QImage exported = devicePicture();
    ASSERT_EQ(canvas.size(), exported.size());
    const TestSupport::ReferenceTolerance tolerance;
    qsizetype differing = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb a = canvas.pixel(x, y);
            const QRgb b = exported.pixel(x, y);
            differing += std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                             std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b)) })
                > tolerance.channel;
        }
    EXPECT_LE(double(differing), tolerance.differingFraction * canvas.width() * canvas.height());
}

namespace {

// Runs `work` on the main thread just before the first queued call reaches the
// application object: the loop thread's hop is then waiting in the queue.
class BeforeFirstQueuedCall : public QObject
{
public:
    explicit BeforeFirstQueuedCall(std::function<void()> work)
        : m_work(std::move(work))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~BeforeFirstQueuedCall() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall && m_work)
            std::exchange(m_work, {})();
        return false;
    }

private:
    std::function<void()> m_work;
};

enum class Departure { unregistered, parked };

class GhostDevices : public RenderPixels, public ::testing::WithParamInterface<Departure>
{
};

} // namespace

TEST_P(GhostDevices, ABoardThatLeavesWhileItsPassWaitsForTheMainThreadStaysOutOfLaterBoards)
{
    const QColor background(30, 60, 220);
    const auto first = addBoard({ 120, 240 }, Qt::white, QColor(20, 200, 60));
    SKIP_WITHOUT_OPENGL(renderAndComposite(*first));
    QCoreApplication::processEvents();

    // The first board's next pass runs on a loop thread of its own and hops to this one.
    const QSize size = engine->withState([&](RenderEngineState &) { return first->textureSize; });
    const QUuid firstID = first->artboardID;
    BeforeFirstQueuedCall depart([&] {
        if (GetParam() == Departure::unregistered)
            engine->unregisterBoard(firstID);
        else
            engine->park();
    });
    std::atomic<bool> passEnded { false };
    std::thread loopThread([&] {
        pass->run(first, size);
        passEnded = true;
    });
    TestSupport::spinUntil([&] { return passEnded.load(); });
    loopThread.join();
    ASSERT_TRUE(passEnded);
    EXPECT_TRUE(pass->waitForFrames(TestSupport::hangBound));
    QCoreApplication::processEvents();

    // A board without a device: its picture is its background all through.
    const auto second = addBoard({ 120, 240 }, background, std::nullopt);
    ASSERT_TRUE(renderAndComposite(*second));
    const QImage image = store->image(second->artboardID);
    ASSERT_EQ(image.size(), QSize(120, 240));
    const QColor centre = image.pixelColor(60, 120);
    EXPECT_NEAR(centre.red(), background.red(), 3);
    EXPECT_NEAR(centre.green(), background.green(), 3);
    EXPECT_NEAR(centre.blue(), background.blue(), 3);
}

INSTANTIATE_TEST_SUITE_P(RenderPixels, GhostDevices, ::testing::Values(Departure::unregistered, Departure::parked),
    [](const auto &info) { return std::string(info.param == Departure::unregistered ? "Unregistered" : "Parked"); });

namespace {

// The real renderer on a hand-moved clock, counting the frames it is given; a frame
// leaves it only when the pass polls, which no pass here does before the test lets it.
class SettlingPixels : public RenderPixels
{
protected:
    void SetUp() override
    {
        RenderEngineCore::setHighRenderQuality(true);
        RenderEngineCore::Environment environment;
        environment.clock = clock;
        environment.startLoop = false;
        engine = std::make_shared<RenderEngineCore>(environment);
        engine->setArtboardImageStore(store);
        pass = OffscreenRenderPass::install(*engine);
        pass->setPopulator({});
        OffscreenRenderPass::Gpu gpu;
        gpu.submit = [](const Scene3DEntity &, const Scene3DEntity &, QSize) {
            ADD_FAILURE() << "every frame here is drawn from its list";
            return std::variant<Scene3DRenderTicket, Scene3DRenderError>(Scene3DRenderError::invalidSize);
        };
        gpu.submitDrawList = [this](std::shared_ptr<const Scene3DDrawList> list) {
            ++drawn;
            return renderer.submit(std::move(list));
        };
        gpu.poll = [this](Scene3DRenderTicket ticket) { return renderer.poll(ticket); };
        gpu.readback = [this](Scene3DRenderTicket ticket, QImage &into) { return renderer.readback(ticket, into); };
        gpu.release = [this](Scene3DRenderTicket ticket) { renderer.release(ticket); };
        gpu.contextError = [this] { return renderer.contextError(); };
        pass->setGpu(gpu);
    }

    void TearDown() override
    {
        pass.reset();
        engine.reset();
        QCoreApplication::sendPostedEvents();
    }

    bool queued(const RegisteredBoard &board)
    {
        return engine->withState([&](RenderEngineState &state) { return state.dirtyQueue.contains(board.artboardID); });
    }

    // Lets every frame finish and waits for the composite that follows the last readback.
    bool finishAndComposite(const RegisteredBoard &board)
    {
        EXPECT_TRUE(pass->waitForFrames(TestSupport::hangBound));
        if (renderer.contextError())
            return false;
        const auto composited = [&] {
            return engine->withState([&](RenderEngineState &) {
                return board.readbackPublishSeq == board.readbackEncodeSeq
                    && board.compositeAppliedSeq == board.compositeIssueSeq && board.compositeAppliedSeq > 0;
            });
        };
        EXPECT_TRUE(TestSupport::spinUntil(composited));
        return true;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Scene3DRenderThread renderer;
    int drawn = 0;
};

} // namespace

// A new board is drawn on through its first second and owes two settle passes, in case
// its scene changes; while its first frame is still with the renderer, each such pass
// over the unchanged scene rides on that frame instead of drawing it again, and the
// picture shown at rest is the one a fresh draw of the scene gives.
TEST_F(SettlingPixels, ANewDeviceBoardWhoseSceneStaysUnchangedIsDrawnOnceWhileItSettles)
{
    // The studio light is in place, as it is once a device's population has waited for
    // its loads.
    (void)engine->lightingRig();
    QCoreApplication::sendPostedEvents();
    const auto board = addBoard({ 120, 240 }, Qt::white, QColor(20, 200, 60));
    engine->withState([&](RenderEngineState &) {
        // As registration does.
        board->animatingUntil = engine->mediaTime() + 1;
        board->newUntil = board->animatingUntil;
    });
    engine->markDirty(board->artboardID);

    // The first frame stays in flight through both settle passes and a pass of the
    // first second.
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(queued(*board)) << "pass " << pass;
        ASSERT_TRUE(engine->renderFrame());
        clock->advanceSeconds(0.2);
    }
    SKIP_WITHOUT_OPENGL(finishAndComposite(*board));
    // Drawn on to the end of its first second, now with nothing in flight.
    for (int pass = 0; pass < 10 && queued(*board); ++pass) {
        ASSERT_TRUE(engine->renderFrame());
        clock->advanceSeconds(0.2);
        ASSERT_TRUE(finishAndComposite(*board));
    }
    EXPECT_FALSE(queued(*board)) << "at rest";
    EXPECT_EQ(drawn, 1);
    const QImage settled = store->image(board->artboardID);
    ASSERT_FALSE(settled.isNull());

    // Asked for again, the same scene is drawn afresh into the same picture.
    engine->markDirty(board->artboardID);
    ASSERT_TRUE(engine->renderFrame());
    ASSERT_TRUE(finishAndComposite(*board));
    EXPECT_EQ(drawn, 2);
    const QImage fresh = store->image(board->artboardID);
    EXPECT_EQ(settled.convertToFormat(QImage::Format_ARGB32), fresh.convertToFormat(QImage::Format_ARGB32));
    EXPECT_NEAR(fresh.pixelColor(60, 120).green(), 200, 3) << "the device is in the picture";
}
