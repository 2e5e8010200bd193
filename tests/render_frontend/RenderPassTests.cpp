#include "FrontendSupport.h"
#include "platform/Cancellable.h"
#include "platform/scene3d/Mesh3D.h"
#include "render/core/ArtboardDidRender.h"
#include "render/core/RenderingUnavailable.h"
#include "render/overlay/OverlayTextureFactory.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>

TEST_F(FrontendTest, FirstPassMakesATargetOwesTwoSettlePassesAndPublishesItsReadback)
{
    const auto board = addBoard(40, 80);
    ASSERT_TRUE(drawFrame({ board->artboardID }));

    EXPECT_EQ(locked([&](auto &) { return board->textureGeneration; }), 1u);
    EXPECT_TRUE(board->lowLevelTexture);
    // Two owed, one spent by the pass completion, which queued the board again.
    EXPECT_EQ(locked([&](auto &) { return board->settlePassesRemaining; }), 1);
    EXPECT_TRUE(locked([&](auto &state) { return state.dirtyQueue.contains(board->artboardID); }));
    EXPECT_EQ(locked([](auto &state) { return state.pendingCommandBuffers.size(); }), 1u);
    EXPECT_EQ(submittedSizes.at(1), QSize(40, 80));

    finishFrame(1);
    EXPECT_EQ(locked([](auto &state) { return state.pendingCommandBuffers.size(); }), 0u);
    ASSERT_TRUE(board->readbackTexture);
    EXPECT_EQ(board->readbackEncodeSeq, 1u);
    EXPECT_EQ(board->readbackPublishSeq, 1u);
    ASSERT_EQ(composites.size(), 1u) << "a published readback is composited";
    EXPECT_EQ(composites[0].request.texture.text(QStringLiteral("ticket")), QStringLiteral("1"));
}

TEST_F(FrontendTest, AReadbackOfAReplacedRenderTargetIsNotPublishedAndBecomesASpare)
{
    const auto board = addBoard(40, 80);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    const auto firstGeneration = board->textureGeneration;

    // The board grows before the GPU has finished the first frame.
    locked([&](auto &) { board->sizeMeters = { 60.0f / 800, 80.0f / 800 }; });
    clock->advanceSeconds(1);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    EXPECT_GT(board->textureGeneration, firstGeneration);
    EXPECT_EQ(board->textureSize, QSize(60, 80));
    EXPECT_EQ(locked([&](auto &) { return board->settlePassesRemaining; }), 1) << "two more owed, one spent";

    finishFrame(1);
    EXPECT_FALSE(board->readbackTexture) << "the old generation's readback is not shown";
    EXPECT_EQ(board->readbackSpares.size(), 1u);
    EXPECT_TRUE(composites.empty());

    finishFrame(2);
    ASSERT_TRUE(board->readbackTexture);
    EXPECT_EQ(board->readbackTexture->width, 60);
    EXPECT_EQ(board->readbackPublishSeq, 2u);
    EXPECT_EQ(composites.size(), 1u);
}

TEST_F(FrontendTest, ASettlingBoardReadsBackAtMostTenTimesASecondAndSixtyWhileDragged)
{
    const auto board = addBoard(20, 20);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    ASSERT_EQ(board->readbackEncodeSeq, 1u);
    ASSERT_GT(board->settlePassesRemaining, 0);

    clock->advanceSeconds(0.05);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    EXPECT_EQ(board->readbackEncodeSeq, 1u) << "younger than 0.1 s";

    locked([&](auto &state) {
        state.deviceManipulationBoards.insert(board->artboardID);
        board->settlePassesRemaining = 2;
    });
    clock->advanceSeconds(0.02);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    EXPECT_EQ(board->readbackEncodeSeq, 2u) << "1/60 s interval while a device is dragged";

    clock->advanceSeconds(0.01);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    EXPECT_EQ(board->readbackEncodeSeq, 2u);

    // Settled: every pass reads back.
    locked([&](auto &state) {
        state.deviceManipulationBoards.clear();
        board->settlePassesRemaining = 0;
        board->animatingUntil = 0;
    });
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    EXPECT_EQ(board->readbackEncodeSeq, 3u);
    EXPECT_EQ(board->lastCompositeTime, engine->mediaTime());
}

TEST_F(FrontendTest, SparesAreKeptOnlyWithoutSpanExtentsAndAtMostThree)
{
    RegisteredBoard plain;
    std::vector<std::shared_ptr<ReadbackTexture>> textures;
    for (int i = 0; i < 5; ++i) {
        textures.push_back(std::make_shared<ReadbackTexture>(ReadbackTexture { 10, 10, 1, nullptr }));
        OffscreenRenderPass::recycleReadback(textures.back(), plain);
    }
    ASSERT_EQ(plain.readbackSpares.size(), 3u);
    EXPECT_EQ(plain.readbackSpares.front(), textures[2]) << "the oldest go first";

    RegisteredBoard spanning;
    spanning.spanRightPx = 12;
    OffscreenRenderPass::recycleReadback(textures[0], spanning);
    EXPECT_TRUE(spanning.readbackSpares.empty());

    // A spare is taken only in the rendered size and format, and not while a composite is out.
    EXPECT_FALSE(OffscreenRenderPass::takeSpareReadback(plain, 10, 11, 1));
    plain.compositeIssueSeq = 1;
    EXPECT_FALSE(OffscreenRenderPass::takeSpareReadback(plain, 10, 10, 1));
    plain.compositeAppliedSeq = 1;
    EXPECT_EQ(OffscreenRenderPass::takeSpareReadback(plain, 10, 10, 1), textures[2]);
    EXPECT_EQ(plain.readbackSpares.size(), 2u);
}

TEST_F(FrontendTest, ASpareOrAReleasedReadbackKeepsNoPixels)
{
    const auto withPixels = [] {
        auto texture
            = std::make_shared<ReadbackTexture>(ReadbackTexture { 10, 10, OffscreenRenderPass::readbackPixelFormat,
                std::make_shared<QImage>(10, 10, QImage::Format_ARGB32_Premultiplied) });
        return texture;
    };
    RegisteredBoard plain;
    const auto spare = withPixels();
    OffscreenRenderPass::recycleReadback(spare, plain);
    ASSERT_EQ(plain.readbackSpares.size(), 1u);
    EXPECT_TRUE(OffscreenRenderPass::readbackImage(*spare).isNull());

    plain.readbackTexture = withPixels();
    const auto shown = plain.readbackTexture;
    OffscreenRenderPass::releaseReadbacks(plain);
    EXPECT_FALSE(plain.readbackTexture) << "the board shows nothing until it is drawn again";
    EXPECT_TRUE(OffscreenRenderPass::readbackImage(*shown).isNull());
    EXPECT_EQ(plain.readbackSpares.size(), 2u);
}

TEST_F(FrontendTest, OnlyTheBoardBeingDrawnHasItsRenderRootEnabledAndEachGetsItsCamera)
{
    const auto perspective = addBoard(20, 20);
    const auto ortho = addBoard(20, 20);
    locked([&](auto &) {
        perspective->perspectiveFOVDeg = 30;
        ortho->cameraProjection = CameraProjectionMode::orthographic;
        ortho->orthoHeight = 0;
    });
    // Registration adds render roots disabled.
    perspective->renderRoot->setEnabled(false);
    ortho->renderRoot->setEnabled(false);
    std::vector<CameraComponent> cameras;
    std::vector<std::pair<bool, bool>> enabledAtSubmit;
    OffscreenRenderPass::Gpu gpu;
    gpu.submit = [&](const Scene3DEntity &, const Scene3DEntity &camera, QSize) {
        enabledAtSubmit.push_back(
            { perspective->renderRoot->isEnabledInHierarchy(), ortho->renderRoot->isEnabledInHierarchy() });
        cameras.push_back(*camera.camera);
        return std::variant<Scene3DRenderTicket, Scene3DRenderError>(Scene3DRenderTicket { ++lastTicket });
    };
    gpu.poll = [](Scene3DRenderTicket) { return Scene3DFrameState::pending; };
    gpu.release = [](Scene3DRenderTicket) {};
    pass->setGpu(gpu);

    ASSERT_TRUE(drawFrame({ perspective->artboardID, ortho->artboardID }));
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].projection, CameraProjection::perspective);
    EXPECT_FLOAT_EQ(cameras[0].fieldOfViewDegrees, 30);
    EXPECT_EQ(cameras[1].projection, CameraProjection::orthographic);
    EXPECT_FLOAT_EQ(cameras[1].viewHeight, 0.00002f) << "the scale is clamped to 0.00001";
    EXPECT_EQ(enabledAtSubmit, (std::vector<std::pair<bool, bool>> { { true, false }, { false, true } }));
    EXPECT_EQ(engine->lastVisibleRenderRootID, ortho->artboardID);
}

TEST_F(FrontendTest, EveryStartedPassAnnouncesTheBoardAndAFailedRenderStillCompletes)
{
    const auto board = addBoard(20, 20);
    QList<ArtboardDidRender> announced;
    Cancellable observer
        = ArtboardDidRender::observe(engine.get(), [&](const ArtboardDidRender &note) { announced.append(note); });

    OffscreenRenderPass::Gpu gpu;
    gpu.submit = [](const Scene3DEntity &, const Scene3DEntity &, QSize) {
        return std::variant<Scene3DRenderTicket, Scene3DRenderError>(Scene3DRenderError::contextUnavailable);
    };
    pass->setGpu(gpu);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    EXPECT_TRUE(announced.isEmpty()) << "posted later, from the main thread's queue";
    QCoreApplication::sendPostedEvents();

    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced[0].artboardID, board->artboardID);
    EXPECT_TRUE(board->lastRenderEncodeFailed);
    EXPECT_EQ(board->readbackEncodeSeq, 0u);
    EXPECT_EQ(locked([](auto &state) { return state.pendingCommandBuffers.size(); }), 0u);
    EXPECT_EQ(pass->renderError(), Scene3DRenderError::contextUnavailable);
}

TEST_F(FrontendTest, AContextLostAfterItsFrameWasTakenLeavesTheBoardUndrawnAndIsAnnouncedOnce)
{
    const auto board = addBoard(20, 20);
    int heard = 0;
    Cancellable observer = RenderingUnavailable::observe(engine.get(), [&] { ++heard; });
    // As the render thread does: the frame is taken at once, and ends undrawn once the
    // context cannot be made; submits fail from then on.
    std::optional<Scene3DRenderError> lost;
    OffscreenRenderPass::Gpu gpu;
    gpu.submit = [&](const Scene3DEntity &, const Scene3DEntity &, QSize) {
        if (lost)
            return std::variant<Scene3DRenderTicket, Scene3DRenderError>(*lost);
        return std::variant<Scene3DRenderTicket, Scene3DRenderError>(Scene3DRenderTicket { ++lastTicket });
    };
    gpu.poll = [&](Scene3DRenderTicket ticket) {
        return finished.count(ticket.value) ? Scene3DFrameState::complete : Scene3DFrameState::pending;
    };
    gpu.readback = [](Scene3DRenderTicket, QImage &) { return false; };
    gpu.release = [](Scene3DRenderTicket) {};
    gpu.contextError = [&] { return lost; };
    pass->setGpu(gpu);

    ASSERT_TRUE(drawFrame({ board->artboardID }));
    EXPECT_FALSE(pass->renderError());
    EXPECT_FALSE(board->lastRenderEncodeFailed);
    lost = Scene3DRenderError::contextUnavailable;
    finishFrame(1);
    EXPECT_EQ(pass->renderError(), Scene3DRenderError::contextUnavailable);
    EXPECT_TRUE(board->lastRenderEncodeFailed);
    EXPECT_TRUE(locked([](auto &state) { return state.renderingUnavailable; }));
    EXPECT_EQ(locked([](auto &state) { return state.pendingCommandBuffers.size(); }), 0u);
    EXPECT_TRUE(composites.empty());

    // The next pass fails at its submit, as before the context was ever asked for.
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    EXPECT_TRUE(board->lastRenderEncodeFailed);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(heard, 1) << "the windows hear of it once";
}

TEST(ArtboardDidRenderNote, KeepsItsNameAndCarriesTheBoardUnderArtboardID)
{
    const ArtboardDidRender note { QUuid::createUuid() };
    EXPECT_EQ(ArtboardDidRender::notificationName(), QStringLiteral("ArtboardDidRender"));
    EXPECT_EQ(
        note.userInfo(), (QVariantMap { { QStringLiteral("artboardID"), QVariant::fromValue(note.artboardID) } }));
    EXPECT_EQ(ArtboardDidRender::fromUserInfo(note.userInfo()), note);
}

TEST_F(FrontendTest, APublishedSourceRecompositesTheBoardsThatShowItsStrip)
{
    const auto source = addBoard(20, 20);
    const auto dependent = addBoard(20, 20);
    const auto bystander = addBoard(20, 20);
    locked([&](auto &) {
        dependent->spanLeftSourceID = source->artboardID;
        dependent->readbackTexture
            = std::make_shared<ReadbackTexture>(ReadbackTexture { 20, 20, OffscreenRenderPass::readbackPixelFormat,
                std::make_shared<QImage>(20, 20, QImage::Format_ARGB32_Premultiplied) });
        bystander->readbackTexture = dependent->readbackTexture;
    });
    ASSERT_TRUE(drawFrame({ source->artboardID }));
    finishFrame(1);
    ASSERT_EQ(composites.size(), 1u);
    EXPECT_EQ(composites[0].request.artboardID, source->artboardID);
    resumeComposite(0);
    ASSERT_EQ(composites.size(), 2u);
    EXPECT_EQ(composites[1].request.artboardID, dependent->artboardID);
}

TEST_F(FrontendTest, ABoardReadsItsFramesBackIntoThePixelsItAlreadyHas)
{
    const auto board = addBoard(40, 80);
    const auto drawAndShow = [&](std::uint64_t ticket) {
        // Past the settling board's readback interval, and asked for, owing no settle pass
        // (which would show its unchanged scene again), so every pass is drawn and read back.
        clock->advanceSeconds(1);
        locked([&](auto &) {
            board->settlePassesRemaining = 0;
            board->drawsOnUnasked = false;
        });
        ASSERT_TRUE(drawFrame({ board->artboardID }));
        finishFrame(ticket);
        for (size_t i = 0; i < composites.size(); ++i)
            resumeComposite(i);
        composites.clear();
    };
    const auto shownPixels = [&] {
        return locked([&](auto &) { return OffscreenRenderPass::readbackImage(*board->readbackTexture).constBits(); });
    };
    drawAndShow(1);
    const uchar *first = shownPixels();
    drawAndShow(2);
    EXPECT_NE(shownPixels(), first) << "the shown picture is never drawn over";
    drawAndShow(3);
    EXPECT_EQ(shownPixels(), first) << "the pixels the board let go of were read into";
    EXPECT_EQ(OffscreenRenderPass::readbackImage(*board->readbackTexture).text(QStringLiteral("ticket")),
        QStringLiteral("3"));
    EXPECT_EQ(readbacks, 3);
}

TEST_F(FrontendTest, AParkedEngineHoldsNoPixelsOfItsLastDocument)
{
    // Decoded pictures: a board background and an image layer's picture.
    QImage picture(40, 10, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("background.png"));
    ASSERT_TRUE(picture.save(path));
    ASSERT_TRUE(engine->liveCompositor().renderBackground(
        VXArtboardBackgroundStyle::image(ImageRef::fromUrl(QUrl::fromLocalFile(path)), FillMode::fill), 20, 40));
    ASSERT_EQ(engine->liveCompositor().cachedBackgroundCount(), 1);
    OverlayTextureFactory::imageCache().setObject(QStringLiteral("url:") + path, picture, 1600);

    const auto shown = addBoard(40, 80);
    const auto drawing = addBoard(40, 80);
    ASSERT_TRUE(drawFrame({ shown->artboardID }));
    finishFrame(1);
    clock->advanceSeconds(1);
    // Asked for and drawn again, not shown again as a settle pass over its unchanged scene would be.
    locked([&](auto &) {
        shown->settlePassesRemaining = 0;
        shown->drawsOnUnasked = false;
    });
    ASSERT_TRUE(drawFrame({ shown->artboardID, drawing->artboardID }));
    finishFrame(2);
    ASSERT_EQ(readbacks, 2);
    ASSERT_FALSE(shown->readbackSpares.empty());

    engine->park();
    // A frame that finishes after the park has nobody to be shown to.
    finishFrame(3);
    EXPECT_EQ(readbacks, 2) << "read back for nobody";
    TextureShelf &shelf = engine->textureShelf();
    const std::lock_guard guard(shelf.lock());
    EXPECT_FALSE(shelf.takeReadback(40, 80, OffscreenRenderPass::readbackPixelFormat));
    EXPECT_EQ(engine->liveCompositor().cachedBackgroundCount(), 0);
    EXPECT_EQ(OverlayTextureFactory::imageCache().count(), 0);
}

TEST_F(FrontendTest, ASettlePassOverTheSceneTheBoardAlreadyShowsDrawsNothingAndShowsItAgain)
{
    const auto board = addBoard(40, 80);
    auto device = Scene3DEntity::make();
    device->model.emplace();
    device->model->mesh = Mesh3D::makeBox({ 0.01f, 0.02f, 0.001f });
    board->renderRoot->addChild(device);
    const auto draw = [&] {
        // Past the settling board's readback interval, so every pass wants a readback.
        clock->advanceSeconds(1);
        return drawFrame({ board->artboardID });
    };
    const auto settle = [&] { locked([&](auto &) { board->settlePassesRemaining = 1; }); };

    ASSERT_TRUE(draw());
    ASSERT_TRUE(draw());
    EXPECT_EQ(lastTicket, 1u) << "the frame in flight draws the same scene, so the settle pass rides on it";
    finishFrame(1);
    for (size_t i = 0; i < composites.size(); ++i)
        resumeComposite(i);
    composites.clear();

    settle();
    ASSERT_TRUE(draw());
    EXPECT_EQ(lastTicket, 1u) << "nothing was drawn";
    EXPECT_EQ(readbacks, 1);
    EXPECT_EQ(composites.size(), 1u) << "the board is composited as after a drawn frame";
    locked([&](auto &) {
        EXPECT_EQ(board->readbackEncodeSeq, 3u);
        EXPECT_EQ(board->readbackPublishSeq, 3u);
        EXPECT_FALSE(board->lastRenderEncodeFailed);
    });

    // A moved device is drawn, settle pass or not.
    device->setPosition({ 0.001f, 0, 0 });
    settle();
    ASSERT_TRUE(draw());
    EXPECT_EQ(lastTicket, 2u);
}

TEST_F(FrontendTest, ASettlePassRidesOnTheBoardsFrameInFlightAndCountsWhenThatFrameFinishes)
{
    const auto board = addBoard(40, 80);
    auto device = Scene3DEntity::make();
    device->model.emplace();
    device->model->mesh = Mesh3D::makeBox({ 0.01f, 0.02f, 0.001f });
    board->renderRoot->addChild(device);
    const auto passes = [&] { return locked([&](auto &) { return board->completedPasses; }); };
    const auto inFlight = [&] { return locked([&](auto &) { return board->framesInFlight; }); };

    clock->advanceSeconds(1);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    // Owing two settle passes, as after a sync.
    locked([&](auto &) { board->settlePassesRemaining = 2; });
    EXPECT_EQ(inFlight(), 1);
    EXPECT_EQ(passes(), 0u) << "handed to the renderer is not finished";

    // Within the settling interval: nothing to read back, so nothing owed beyond the frame in flight.
    clock->advanceSeconds(0.05);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    EXPECT_EQ(lastTicket, 1u);
    EXPECT_EQ(board->readbackEncodeSeq, 1u);

    // Past it: the frame in flight carries the settle pass's readback.
    clock->advanceSeconds(1);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    EXPECT_EQ(lastTicket, 1u);
    EXPECT_EQ(board->readbackEncodeSeq, 2u);
    EXPECT_EQ(board->settlePassesRemaining, 0);
    EXPECT_EQ(inFlight(), 1);
    EXPECT_EQ(passes(), 0u);

    finishFrame(1);
    EXPECT_EQ(readbacks, 1);
    EXPECT_EQ(inFlight(), 0);
    EXPECT_EQ(passes(), 1u) << "one frame finished, whatever rode on it";
    locked([&](auto &state) {
        EXPECT_EQ(board->readbackPublishSeq, 2u) << "the settle pass is published with the frame";
        EXPECT_TRUE(state.pendingCommandBuffers.empty());
    });
    ASSERT_EQ(composites.size(), 1u);
    EXPECT_EQ(composites[0].request.texture.text(QStringLiteral("ticket")), QStringLiteral("1"));

    // A settle pass over a scene that moved since the frame in flight draws.
    locked([&](auto &) { board->settlePassesRemaining = 2; });
    clock->advanceSeconds(1);
    device->setPosition({ 0.001f, 0, 0 });
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    device->setPosition({ 0.002f, 0, 0 });
    clock->advanceSeconds(1);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    EXPECT_EQ(lastTicket, 3u);
    EXPECT_EQ(inFlight(), 2);
}

TEST_F(FrontendTest, AFrameWhoseReadbackWasSkippedIsReadBackForTheSettlePassThatRidesOnIt)
{
    const auto board = addBoard(40, 80);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    finishFrame(1);
    // Asked for and drawn while animating, within the interval of the last readback: not
    // to be read back.
    clock->advanceSeconds(0.05);
    locked([&](auto &) {
        board->settlePassesRemaining = 0;
        board->drawsOnUnasked = false;
        board->animatingUntil = engine->mediaTime() + 10;
    });
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    ASSERT_EQ(lastTicket, 2u);
    EXPECT_EQ(board->readbackEncodeSeq, 1u);

    locked([&](auto &) {
        board->animatingUntil = 0;
        board->settlePassesRemaining = 1;
    });
    clock->advanceSeconds(1);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    EXPECT_EQ(lastTicket, 2u);
    finishFrame(2);
    EXPECT_EQ(readbacks, 2);
    EXPECT_EQ(board->readbackPublishSeq, 2u);
    EXPECT_EQ(OffscreenRenderPass::readbackImage(*board->readbackTexture).text(QStringLiteral("ticket")),
        QStringLiteral("2"));
}

// A moving board skips reading back a frame drawn within a tenth of a second of its last
// readback, for the pass the loop queues after it. When the move ends between the two, as
// when the loop thread waits for a core after the pass, that pass still comes: the canvas
// gets the board's last frame, and an export waiting for the board settles.
TEST_F(FrontendTest, AFrameLeftUnreadAsTheBoardsMoveEndedIsReadBackByThePassAfterIt)
{
    const auto board = addBoard(40, 80);
    auto device = Scene3DEntity::make();
    device->model.emplace();
    device->model->mesh = Mesh3D::makeBox({ 0.01f, 0.02f, 0.001f });
    board->renderRoot->addChild(device);
    drawAndCompositeAtRest(board);
    ASSERT_TRUE(holdsPixels(board));
    locked([&](auto &) { board->animatingUntil = engine->mediaTime() + 0.05; });
    device->setPosition({ 0.001f, 0, 0 });
    // Each pass ends a fifth of a second after it chose what to read back.
    engine->setBoardRenderPass([this](const std::shared_ptr<RegisteredBoard> &drawn, QSize size) {
        const bool started = pass->run(drawn, size);
        clock->advanceSeconds(0.2);
        return started;
    });
    std::optional<std::optional<LiveExportError>> outcome;
    Cancellable wait = engine->waitForSettledFrames({ board->artboardID }, 30, [&](auto error) { outcome = error; });
    for (int frame = 0; frame < 5 && !outcome; ++frame) {
        engine->renderFrame();
        finishFrame(lastTicket);
        for (size_t i = 0; i < composites.size(); ++i)
            resumeComposite(i);
        composites.clear();
        runScheduled();
    }
    ASSERT_TRUE(outcome) << "nothing reads back the board's last frame";
    EXPECT_FALSE(*outcome);
    // The frame drawn after the move is read back, not drawn again.
    EXPECT_EQ(lastTicket, 2u);
    EXPECT_EQ(OffscreenRenderPass::readbackImage(*board->readbackTexture).text(QStringLiteral("ticket")),
        QStringLiteral("2"));
}

// The loop draws a new board on through its first second, and an animating one until
// its move ends, in case its scene changes: a pass it queued so that finds the scene
// the board shows draws nothing, up to and including the pass after the window, while
// a board asked for again is drawn.
TEST_F(FrontendTest, ABoardDrawnOnByTheLoopOverAnUnchangedSceneDrawsNothingUntilItIsAskedFor)
{
    const auto board = addBoard(40, 80);
    auto device = Scene3DEntity::make();
    device->model.emplace();
    device->model->mesh = Mesh3D::makeBox({ 0.01f, 0.02f, 0.001f });
    board->renderRoot->addChild(device);
    locked([&](auto &) { board->animatingUntil = engine->mediaTime() + 3; });
    const auto queued = [&] {
        return locked([&](RenderEngineState &state) { return state.dirtyQueue.contains(board->artboardID); });
    };
    const auto drawQueued = [&](double seconds) {
        clock->advanceSeconds(seconds);
        EXPECT_TRUE(queued()) << "the loop queued it again";
        EXPECT_TRUE(drawFrame({ board->artboardID }));
        finishFrame(lastTicket);
        for (size_t i = 0; i < composites.size(); ++i)
            resumeComposite(i);
        composites.clear();
    };

    ASSERT_TRUE(drawFrame({ board->artboardID }));
    finishFrame(1);
    // Both settle passes after the new target show the scene again, the last one too.
    drawQueued(0.1);
    EXPECT_EQ(lastTicket, 1u);
    drawQueued(0.1);
    EXPECT_EQ(lastTicket, 1u);
    // Drawn on while it animates, and once after its window has ended.
    for (const double step : { 0.5, 0.5, 0.5, 2.0 }) {
        drawQueued(step);
        EXPECT_EQ(lastTicket, 1u) << "nothing was drawn at " << engine->mediaTime();
    }
    EXPECT_FALSE(queued()) << "at rest";

    // Asked for again with the same scene: drawn, as a board asked for always was.
    engine->markDirty(board->artboardID);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    EXPECT_EQ(lastTicket, 2u);
    finishFrame(2);

    // A scene that moves while the loop draws on is drawn.
    locked([&](auto &) { board->animatingUntil = engine->mediaTime() + 3; });
    engine->markDirty(board->artboardID);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    finishFrame(3);
    drawQueued(0.5);
    EXPECT_EQ(lastTicket, 3u);
    device->setPosition({ 0.001f, 0, 0 });
    drawQueued(0.5);
    EXPECT_EQ(lastTicket, 4u);
}

// A board's picture is held from the frame still with the renderer until its composite
// ends: frames in flight count with the composites, so a renderer that has not finished
// any leaves no more boards waiting than one frame may draw, and the rest follow.
TEST_F(FrontendTest, FramesStillWithTheRendererCountAgainstTheCompositeBacklog)
{
    engine->setCompositeRunner({});
    std::vector<std::shared_ptr<RegisteredBoard>> boards;
    for (int i = 0; i < 12; ++i) {
        boards.push_back(addBoard(40, 80));
        engine->markDirty(boards.back()->artboardID);
    }
    const int mostOwed = std::max(engine->compositeBacklogLimit(), RenderEngineCore::maxJobsPerFrame);
    const auto owed = [&] {
        return engine->compositesUnfinished() + locked([&](auto &) {
            int frames = 0;
            for (const auto &board : boards)
                frames += board->framesInFlight;
            return frames;
        });
    };
    const auto drawnAtLeastOnce = [&] {
        return int(std::count_if(boards.begin(), boards.end(),
            [&](const auto &board) { return locked([&](auto &) { return board->textureGeneration > 0; }); }));
    };
    for (int frame = 0; frame < 10; ++frame)
        engine->renderFrame();
    EXPECT_EQ(drawnAtLeastOnce(), mostOwed) << "boards drawn while the renderer finished none";
    EXPECT_EQ(owed(), mostOwed);

    std::uint64_t finishedUpTo = 0;
    for (int frame = 0; frame < 200 && drawnAtLeastOnce() < int(boards.size()); ++frame) {
        for (; finishedUpTo < lastTicket; ++finishedUpTo)
            finishFrame(finishedUpTo + 1);
        engine->compositeQueue().waitForDone();
        QCoreApplication::processEvents();
        engine->renderFrame();
        EXPECT_LE(owed(), mostOwed) << "frame " << frame;
    }
    EXPECT_EQ(drawnAtLeastOnce(), int(boards.size()));
    for (; finishedUpTo < lastTicket; ++finishedUpTo)
        finishFrame(finishedUpTo + 1);
    engine->compositeQueue().waitForDone();
    QCoreApplication::processEvents();
    for (const auto &board : boards)
        EXPECT_FALSE(store->image(board->artboardID).isNull());
}

// A renderer that draws faster than boards are composited would leave every board's
// full-size readback waiting for its composite: the loop draws no more boards while the
// composite queue holds as many as it may, and goes on as they end.
TEST_F(FrontendTest, TheLoopWaitsWhileTheCompositeQueueIsFull)
{
    engine->setCompositeRunner({});
    QThreadPool &queue = engine->compositeQueue();
    QSemaphore held;
    for (int i = 0; i < queue.maxThreadCount(); ++i)
        queue.start([&held] { held.acquire(); });
    std::vector<std::shared_ptr<RegisteredBoard>> boards;
    for (int i = 0; i < 12; ++i) {
        boards.push_back(addBoard(40, 80));
        engine->markDirty(boards.back()->artboardID);
    }
    const auto drawnAtLeastOnce = [&] {
        return int(std::count_if(boards.begin(), boards.end(),
            [&](const auto &board) { return locked([&](auto &) { return board->textureGeneration > 0; }); }));
    };
    const auto finishAll = [&] {
        for (std::uint64_t ticket = 1; ticket <= lastTicket; ++ticket)
            finishFrame(ticket);
        QCoreApplication::processEvents();
    };
    for (int frame = 0; frame < 10; ++frame) {
        engine->renderFrame();
        finishAll();
    }
    // A frame that finds no composite waiting draws as many boards as any frame may; one
    // that finds some, only what the queue has room for.
    const int limit = queue.maxThreadCount();
    EXPECT_EQ(engine->compositeBacklogLimit(), limit);
    const int mostWaiting = std::max(limit, RenderEngineCore::maxJobsPerFrame);
    EXPECT_LE(engine->compositesUnfinished(), mostWaiting);
    EXPECT_GE(engine->compositesUnfinished(), 1);
    EXPECT_LE(drawnAtLeastOnce(), mostWaiting) << "boards drawn while none of their composites could run";

    held.release(queue.maxThreadCount());
    for (int frame = 0; frame < 200 && drawnAtLeastOnce() < int(boards.size()); ++frame) {
        queue.waitForDone();
        QCoreApplication::processEvents();
        engine->renderFrame();
        finishAll();
    }
    EXPECT_EQ(drawnAtLeastOnce(), int(boards.size()));
    queue.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(engine->compositesUnfinished(), 0);
    for (const auto &board : boards)
        EXPECT_FALSE(store->image(board->artboardID).isNull());
}
