/*
 * Empties the engine for reuse, or shuts it down and brings it back. Shutdown cancels the loop,
 * polls until it has left, then clears boards, images, models and lighting; a restart resets the
 * flags and starts a loop, at once or after the old one has gone. The delayed steps consult the
 * shut-down flag, the generation and the awaiting flag to tell whether they still apply.
 */
#include "render/RenderEngineCore.h"

#include "platform/MainThread.h"
#include "render/ArtboardImageStore.h"
#include "render/RegisteredBoard.h"
#include "render/RenderLightingRig.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcEngineLifecycle, "com.oriel.Glimmet.VXRenderCoordinator", QtInfoMsg)

constexpr double proactiveCleanupInterval = 2;
constexpr std::size_t proactiveCleanupPendingLimit = 5;
// How often the main thread looks whether a cancelled loop has exited.
constexpr double loopExitPoll = 0.016;

} // namespace

void RenderEngineCore::proactiveCleanup()
{
    const std::size_t pending = withState([](RenderEngineState &state) { return state.pendingCommandBuffers.size(); });
    if (pending > proactiveCleanupPendingLimit)
        return;
    // Idle boards keep their textures: releasing them would only cost a new allocation
    // when they are next drawn.
}

void RenderEngineCore::runProactiveCleanupIfDue()
{
    const double now = mediaTime();
    if (now - m_lastProactiveCleanup < proactiveCleanupInterval)
        return;
    proactiveCleanup();
    m_lastProactiveCleanup = now;
}

// Unlike shutdown, this leaves the loop thread, the model cache and the lighting in place. Drawing
// stays paused until the window is set active again.
void RenderEngineCore::park()
{
    GM_ASSERT_MAIN_THREAD();
    // The identifiers are copied out first, so unregisterBoard runs without the state lock and may
    // change the map they came from.
    const QList<QUuid> ids = withState([](RenderEngineState &state) { return state.registered.keys(); });
    for (const QUuid &id : ids)
        unregisterBoard(id);
    if (m_artboardImageStore)
        m_artboardImageStore->removeAll();
    withState([](RenderEngineState &state) { state.pendingPreRegistrationDirty.clear(); });
    setWindowActive(false);
    QString stats;
    {
        const std::lock_guard shelfGuard(m_textureShelf.lock());
        stats = m_textureShelf.stats();
    }
    qCInfo(lcEngineLifecycle, "🅿️ Engine parked for reuse (%s)", qUtf8Printable(stats));
}

void RenderEngineCore::shutdown()
{
    GM_ASSERT_MAIN_THREAD();
    if (m_hasShutDown)
        return;
    m_hasShutDown = true;
    m_startLoopAfterExit = false;
    // Tells a stale cleanup from the current one. After shutdown (1), restart and shutdown (2)
    // without a loop thread, the callback carrying 1 does nothing and the one carrying 2 cleans
    // up.
    const quint64 generation = ++m_shutdownGeneration;
    if (!m_loopThread.joinable()) {
        scheduleOnMain(0, [this, generation] { finishShutdown(generation); });
        return;
    }
    {
        const std::lock_guard guard(m_cancelLock);
        // Set under the lock before notifying, so a waiter that tests the flag under the same lock
        // cannot miss the wakeup.
        m_isCancelled = true;
    }
    m_cancelled.notify_all();
    // The loop may be waiting on the main thread, so it is not joined here but looked
    // at until it has left.
    if (!m_awaitingLoopExit) {
        m_awaitingLoopExit = true;
        awaitLoopExitThenFinishShutdown(generation);
    }
}

void RenderEngineCore::awaitLoopExitThenFinishShutdown(quint64 generation)
{
    if (!m_renderLoopExited.load()) {
        scheduleOnMain(loopExitPoll, [this, generation] { awaitLoopExitThenFinishShutdown(generation); });
        return;
    }
    m_awaitingLoopExit = false;
    if (m_loopThread.joinable())
        m_loopThread.join();
    if (!m_hasShutDown) {
        // Restarted while the old loop was finishing.
        if (m_startLoopAfterExit) {
            m_startLoopAfterExit = false;
            startRenderLoop();
        }
        return;
    }
    // Passes the current generation, not the captured one. If shutdown (1), restart and shutdown
    // (2) all came before the loop left, the awaiting flag kept a second poll from starting, so
    // this poll finishes for 2.
    finishShutdown(m_shutdownGeneration);
}

void RenderEngineCore::finishShutdown(quint64 generation)
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_hasShutDown || generation != m_shutdownGeneration)
        return;
    const QList<QUuid> ids = withState([](RenderEngineState &state) { return state.registered.keys(); });
    for (const QUuid &id : ids)
        unregisterBoard(id);
    if (m_artboardImageStore)
        m_artboardImageStore->removeAll();
    m_modelCache.removeAll();
    if (m_lightingRig)
        m_lightingRig->tearDown();
    m_lightingTornDown = true;
    qCInfo(lcEngineLifecycle, "🛑 Engine shut down — render loop exited, boards unregistered, stores cleared");
}

void RenderEngineCore::restartIfShutDown()
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_hasShutDown)
        return;
    m_hasShutDown = false;
    // A restart that comes before the cleanup has run finds the flag unset and leaves the lighting
    // as it is.
    if (m_lightingTornDown) {
        m_lightingTornDown = false;
        lightingRig()->install(nullptr, renderVolume());
    }
    if (m_loopThread.joinable()) {
        // The cancelled loop has not left yet; its successor starts once it has.
        m_startLoopAfterExit = true;
        return;
    }
    startRenderLoop();
}
