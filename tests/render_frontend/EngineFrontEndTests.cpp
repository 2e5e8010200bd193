/*
 * Google Test cases that drive RenderEngine, the front end, against a RenderEngineCore that has no
 * loop thread, so the tests step it themselves through renderFrame and runOneIteration. The
 * fixture cases check how the front end's calls change the core's window activity, dirty queue and
 * per-board records, which the tests read under withState. The EnginePool cases follow a core
 * through the single parking slot of RenderEngineService as windows release it or front ends are
 * destroyed. That slot is shared by all tests in the process, and reclaiming after a destroyed
 * front end runs from Qt's posted events, so the order of resetting, sending events and discarding
 * matters throughout.
 */
#include "model/core/VXArtboard.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "render/export/VXLiveExportPipeline.h"
#include "tests/support/ScopedServices.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// An engine without a loop thread whose deferred work runs when the test says so.
std::shared_ptr<RenderEngineCore> quietCore(std::vector<std::function<void()>> *deferred = nullptr)
{
    RenderEngineCore::Environment environment;
    environment.clock = std::make_shared<ManualClock>();
    environment.startLoop = false;
    auto core = std::make_shared<RenderEngineCore>(environment);
    // With no vector given, scheduled work is dropped and never runs. A vector that is given is
    // held by raw pointer, so it must outlive the core.
    core->setMainScheduler([deferred](double, std::function<void()> work) {
        if (deferred)
            deferred->push_back(std::move(work));
    });
    return core;
}

std::shared_ptr<VXArtboard> artboard(float width)
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Board");
    init.size = { width, 0.2f };
    return VXArtboard::make(std::move(init));
}

class EngineFrontEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core = quietCore();
        engine = std::make_shared<RenderEngine>(core);
        // The callback reads the member on each call, so a test can flip applicationActive midway
        // and the engine sees the new value.
        engine->setApplicationActivity([this] { return applicationActive; });
    }
    void TearDown() override
    {
        // Destroying the front end only posts the reclaiming of its core. The first
        // sendPostedEvents lets that happen, discardParked then empties the shared slot, and the
        // second delivers whatever discarding posted. Discarding first would let this core reach
        // the slot afterwards and leak into the next test.
        engine.reset();
        QCoreApplication::sendPostedEvents();
        RenderEngineService::discardParked();
        QCoreApplication::sendPostedEvents();
    }

    std::shared_ptr<RenderEngineCore> core;
    std::shared_ptr<RenderEngine> engine;
    bool applicationActive = false;
};

} // namespace

TEST_F(EngineFrontEnd, OwnsItsStoreAndExportPipelineAndTheEngine)
{
    EXPECT_EQ(core->artboardImageStore().get(), &engine->artboardImageStore());
    EXPECT_EQ(core->ownerToken(), engine.get());
    ASSERT_TRUE(engine->liveExport());
    EXPECT_EQ(engine->liveExport()->frontEnd, engine.get());
    EXPECT_EQ(engine->liveExport()->core.lock(), core);
}

TEST_F(EngineFrontEnd, TemporaryResumesNestAndOutrankPause)
{
    // The hold count goes 1, 2 here, then 1, 0 below. The pause in between is overruled while the
    // count is above zero.
    core->setWindowActive(false);
    engine->beginTemporaryResume();
    engine->beginTemporaryResume();
    EXPECT_TRUE(core->isWindowActive());
    engine->pause();
    EXPECT_TRUE(core->isWindowActive()) << "a tool call holds the engine awake";

    engine->endTemporaryResume();
    EXPECT_TRUE(core->isWindowActive());
    engine->endTemporaryResume();
    EXPECT_FALSE(core->isWindowActive()) << "the last holder lets an inactive application sleep";
    // One end too many leaves the count at 0 instead of -1, so a later begin still counts as the
    // first holder.
    engine->endTemporaryResume();
    EXPECT_EQ(engine->temporaryResumeCount(), 0);

    engine->resume();
    applicationActive = true;
    engine->beginTemporaryResume();
    engine->endTemporaryResume();
    EXPECT_TRUE(core->isWindowActive()) << "the window services decide while the application is active";
    engine->pause();
    EXPECT_FALSE(core->isWindowActive());
}

TEST_F(EngineFrontEnd, PresetChangesInsideBatchesApplyOnceWhenTheOutermostEnds)
{
    const auto board = artboard(0.1f);
    core->registerBoard(*board, std::nullopt);
    const auto record = core->withState([&](RenderEngineState &state) { return state.registered.value(board->id()); });
    ASSERT_TRUE(record);
    const auto presetAnimating = [&] { return core->withState([&](auto &) { return record->isPresetAnimating; }); };
    const auto settle = [&] { return core->withState([&](auto &) { return record->settlePassesRemaining; }); };
    // Clearing the count left by registration means that any passes seen later come from the
    // batch.
    core->withState([&](auto &) { record->settlePassesRemaining = 0; });

    engine->beginPresetBatch();
    engine->beginPresetBatch();
    engine->markPresetDirty(board, false);
    engine->markPresetDirty(board, true);
    engine->markPresetDirty(board, false);
    // Three marks of one board collapse into one entry whose flag is sticky: false, true, false
    // gives true.
    EXPECT_EQ(engine->pendingPresetDirty().size(), 1);
    EXPECT_TRUE(engine->pendingPresetDirty().value(board->id()).second) << "animation stays off once asked";
    engine->endPresetBatch();
    EXPECT_EQ(settle(), 0) << "the inner batch applies nothing";
    engine->endPresetBatch();
    EXPECT_TRUE(engine->pendingPresetDirty().isEmpty());
    EXPECT_GE(settle(), 2);
    EXPECT_FALSE(presetAnimating()) << "applied with animation disabled";

    // An unmatched end keeps the depth at 0. At -1, the next begin would not open a batch
    // properly.
    engine->endPresetBatch();
    EXPECT_EQ(engine->presetBatchDepth(), 0);
    engine->markPresetDirty(board, false);
    EXPECT_TRUE(presetAnimating()) << "outside a batch it applies at once";
}

// A paused window's engine woken by an agent's call draws the boards the call asks for,
// with their settle passes; what the window alone owes (every board of a large document
// settling after its first draw) waits until the window is active again.
TEST_F(EngineFrontEnd, ACallerHoldingAPausedEngineAwakeDrawsOnlyTheBoardsItAsksFor)
{
    std::vector<std::shared_ptr<VXArtboard>> boards;
    for (int i = 0; i < 5; ++i) {
        boards.push_back(artboard(0.1f));
        core->registerBoard(*boards.back(), std::nullopt);
    }
    core->setWindowActive(false);
    const auto queue = [&] { return core->withState([](RenderEngineState &state) { return state.dirtyQueue; }); };
    ASSERT_EQ(queue().size(), 5) << "every board is owed a pass";

    engine->beginTemporaryResume();
    const QUuid edited = boards[2]->id();
    engine->markDirty(edited);
    // Four frames give the edited board room for its draw and its settle passes, and give the
    // other boards four chances to be drawn by mistake.
    for (int frame = 0; frame < 4; ++frame)
        core->renderFrame();
    QList<QUuid> held;
    for (const auto &board : boards)
        if (board->id() != edited)
            held << board->id();
    // Comparing lists checks order too: boards 0, 1, 3 and 4 must still stand in the order they
    // were registered.
    EXPECT_EQ(queue(), held) << "the edited board alone left the queue";

    engine->endTemporaryResume();
    engine->resume();
    for (int frame = 0; frame < 4; ++frame)
        core->renderFrame();
    EXPECT_TRUE(queue().isEmpty()) << "the active window draws what waited";
}

// What the canvas's paint tells the store reaches the engine: a board it shows is drawn
// before those queued ahead of it that no view shows, and one shown before is waited for
// again as soon as it is registered anew.
TEST_F(EngineFrontEnd, ABoardTheCanvasShowsIsDrawnBeforeThoseOffScreen)
{
    QList<QUuid> drawn;
    // This pass replaces real drawing with a record of the order in which boards are drawn;
    // returning true reports the draw as done.
    core->setBoardRenderPass([&](const std::shared_ptr<RegisteredBoard> &board, QSize) {
        drawn << board->artboardID;
        return true;
    });
    std::vector<std::shared_ptr<VXArtboard>> boards;
    for (int i = 0; i < 6; ++i) {
        boards.push_back(artboard(0.1f));
        core->registerBoard(*boards.back(), std::nullopt);
    }
    // Registered last, this board has five others ahead of it, so plain queue order would draw it
    // sixth.
    const QUuid inView = boards[5]->id();
    engine->artboardImageStore().showAtWidth(inView, 200);
    core->renderFrame();
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_EQ(drawn.front(), inView);

    engine->unregisterBoard(inView);
    core->registerBoard(*boards[5], std::nullopt);
    // Registering makes a new record, and showAtWidth is not called again, so the shown mark must
    // come from what was remembered for this id. Board 0 was never shown and serves as the
    // contrast.
    EXPECT_TRUE(core->withState([&](RenderEngineState &state) { return state.registered.value(inView)->shown; }));
    EXPECT_FALSE(
        core->withState([&](RenderEngineState &state) { return state.registered.value(boards[0]->id())->shown; }));
}

// The previews trust the engine's pictures only while it owes none: a board queued to be
// drawn is owed, and an engine with nothing queued, drawing or compositing owes nothing.
TEST_F(EngineFrontEnd, OwesPicturesWhileABoardIsQueued)
{
    EXPECT_FALSE(engine->owesPictures());
    const auto board = artboard(0.1f);
    core->registerBoard(*board, std::nullopt);
    engine->markDirty(board->id());
    EXPECT_TRUE(engine->owesPictures());
    // No frame is rendered, so the debt can only vanish because unregistering takes the board out
    // of the queue.
    engine->unregisterBoard(board->id());
    EXPECT_FALSE(engine->owesPictures());
}

TEST_F(EngineFrontEnd, DeviceManipulationWakesTheLoopAndHoldsTheEngineAwake)
{
    // The id belongs to no registered board; manipulation is tracked by id alone.
    const QUuid id = QUuid::createUuid();
    core->setWindowActive(false);
    engine->beginDeviceManipulation(id);
    EXPECT_TRUE(core->isWindowActive());
    EXPECT_TRUE(core->isWakeRequested());
    EXPECT_TRUE(core->withState([&](auto &state) { return state.deviceManipulationBoards.contains(id); }));

    // Running an iteration uses up the wake request made by the begin, so the one checked next
    // must come from the end.
    core->runOneIteration();
    engine->endDeviceManipulation(id);
    EXPECT_TRUE(core->isWakeRequested());
    EXPECT_TRUE(core->withState([](auto &state) { return state.deviceManipulationBoards.isEmpty(); }));
    // The begin took one temporary resume and the end gave it back, which lets the inactive window
    // sleep again.
    EXPECT_EQ(engine->temporaryResumeCount(), 0);
    EXPECT_FALSE(core->isWindowActive());
}

TEST(EnginePool, ClosingTwoWindowsParksTheSecondAndShutsTheFirstDown)
{
    const auto first = quietCore();
    const auto second = quietCore();
    // No front end exists here, so the core's own address stands in as a non-null token; otherwise
    // the check that release clears it would prove nothing.
    first->setOwnerToken(first.get());
    RenderEngineService::release(first);
    EXPECT_EQ(RenderEngineService::parkedEngine(), first);
    EXPECT_EQ(first->ownerToken(), nullptr);
    EXPECT_FALSE(first->isWindowActive());

    // The slot holds one engine: a newly released one displaces the parked one, which is shut
    // down.
    RenderEngineService::release(second);
    EXPECT_EQ(RenderEngineService::parkedEngine(), second);
    EXPECT_TRUE(first->hasShutDown());
    EXPECT_FALSE(second->hasShutDown());

    // An engine that has shut down never goes into the pool.
    RenderEngineService::release(first);
    EXPECT_EQ(RenderEngineService::parkedEngine(), second);

    // Taking the engine also empties the slot.
    EXPECT_EQ(RenderEngineService::takeParkedEngine(), second);
    EXPECT_FALSE(RenderEngineService::parkedEngine());
}

TEST(EnginePool, AFrontEndGoneWithoutReleaseParksACleanEngineOnlyWhileItOwnsIt)
{
    RenderEngineService::discardParked();
    auto core = quietCore();
    {
        RenderEngine engine(core);
    }
    // The destructor has run, but the slot stays empty until the posted event is delivered.
    EXPECT_FALSE(RenderEngineService::parkedEngine()) << "reclaimed later, on the main thread's queue";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(RenderEngineService::parkedEngine(), core);
    EXPECT_EQ(core->ownerToken(), nullptr);

    // Adopted by a new front end, released by its window, then the front end goes: the
    // stale owner changes nothing.
    auto adopted = std::make_shared<RenderEngine>(RenderEngineService::takeParkedEngine());
    EXPECT_EQ(adopted->core(), core);
    EXPECT_EQ(core->ownerToken(), adopted.get());
    // Release clears the owner token, so when the front end is destroyed next it no longer owns
    // the core and must neither shut it down nor park it again.
    RenderEngineService::release(core);
    adopted.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(RenderEngineService::parkedEngine(), core);
    EXPECT_FALSE(core->hasShutDown());

    // With the slot taken, or with boards still registered, a dropped engine is shut down.
    auto other = quietCore();
    {
        RenderEngine engine(other);
    }
    QCoreApplication::sendPostedEvents();
    // Unlike a release, a dropped front end does not displace the parked engine; its own core is
    // shut down instead.
    EXPECT_TRUE(other->hasShutDown());
    EXPECT_EQ(RenderEngineService::parkedEngine(), core);

    // With the slot emptied, the registered board is the only thing left that can keep this core
    // from being parked.
    RenderEngineService::discardParked();
    auto busy = quietCore();
    busy->registerBoard(*artboard(0.1f), std::nullopt);
    {
        RenderEngine engine(busy);
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(busy->hasShutDown());
    EXPECT_FALSE(RenderEngineService::parkedEngine());
}

TEST(EnginePool, DocumentsGetEnginesOnlyOnceTheFactoryIsInstalled)
{
    {
        const ScopedServices<RenderServices> none([](RenderServices &services) { services.makeEngine = {}; });
        EXPECT_FALSE(RenderEngineService::makeEngine());
        EXPECT_FALSE(RenderEngineService::takeParkedCore());
    }
    const ScopedServices<RenderServices> real(
        [](RenderServices &services) { services.makeEngine = RenderEngineService::engineFactory(); });
    // The factory hands back a base pointer, and the cast is needed to reach core().
    const auto engine = std::dynamic_pointer_cast<RenderEngine>(RenderEngineService::makeEngine());
    ASSERT_TRUE(engine);
    // Unlike the cores from quietCore, one made by the installed factory runs its own render loop.
    EXPECT_TRUE(engine->core()->isRenderLoopRunning());
}
