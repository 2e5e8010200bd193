#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/blocks/CanvasBlockPreviews.h"
#include "canvas/blocks/CanvasInlineTextCommit.h"
#include "canvas/blocks/CanvasTextGhost.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/TextStyleEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "model/devices/VXModelInstance.h"
#include "platform/Clock.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/CompositeRequest.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "render/overlay/OverlayTextureFactory.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"

#include <QCoreApplication>
#include <QImage>
#include <chrono>
#include <gtest/gtest.h>

namespace {

// A real engine without its loop thread: its render pass only counts the boards it is asked
// to draw, and its composites wait in a list.
class InlineTextRenderPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RenderEngineCore::Environment environment;
        environment.clock = clock;
        environment.sleep = [this](Clock::Duration d) { clock->advance(d); };
        environment.startLoop = false;
        core = std::make_shared<RenderEngineCore>(environment);
        core->setBoardRenderPass([this](const std::shared_ptr<RegisteredBoard> &board, QSize) {
            passes << board->artboardID;
            return true;
        });
        core->setCompositeRunner([this](CompositeRequest request, std::function<void(std::optional<QImage>)> resume) {
            overlays.push_back(request.overlayImage);
            resume(request.texture);
        });
        engine = std::make_shared<RenderEngine>(core);
        engine->setApplicationActivity([] { return true; });

        VXArtboard::Init init;
        init.size = { 0.1f, 0.2f };
        init.textBlocks = { VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Hi")) };
        init.models = { std::make_shared<VXModelInstance>(QStringLiteral("iPhone15ProMax")) };
        artboard = VXArtboard::make(std::move(init));
        blockID = artboard->textBlocks().front().id;
        viewModel = GlimmetDocument::startViewModel(engine, { artboard }, false, { scheduler, queue });
        // As the canvas does for the boards it shows.
        engine->registerBoard(artboard, std::nullopt);
        coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
        coordinator->bindUndoManager(manager);
        viewModel->setUndoCoordinator(coordinator);

        // The board as after its first frames: drawn, shown, nothing owed.
        auto readback = std::make_shared<ReadbackTexture>();
        readback->width = 80;
        readback->height = 160;
        readback->handle = std::make_shared<QImage>(80, 160, QImage::Format_ARGB32_Premultiplied);
        core->withState([&](RenderEngineState &state) {
            const auto board = state.registered.value(artboard->id());
            board->readbackTexture = readback;
            board->textureSize = QSize(80, 160);
            board->settlePassesRemaining = 0;
            board->animatingUntil = 0;
            state.dirtyQueue.clear();
        });
    }

    void TearDown() override
    {
        scheduler->runPending();
        viewModel.reset();
        coordinator.reset();
        engine.reset();
        QCoreApplication::sendPostedEvents();
    }

    // Runs the loop for a few frames; the boards it drew.
    QList<QUuid> drawnFrames()
    {
        passes.clear();
        core->setWindowActive(true);
        for (int i = 0; i < 8; ++i)
            core->runOneIteration();
        return passes;
    }

    // Lets the overlay renders finish and their composites run.
    void finishComposites()
    {
        OverlayTextureFactory::shared().waitForIdle();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }

    CanvasInlineTextCommit commit()
    {
        return CanvasInlineTextCommit(
            *viewModel, engine.get(), ghost, [](const VXArtboard &) { return QRectF(0, 0, 80, 160); });
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RenderEngineCore> core;
    std::shared_ptr<RenderEngine> engine;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeThumbnailQueue> queue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator;
    std::shared_ptr<VXArtboard> artboard;
    std::shared_ptr<VXCanvasViewModel> viewModel;
    CanvasTextGhost ghost { scheduler, [] {} };
    QUuid blockID;
    QList<QUuid> passes;
    std::vector<std::optional<OverlayPicture>> overlays;
};

// A rename changes no picture: the board was synced as a whole, which owed it a render
// and two settle passes, and each agent rename drew the board three times.
TEST_F(InlineTextRenderPassTest, RenamingAnArtboardDrawsNothingAgain)
{
    ArtboardListEdits(*coordinator).renameArtboard(artboard->id(), QStringLiteral("Onboarding"));
    finishComposites();
    EXPECT_TRUE(drawnFrames().isEmpty());
    EXPECT_EQ(core->withState([&](RenderEngineState &state) { return state.registered.value(artboard->id())->name; }),
        QStringLiteral("Onboarding"));
}

// Nor do the rename's undo and redo: the board was synced as a whole for each.
TEST_F(InlineTextRenderPassTest, TheUndoAndRedoOfARenameDrawNothingAgain)
{
    ArtboardListEdits(*coordinator).renameArtboard(artboard->id(), QStringLiteral("Onboarding"));
    scheduler->runPending();
    finishComposites();
    ASSERT_TRUE(manager->canUndo());
    for (const bool undo : { true, false }) {
        SCOPED_TRACE(undo ? "its undo" : "its redo");
        if (undo)
            manager->undo();
        else
            manager->redo();
        finishComposites();
        EXPECT_TRUE(drawnFrames().isEmpty());
        EXPECT_TRUE(overlays.empty()) << "composited again";
        EXPECT_EQ(
            core->withState([&](RenderEngineState &state) { return state.registered.value(artboard->id())->name; }),
            artboard->name());
    }
    EXPECT_EQ(artboard->name(), QStringLiteral("Onboarding"));
}

// A typed size is drawn over the standing render: synced as a whole, the board owed a
// render and two settle passes before its composite showed the new size.
TEST_F(InlineTextRenderPassTest, ATextStyleEditAndItsUndoCompositeWithoutARenderPass)
{
    const QImage shownBefore = engine->artboardImageStore().image(artboard->id());
    TextStyleEdits(*coordinator)
        .recordTextStyleEdit(
            artboard->id(), blockID, QStringLiteral("Change Size"), [](VXTextBlock &block) { block.sizePt = 56; });
    finishComposites();
    EXPECT_TRUE(drawnFrames().isEmpty());
    EXPECT_EQ(artboard->textBlocks().front().sizePt, 56);
    ASSERT_EQ(overlays.size(), 1u);
    ASSERT_TRUE(overlays.back().has_value());
    EXPECT_NE(engine->artboardImageStore().image(artboard->id()).cacheKey(), shownBefore.cacheKey());

    // The typing pause ends the step.
    scheduler->advance(std::chrono::seconds(5));
    ASSERT_TRUE(manager->canUndo());
    manager->undo();
    finishComposites();
    EXPECT_TRUE(drawnFrames().isEmpty());
    EXPECT_EQ(artboard->textBlocks().front().sizePt, 48);
    EXPECT_EQ(overlays.size(), 2u);
}

TEST_F(InlineTextRenderPassTest, StartingAndCommittingATextEditCompositesWithoutARenderPass)
{
    const QImage shownBefore = engine->artboardImageStore().image(artboard->id());
    CanvasBlockPreviews(*viewModel, engine.get()).renderHidingTextBlock(*artboard, blockID);
    finishComposites();
    EXPECT_TRUE(drawnFrames().isEmpty());
    // Composited without the edited block, which was the only one.
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_FALSE(overlays.back().has_value());
    EXPECT_NE(engine->artboardImageStore().image(artboard->id()).cacheKey(), shownBefore.cacheKey());
    // Another sync while the editor is open, as an agent's edit of the board makes, still
    // leaves the block to the editor.
    artboard->setString(QStringLiteral("Hi!"), blockID);
    engine->syncBoardBlocks(*artboard);
    artboard->setString(QStringLiteral("Hi"), blockID);
    engine->syncBoardBlocks(*artboard);
    finishComposites();
    for (const auto &overlay : overlays)
        EXPECT_FALSE(overlay.has_value()) << "the old text drawn under the editor";
    overlays.erase(overlays.begin() + 1, overlays.end());
    CanvasBlockPreviews(*viewModel, engine.get()).showHiddenTextBlock(artboard->id());

    commit().commit({ artboard->id(), blockID, QStringLiteral("Hi"), QStringLiteral("Hello there"), {} });
    finishComposites();
    EXPECT_TRUE(drawnFrames().isEmpty());
    EXPECT_EQ(artboard->textBlocks().front().string, QStringLiteral("Hello there"));
    ASSERT_EQ(overlays.size(), 2u);
    ASSERT_TRUE(overlays.back().has_value());
    EXPECT_EQ(overlays.back()->canvasSize, QSize(80, 160));

    // Undo puts the old text back the same way.
    scheduler->runPending();
    ASSERT_TRUE(manager->canUndo());
    manager->undo();
    finishComposites();
    EXPECT_TRUE(drawnFrames().isEmpty());
    EXPECT_EQ(artboard->textBlocks().front().string, QStringLiteral("Hi"));
    EXPECT_EQ(overlays.size(), 3u);
}

// A double-click on a block: its first press hides the block for a drag, the release shows
// it again, the second press opens the editor and hides it once more. The release's
// composite waits for its text to be drawn, the editor's has none to wait for: the later
// ask is the one that stays shown, with no old text under the editor.
TEST_F(InlineTextRenderPassTest, TheLastCompositeAskedIsShownThoughAnEarlierOneEndsAfterIt)
{
    // Green where the composite had the block's text, blue where it had none.
    core->setCompositeRunner([](CompositeRequest request, std::function<void(std::optional<QImage>)> resume) {
        QImage picture(8, 16, QImage::Format_ARGB32_Premultiplied);
        picture.fill(request.overlayImage ? Qt::green : Qt::blue);
        resume(picture);
    });
    const auto shown = [&] { return engine->artboardImageStore().image(artboard->id()).pixelColor(4, 8); };
    CanvasBlockPreviews previews(*viewModel, engine.get());
    previews.renderHidingTextBlock(*artboard, blockID);
    finishComposites();
    ASSERT_EQ(shown(), QColor(Qt::blue));

    previews.showHiddenTextBlock(artboard->id());
    engine->syncBoardBlocks(*artboard);
    previews.renderHidingTextBlock(*artboard, blockID);
    finishComposites();
    EXPECT_EQ(shown(), QColor(Qt::blue)) << "the old text under the editor";

    // Shown again and nothing after it: the text comes back.
    previews.showHiddenTextBlock(artboard->id());
    engine->syncBoardBlocks(*artboard);
    finishComposites();
    EXPECT_EQ(shown(), QColor(Qt::green));
}

TEST_F(InlineTextRenderPassTest, ABlockSyncThatAlsoChangedTheBoardOrFindsNoRenderDrawsIt)
{
    // The same sync with nothing changed composites nothing and draws nothing.
    engine->syncBoardBlocks(*artboard);
    finishComposites();
    EXPECT_TRUE(drawnFrames().isEmpty());
    EXPECT_TRUE(overlays.empty());

    // A camera change beside the text is no overlay-only change.
    artboard->setString(QStringLiteral("Hello"), blockID);
    artboard->setCameraProjection(VXCameraProjection::orthographic);
    engine->syncBoardBlocks(*artboard);
    EXPECT_TRUE(drawnFrames().contains(artboard->id()));

    // Nor is a text change on a board that has no render yet.
    core->withState([&](RenderEngineState &state) {
        state.registered.value(artboard->id())->readbackTexture.reset();
        state.dirtyQueue.clear();
    });
    artboard->setString(QStringLiteral("Hello again"), blockID);
    engine->syncBoardBlocks(*artboard);
    EXPECT_TRUE(drawnFrames().contains(artboard->id()));

    // Any other edit is drawn again: the devices may have changed in place.
    core->withState([](RenderEngineState &state) { state.dirtyQueue.clear(); });
    engine->syncBoard(*artboard);
    EXPECT_TRUE(drawnFrames().contains(artboard->id()));
}

} // namespace
