#include "render/core/EngineLifecycle.h"

#include "platform/MainThread.h"
#include "render/RenderLogging.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/TextureShelf.h"
#include "render/core/BoardRegistry.h"
#include "render/core/EngineLifeline.h"
#include "render/core/LightingAndMaterials.h"
#include "render/core/RenderEngineCore.h"
#include "render/core/RenderLoop.h"
#include "render/devices/DeviceModelCache.h"
#include "render/lighting/RenderLightingRig.h"
#include "render/overlay/OverlayTextureFactory.h"
#include "render/overlay/TextTextureFactory.h"

namespace {

// How often the main thread looks whether a cancelled loop has exited.
constexpr double loopExitPoll = 0.016;

} // namespace

EngineLifecycle::EngineLifecycle(RenderEngineCore &core, RenderLoop &loop, BoardRegistry &registry,
    LightingAndMaterials &look, DeviceModelCache &models, EngineLifeline &lifeline)
    : m_core(core)
    , m_loop(loop)
    , m_registry(registry)
    , m_look(look)
    , m_models(models)
    , m_lifeline(lifeline)
{
}

void EngineLifecycle::park()
{
    GM_ASSERT_MAIN_THREAD();
    m_registry.unregisterAll();
    if (const auto store = m_core.artboardImageStore())
        store->removeAll();
    m_core.withState([](RenderEngineState &state) {
        state.pendingPreRegistrationDirty.clear();
        // The next document's load holds them again if it needs to.
        state.holdsUnseen = false;
    });
    // Decoded pictures of the last document are no use to the next one.
    m_core.liveCompositor().clearCachedBackgrounds();
    m_core.liveCompositor().clearCachedShadows();
    m_core.liveCompositor().clearCachedUnderlays();
    TextTextureFactory::clearCachedLayers();
    OverlayTextureFactory::shared().clearImageCache();
    m_loop.setWindowActive(false);
    QString stats;
    {
        TextureShelf &shelf = m_core.textureShelf();
        const std::lock_guard shelfGuard(shelf.lock());
        // Full-size pictures of the last document are no use to the next one.
        shelf.dropReadbacks();
        stats = shelf.stats();
    }
    m_core.releaseRendererMemory();
    qCInfo(lcRenderEngine, "🅿️ Engine parked for reuse (%s)", qUtf8Printable(stats));
}

void EngineLifecycle::shutdown()
{
    GM_ASSERT_MAIN_THREAD();
    if (m_hasShutDown)
        return;
    m_hasShutDown = true;
    m_startLoopAfterExit = false;
    const quint64 generation = ++m_shutdownGeneration;
    if (!m_loop.isRunning()) {
        m_lifeline.scheduleOnMain(0, [this, generation] { finishShutdown(generation); });
        return;
    }
    m_loop.requestCancel();
    // The loop may be waiting on the main thread, so it is not joined here but looked
    // at until it has left.
    if (!m_awaitingLoopExit) {
        m_awaitingLoopExit = true;
        awaitLoopExitThenFinishShutdown(generation);
    }
}

void EngineLifecycle::awaitLoopExitThenFinishShutdown(quint64 generation)
{
    if (!m_loop.hasExited()) {
        m_lifeline.scheduleOnMain(loopExitPoll, [this, generation] { awaitLoopExitThenFinishShutdown(generation); });
        return;
    }
    m_awaitingLoopExit = false;
    m_loop.join();
    if (!m_hasShutDown) {
        // Restarted while the old loop was finishing.
        if (m_startLoopAfterExit) {
            m_startLoopAfterExit = false;
            m_loop.start();
        }
        return;
    }
    finishShutdown(m_shutdownGeneration);
}

void EngineLifecycle::finishShutdown(quint64 generation)
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_hasShutDown || generation != m_shutdownGeneration)
        return;
    m_registry.unregisterAll();
    if (const auto store = m_core.artboardImageStore())
        store->removeAll();
    m_models.removeAll();
    m_look.tearDownLighting();
    m_lightingTornDown = true;
    qCInfo(lcRenderEngine, "🛑 Engine shut down — render loop exited, boards unregistered, stores cleared");
}

void EngineLifecycle::restartIfShutDown()
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_hasShutDown)
        return;
    m_hasShutDown = false;
    if (m_lightingTornDown) {
        m_lightingTornDown = false;
        m_look.lightingRig()->install(nullptr, m_core.renderVolume());
    }
    if (m_loop.isRunning()) {
        // The cancelled loop has not left yet; its successor starts once it has.
        m_startLoopAfterExit = true;
        return;
    }
    m_loop.start();
}
