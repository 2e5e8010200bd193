#include "FrontendSupport.h"
#include "platform/Cancellable.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"
#include "render/board/LiveExportBaseline.h"
#include "render/board/LiveExportFrameCheck.h"
#include "render/core/BoardCompositor.h"
#include "render/core/FrameSettling.h"
#include "render/overlay/OverlayRenderer.h"
#include "render/overlay/OverlayTextureFactory.h"

#include <QThreadPool>

namespace {

std::shared_ptr<ReadbackTexture> readback(int width, int height)
{
    return std::make_shared<ReadbackTexture>(ReadbackTexture { width, height, OffscreenRenderPass::readbackPixelFormat,
        std::make_shared<QImage>(width, height, QImage::Format_ARGB32_Premultiplied) });
}

// What a board composited a moment ago holds: its full-size picture and its drawn overlay.
void givePictures(RegisteredBoard &board)
{
    board.readbackTexture = readback(20, 40);
    board.textBlocks = { VXTextBlock::makeDefault(QStringLiteral("headline"), 0, QStringLiteral("Hello")) };
    board.cachedOverlay = std::pair { OverlayRenderer::overlayKey(board), QImage(20, 40, QImage::Format_ARGB32) };
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

TEST_F(FrontendTest, ALateOlderCompositeDoesNotReplaceANewerOne)
{
    const auto board = addBoard(20, 20);
    board->readbackTexture = readback(20, 20);
    engine->refreshComposite(board->artboardID);
    engine->refreshComposite(board->artboardID);
    ASSERT_EQ(composites.size(), 2u);
    EXPECT_EQ(board->compositeIssueSeq, 2u);

    resumeComposite(1);
    EXPECT_EQ(board->compositeAppliedSeq, 2u);
    EXPECT_EQ(store->image(board->artboardID).text(QStringLiteral("composite")), QStringLiteral("1"));

    resumeComposite(0);
    EXPECT_EQ(store->image(board->artboardID).text(QStringLiteral("composite")), QStringLiteral("1"));
    EXPECT_EQ(board->compositeAppliedSeq, 2u);
}

TEST_F(FrontendTest, ACompositeWithoutImageOrForAnUnregisteredBoardPublishesNothing)
{
    const auto board = addBoard(20, 20);
    board->readbackTexture = readback(20, 20);
    engine->refreshComposite(board->artboardID);
    resumeComposite(0, false);
    EXPECT_TRUE(store->images().isEmpty());
    EXPECT_EQ(board->compositeIssueSeq, 1u);
    EXPECT_EQ(board->compositeAppliedSeq, 0u) << "left apart until a later one is published";

    engine->refreshComposite(board->artboardID);
    locked([&](auto &state) { state.registered.remove(board->artboardID); });
    resumeComposite(1);
    EXPECT_TRUE(store->images().isEmpty());

    // Registered again under the same identifier: still not the board the composite was for.
    const auto again = addBoard(20, 20);
    again->readbackTexture = readback(20, 20);
    engine->refreshComposite(again->artboardID);
    locked([&](auto &state) {
        state.registered.remove(again->artboardID);
        auto replacement = std::make_shared<RegisteredBoard>(*again);
        state.registered.insert(again->artboardID, replacement);
    });
    resumeComposite(2);
    EXPECT_TRUE(store->images().isEmpty());
}

TEST_F(FrontendTest, FrameChecksFollowTheBaselineOfEachBoard)
{
    const auto a = addBoard(10, 10, QStringLiteral("A"));
    const auto b = addBoard(10, 10, QStringLiteral("B"));
    const auto c = addBoard(10, 10, QStringLiteral("C"));
    const QList<QUuid> ids { a->artboardID, b->artboardID, c->artboardID };
    const auto baselines = locked([&](auto &state) { return FrameSettling::liveExportBaselines(state, ids); });
    const auto check = [&](const QList<QUuid> &which) {
        return locked([&](auto &state) { return FrameSettling::liveExportFrameCheck(state, which, baselines); });
    };
    const auto settle = [&](RegisteredBoard &board) {
        board.readbackTexture = readback(10, 10);
        board.readbackEncodeSeq = board.readbackPublishSeq = 1;
        board.compositeAppliedSeq = 1;
    };

    EXPECT_EQ(check(ids), (LiveExportFrameCheck { LiveExportFrameCheck::Waiting { QStringLiteral("A") } }));

    settle(*a);
    settle(*b);
    settle(*c);
    EXPECT_EQ(check(ids), (LiveExportFrameCheck { LiveExportFrameCheck::Ready {} }));

    locked([&](auto &state) { state.dirtyQueue.append(b->artboardID); });
    EXPECT_EQ(check(ids), (LiveExportFrameCheck { LiveExportFrameCheck::Waiting { QStringLiteral("B") } }));
    locked([&](auto &state) { state.dirtyQueue.clear(); });

    c->lastRenderEncodeFailed = true;
    EXPECT_EQ(check(ids), (LiveExportFrameCheck { LiveExportFrameCheck::Waiting { QStringLiteral("C") } }));
    c->lastRenderEncodeFailed = false;

    // Two rebuilt textures are both stale, in order, even after a waiting board.
    a->readbackPublishSeq = 0;
    ++b->textureGeneration;
    ++c->textureGeneration;
    EXPECT_EQ(check(ids), (LiveExportFrameCheck { LiveExportFrameCheck::Stale { { b->artboardID, c->artboardID } } }));

    // A board that left, after a stale one, is reported missing.
    const QUuid gone = QUuid::createUuid();
    EXPECT_EQ(
        check({ b->artboardID, gone }), (LiveExportFrameCheck { LiveExportFrameCheck::Missing { uuidText(gone) } }));
}

TEST_F(FrontendTest, SettledFrameWaitReturnsOnceTheBoardHasRenderedAndComposited)
{
    const auto board = addBoard(20, 20, QStringLiteral("Home"));
    // Passes 0.2 s apart, each finished on the GPU and composited.
    const auto render = [&](int passes) {
        for (int i = 0; i < passes; ++i) {
            clock->advanceSeconds(0.2);
            ASSERT_TRUE(drawFrame({ board->artboardID }));
            finishFrame(lastTicket);
        }
        for (size_t i = 0; i < composites.size(); ++i)
            resumeComposite(i);
        composites.clear();
        locked([&](auto &state) { state.dirtyQueue.clear(); });
    };
    // A new render target and the two passes it owes.
    render(3);

    engine->setWindowActive(false);
    std::optional<std::optional<LiveExportError>> outcome;
    Cancellable wait = engine->waitForSettledFrames({ board->artboardID }, 30, [&](auto error) { outcome = error; });
    EXPECT_FALSE(outcome) << "the picture it has is older than the call";
    EXPECT_TRUE(engine->isWindowActive()) << "the wait renders even for an inactive window";
    EXPECT_TRUE(locked([&](auto &state) { return state.dirtyQueue.contains(board->artboardID); }));

    runScheduled();
    EXPECT_FALSE(outcome);
    render(1);
    // Looked at again once its picture is composited, before the next poll is due: an
    // export holds a few boards at a time and would wait out the interval for each.
    for (Scheduled &item : std::exchange(scheduled, {}))
        if (item.seconds == 0)
            item.work();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
}

// The pass's work on the main thread lets the event loop run: the board's last frame may
// be composited then, and a wait's look find its last owed pass under way. The pass's end
// looks again; an export holding the board would otherwise wait out the poll, idle.
TEST_F(FrontendTest, ASettleWaitThatLookedDuringTheBoardsLastPassLooksAgainWhenThePassEnds)
{
    const auto board = addBoard(20, 20, QStringLiteral("Home"));
    drawAndCompositeAtRest(board);
    locked([&](auto &) { ++board->exportHolds; });
    const auto runLooksDueNow = [&] {
        QCoreApplication::processEvents();
        for (Scheduled &item : std::exchange(scheduled, {})) {
            if (item.seconds == 0)
                item.work();
            else
                scheduled.push_back(std::move(item));
        }
    };
    std::optional<std::optional<LiveExportError>> outcome;
    std::optional<bool> underWayAtLook;
    int passes = 0;
    engine->setBoardRenderPass([&](const std::shared_ptr<RegisteredBoard> &drawn, QSize size) {
        const bool started = pass->run(drawn, size);
        if (++passes == 2) {
            finishFrame(lastTicket);
            for (size_t i = 0; i < composites.size(); ++i)
                resumeComposite(i);
            composites.clear();
            runLooksDueNow();
            underWayAtLook = !outcome && locked([&](auto &) { return board->renderPassInFlight; });
        }
        return started;
    });
    Cancellable wait = engine->waitForSettledFrames({ board->artboardID }, 30, [&](auto error) { outcome = error; });

    // The asked pass and the one it owes, in one frame.
    locked([&](auto &) { board->settlePassesRemaining = 1; });
    (void)engine->renderFrame();
    ASSERT_EQ(passes, 2);
    ASSERT_EQ(underWayAtLook, true) << "the look came with the last pass under way";
    EXPECT_FALSE(outcome);
    runLooksDueNow();
    ASSERT_TRUE(outcome) << "only the poll looks again";
    EXPECT_FALSE(*outcome);
}

TEST_F(FrontendTest, SettledFrameWaitEndsWithTheErrorOfItsBoards)
{
    // An empty list returns at once and touches nothing.
    engine->setWindowActive(false);
    std::optional<std::optional<LiveExportError>> outcome;
    Cancellable none = engine->waitForSettledFrames({}, 30, [&](auto error) { outcome = error; });
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
    EXPECT_FALSE(engine->isWindowActive());

    const QUuid unknown = QUuid::createUuid();
    outcome.reset();
    Cancellable missing = engine->waitForSettledFrames({ unknown }, 30, [&](auto error) { outcome = error; });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, LiveExportError::boardNotRegistered(uuidText(unknown)));

    // Nothing ever renders: the deadline passes with the first unsettled board named.
    const auto idle = addBoard(20, 20, QStringLiteral("Idle"));
    outcome.reset();
    Cancellable timeout = engine->waitForSettledFrames({ idle->artboardID }, 1, [&](auto error) { outcome = error; });
    for (int i = 0; i < 19 && !outcome; ++i)
        runScheduled();
    EXPECT_FALSE(outcome) << "still within the second";
    for (int i = 0; i < 3 && !outcome; ++i)
        runScheduled();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, LiveExportError::settleTimeout(QStringLiteral("Idle")));
}

TEST_F(FrontendTest, TheSettleDeadlineCountsOnlyTimeWithoutACompletedPass)
{
    const auto board = addBoard(20, 20, QStringLiteral("Slow"));
    std::optional<std::optional<LiveExportError>> outcome;
    Cancellable wait = engine->waitForSettledFrames({ board->artboardID }, 1, [&](auto error) { outcome = error; });
    const auto drawPass = [&] {
        locked([&](auto &) { board->settlePassesRemaining = 0; });
        ASSERT_TRUE(drawFrame({ board->artboardID }));
    };
    // Three seconds of looks 50 ms apart; a frame of the board finishes every half second.
    for (int look = 0; look < 60 && !outcome; ++look) {
        if (look % 10 == 0) {
            drawPass();
            finishFrame(lastTicket);
        }
        runScheduled();
    }
    EXPECT_FALSE(outcome) << "a board that keeps drawing is not timed out";

    // Then it stalls: passes are still handed to the renderer, but none finishes, and a
    // second after the last finished frame the wait fails.
    int looks = 0;
    while (!outcome && looks < 60) {
        if (looks % 5 == 0)
            drawPass();
        runScheduled();
        ++looks;
    }
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, LiveExportError::settleTimeout(QStringLiteral("Slow")));
    EXPECT_GE(looks, 8);
    EXPECT_LE(looks, 14);
}

TEST_F(FrontendTest, ABoardWhoseTextureIsRebuiltOnEveryLookFailsOnItsFifthRestart)
{
    const auto board = addBoard(20, 20, QStringLiteral("Resizing"));
    std::optional<std::optional<LiveExportError>> outcome;
    Cancellable wait = engine->waitForSettledFrames({ board->artboardID }, 1000, [&](auto error) { outcome = error; });
    int restarts = 0;
    while (!outcome && restarts < 10) {
        locked([&](auto &state) {
            ++board->textureGeneration;
            state.dirtyQueue.clear();
        });
        runScheduled();
        ++restarts;
    }
    ASSERT_TRUE(outcome);
    EXPECT_EQ(restarts, 5);
    EXPECT_EQ(*outcome, LiveExportError::staleFrame(QStringLiteral("Resizing")));
}

TEST_F(FrontendTest, ACancelledWaitEndsWithoutAnswering)
{
    const auto board = addBoard(20, 20);
    bool answered = false;
    {
        Cancellable wait = engine->waitForSettledFrames({ board->artboardID }, 1, [&](auto) { answered = true; });
    }
    for (int i = 0; i < 30; ++i)
        runScheduled();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(scheduled.empty());
}

TEST_F(FrontendTest, ExportImagesAreFittedToTheBoardsNominalSize)
{
    struct Case {
        QSize composed;
        QSize target;
        bool fits;
    };
    for (const Case &c : { Case { { 1290, 2796 }, { 1290, 2796 }, true }, Case { { 1288, 2797 }, { 1290, 2796 }, true },
             Case { { 1289, 2795 }, { 1290, 2796 }, true }, Case { { 1280, 2796 }, { 1290, 2796 }, false },
             Case { { 1285, 2791 }, { 1290, 2796 }, false } }) {
        QImage image(c.composed, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        const auto fitted
            = BoardCompositor::fitExportImage(image, QStringLiteral("Home"), c.target.width(), c.target.height());
        if (c.fits) {
            ASSERT_TRUE(std::holds_alternative<QImage>(fitted)) << c.composed.width() << "x" << c.composed.height();
            EXPECT_EQ(std::get<QImage>(fitted).size(), c.target);
            EXPECT_EQ(QColor(std::get<QImage>(fitted).pixel(600, 1400)), QColor(Qt::red));
        } else {
            ASSERT_TRUE(std::holds_alternative<LiveExportError>(fitted));
            EXPECT_EQ(std::get<LiveExportError>(fitted), LiveExportError::compositeFailed(QStringLiteral("Home")));
        }
    }
}

TEST_F(FrontendTest, ExportImageIsComposedAtTheScaledNominalSizeOrFailsStale)
{
    const auto board = addBoard(1290, 2796, QStringLiteral("Home"));
    std::optional<std::variant<QImage, LiveExportError>> result;
    engine->composeExportImage(board->artboardID, true, true, 0.5, [&](auto r) { result = r; });
    ASSERT_TRUE(result);
    EXPECT_EQ(std::get<LiveExportError>(*result), LiveExportError::staleFrame(QStringLiteral("Home")))
        << "no readback yet";

    // The compositor hands back an image of the render's size, here already halved.
    board->readbackTexture = readback(645, 1398);
    result.reset();
    engine->composeExportImage(board->artboardID, false, false, 0.5, [&](auto r) { result = r; });
    ASSERT_EQ(composites.size(), 1u);
    EXPECT_FALSE(composites[0].request.backgroundStyle);
    EXPECT_FALSE(composites[0].request.applyBackgroundOverride);
    resumeComposite(0);
    ASSERT_TRUE(result);
    ASSERT_TRUE(std::holds_alternative<QImage>(*result));
    EXPECT_EQ(std::get<QImage>(*result).size(), QSize(645, 1398));

    // The readback is replaced while compositing.
    result.reset();
    engine->composeExportImage(board->artboardID, true, true, 0.5, [&](auto r) { result = r; });
    board->readbackTexture = readback(645, 1398);
    resumeComposite(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(std::get<LiveExportError>(*result), LiveExportError::staleFrame(QStringLiteral("Home")));

    result.reset();
    engine->composeExportImage(QUuid::createUuid(), true, true, 1, [&](auto r) { result = r; });
    ASSERT_TRUE(result);
    EXPECT_EQ(std::get<LiveExportError>(*result).code, LiveExportError::Code::boardNotRegistered);
}

TEST_F(FrontendTest, DrainWaitsForPendingCommandBuffersAtMostTwoSeconds)
{
    bool drained = false;
    engine->drainPendingCommandBuffers([&] { drained = true; });
    EXPECT_TRUE(drained) << "nothing pending";

    int token = 0;
    locked([&](auto &state) { state.pendingCommandBuffers.insert(&token); });
    drained = false;
    engine->drainPendingCommandBuffers([&] { drained = true; });
    for (int i = 0; i < 124 && !drained; ++i)
        runScheduled();
    EXPECT_FALSE(drained);
    for (int i = 0; i < 3 && !drained; ++i)
        runScheduled();
    EXPECT_TRUE(drained);
}

// Edits of a board's text faster than its pictures are made, as an agent's calls come: one
// picture is made, of the newest text, and every ask is done with.
TEST_F(FrontendTest, EditsFasterThanPicturesMakeOnePictureOfTheNewestText)
{
    const auto board = addBoard(40, 80);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    finishFrame(1);
    ASSERT_EQ(composites.size(), 1u);
    resumeComposite(0);
    composites.clear();

    int done = 0;
    for (int edit = 1; edit <= 5; ++edit) {
        VXTextBlock title = VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Edit %1").arg(edit));
        title.fontFamily = QStringLiteral("DejaVu Sans");
        board->textBlocks = { title };
        engine->refreshComposite(board->artboardID, [&] { ++done; });
    }
    // Every request has been answered once the factory is idle; the answers come as events.
    OverlayTextureFactory::shared().waitForIdle();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(done, 4) << "the older asks are done with, the newest waits for its picture";
    ASSERT_EQ(composites.size(), 1u) << "one picture for the newest ask";
    ASSERT_TRUE(composites.front().request.overlayImage);
    ASSERT_TRUE(board->cachedOverlay);
    EXPECT_EQ(board->cachedOverlay->first, OverlayRenderer::overlayKey(*board)) << "the newest text's overlay";
    EXPECT_EQ(composites.front().request.overlayImage->image.cacheKey(), board->cachedOverlay->second.image.cacheKey());
    resumeComposite(0);
    EXPECT_EQ(done, 5);
    EXPECT_EQ(board->compositeAppliedSeq, board->compositeIssueSeq) << "every ask is done with";
}

// Closing a window drops its engine while boards it drew for an export still wait.
TEST_F(FrontendTest, AnEngineGoneWhileItsCompositeWaitsForTheOverlayIsLeftAlone)
{
    const auto board = addBoard(40, 80);
    ASSERT_TRUE(drawFrame({ board->artboardID }));
    finishFrame(1);
    ASSERT_EQ(composites.size(), 1u);
    composites.clear();

    // The shared factory draws the text's overlay on its threads and answers later.
    VXTextBlock title = VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Hello"));
    title.fontFamily = QStringLiteral("DejaVu Sans");
    board->textBlocks = { title };
    bool done = false;
    engine->refreshComposite(board->artboardID, [&] { done = true; });
    ASSERT_FALSE(done) << "the composite waits for its overlay";
    pass.reset();
    engine.reset();

    OverlayTextureFactory::shared().waitForIdle();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(done);
    EXPECT_TRUE(composites.empty());
}

TEST_F(FrontendTest, WithoutAnOpenGLContextSettleWaitsFailAtOnceSayingSo)
{
    OffscreenRenderPass::Gpu noContext;
    noContext.submit = [](const Scene3DEntity &, const Scene3DEntity &, QSize) {
        return std::variant<Scene3DRenderTicket, Scene3DRenderError>(Scene3DRenderError::contextUnavailable);
    };
    noContext.poll = [](Scene3DRenderTicket) { return Scene3DFrameState::unknown; };
    noContext.readback = [](Scene3DRenderTicket, QImage &) { return false; };
    noContext.release = [](Scene3DRenderTicket) {};
    pass->setGpu(noContext);
    const auto board = addBoard(20, 20);

    std::optional<std::optional<LiveExportError>> outcome;
    Cancellable wait = engine->waitForSettledFrames({ board->artboardID }, 30, [&](auto error) { outcome = error; });
    EXPECT_FALSE(outcome);
    drawFrame({ board->artboardID });
    runScheduled();
    ASSERT_TRUE(outcome) << "the first pass that finds no context ends the wait";
    ASSERT_TRUE(*outcome);
    EXPECT_EQ(**outcome, LiveExportError::renderingUnavailable());
    EXPECT_TRUE((*outcome)->description().contains(QStringLiteral("OpenGL")));

    // Every later export or preview is told so before it waits at all.
    outcome.reset();
    Cancellable again = engine->waitForSettledFrames({ board->artboardID }, 30, [&](auto error) { outcome = error; });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, LiveExportError::renderingUnavailable());
}

TEST_F(FrontendTest, ABoardsPictureIsKeptAtTheWidthTheCanvasShowsItAtAndWidenedWhenShownWider)
{
    const auto board = addBoard(1200, 2400);
    board->readbackTexture = readback(1200, 2400);
    QList<QUuid> wanted;
    store->setWiderPictureWanted([&](const QUuid &id) { wanted << id; });
    const auto composite = [&] {
        composites.clear();
        engine->refreshComposite(board->artboardID);
        EXPECT_EQ(composites.size(), 1u);
        resumeComposite(0);
        return store->image(board->artboardID);
    };

    // Never shown: small enough for a few hundred boards, large enough for the thumbnail.
    QImage picture = composite();
    EXPECT_EQ(picture.size(), QSize(400, 800));
    EXPECT_EQ(store->fullWidth(board->artboardID), 1200);

    // Shown narrower than that: nothing more is asked for.
    store->showAtWidth(board->artboardID, 181);
    EXPECT_TRUE(wanted.isEmpty());

    // Shown wider: one ask however many frames show it, then a picture of that width.
    store->showAtWidth(board->artboardID, 724);
    store->showAtWidth(board->artboardID, 724);
    EXPECT_EQ(wanted, QList<QUuid> { board->artboardID });
    picture = composite();
    EXPECT_EQ(picture.size(), QSize(724, 1448));
    store->showAtWidth(board->artboardID, 724);
    EXPECT_EQ(wanted.size(), 1);

    // Zoomed in and out again before the wider picture was made: it comes at the width shown
    // then, and the next frame at the wider width asks once more.
    store->showAtWidth(board->artboardID, 861);
    EXPECT_EQ(wanted.size(), 2);
    store->showAtWidth(board->artboardID, 724);
    picture = composite();
    EXPECT_EQ(picture.width(), 724);
    store->showAtWidth(board->artboardID, 861);
    EXPECT_EQ(wanted.size(), 3);
    wanted.clear();

    // Wider than the board itself: the full-size picture, and no ask past it.
    store->showAtWidth(board->artboardID, 2048);
    EXPECT_EQ(wanted.size(), 1);
    picture = composite();
    EXPECT_EQ(picture.size(), QSize(1200, 2400));
    store->showAtWidth(board->artboardID, 4096);
    EXPECT_EQ(wanted.size(), 1);
}

TEST_F(FrontendTest, OnlyTheBoardsCompositedLastKeepTheirOverlays)
{
    // A document that came to rest once: its boards are being edited now.
    engine->releaseIdleReadbacks();
    // A board still moving keeps the document from settling meanwhile.
    const auto moving = addBoard(20, 40);
    locked([&](RenderEngineState &) { moving->animatingUntil = engine->mediaTime() + 1000; });
    std::vector<std::shared_ptr<RegisteredBoard>> boards;
    for (int i = 0; i < BoardCompositor::maxKeptOverlays + 2; ++i) {
        const auto board = addBoard(20, 40);
        givePictures(*board);
        boards.push_back(board);
    }
    for (const auto &board : boards)
        compositeAlone(board);
    for (size_t i = 0; i < boards.size(); ++i)
        EXPECT_EQ(boards[i]->cachedOverlay.has_value(), i >= 2) << i;

    // The board being edited stays among them however many others are shown meanwhile.
    compositeAlone(boards[2]);
    // Shown long ago, the first board let go of its readback too: it is drawn again.
    EXPECT_FALSE(OffscreenRenderPass::holdsPixels(*boards[0]->readbackTexture));
    locked([&](RenderEngineState &) { boards[0]->readbackTexture = readback(20, 40); });
    boards[0]->cachedOverlay
        = std::pair { OverlayRenderer::overlayKey(*boards[0]), QImage(20, 40, QImage::Format_ARGB32) };
    compositeAlone(boards[0]);
    EXPECT_TRUE(boards[2]->cachedOverlay.has_value());
    EXPECT_FALSE(boards[3]->cachedOverlay.has_value());

    // Once nothing moves, only the board composited last keeps its full-size pictures.
    locked([&](RenderEngineState &) { moving->animatingUntil = 0; });
    engine->releaseIdleReadbacks();
    for (size_t i = 0; i < boards.size(); ++i) {
        EXPECT_EQ(boards[i]->cachedOverlay.has_value(), i == 0) << i;
        EXPECT_EQ(
            locked([&](RenderEngineState &) { return OffscreenRenderPass::holdsPixels(*boards[i]->readbackTexture); }),
            i == 0)
            << i;
    }
}

TEST_F(FrontendTest, WhileADocumentIsFirstDrawnOnlyTheBoardCompositedLastKeepsItsPictures)
{
    // A board still moving keeps the document from settling meanwhile.
    const auto moving = addBoard(20, 40);
    locked([&](RenderEngineState &) { moving->animatingUntil = engine->mediaTime() + 1000; });
    std::vector<std::shared_ptr<RegisteredBoard>> boards;
    for (int i = 0; i < BoardCompositor::maxKeptOverlays; ++i) {
        const auto board = addBoard(20, 40);
        givePictures(*board);
        boards.push_back(board);
    }
    for (const auto &board : boards)
        compositeAlone(board);
    for (size_t i = 0; i < boards.size(); ++i) {
        EXPECT_EQ(boards[i]->cachedOverlay.has_value(), i + 1 == boards.size()) << i;
        EXPECT_EQ(holdsPixels(boards[i]), i + 1 == boards.size()) << i;
    }

    // Once the document has come to rest, the boards edited after keep theirs.
    locked([&](RenderEngineState &) { moving->animatingUntil = 0; });
    engine->releaseIdleReadbacks();
    locked([&](RenderEngineState &) { moving->animatingUntil = engine->mediaTime() + 1000; });
    for (const auto &board : boards) {
        locked([&](RenderEngineState &) { board->readbackTexture = readback(20, 40); });
        board->cachedOverlay = std::pair { OverlayRenderer::overlayKey(*board), QImage(20, 40, QImage::Format_ARGB32) };
        compositeAlone(board);
    }
    for (size_t i = 0; i < boards.size(); ++i) {
        EXPECT_TRUE(boards[i]->cachedOverlay.has_value()) << i;
        EXPECT_TRUE(holdsPixels(boards[i])) << i;
    }
}

TEST_F(FrontendTest, BoardsAtRestAndNotShownLatelyLetGoOfTheirReadbacksAndDrawAgainWhenComposited)
{
    // A document that came to rest once: its boards are being edited now.
    engine->releaseIdleReadbacks();
    // A board still moving keeps the document from settling meanwhile.
    const auto moving = addBoard(20, 40);
    locked([&](RenderEngineState &) { moving->animatingUntil = engine->mediaTime() + 1000; });
    std::vector<std::shared_ptr<RegisteredBoard>> boards;
    for (int i = 0; i < BoardCompositor::maxKeptOverlays + 2; ++i)
        boards.push_back(addBoard(20, 40));
    // Each board drawn once and composited, as a document comes to rest.
    for (const auto &board : boards)
        drawAndCompositeAtRest(board);
    for (size_t i = 0; i < boards.size(); ++i) {
        EXPECT_EQ(holdsPixels(boards[i]), i >= 2) << i;
        // The board still counts as drawn: its devices can be hit.
        EXPECT_TRUE(locked([&](RenderEngineState &) { return bool(boards[i]->readbackTexture); })) << i;
    }

    // An edit of a board without pixels composites nothing from an empty picture: the
    // board is drawn again, ahead of boards that only wait to settle, and the composite
    // follows that readback.
    composites.clear();
    const int readbacksBefore = readbacks;
    engine->markDirty(boards[5]->artboardID);
    engine->recompositeBlocks(boards[0]->artboardID);
    EXPECT_TRUE(composites.empty());
    EXPECT_EQ(locked([&](RenderEngineState &state) { return state.dirtyQueue; }),
        (QList<QUuid> { boards[0]->artboardID, boards[5]->artboardID }));
    locked([&](RenderEngineState &state) { state.dirtyQueue.removeAll(boards[5]->artboardID); });
    drawAndCompositeAtRest(boards[0]);
    EXPECT_EQ(readbacks, readbacksBefore + 1);
    EXPECT_TRUE(holdsPixels(boards[0]));
    // It is among the boards shown last now; the oldest of those let go instead.
    EXPECT_FALSE(holdsPixels(boards[2]));
    EXPECT_TRUE(holdsPixels(boards[3]));

    // An export composing a board keeps its pixels until it lets it go.
    locked([&](RenderEngineState &) { ++boards[3]->exportHolds; });
    for (int i = 4; i < int(boards.size()); ++i)
        drawAndCompositeAtRest(boards[size_t(i)]);
    drawAndCompositeAtRest(boards[1]);
    drawAndCompositeAtRest(boards[2]);
    EXPECT_TRUE(holdsPixels(boards[3]));
    std::optional<std::variant<QImage, LiveExportError>> exported;
    engine->composeExportImage(boards[3]->artboardID, true, false, 1,
        [&](std::variant<QImage, LiveExportError> result) { exported = std::move(result); });
    ASSERT_FALSE(composites.empty());
    EXPECT_FALSE(composites.back().request.texture.isNull());
    locked([&](RenderEngineState &) { boards[3]->exportHolds = 0; });
    engine->releaseIdleReadbacks();
    EXPECT_FALSE(holdsPixels(boards[3]));

    // Composed for export without its pixels, the frame counts as stale and is settled again.
    exported.reset();
    engine->composeExportImage(boards[3]->artboardID, true, false, 1,
        [&](std::variant<QImage, LiveExportError> result) { exported = std::move(result); });
    ASSERT_TRUE(exported.has_value());
    ASSERT_TRUE(std::holds_alternative<LiveExportError>(*exported));
    EXPECT_EQ(std::get<LiveExportError>(*exported).code, LiveExportError::Code::staleFrame);
}

// A document at rest gives back the pixel memory kept for pictures to come, but not while
// an export holds boards: it composes them next, and each of its groups let go would
// leave the next to fault its pictures' memory in afresh.
TEST_F(FrontendTest, KeptPictureMemoryStaysWhileAnExportHoldsBoards)
{
    std::vector<std::shared_ptr<RegisteredBoard>> boards;
    for (int i = 0; i < 4; ++i)
        boards.push_back(addBoard(20, 40));
    for (const auto &board : boards)
        drawAndCompositeAtRest(board);
    engine->compositeQueue().waitForDone();
    locked([&](RenderEngineState &) { ++boards.back()->exportHolds; });
    // Each board drawn at rest lets the one drawn before it go, the held one aside.
    const auto keptAfterDrawing = [&](const std::shared_ptr<RegisteredBoard> &board) {
        (void)Scene3DPictureBuffers::shared().take(QSize(64, 64));
        EXPECT_GT(Scene3DPictureBuffers::shared().keptBytes(), 0);
        drawAndCompositeAtRest(board);
        engine->compositeQueue().waitForDone();
        return Scene3DPictureBuffers::shared().keptBytes();
    };
    keptAfterDrawing(boards[0]);
    EXPECT_GT(keptAfterDrawing(boards[1]), 0) << "an export holds a board";
    EXPECT_FALSE(holdsPixels(boards[0])) << "a board was let go";
    EXPECT_TRUE(holdsPixels(boards.back()));
    locked([&](RenderEngineState &) { boards.back()->exportHolds = 0; });
    EXPECT_EQ(keptAfterDrawing(boards[2]), 0) << "the export has ended";
    EXPECT_FALSE(holdsPixels(boards.back()));
}

TEST_F(FrontendTest, ABoardOwingSettlePassesLetsGoAndItsSettlePassDrawsNothingNew)
{
    std::vector<std::shared_ptr<RegisteredBoard>> boards;
    for (int i = 0; i < BoardCompositor::maxKeptOverlays + 2; ++i)
        boards.push_back(addBoard(20, 40));
    // The first board still owes a settle pass when the others are shown; the second is
    // still moving.
    drawAndComposite(boards[0]);
    ASSERT_GT(locked([&](RenderEngineState &) { return boards[0]->settlePassesRemaining; }), 0);
    drawAndComposite(boards[1]);
    locked([&](RenderEngineState &) { boards[1]->animatingUntil = engine->mediaTime() + 5; });
    for (size_t i = 2; i < boards.size(); ++i)
        drawAndComposite(boards[i]);
    EXPECT_FALSE(holdsPixels(boards[0]));
    EXPECT_TRUE(holdsPixels(boards[1]));

    // Its settle pass draws the list it showed: nothing is drawn, read back or composited.
    composites.clear();
    const std::uint64_t ticketsBefore = lastTicket;
    const int readbacksBefore = readbacks;
    ASSERT_TRUE(drawFrame({ boards[0]->artboardID }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(lastTicket, ticketsBefore);
    EXPECT_EQ(readbacks, readbacksBefore);
    EXPECT_TRUE(composites.empty());

    // An edit of its blocks then draws it for real, though it still owes a pass.
    locked([&](RenderEngineState &) { boards[0]->settlePassesRemaining = 1; });
    engine->recompositeBlocks(boards[0]->artboardID);
    EXPECT_TRUE(composites.empty());
    // Read back though the pass before was just now: those pixels are gone.
    drawAndComposite(boards[0]);
    EXPECT_EQ(lastTicket, ticketsBefore + 1);
    EXPECT_TRUE(holdsPixels(boards[0]));

    // The moving board lets go once it has stopped, though no composite followed.
    clock->advanceSeconds(6);
    ASSERT_FALSE(scheduled.empty());
    runScheduled();
    EXPECT_FALSE(holdsPixels(boards[1]));
}

TEST_F(FrontendTest, NewBoardsAndBoardsWithFramesInFlightLetGoOnceComposited)
{
    // A board moving for real keeps the document from settling meanwhile.
    const auto moving = addBoard(20, 40);
    locked([&](RenderEngineState &) { moving->animatingUntil = engine->mediaTime() + 1000; });
    std::vector<std::shared_ptr<RegisteredBoard>> boards;
    for (int i = 0; i < 4; ++i) {
        const auto board = addBoard(20, 40);
        // As registration does: a new board draws on for its first second.
        locked([&](RenderEngineState &) { board->animatingUntil = board->newUntil = engine->mediaTime() + 1; });
        boards.push_back(board);
    }
    drawAndComposite(boards[0]);
    drawAndComposite(boards[1]);
    // The third is moved after it was drawn: it keeps its pixels while it moves.
    drawAndComposite(boards[2]);
    locked([&](RenderEngineState &) { boards[2]->animatingUntil = engine->mediaTime() + 5; });
    // The second has its settle pass with the renderer.
    locked([&](RenderEngineState &) { ++boards[1]->framesInFlight; });
    drawAndComposite(boards[3]);
    EXPECT_FALSE(holdsPixels(boards[0]));
    EXPECT_FALSE(holdsPixels(boards[1]));
    EXPECT_TRUE(holdsPixels(boards[2]));
    // The board composited last keeps its pictures for an edit.
    EXPECT_TRUE(holdsPixels(boards[3]));
}

TEST_F(FrontendTest, AtRestOnlyTheBoardEditedLastKeepsItsPixelsHoweverOftenEachIsDrawnAgain)
{
    std::vector<std::shared_ptr<RegisteredBoard>> boards;
    for (int i = 0; i < BoardCompositor::maxKeptOverlays + 2; ++i)
        boards.push_back(addBoard(20, 40));
    for (const auto &board : boards)
        drawAndCompositeAtRest(board);
    engine->releaseIdleReadbacks();
    for (size_t i = 0; i < boards.size(); ++i)
        EXPECT_EQ(holdsPixels(boards[i]), i + 1 == boards.size()) << i;

    // Each edit finds its board without pixels: the board is drawn again and keeps them,
    // the one edited before lets go.
    for (const size_t edited : { size_t(0), size_t(3), size_t(0), boards.size() - 1, size_t(1) }) {
        composites.clear();
        engine->recompositeBlocks(boards[edited]->artboardID);
        EXPECT_TRUE(composites.empty()) << edited;
        drawAndCompositeAtRest(boards[edited]);
        engine->releaseIdleReadbacks();
        for (size_t i = 0; i < boards.size(); ++i)
            EXPECT_EQ(holdsPixels(boards[i]), i == edited) << "edited " << edited << ", board " << i;
    }
}

TEST_F(FrontendTest, AnOverlayDrawnForABoardNotBeingEditedGoesOnceTheDocumentRests)
{
    engine->releaseIdleReadbacks();
    const auto edited = addBoard(20, 40);
    givePictures(*edited);
    compositeAlone(edited);
    // As an export draws a board's overlay ahead of composing it.
    const auto other = addBoard(20, 40);
    other->textBlocks = { VXTextBlock::makeDefault(QStringLiteral("headline"), 0, QStringLiteral("Hello")) };
    ASSERT_TRUE(engine->makeOverlayImage(*other));
    ASSERT_TRUE(other->cachedOverlay.has_value());

    engine->releaseIdleReadbacks();
    EXPECT_FALSE(other->cachedOverlay.has_value());
    EXPECT_TRUE(edited->cachedOverlay.has_value());
    EXPECT_TRUE(holdsPixels(edited));
}

// An export draws the texts of the next boards ahead of composing them; a window shows
// those boards too, and composites each as it is drawn. Those composites, and the
// document coming to rest, leave every board the export still holds its overlay, which
// it would otherwise wait to draw again at the board's turn.
TEST_F(FrontendTest, ABoardAnExportHoldsKeepsItsOverlayWhileTheWindowCompositesOthers)
{
    engine->releaseIdleReadbacks();
    const auto moving = addBoard(20, 40);
    locked([&](RenderEngineState &) { moving->animatingUntil = engine->mediaTime() + 1000; });
    std::vector<std::shared_ptr<RegisteredBoard>> held;
    for (int i = 0; i < 2; ++i) {
        const auto board = addBoard(20, 40);
        givePictures(*board);
        locked([&](RenderEngineState &) { ++board->exportHolds; });
        held.push_back(board);
    }
    for (const auto &board : held)
        compositeAlone(board);
    for (int i = 0; i < BoardCompositor::maxKeptOverlays + 2; ++i) {
        const auto other = addBoard(20, 40);
        givePictures(*other);
        compositeAlone(other);
    }
    for (const auto &board : held)
        EXPECT_TRUE(board->cachedOverlay.has_value());

    locked([&](RenderEngineState &) { moving->animatingUntil = 0; });
    engine->releaseIdleReadbacks();
    for (const auto &board : held)
        EXPECT_TRUE(board->cachedOverlay.has_value());

    // Let go by the export, they keep nothing once the document rests.
    for (const auto &board : held)
        locked([&](RenderEngineState &) { board->exportHolds = 0; });
    engine->releaseIdleReadbacks();
    for (const auto &board : held)
        EXPECT_FALSE(board->cachedOverlay.has_value());
}
