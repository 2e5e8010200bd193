/*
 * Drives a canvas view model through opening a document, on a scheduler whose clock the tests move
 * by hand. A document of more than ten artboards loads in batches; closing steps then select the
 * first artboard and start the first-render phase, which lasts until the awaited boards have
 * reported a frame, been dropped or timed out. Load and phase share one pause of the thumbnail
 * queue, and queue->pauseDepth shows that it is neither doubled nor left behind. The tests of the
 * phase itself use five boards, which install at once, so they reach it without any batches.
 */
#include "VM1Support.h"
#include "canvas/undo/LoadingOperations.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/InitialRenderWrites.h"
#include "platform/SteppedTask.h"

using namespace std::chrono_literals;

// Progress and status after every batch, as the overlay would show them.
struct LoadTrace {
    // The three lists grow together, one entry per call of record(), so one index describes the
    // same moment in each.
    std::vector<double> progress;
    QStringList status;
    std::vector<size_t> installed;
};

TEST_F(VM1Test, ElevenArtboardsLoadInBatchesOfFiveWithPausesBetween)
{
    // Eleven is one more than the ten that install at once, and it splits unevenly: 5 + 5 + 1.
    auto list = VM1Board::many(11);
    QList<QUuid> sent;
    std::shared_ptr<VXCanvasViewModel> vm = open(list);
    // Subscribing after open() still catches all eleven announcements, because no batch runs until
    // the scheduler does.
    auto subscription = vm->artboardChangeSubject().subscribe([&](const QUuid &id) { sent << id; });
    EXPECT_EQ(queue->pauseDepth, 1);

    LoadTrace trace;
    auto record = [&] {
        trace.progress.push_back(vm->loadingProgress());
        trace.status << vm->loadingStatus();
        trace.installed.push_back(vm->artboards().size());
    };
    scheduler->runPending();
    record();
    EXPECT_TRUE(engine->holdsOffScreenBoards) << "the boards off screen wait for the load";
    scheduler->advance(9ms);
    EXPECT_EQ(vm->artboards().size(), 5u) << "the next batch waits for the 10 ms pause";
    scheduler->advance(1ms);
    record();
    scheduler->advance(10ms);
    record();
    EXPECT_TRUE(vm->isLoading()) << "the pause after the last batch still belongs to the load";
    // Three batches with a 10 ms pause after each put the end of the load at 30 ms.
    scheduler->advance(10ms);

    EXPECT_EQ(trace.installed, (std::vector<size_t> { 5, 10, 11 }));
    EXPECT_EQ(trace.status,
        (QStringList { "Loaded 5 of 11 artboards", "Loaded 10 of 11 artboards", "Loaded 11 of 11 artboards" }));
    ASSERT_EQ(trace.progress.size(), 3u);
    EXPECT_DOUBLE_EQ(trace.progress[0], 5.0 / 11);
    EXPECT_DOUBLE_EQ(trace.progress[1], 10.0 / 11);
    EXPECT_DOUBLE_EQ(trace.progress[2], 1.0);

    // Every artboard was synchronised, marked and announced, in order.
    QStringList expectedCalls;
    QList<QUuid> expectedSent;
    for (const auto &a : list) {
        expectedCalls << "syncBoard " + FakeRenderEngine::key(a->id()) << "markDirty " + FakeRenderEngine::key(a->id());
        expectedSent << a->id();
    }
    EXPECT_EQ(engine->calls, expectedCalls);
    EXPECT_EQ(sent, expectedSent);

    // Closing steps: first artboard selected, the phase started with the overlay shown.
    EXPECT_FALSE(vm->isLoading());
    EXPECT_FALSE(engine->holdsOffScreenBoards);
    EXPECT_EQ(vm->selection(), selectionOf({ list[0] }));
    EXPECT_TRUE(vm->showRenderPhaseOverlay());
    EXPECT_EQ(vm->loadingStatus(), "Rendering artboards…");
    // Progress falls from 1.0 back to 0 because the phase counts rendered boards, not installed
    // ones.
    EXPECT_EQ(vm->loadingProgress(), 0.0);
    EXPECT_EQ(vm->pendingInitialRenderIDs().size(), 11);
    EXPECT_EQ(queue->pauseDepth, 1) << "the load and the phase hold one pause together";
    EXPECT_EQ(vm->propagationSubscriptionIDs().size(), 11);
    ASSERT_TRUE(vm->loadingTask());
    // A finished load leaves its task in place, so a non-null loadingTask() does not mean that
    // loading goes on; isLoading() tells that.
    EXPECT_TRUE(vm->loadingTask()->isFinished());
}

// The boards in view are drawn while a long document loads, and their first passes are
// told before the phase that counts them begins: they count as drawn, and the panel goes
// with the last of the others rather than waiting for the drawn ones to draw again.
TEST_F(VM1Test, BoardsDrawnWhileALongDocumentLoadsCountAsDrawn)
{
    auto list = VM1Board::many(11);
    std::shared_ptr<VXCanvasViewModel> vm = open(list);
    scheduler->runPending();
    QImage picture(4, 8, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    // Boards 0 and 1 belong to the first batch, so they are already in the document when they
    // report.
    for (const int drawn : { 0, 1 }) {
        engine->artboardImageStore().setImage(list[size_t(drawn)]->id(), picture);
        LoadingOperations(*vm).markInitialRenderComplete(list[size_t(drawn)]->id());
    }
    scheduler->advance(30ms);
    ASSERT_FALSE(vm->isLoading());
    EXPECT_TRUE(vm->showRenderPhaseOverlay());
    // The early reports are taken off when the phase begins: 11 - 2 = 9 boards are awaited, while
    // the total stays 11.
    EXPECT_EQ(vm->pendingInitialRenderIDs().size(), 9);
    EXPECT_DOUBLE_EQ(vm->loadingProgress(), 2.0 / 11);
    // Indexes 2 to 9 are eight boards; with the two drawn earlier that makes 10 of 11, and the
    // last board is left to end the phase.
    for (size_t i = 2; i + 1 < list.size(); ++i)
        LoadingOperations(*vm).markInitialRenderComplete(list[i]->id());
    EXPECT_EQ(vm->loadingStatus(), "Rendering 10 of 11 artboards");
    LoadingOperations(*vm).markInitialRenderComplete(list.back()->id());
    EXPECT_FALSE(vm->showRenderPhaseOverlay());
    EXPECT_EQ(vm->loadingStatus(), "Ready");
}

TEST_F(VM1Test, TearDownDuringALoadStopsTheBatchesButRunsTheClosingSteps)
{
    auto list = VM1Board::many(12);
    auto vm = open(list);
    scheduler->runPending();
    ASSERT_EQ(vm->artboards().size(), 5u);
    const auto task = vm->loadingTask();
    bool waiterRan = false;
    // Registered before teardown, to show that a cancelled load still finishes and runs its
    // waiters.
    task->whenFinished([&] { waiterRan = true; });

    ASSERT_TRUE(engine->holdsOffScreenBoards);
    vm->tearDown();
    EXPECT_FALSE(engine->holdsOffScreenBoards) << "an engine kept for another document draws all it is given";
    EXPECT_FALSE(vm->loadingTask());
    EXPECT_EQ(queue->pauseDepth, 0);
    // The cut-short pause ends on the next turn, without waiting 10 ms.
    scheduler->runPending();
    EXPECT_TRUE(waiterRan);
    EXPECT_TRUE(vm->artboards().empty()) << "no batch after the cancellation";
    EXPECT_FALSE(vm->isLoading());
    // The selection comes from the closing steps, which run after teardown and pick the first
    // artboard of the list that was loading.
    EXPECT_EQ(vm->selection(), selectionOf({ list[0] }));
    EXPECT_EQ(queue->pauseDepth, 0);
    // One call for each board of the first batch; the other seven never reached the engine.
    EXPECT_EQ(engine->callsNamed("syncBoard").size(), 5);
}

TEST_F(VM1Test, TheLoadKeepsItsViewModelAliveUntilItEnds)
{
    auto vm = open(VM1Board::many(11));
    std::weak_ptr<VXCanvasViewModel> weak = vm;
    vm.reset();
    EXPECT_FALSE(weak.expired());
    // One second covers the end of the load at 30 ms but not the 30 s time-out of the render
    // phase, so the phase's timers must not keep the view model alive.
    scheduler->advance(1s);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(queue->pauseDepth, 0);
}

class VM1RenderPhaseTest : public VM1Test
{
protected:
    // Three base artboards of the iPhone group, a variant of the first, one iPad artboard.
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            bases.push_back(VM1Board::base(iphone, float(i) * 2));
        variant = VM1Board::variant(bases[0]);
        other = VM1Board::base(ipad);
        // Five boards are few enough to install at once, so open() goes straight to the render
        // phase.
        all = { bases[0], bases[1], bases[2], variant, other };
    }
    std::shared_ptr<VXCanvasViewModel> openShowingOverlay()
    {
        auto vm = open(all);
        // The overlay appears only after a delay: it is still hidden at 100 ms and shown at 250
        // ms.
        scheduler->advance(250ms);
        return vm;
    }

    VXCanvasViewModel::ArtboardList bases;
    std::shared_ptr<VXArtboard> variant, other;
    VXCanvasViewModel::ArtboardList all;
};

TEST_F(VM1RenderPhaseTest, OnlyBaseArtboardsOfTheGroupOnScreenAreAwaited)
{
    auto vm = open(all);
    // Opening selects bases[0], which puts the iPhone group on screen. The variant shares that
    // group but is no base, and the iPad board is in another group, so three of the five are
    // awaited.
    EXPECT_EQ(vm->pendingInitialRenderIDs(), (QSet<QUuid> { bases[0]->id(), bases[1]->id(), bases[2]->id() }));
    EXPECT_EQ(vm->initialRenderTotalCount(), 3);
    EXPECT_EQ(queue->pauseDepth, 1);

    ChangeRecorder seen(vm->registrar());
    LoadingOperations(*vm).markInitialRenderComplete(variant->id());
    LoadingOperations(*vm).markInitialRenderComplete(other->id());
    EXPECT_EQ(vm->pendingInitialRenderIDs().size(), 3);
    EXPECT_TRUE(seen.keys.empty());
}

TEST_F(VM1RenderPhaseTest, FramesAdvanceTheCountOnceTheOverlayShowsAndTheLastEndsThePhase)
{
    auto vm = openShowingOverlay();
    ASSERT_TRUE(vm->showRenderPhaseOverlay());
    EXPECT_EQ(vm->loadingStatus(), "Rendering artboards…");

    LoadingOperations(*vm).markInitialRenderComplete(bases[1]->id());
    EXPECT_DOUBLE_EQ(vm->loadingProgress(), 1.0 / 3);
    EXPECT_EQ(vm->loadingStatus(), "Rendering 1 of 3 artboards");
    // A second report finds the board gone from the pending set, so the count stays at 1 instead
    // of reaching 2.
    LoadingOperations(*vm).markInitialRenderComplete(bases[1]->id());
    EXPECT_EQ(vm->loadingStatus(), "Rendering 1 of 3 artboards") << "a board's later frames are ignored";
    LoadingOperations(*vm).markInitialRenderComplete(bases[0]->id());
    EXPECT_EQ(vm->loadingStatus(), "Rendering 2 of 3 artboards");
    LoadingOperations(*vm).markInitialRenderComplete(bases[2]->id());

    EXPECT_FALSE(vm->showRenderPhaseOverlay());
    EXPECT_EQ(vm->loadingStatus(), "Ready");
    EXPECT_EQ(vm->loadingProgress(), 1.0);
    EXPECT_EQ(queue->pauseDepth, 0);
    EXPECT_EQ(scheduler->pendingCount(), 0u) << "the time-out is gone with the phase";
}

TEST_F(VM1RenderPhaseTest, EarlyFramesAreCountedSilentlyUntilTheDelayedOverlayShows)
{
    auto vm = open(all);
    scheduler->advance(100ms);
    // The report shrinks the pending set but leaves progress and status alone; the overlay takes
    // up the count as 1 / 3 when it appears at 100 + 150 = 250 ms.
    LoadingOperations(*vm).markInitialRenderComplete(bases[0]->id());
    EXPECT_FALSE(vm->showRenderPhaseOverlay());
    EXPECT_EQ(vm->loadingProgress(), 0.0);
    EXPECT_EQ(vm->loadingStatus(), "Ready");

    scheduler->advance(150ms);
    EXPECT_TRUE(vm->showRenderPhaseOverlay());
    EXPECT_DOUBLE_EQ(vm->loadingProgress(), 1.0 / 3);
    EXPECT_EQ(vm->loadingStatus(), "Rendering artboards…");
}

TEST_F(VM1RenderPhaseTest, BoardsThatAllRenderWithinTheDelayNeverShowTheOverlay)
{
    auto vm = open(all);
    ChangeRecorder seen(vm->registrar());
    for (const auto &b : bases)
        LoadingOperations(*vm).markInitialRenderComplete(b->id());
    // Well past the overlay's delay, so an overlay task left behind by the finished phase would
    // have shown itself.
    scheduler->advance(1s);
    EXPECT_EQ(seen.count("showRenderPhaseOverlay"), 0);
    EXPECT_EQ(vm->loadingStatus(), "Ready");
    EXPECT_EQ(queue->pauseDepth, 0);
}

TEST_F(VM1RenderPhaseTest, UnreportedBoardsHoldThePhaseForThirtySeconds)
{
    auto vm = openShowingOverlay();
    LoadingOperations(*vm).markInitialRenderComplete(bases[0]->id());
    // The clock stands at 250 ms + 29 s = 29.25 s after this step and at 30.25 s after the next,
    // with the time-out between them.
    scheduler->advance(29s);
    EXPECT_TRUE(vm->showRenderPhaseOverlay());
    scheduler->advance(1s);
    EXPECT_FALSE(vm->showRenderPhaseOverlay());
    EXPECT_TRUE(vm->pendingInitialRenderIDs().isEmpty());
    EXPECT_EQ(vm->loadingStatus(), "Ready");
    EXPECT_EQ(queue->pauseDepth, 0);
}

TEST_F(VM1RenderPhaseTest, StartingAgainReplacesThePendingSetAndRestartsTheTimeOut)
{
    auto vm = openShowingOverlay();
    scheduler->advance(20s);
    // A new call takes over from the running phase: the two other bases are no longer awaited, and
    // the total falls from 3 to 1.
    LoadingOperations(*vm).beginInitialRenderTracking({ bases[2] }, false);
    EXPECT_EQ(vm->pendingInitialRenderIDs(), QSet<QUuid> { bases[2]->id() });
    EXPECT_EQ(vm->initialRenderTotalCount(), 1);
    EXPECT_EQ(queue->pauseDepth, 1) << "the queue is not paused twice";
    // This is 40.25 s after opening, when the first time-out would long have fired, but only 20 s
    // after the restart. The next 10 s complete the 30.
    scheduler->advance(20s);
    EXPECT_FALSE(vm->pendingInitialRenderIDs().isEmpty()) << "the time-out restarted";
    scheduler->advance(10s);
    EXPECT_TRUE(vm->pendingInitialRenderIDs().isEmpty());
}

TEST_F(VM1RenderPhaseTest, DroppingOrForgettingAwaitedBoards)
{
    auto vm = openShowingOverlay();
    InitialRenderWrites(*vm).dropPendingInitialRender(bases[0]->id());
    EXPECT_EQ(vm->loadingStatus(), "Rendering artboards…") << "a drop leaves progress and status alone";
    // This board was never awaited, so bases[1] and bases[2] are still pending.
    InitialRenderWrites(*vm).dropPendingInitialRender(other->id());
    // Forgetting also takes the board out of the pending set. One awaited board remains, so the
    // overlay stays.
    ArtboardWrites(*vm).forgetArtboard(bases[1]->id());
    EXPECT_EQ(engine->calls, QStringList { "unregisterBoard " + FakeRenderEngine::key(bases[1]->id()) });
    EXPECT_FALSE(vm->hasPropagationSubscriptions(bases[1]->id()));
    EXPECT_TRUE(vm->showRenderPhaseOverlay());
    // The pending set becomes empty without a frame from this board, which ends the phase just as
    // a last report does.
    ArtboardWrites(*vm).forgetArtboard(bases[2]->id());
    EXPECT_FALSE(vm->showRenderPhaseOverlay());
    EXPECT_EQ(vm->loadingStatus(), "Ready");
}

TEST_F(VM1RenderPhaseTest, ForgettingAnArtboardDropsItsImage)
{
    auto vm = open(all);
    engine->artboardImageStore().setImage(other->id(), QImage(2, 2, QImage::Format_ARGB32));
    ArtboardWrites(*vm).forgetArtboard(other->id());
    EXPECT_FALSE(engine->artboardImageStore().images().contains(other->id()));
}

TEST_F(VM1Test, HoldingTheThumbnailQueueTwicePausesItOnce)
{
    auto vm = makeNew();
    // Holding is a state and not a count: the second call adds no pause, and one finish releases
    // it. Another finish finds nothing held and must not take the depth below 0.
    vm->holdThumbnailQueue();
    vm->holdThumbnailQueue();
    EXPECT_EQ(queue->pauseDepth, 1);
    InitialRenderWrites(*vm).finishInitialRender();
    EXPECT_EQ(queue->pauseDepth, 0);
    InitialRenderWrites(*vm).finishInitialRender();
    EXPECT_EQ(queue->pauseDepth, 0);
}
