/*
 * Puts a render engine through parking, shutdown and restart and checks what survives: registered
 * boards, stored images, shelved textures, lighting and the engine's own log lines. The first
 * fixture runs the queued main-thread work by hand, so a test can look at the engine between a
 * shutdown request and its teardown. The second has a live loop thread and can trap it inside a
 * sleep, which makes the moment at which the loop leaves a choice of the test. Both read the
 * engine's log through a Qt message handler that is installed for as long as the fixture lives.
 */
#include "BoardsTestSupport.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/devices/DeviceModelCache.h"
#include "render/lighting/RenderLightingRig.h"

#include <QLoggingCategory>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Collects the engine's lifecycle lines while it lives.
class LifecycleLog
{
public:
    // The pointer is set before the handler goes in, so the handler finds its log from the first
    // message on. There is one such pointer for the whole process, so two logs must not live at
    // the same time.
    LifecycleLog()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LifecycleLog::handle);
    }
    // Takes down in the reverse order: once the previous handler is back, new messages no longer
    // come looking for this object.
    ~LifecycleLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    // Matches by prefix because the parked line goes on with counts that differ from run to run.
    int count(const QString &prefix) const
    {
        const std::lock_guard guard(m_lock);
        int n = 0;
        for (const QString &line : m_lines)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
    QStringList lines() const
    {
        const std::lock_guard guard(m_lock);
        return m_lines;
    }

private:
    // Static because Qt takes a plain function pointer, which is why the object is reached through
    // s_current. A message comes in on the thread that logs it, possibly the loop thread, hence
    // the lock. Nothing is passed on to the previous handler, so other messages are dropped while
    // a log lives.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current && type == QtInfoMsg && QLatin1String(context.category) == "glimmet.render.engine") {
            const std::lock_guard guard(s_current->m_lock);
            s_current->m_lines.append(message);
        }
    }

    static inline LifecycleLog *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_lock;
    QStringList m_lines;
};

const QString parkedLine = QStringLiteral("🅿️ Engine parked for reuse (");
const QString shutDownLine
    = QStringLiteral("🛑 Engine shut down — render loop exited, boards unregistered, stores cleared");

class ParkingTest : public BoardsTest
{
protected:
    void SetUp() override
    {
        BoardsTest::SetUp();
        // The fixture keeps its own reference, so the tests can look into the store after the
        // engine has emptied it.
        store = std::make_shared<ArtboardImageStore>();
        engine->setArtboardImageStore(store);
    }

    // A registered board holding a render target, two spare readbacks and a current one.
    QUuid renderedBoard(const QString &name)
    {
        const QUuid id = registerArtboard(100, 100, name)->id();
        const auto b = board(id);
        b->textureSize = QSize(100, 100);
        // Shared ints take the place of real GPU objects; the tests ask no more than whether a
        // target is there.
        b->lowLevelTexture = std::make_shared<int>(1);
        b->textureResource = std::make_shared<int>(2);
        b->readbackSpares = { readback(100, 100), readback(100, 100) };
        b->readbackTexture = readback(100, 100);
        store->setImage(id, QImage(2, 2, QImage::Format_ARGB32));
        return id;
    }

    int registeredCount()
    {
        return engine->withState([](RenderEngineState &state) { return int(state.registered.size()); });
    }

    std::shared_ptr<ArtboardImageStore> store;
    // Declared last and so destroyed first: the previous message handler is back before the store
    // and the base fixture go.
    LifecycleLog log;
};

TEST_F(ParkingTest, ParkingEmptiesTheEngineShelvesTexturesAndPausesDrawing)
{
    for (const char *name : { "A", "B", "C" })
        renderedBoard(QString::fromLatin1(name));
    // An id that no board carries, so that parking also has to drop work marked for a board that
    // was never registered.
    engine->markDirty(QUuid::createUuid());
    int rendererReleases = 0;
    engine->setRendererMemoryRelease([&] { ++rendererReleases; });

    engine->park();
    EXPECT_EQ(rendererReleases, 1) << "the renderer's spare buffers and targets go too";

    EXPECT_EQ(registeredCount(), 0);
    EXPECT_TRUE(dirtyQueue().isEmpty());
    EXPECT_TRUE(pendingPreRegistration().isEmpty());
    EXPECT_TRUE(store->images().isEmpty());
    // Parking empties the store but leaves it attached to the engine.
    EXPECT_EQ(engine->artboardImageStore(), store);
    EXPECT_FALSE(engine->isWindowActive());
    EXPECT_TRUE(engine->renderVolume()->children().empty());
    // An ASSERT, since constLast() below needs a list that is not empty. The boards held nine
    // readbacks between them, three each, and still the line must report none.
    ASSERT_EQ(log.count(parkedLine), 1);
    // Three render targets wait on the shelf; the readbacks go with their pixels.
    EXPECT_TRUE(log.lines().constLast().contains(QStringLiteral("rt=3 rb=0"))) << log.lines().constLast().toStdString();

    // Parking an empty engine only logs.
    engine->park();
    EXPECT_EQ(log.count(parkedLine), 2);
}

TEST_F(ParkingTest, ShutdownTearsDownOnceAfterTheRequest)
{
    const QUuid id = renderedBoard(QStringLiteral("A"));
    (void)engine->loadDeviceModel(QStringLiteral("iPhone15ProMax"));
    // Without a cached model, the check for an empty cache after the teardown would prove nothing.
    ASSERT_GT(engine->modelCache().count(), 0);

    // The second request must not queue a second teardown: one scheduled job is expected below and
    // one shutdown line. hasShutDown() answers true from the request on, while the board is still
    // registered.
    engine->shutdown();
    engine->shutdown();
    EXPECT_TRUE(engine->hasShutDown());
    // The teardown waits for the main thread's next turn.
    EXPECT_EQ(registeredCount(), 1);
    EXPECT_EQ(runScheduled(), 1);

    EXPECT_EQ(registeredCount(), 0);
    EXPECT_FALSE(board(id));
    EXPECT_TRUE(store->images().isEmpty());
    EXPECT_EQ(engine->modelCache().count(), 0);
    EXPECT_TRUE(engine->isLightingTornDown());
    EXPECT_EQ(log.count(shutDownLine), 1);
    {
        // The shelf is read under its own lock, and the block ends the lock before the fixture is
        // taken down. Unlike after parking, a 100 × 100 readback can be had from the shelf here.
        const std::lock_guard guard(engine->textureShelf().lock());
        EXPECT_TRUE(engine->textureShelf().takeReadback(100, 100, 0));
    }
}

TEST_F(ParkingTest, RestartBeforeTheTeardownKeepsTheBoards)
{
    // Set before the restart, so the loop that starts there finds an inactive window and does not
    // draw while the test looks at the boards.
    engine->setWindowActive(false);
    renderedBoard(QStringLiteral("A"));
    engine->shutdown();
    engine->restartIfShutDown();
    EXPECT_FALSE(engine->hasShutDown());
    EXPECT_TRUE(engine->isRenderLoopRunning());
    // Runs whatever the shutdown left in the queue. By now the restart has withdrawn the request,
    // so that work has to leave the board, its image and the lighting alone.
    runScheduled();

    EXPECT_EQ(registeredCount(), 1);
    EXPECT_EQ(store->images().size(), 1);
    EXPECT_FALSE(engine->isLightingTornDown());
    EXPECT_EQ(log.count(shutDownLine), 0);
    // The restart left a loop running, which must not go on after the test.
    engine->cancelRenderLoop();
}

TEST_F(ParkingTest, RestartAfterTheTeardownStartsOneLoopWithNoBoards)
{
    renderedBoard(QStringLiteral("A"));
    const auto rig = engine->lightingRig();
    // Installs at once instead of waiting for the queue, so that the teardown has a lighting root
    // to remove.
    rig->performInstall();
    ASSERT_TRUE(rig->lightingRoot());
    engine->shutdown();
    runScheduled();
    ASSERT_TRUE(engine->isLightingTornDown());
    EXPECT_FALSE(rig->lightingRoot());

    engine->setWindowActive(false);
    // The second call finds the engine already restarted and must change nothing. Boards do not
    // come back by themselves: the count stays 0 until someone registers them again.
    engine->restartIfShutDown();
    engine->restartIfShutDown();
    EXPECT_FALSE(engine->hasShutDown());
    EXPECT_FALSE(engine->isLightingTornDown());
    EXPECT_TRUE(engine->isRenderLoopRunning());
    EXPECT_EQ(registeredCount(), 0);
    // The lighting comes back with its queued install.
    rig->performInstall();
    ASSERT_TRUE(rig->lightingRoot());
    EXPECT_EQ(rig->lightingRoot()->parent(), engine->renderVolume());
    engine->cancelRenderLoop();
}

// An engine whose loop thread runs: it only polls, its window being inactive, and
// its sleeps return at once without moving the clock, unless the test holds the loop
// in one.
class RunningLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RenderEngineCore::Environment environment;
        environment.clock = std::make_shared<ManualClock>();
        // Runs on the loop thread. While holdLoop is set the call does not return, and loopHeld
        // tells the test that the thread has really arrived here. The yields keep the polling loop
        // from starving the test's thread.
        environment.sleep = [this](Clock::Duration) {
            while (holdLoop.load()) {
                loopHeld = true;
                std::this_thread::yield();
            }
            std::this_thread::yield();
        };
        engine = std::make_unique<RenderEngineCore>(environment);
        engine->setWindowActive(false);
        // The delay is ignored: jobs wait in the list until runUntil takes them, in the order they
        // came.
        engine->setMainScheduler([this](double, std::function<void()> work) { scheduled.push_back(std::move(work)); });
        VXArtboard::Init init;
        init.name = QStringLiteral("Board");
        init.size = { 0.1f, 0.1f };
        artboard = VXArtboard::make(std::move(init));
        engine->registerBoard(*artboard, std::nullopt);
    }

    // Runs main-thread work until `done` holds; the loop thread exits on its own.
    template <typename Done> void runUntil(Done done)
    {
        // The limit on turns turns a hang into a failure. The function returns in the same way
        // whether or not `done` came true, so the tests check their condition again afterwards.
        for (int turn = 0; turn < 1000000 && !done(); ++turn) {
            if (scheduled.empty()) {
                std::this_thread::yield();
                continue;
            }
            // Moved out and erased before it is called, because the job may schedule another one,
            // and growing the vector would invalidate a reference into it.
            auto work = std::move(scheduled.front());
            scheduled.erase(scheduled.begin());
            work();
        }
    }

    bool isRegistered()
    {
        return engine->withState([&](RenderEngineState &state) { return state.registered.contains(artboard->id()); });
    }

    // Keeps the loop thread inside a sleep, so it cannot notice a cancellation and leave.
    void holdTheLoop()
    {
        holdLoop = true;
        // loopHeld is never set back, so this wait proves a held loop just once per test.
        for (int turn = 0; turn < 100000000 && !loopHeld.load(); ++turn)
            std::this_thread::yield();
        ASSERT_TRUE(loopHeld.load());
    }

    // Frees the loop even if an assertion ended the test early; otherwise its thread would spin in
    // the sleep function for good.
    void TearDown() override { holdLoop = false; }

    // Both flags come before the engine and so outlive it, since the sleep function given to the
    // engine reads them.
    std::atomic<bool> holdLoop { false };
    std::atomic<bool> loopHeld { false };
    std::unique_ptr<RenderEngineCore> engine;
    std::shared_ptr<VXArtboard> artboard;
    std::vector<std::function<void()>> scheduled;
    LifecycleLog log;
};

TEST_F(RunningLoopTest, TeardownWaitsForTheLoopToExitWithoutJoiningIt)
{
    ASSERT_TRUE(engine->isRenderLoopRunning());
    holdTheLoop();
    // Has to return while the loop is still held. If it joined the thread, the test would hang
    // here, because the line that frees the loop comes later.
    engine->shutdown();
    EXPECT_TRUE(isRegistered()) << "the loop has not left yet";
    holdLoop = false;
    runUntil([&] { return !isRegistered(); });

    EXPECT_FALSE(isRegistered());
    EXPECT_FALSE(engine->isRenderLoopRunning());
    EXPECT_EQ(log.count(shutDownLine), 1);
}

TEST_F(RunningLoopTest, RestartWhileTheLoopIsLeavingStartsItsSuccessorAfterwards)
{
    holdTheLoop();
    engine->shutdown();
    engine->restartIfShutDown();
    holdLoop = false;
    // A running loop alone is not enough, as that could still be the old one on its way out. The
    // cleared cancellation and the empty queue show that its successor has taken over.
    runUntil([&] { return scheduled.empty() && engine->isRenderLoopRunning() && !engine->isRenderLoopCancelled(); });

    EXPECT_TRUE(engine->isRenderLoopRunning());
    EXPECT_FALSE(engine->isRenderLoopCancelled());
    EXPECT_TRUE(isRegistered());
    EXPECT_EQ(log.count(shutDownLine), 0);

    // A later shutdown still tears down, once.
    engine->shutdown();
    // The count of 1 below covers the whole test: the first shutdown, undone by the restart, must
    // have logged nothing.
    runUntil([&] { return !isRegistered(); });
    EXPECT_FALSE(isRegistered());
    EXPECT_EQ(log.count(shutDownLine), 1);
}

} // namespace
