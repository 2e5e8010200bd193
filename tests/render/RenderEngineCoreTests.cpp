/*
 * Checks the engine outside its frame loop: sizes and widths worked out by static functions, the
 * state of a new engine, and what marking, completing and removing a board do to the queue. Most
 * tests call the engine directly on the fixture's hand-moved clock. The last one starts a real
 * loop thread and waits for it to draw, so it alone needs a mutex and real time.
 */
#include "RenderCoreSupport.h"
#include "tests/support/SpinUntil.h"

#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <mutex>

TEST(RenderEngineCoreStatic, CompositeQueueWidthFollowsProcessorCount)
{
    // The cases fit the processor count less two, held between 2 and 4: 5 processors give 3, 12
    // give 4.
    const std::vector<std::pair<int, int>> cases { { 1, 2 }, { 2, 2 }, { 4, 2 }, { 5, 3 }, { 6, 4 }, { 12, 4 } };
    for (const auto &[processors, width] : cases)
        EXPECT_EQ(RenderEngineCore::compositeQueueWidth(processors), width) << processors;
}

TEST(RenderEngineCoreStatic, PixelSizeRoundsHalvesAwayAndIsAtLeastOne)
{
    RenderEngineCore::setHighRenderQuality(true);
    EXPECT_EQ(RenderEngineCore::pixelSize({ 1.6125f, 3.495f }), QSize(1290, 2796));
    // Zero and 0.08 of a pixel would both round to 0, and are raised to 1 so that a texture has a
    // size.
    EXPECT_EQ(RenderEngineCore::pixelSize({ 0.0f, 0.0001f }), QSize(1, 1));
    EXPECT_EQ(RenderEngineCore::pixelSize({ 0.000625f, 1.0f }), QSize(1, 800));
    RenderEngineCore::setHighRenderQuality(false);
    // Low quality halves the scale to 400 pixels a scene unit: 1.6125 gives 645.
    EXPECT_EQ(RenderEngineCore::pixelSize({ 1.6125f, 3.495f }), QSize(645, 1398));
    // The setting outlives this test, and without this later tests could start at half scale.
    RenderEngineCore::setHighRenderQuality(true);
}

TEST_F(RenderCoreTest, NewEngineIsActiveEmptyAndHasNoImageStore)
{
    RenderEngineCore::Environment environment;
    environment.clock = clock;
    environment.startLoop = false;
    // Set by hand so that the queue width checked below does not depend on the machine.
    environment.activeProcessors = 6;
    RenderEngineCore fresh(environment);
    EXPECT_TRUE(fresh.isWindowActive());
    EXPECT_FALSE(fresh.artboardImageStore());
    EXPECT_FALSE(fresh.isWakeRequested());
    EXPECT_EQ(fresh.compositeQueue().maxThreadCount(), 4);
    EXPECT_EQ(fresh.compositeQueue().objectName(), QStringLiteral("com.oriel.Glimmet.VXLiveComposite"));
    // The clock has not moved since construction, so a new engine counts as just active.
    EXPECT_DOUBLE_EQ(fresh.lastActiveTime(), fresh.mediaTime());
    EXPECT_FALSE(fresh.renderFrame());
}

TEST_F(RenderCoreTest, MarkDirtyQueuesOnceStampsActivityAndWakes)
{
    const QUuid id = addBoard(10, 10);
    engine->setLastActiveTime(0);
    // The time moves on so that an activity stamp left alone would lag behind the clock.
    clock->advanceSeconds(2);
    engine->markDirty(id);
    engine->markDirty(id);
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { id });
    EXPECT_DOUBLE_EQ(engine->lastActiveTime(), engine->mediaTime());
    EXPECT_TRUE(engine->isWakeRequested());

    // Not yet registered: remembered for its registration, not queued.
    const QUuid early = QUuid::createUuid();
    engine->markDirty(early);
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { id });
    EXPECT_TRUE(engine->withState([&](RenderEngineState &s) { return s.pendingPreRegistrationDirty.contains(early); }));
}

TEST_F(RenderCoreTest, CompletedPassRequeuesWhileSettlingAnimatingOrEndingAPresetAnimation)
{
    struct Case {
        const char *name;
        int settle;
        double animatingFor;
        bool presetAnimating;
        bool requeued;
        int settleAfter;
    };
    // A completion with settle passes left uses one up and queues the board again. With none left,
    // an animation still running queues it again, and a preset animation that has run out grants
    // two settle passes and clears its issued models. Otherwise the board leaves the loop.
    const std::vector<Case> cases {
        { "settling", 2, 0, true, true, 1 },
        { "animating", 0, 1, true, true, 0 },
        { "presetAnimationEnds", 0, 0, true, true, 2 },
        { "done", 0, 0, false, false, 0 },
    };
    for (const Case &c : cases) {
        const QUuid id = addBoard(10, 10);
        auto b = board(id);
        b->settlePassesRemaining = c.settle;
        // With animatingFor at 0 the end time equals now, which counts as ended.
        b->animatingUntil = engine->mediaTime() + c.animatingFor;
        b->isPresetAnimating = c.presetAnimating;
        b->presetAnimationIssuedModelIDs.insert(QUuid::createUuid());
        b->renderPassInFlight = true;
        engine->withState([&](RenderEngineState &state) {
            // The cases share one engine, so a board requeued by the case before must not show up
            // here.
            state.dirtyQueue.clear();
            engine->completeRenderPass(state, *b, id);
            engine->completeRenderPass(state, *b, id); // never queued twice
        });
        const bool endsPreset = c.settle == 0 && c.animatingFor == 0 && c.presetAnimating;
        EXPECT_FALSE(b->renderPassInFlight) << c.name;
        EXPECT_EQ(dirtyQueue(), c.requeued ? QList<QUuid> { id } : QList<QUuid> {}) << c.name;
        if (endsPreset) {
            // The second completion already spends one of the two settle passes.
            EXPECT_EQ(b->settlePassesRemaining, 1) << c.name;
            EXPECT_FALSE(b->isPresetAnimating) << c.name;
            EXPECT_TRUE(b->presetAnimationIssuedModelIDs.isEmpty()) << c.name;
        }
    }
}

TEST_F(RenderCoreTest, RemovingABoardShelvesItsTexturesAndUnqueuesIt)
{
    const QUuid id = addBoard(10, 10);
    const QUuid other = addBoard(10, 10);
    // This reference keeps the board alive after its removal, so its texture can be compared at
    // the end.
    auto b = board(id);
    b->textureSize = QSize(30, 20);
    b->lowLevelTexture = std::make_shared<int>(1);
    b->textureResource = std::make_shared<int>(2);
    b->readbackTexture = std::make_shared<ReadbackTexture>(ReadbackTexture { 30, 20, 80, nullptr });
    b->readbackSpares = { std::make_shared<ReadbackTexture>(ReadbackTexture { 30, 20, 80, nullptr }) };
    queue({ id, other });

    engine->withState([&](RenderEngineState &state) { engine->removeRegisteredBoard(state, id); });

    EXPECT_FALSE(board(id));
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { other });
    const std::lock_guard guard(engine->textureShelf().lock());
    // The low-level texture and its resource count as one render target; the readback texture and
    // its one spare count as two.
    EXPECT_EQ(engine->textureShelf().stats(), QStringLiteral("shelf rt=1 rb=2 hits=0 minted=0"));
    // The shelf is asked by texture size, 30 by 20, not by the board's own 10 by 10 pixels.
    EXPECT_EQ(engine->textureShelf().takeRenderTarget(30, 20)->lowLevel, b->lowLevelTexture);
}

TEST(RenderEngineCoreThread, RunningLoopDrawsAMarkedBoardAndStopsPromptly)
{
    RenderEngineCore::setHighRenderQuality(true);
    // Guards drawnID, which the loop thread writes and the test thread reads. These locals are
    // declared before the engine, so they outlive it even if an assertion ends the test early.
    std::mutex mutex;
    std::condition_variable drawn;
    QUuid drawnID;
    auto engine = std::make_unique<RenderEngineCore>();
    const QUuid id = QUuid::createUuid();
    auto board = std::make_shared<RegisteredBoard>();
    board->artboardID = id;
    board->sizeMeters = { 0.1f, 0.1f };
    // Set before the board is registered, so the first draw already finds this pass.
    engine->setBoardRenderPass([&](const std::shared_ptr<RegisteredBoard> &b, QSize) {
        const std::lock_guard guard(mutex);
        drawnID = b->artboardID;
        drawn.notify_all();
        return true;
    });
    ASSERT_TRUE(engine->isRenderLoopRunning());
    engine->withState([&](RenderEngineState &state) { state.registered.insert(id, board); });
    engine->markDirty(id);
    {
        std::unique_lock lock(mutex);
        // The predicate also covers a draw that came before the wait began, whose notification
        // would otherwise be missed.
        EXPECT_TRUE(drawn.wait_for(lock, TestSupport::hangBound, [&] { return drawnID == id; }));
    }
    const auto before = std::chrono::steady_clock::now();
    // The mutex was released with the block above, so a pass still running can finish and let the
    // thread end.
    engine.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
}
