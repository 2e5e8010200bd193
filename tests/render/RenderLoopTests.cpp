/*
 * Drives the loop one iteration or one frame at a time and checks how long it sleeps and which
 * boards it draws, in which order. Boards wait in the dirty queue; a frame ranks them, draws what
 * its limits allow, and leaves the rest queued for later frames. An iteration then sleeps a budget
 * chosen from recent activity, in slices so that a wake is noticed soon. Larger rule sets are
 * tables of cases, each run on a fresh engine.
 */
#include "RenderCoreSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// One engine state and the seconds a single iteration must sleep in it.
struct BudgetCase {
    const char *name;
    double secondsSinceActivity;
    bool manipulating;
    bool queuedBoard;
    double expectedSleep;
    // The queued board is one an export waits for.
    bool exportHeld = false;
    // Makes a failure print the case name instead of the raw bytes of the struct.
    friend void PrintTo(const BudgetCase &c, std::ostream *os) { *os << c.name; }
};

} // namespace

class FrameBudget : public RenderCoreTest, public ::testing::WithParamInterface<BudgetCase>
{
};

TEST_P(FrameBudget, SleepsTheBudgetInSlicesOfAtMostSixteenMilliseconds)
{
    const BudgetCase c = GetParam();
    if (c.queuedBoard) {
        const QUuid id = addBoard(100, 100);
        if (c.exportHeld) {
            // Its frames still on the renderer, it owes the passes the export waits for.
            board(id)->exportHolds = 1;
            // At the limit the board cannot draw, so this frame draws nothing; the shorter sleep
            // must come from the export's hold, not from drawing.
            board(id)->framesInFlight = RenderEngineCore::maxFramesInFlightPerBoard;
        }
        queue({ id });
    }
    if (c.manipulating) {
        const QUuid id = addBoard(10, 10);
        engine->withState([&](RenderEngineState &state) { state.deviceManipulationBoards.insert(id); });
    }
    // Moves on first, so that stepping back by up to 5 seconds stays after the clock's start.
    clock->advanceSeconds(10);
    engine->setLastActiveTime(engine->mediaTime() - c.secondsSinceActivity);

    // Only sleeps move the clock here, so drawing costs no time and the whole budget is left to
    // sleep.
    engine->runOneIteration();

    EXPECT_NEAR(sleptSeconds(), c.expectedSleep, 1e-6);
    // A budget is rarely a whole number of slices, so the last one is shorter: 0.25 s is fifteen
    // slices of 16 ms and one of 10 ms, and 1/60 s is one slice and about 0.67 ms.
    for (const auto slice : sleeps)
        EXPECT_LE(slice, RenderEngineCore::sleepSlice);
}

// The two grace cases sit either side of 0.3 s since the last activity: 0.29 still sleeps a 24th
// of a second, 0.31 the idle quarter second. A frame that draws gets the 24th even after 5 idle
// seconds. Manipulating a board, or an export waiting for a queued one, shortens the sleep to a
// 60th, whether or not anything is drawn.
INSTANTIATE_TEST_SUITE_P(Loop, FrameBudget,
    ::testing::Values(BudgetCase { "idle", 5, false, false, 0.25 },
        BudgetCase { "justOutsideGrace", 0.31, false, false, 0.25 },
        BudgetCase { "withinGrace", 0.29, false, false, 1.0 / 24 },
        BudgetCase { "aFrameThatDrawsIsActivity", 5, false, true, 1.0 / 24 },
        BudgetCase { "manipulatingWhileIdle", 5, true, false, 1.0 / 60 },
        BudgetCase { "manipulatingWhileDrawing", 5, true, true, 1.0 / 60 },
        BudgetCase { "anExportWaitsForTheBoard", 5, false, true, 1.0 / 60, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RenderCoreTest, InactiveWindowPollsEveryHundredMillisecondsAndDrawsNothing)
{
    queue({ addBoard(100, 100) });
    engine->setWindowActive(false);
    engine->runOneIteration();
    engine->runOneIteration();
    EXPECT_TRUE(passes.empty());
    EXPECT_NEAR(sleptSeconds(), 0.2, 1e-9);
    // Each poll is one sleep of 0.1 s, not cut into slices like the sleep of an active window.
    ASSERT_EQ(sleeps.size(), 2u);

    engine->setWindowActive(true);
    engine->runOneIteration();
    // The board stayed queued while the window was inactive, so no new mark is needed to draw it.
    EXPECT_EQ(passes.size(), 1u);
}

TEST_F(RenderCoreTest, DeepIdleAfterThreeSecondsSleepsOneSecondUntilActivity)
{
    // Ten seconds is past the grace time, so the very first iteration is already idle.
    engine->setLastActiveTime(engine->mediaTime() - 10);
    std::vector<double> slept;
    for (int i = 0; i < 16; ++i) {
        // Cleared each time so that every entry of slept covers one iteration alone.
        sleeps.clear();
        engine->runOneIteration();
        slept.push_back(sleptSeconds());
    }
    // 12 idle sleeps of 0.25 s make 3 s; the 13th iteration is deep idle.
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(slept[i], 0.25, 1e-6) << i;
    for (int i = 12; i < 16; ++i)
        EXPECT_NEAR(slept[i], 1.0, 1e-6) << i;
    ASSERT_TRUE(engine->deepIdleStart().has_value());

    // A pending command buffer ends deep idle.
    setPendingBuffers(1);
    sleeps.clear();
    engine->runOneIteration();
    // The one-second sleep would be too slow to follow work still pending, so the loop falls back
    // to the idle quarter second and must build up its three idle seconds again.
    EXPECT_FALSE(engine->deepIdleStart().has_value());
    EXPECT_NEAR(sleptSeconds(), 0.25, 1e-6);
}

TEST_F(RenderCoreTest, MarkDirtyCutsTheSleepShortAtTheNextSlice)
{
    engine->setLastActiveTime(engine->mediaTime() - 10);
    const QUuid id = addBoard(100, 100);
    onSleep = [&] {
        // The slice is recorded before the hook runs, so the mark lands at the end of the second
        // slice and the sleep stops at 2 x 16 = 32 ms instead of 250.
        if (sleeps.size() == 2)
            engine->markDirty(id);
    };
    engine->runOneIteration();
    EXPECT_NEAR(sleptSeconds(), 0.032, 1e-9);
    // The sleep that was cut short used up the wake; if it stayed set, the next sleep would end at
    // once too.
    EXPECT_FALSE(engine->isWakeRequested());

    // With sleeps cleared, the hook would see a second slice again and mark the board once more.
    onSleep = nullptr;
    sleeps.clear();
    engine->runOneIteration();
    EXPECT_EQ(drawnIDs(), QList<QUuid> { id });
}

TEST_F(RenderCoreTest, WakeDuringAFrameEndsTheFollowingSleepAtOnce)
{
    queue({ addBoard(100, 100) });
    onPass = [&] { engine->requestWake(); };
    engine->runOneIteration();
    // The wake is looked at before the first slice, not just between slices, so a request made
    // while drawing is not lost and costs no delay.
    EXPECT_TRUE(sleeps.empty());
    EXPECT_FALSE(engine->isWakeRequested());
}

namespace {

// The expected lists hold indexes into boards, since the ids are made anew for each run. A scale
// override of 1 means that no extra board is added.
struct ChoiceCase {
    const char *name;
    std::vector<QSize> boards; // queued in this order
    int pendingBuffers;
    double scaleOverrideOfAnUnqueuedBoard;
    std::vector<int> expectedDrawn;
    std::vector<int> expectedQueue;
    friend void PrintTo(const ChoiceCase &c, std::ostream *os) { *os << c.name; }
};

QSize px(int w, int h)
{
    return { w, h };
}

} // namespace

class BoardChoice : public RenderCoreTest, public ::testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(BoardChoice, DrawsTheBoardsTheLimitsAllow)
{
    const ChoiceCase c = GetParam();
    QList<QUuid> ids;
    for (const QSize size : c.boards)
        ids.append(addBoard(size.width(), size.height()));
    // This board is registered but never queued: its scale must limit the frame although it does
    // not wait to be drawn itself.
    if (c.scaleOverrideOfAnUnqueuedBoard != 1)
        board(addBoard(10, 10))->renderScaleOverride = c.scaleOverrideOfAnUnqueuedBoard;
    queue(ids);
    setPendingBuffers(c.pendingBuffers);

    const bool drew = engine->renderFrame();

    QList<QUuid> expectedDrawn, expectedQueue;
    for (int i : c.expectedDrawn)
        expectedDrawn.append(ids[i]);
    for (int i : c.expectedQueue)
        expectedQueue.append(ids[i]);
    EXPECT_EQ(drawnIDs(), expectedDrawn);
    EXPECT_EQ(dirtyQueue(), expectedQueue);
    // The result says whether anything was drawn, not whether boards still wait.
    EXPECT_EQ(drew, !expectedDrawn.isEmpty());
    // Holds for boards drawn and boards left waiting: a pass is completed before renderFrame
    // returns.
    for (const QUuid &id : ids)
        EXPECT_FALSE(board(id)->renderPassInFlight);
}

// A frame draws up to four boards with at most 6 buffers pending, one with 7 to 12, none from 13
// on; a scale override above 1 anywhere also allows one. The pixel budget is 16,777,216: 4000 x
// 4000 plus 96 x 8096 meets it exactly and fits, while 4000 x 4000 plus 1000 x 1000 is over. The
// first board that does not fit stops the frame, so the 10 x 10 board behind it waits although it
// would fit. The first board draws whatever its size, or an oversized one would wait forever.
INSTANTIATE_TEST_SUITE_P(Loop, BoardChoice,
    ::testing::Values(
        ChoiceCase { "sixSmallBoardsDrawFour", std::vector<QSize>(6, px(1000, 1000)), 0, 1, { 0, 1, 2, 3 }, { 4, 5 } },
        ChoiceCase { "sixPendingStillFour", std::vector<QSize>(6, px(1000, 1000)), 6, 1, { 0, 1, 2, 3 }, { 4, 5 } },
        ChoiceCase { "sevenPendingDrawOne", std::vector<QSize>(3, px(100, 100)), 7, 1, { 0 }, { 1, 2 } },
        ChoiceCase { "twelvePendingDrawOne", std::vector<QSize>(3, px(100, 100)), 12, 1, { 0 }, { 1, 2 } },
        ChoiceCase { "thirteenPendingDrawNone", std::vector<QSize>(3, px(100, 100)), 13, 1, {}, { 0, 1, 2 } },
        ChoiceCase { "scaledExportDrawsOne", std::vector<QSize>(3, px(100, 100)), 0, 2, { 0 }, { 1, 2 } },
        ChoiceCase { "scaleBelowOneKeepsFour", std::vector<QSize>(5, px(100, 100)), 0, 0.5, { 0, 1, 2, 3 }, { 4 } },
        ChoiceCase { "secondBigBoardWaits", { px(3000, 3000), px(3000, 3000) }, 0, 1, { 0 }, { 1 } },
        ChoiceCase { "budgetStopsTheFrame", { px(4000, 4000), px(1000, 1000), px(10, 10) }, 0, 1, { 0 }, { 1, 2 } },
        ChoiceCase { "exactlyTheBudgetFits", { px(4000, 4000), px(96, 8096) }, 0, 1, { 0, 1 }, {} },
        ChoiceCase { "oversizedFirstBoardDraws", { px(5000, 5000) }, 0, 1, { 0 }, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RenderCoreTest, PriorityIsManipulatedThenAnimatingThenBaseLanguageThenQueueOrder)
{
    const QUuid otherA = addBoard(10, 10);
    const QUuid base = addBoard(10, 10);
    const QUuid otherB = addBoard(10, 10);
    const QUuid animating = addBoard(10, 10);
    const QUuid manipulated = addBoard(10, 10);
    board(base)->isBaseLanguage = true;
    board(animating)->animatingUntil = engine->mediaTime() + 5;
    // An animation that has ended gives no priority.
    board(otherB)->animatingUntil = engine->mediaTime();
    // Manipulation is kept by id in the engine state, not as a flag on the board.
    engine->withState([&](RenderEngineState &state) { state.deviceManipulationBoards.insert(manipulated); });
    queue({ otherA, base, otherB, animating, manipulated });

    // The call does two things: it reorders the queue in place and returns how many queued boards
    // are animating.
    const int animatingCount = engine->withState(
        [&](RenderEngineState &state) { return engine->prioritizeDirtyQueue(state, engine->mediaTime()); });
    EXPECT_EQ(animatingCount, 1);
    EXPECT_EQ(dirtyQueue(), (QList<QUuid> { manipulated, animating, base, otherA, otherB }));
}

namespace {

// Each queued board by its letters: m manipulated, a animating, b base language, s shown
// by a view, x never registered; none for a plain board.
struct PriorityCase {
    const char *name;
    std::vector<std::string> queued;
    // Indexes into queued, in the order the boards must stand afterwards.
    std::vector<int> expectedOrder;
    int expectedAnimating;
    friend void PrintTo(const PriorityCase &c, std::ostream *os) { *os << c.name; }
};

} // namespace

class QueuePriority : public RenderCoreTest, public ::testing::WithParamInterface<PriorityCase>
{
};

TEST_P(QueuePriority, RanksTheQueuedBoardsAndKeepsTheQueueOrderWithinARank)
{
    const PriorityCase c = GetParam();
    QList<QUuid> ids;
    for (const std::string &kind : c.queued) {
        // An unregistered id has no board object, so the flags kept on the board can be set only
        // for registered ones.
        const bool registered = kind.find('x') == std::string::npos;
        const QUuid id = registered ? addBoard(10, 10) : QUuid::createUuid();
        if (registered) {
            board(id)->isBaseLanguage = kind.find('b') != std::string::npos;
            board(id)->shown = kind.find('s') != std::string::npos;
            if (kind.find('a') != std::string::npos)
                board(id)->animatingUntil = engine->mediaTime() + 5;
        }
        // Outside the branch above, because an id can be manipulated without being registered, as
        // in the case "xm".
        if (kind.find('m') != std::string::npos)
            engine->withState([&](RenderEngineState &state) { state.deviceManipulationBoards.insert(id); });
        ids.append(id);
    }
    // Boards that wait for nothing take no place and are not counted, whatever they are.
    const QUuid idle = addBoard(10, 10);
    board(idle)->animatingUntil = engine->mediaTime() + 5;
    board(idle)->isBaseLanguage = true;
    engine->withState([&](RenderEngineState &state) {
        state.deviceManipulationBoards.insert(idle);
        // Assigned whole, so the queue holds exactly the case's ids in its order, unregistered
        // ones included and the idle board left out.
        state.dirtyQueue = ids;
    });

    const int animating = engine->withState(
        [&](RenderEngineState &state) { return engine->prioritizeDirtyQueue(state, engine->mediaTime()); });

    QList<QUuid> expected;
    for (const int i : c.expectedOrder)
        expected.append(ids[i]);
    EXPECT_EQ(dirtyQueue(), expected);
    EXPECT_EQ(animating, c.expectedAnimating);
}

// Shown outweighs manipulated, which outweighs animating, which outweighs base language, and each
// outweighs all the lower ones together: "m" stands before "ab", and "s" before "mab". Within one
// class the lower flags decide, so "mab", "ma", "mb", "m" is the order. Equal ranks keep their
// queue order: of five boards with b at 1 and 3, the result is 1, 3, 0, 2, 4.
INSTANTIATE_TEST_SUITE_P(Loop, QueuePriority,
    ::testing::Values(PriorityCase { "empty", {}, {}, 0 },
        PriorityCase { "alreadyInOrderStays", { "m", "a", "b", "" }, { 0, 1, 2, 3 }, 1 },
        PriorityCase { "reversedIsTurned", { "", "b", "a", "m" }, { 3, 2, 1, 0 }, 1 },
        PriorityCase { "tiesKeepTheirOrder", { "", "b", "", "b", "" }, { 1, 3, 0, 2, 4 }, 0 },
        PriorityCase { "anEditQueuedLastGoesAheadOfPlainBoards", { "", "", "", "b" }, { 3, 0, 1, 2 }, 0 },
        PriorityCase { "flagsAddUp", { "m", "mb", "ma", "mab", "ab" }, { 3, 2, 1, 0, 4 }, 3 },
        PriorityCase { "unregisteredRanksAsPlain", { "x", "", "b", "xm" }, { 3, 2, 0, 1 }, 0 },
        PriorityCase {
            "shownBoardsGoAheadOfAllThatNoViewShows", { "mab", "s", "a", "sb", "sa" }, { 4, 3, 1, 0, 2 }, 3 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RenderCoreTest, RenderTargetSizeAppliesScaleOverrideAndSpans)
{
    const QUuid id = addBoard(1000, 2000);
    board(id)->renderScaleOverride = 1.5;
    board(id)->spanLeftPx = 40;
    board(id)->spanRightPx = -7;
    queue({ id });
    engine->renderFrame();
    ASSERT_EQ(passes.size(), 1u);
    // The scale comes first and the span is added unscaled: 1000 x 1.5 + 40 = 1540. The negative
    // right span takes nothing away, and spans leave the height alone.
    EXPECT_EQ(passes[0].size, QSize(1540, 3000));

    RenderEngineCore::setHighRenderQuality(false);
    passes.clear();
    board(id)->renderScaleOverride = 1;
    board(id)->spanLeftPx = 0;
    queue({ id });
    engine->renderFrame();
    // Restored before the assertion, which would leave the test on failure and pass low quality on
    // to later tests.
    RenderEngineCore::setHighRenderQuality(true);
    ASSERT_EQ(passes.size(), 1u);
    // Half of 1000 by 2000; the right span is still -7 and still has no effect.
    EXPECT_EQ(passes[0].size, QSize(500, 1000));
}

TEST_F(RenderCoreTest, BoardsThatCannotStartOrAreGoneAreDroppedWithoutCounting)
{
    const QUuid refused = addBoard(10, 10);
    const QUuid gone = QUuid::createUuid();
    QList<QUuid> drawable;
    for (int i = 0; i < 5; ++i)
        drawable.append(addBoard(10, 10));
    refusedBoards.insert(refused);
    engine->withState([&](RenderEngineState &state) {
        // Both stand at the front, so if either used up one of the frame's four draws, only three
        // drawable boards would be drawn.
        state.dirtyQueue = { refused, gone };
        state.dirtyQueue.append(drawable);
    });

    EXPECT_TRUE(engine->renderFrame());
    EXPECT_EQ(drawnIDs(), drawable.mid(0, 4));
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { drawable[4] });
    // The flag was set before the pass refused; left set, it would make the board look as if it
    // were still being drawn.
    EXPECT_FALSE(board(refused)->renderPassInFlight);
}

TEST_F(RenderCoreTest, SettlingBoardsRequeueBehindTheQueueUntilSettled)
{
    const QUuid settling = addBoard(10, 10);
    const QUuid other = addBoard(10, 10);
    board(settling)->settlePassesRemaining = 2;
    queue({ settling, other });
    engine->renderFrame();
    // A requeued board goes to the back and may come round again within the frame.
    EXPECT_EQ(drawnIDs(), (QList<QUuid> { settling, other, settling, settling }));
    EXPECT_TRUE(dirtyQueue().isEmpty());
    EXPECT_EQ(board(settling)->settlePassesRemaining, 0);
}

TEST_F(RenderCoreTest, SettlePassesThatDrawNothingLeaveTheFramesDrawsToBoardsThatDraw)
{
    // Ten drawn boards still owing a settle pass each, as a large document has once its
    // last board is drawn, queued before the board an edit just changed.
    QList<QUuid> settling;
    for (int i = 0; i < 10; ++i) {
        settling.append(addBoard(10, 10));
        board(settling.back())->settlePassesRemaining = 1;
    }
    const QUuid edited = addBoard(10, 10);
    queue(settling);
    queue({ edited });

    EXPECT_TRUE(engine->renderFrame());
    // The settle passes submitted no frame, so they used none of the frame's four draws:
    // all ten and the edited board fit in one frame.
    EXPECT_TRUE(drawnIDs().contains(edited));
    // Eleven boards waited, far more than four draws could clear, so an empty queue shows that the
    // settle passes were not counted.
    EXPECT_TRUE(dirtyQueue().isEmpty());
}

TEST_F(RenderCoreTest, BoardsNoViewShowsAreDrawnOnlyWhileNothingShownWaits)
{
    // A large document's boards off screen, queued before the two a view shows.
    const QList<QUuid> unseen { addBoard(10, 10), addBoard(10, 10), addBoard(10, 10), addBoard(10, 10) };
    const QUuid shown = addBoard(10, 10);
    const QUuid busy = addBoard(10, 10);
    board(shown)->shown = true;
    board(busy)->shown = true;
    // In view but at its limit: it cannot draw, yet it still counts as a shown board that waits.
    board(busy)->framesInFlight = RenderEngineCore::maxFramesInFlightPerBoard;
    queue(unseen);
    queue({ shown, busy });

    EXPECT_TRUE(engine->renderFrame());
    // Three of the four draws stay unused here; the boards off screen do not fill them.
    EXPECT_EQ(drawnIDs(), QList<QUuid> { shown }) << "off screen waits while a board in view waits for the renderer";

    // A board that comes into view goes ahead of those still off screen.
    engine->boardShown(unseen[3]);
    board(busy)->framesInFlight = 0;
    EXPECT_TRUE(engine->renderFrame());
    // The list goes on from the first frame. The second draws the two boards in view, and once
    // none of those waits, uses its last two draws for boards off screen. That leaves one for the
    // third frame.
    EXPECT_EQ(drawnIDs(), (QList<QUuid> { shown, busy, unseen[3], unseen[0], unseen[1] }));
    EXPECT_TRUE(engine->renderFrame());
    EXPECT_EQ(drawnIDs().size(), 6);
    EXPECT_TRUE(dirtyQueue().isEmpty());
}

TEST_F(RenderCoreTest, ABoardInViewDrawingOnOnlyBecauseItIsNewLetsTheBoardsOffScreenDraw)
{
    const QUuid shown = addBoard(10, 10);
    const QList<QUuid> unseen { addBoard(10, 10), addBoard(10, 10) };
    board(shown)->shown = true;
    // Drawn once already, it draws on through its first second, as every new board does:
    // the loop queued it again, nobody asked.
    const auto drawingOn = [&] {
        board(shown)->animatingUntil = engine->mediaTime() + 1;
        // Both times are the same, so the board has no animation that runs on past its newness.
        board(shown)->newUntil = board(shown)->animatingUntil;
        queue({ shown });
        // Set last, so that queueing the board just above cannot change it.
        board(shown)->drawsOnUnasked = true;
    };
    drawingOn();
    queue(unseen);

    EXPECT_TRUE(engine->renderFrame());
    // The board in view is still animating and may come round more than once in the frame, so only
    // a lower bound holds.
    ASSERT_GE(drawnIDs().size(), 3);
    EXPECT_EQ(drawnIDs().mid(0, 2), unseen) << "off screen does not wait for that second";
    EXPECT_TRUE(drawnIDs().contains(shown));

    // An edit of the board in view still goes ahead of every board off screen.
    passes.clear();
    const QUuid later = addBoard(10, 10);
    drawingOn();
    queue({ later });
    // The board is already queued; the mark adds no second entry but makes it a board that was
    // asked for, which restores its lead over those off screen.
    engine->markDirty(shown);
    EXPECT_TRUE(engine->renderFrame());
    // Stops here on an empty list, since front() needs an element.
    ASSERT_FALSE(drawnIDs().isEmpty());
    EXPECT_EQ(drawnIDs().front(), shown);
    EXPECT_TRUE(drawnIDs().contains(later));
}

TEST_F(RenderCoreTest, WhileHeldBoardsNoViewShowsAreNotDrawnAtAll)
{
    const QUuid unseen = addBoard(10, 10);
    const QUuid shown = addBoard(10, 10);
    board(shown)->shown = true;
    queue({ unseen, shown });
    engine->holdOffScreenBoards(true);
    EXPECT_TRUE(engine->renderFrame());
    // A board still waits, but the hold keeps it back even with nothing shown in its way, and a
    // frame that draws nothing returns false.
    EXPECT_FALSE(engine->renderFrame());
    EXPECT_EQ(drawnIDs(), QList<QUuid> { shown });
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { unseen }) << "kept for the end of the hold";

    engine->holdOffScreenBoards(false);
    // Without the wake, a loop in a long idle sleep would leave the kept boards waiting until that
    // sleep ran out.
    EXPECT_TRUE(engine->isWakeRequested());
    EXPECT_TRUE(engine->renderFrame());
    EXPECT_EQ(drawnIDs(), (QList<QUuid> { shown, unseen }));
}

TEST_F(RenderCoreTest, ABoardWhoseFramesAreStillOnTheRendererWaitsInTheQueue)
{
    const QUuid busy = addBoard(10, 10);
    const QUuid free = addBoard(10, 10);
    board(busy)->framesInFlight = RenderEngineCore::maxFramesInFlightPerBoard;
    queue({ busy, free });
    // The busy board is passed over, not a stop: the one behind it is drawn in the same frame.
    EXPECT_TRUE(engine->renderFrame());
    EXPECT_EQ(drawnIDs(), QList<QUuid> { free });
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { busy }) << "kept, in its place, for when a frame finishes";
    EXPECT_FALSE(engine->renderFrame()) << "nothing else to draw";

    // One frame finished is enough; the count need not fall to zero. The board is drawn from its
    // kept place without being marked again.
    board(busy)->framesInFlight = RenderEngineCore::maxFramesInFlightPerBoard - 1;
    EXPECT_TRUE(engine->renderFrame());
    EXPECT_EQ(drawnIDs(), (QList<QUuid> { free, busy }));
    EXPECT_TRUE(dirtyQueue().isEmpty());
}
