/*
 * Keeps at most one parked RenderEngineCore in a process-wide slot and hands it to the next
 * document allowed to adopt one, building a new core when the slot is empty. The installed factory
 * wraps a core in a RenderEngine front end; takeParkedCore asks it to adopt and makeEngine asks
 * for a new one. Cores come back through release, where the newcomer replaces the parked core, or
 * through reclaim, where the parked core stays. The slot has no lock, so it must be used from the
 * main thread.
 */
#include "render/RenderEngineService.h"

#include "platform/MainThread.h"
#include "render/OffscreenRenderPass.h"
#include "render/RenderEngine.h"
#include "render/RenderEngineCore.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcEngineLifecycle, "com.oriel.Glimmet.EngineLifecycle")

RenderEngineService::Factory &installedFactory()
{
    // Starts as an empty std::function, which tests false; that is how the getters know to return
    // null.
    static RenderEngineService::Factory factory;
    return factory;
}

bool g_quitting = false;

std::shared_ptr<RenderEngineCore> &parkedSlot()
{
    static std::shared_ptr<RenderEngineCore> slot;
    return slot;
}

QString shelfStats(RenderEngineCore &core)
{
    // Held until the returned string has been built, so the stats are read under the shelf's own
    // lock.
    const std::lock_guard guard(core.textureShelf().lock());
    return core.textureShelf().stats();
}

} // namespace

void RenderEngineService::setFactory(Factory factory)
{
    GM_ASSERT_MAIN_THREAD();
    installedFactory() = std::move(factory);
}

// Call it once the QCoreApplication exists; without an instance the factory is still set, but
// nothing empties the slot at quit.
void RenderEngineService::installEngineFactory()
{
    GM_ASSERT_MAIN_THREAD();
    setFactory([](bool adoptParked) -> std::shared_ptr<RenderEngineAPI> {
        return std::make_shared<RenderEngine>(adoptParked ? takeParkedEngine() : makeCore());
    });
    // The parked engine must go while the application, and its GL context, still exist.
    if (auto *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
            // Set first, so whatever the shutdown below runs already sees isQuitting return true.
            g_quitting = true;
            discardParked();
        });
}

std::shared_ptr<RenderEngineAPI> RenderEngineService::takeParkedCore()
{
    const auto &factory = installedFactory();
    return factory ? factory(true) : nullptr;
}

std::shared_ptr<RenderEngineAPI> RenderEngineService::makeEngine()
{
    const auto &factory = installedFactory();
    return factory ? factory(false) : nullptr;
}

std::shared_ptr<RenderEngineCore> RenderEngineService::makeCore()
{
    RenderEngineCore::Environment environment;
    // The loop is held back until the offscreen pass is installed, so it does not start on a core
    // without it.
    environment.startLoop = false;
    auto core = std::make_shared<RenderEngineCore>(environment);
    OffscreenRenderPass::install(*core);
    core->startRenderLoop();
    return core;
}

std::shared_ptr<RenderEngineCore> RenderEngineService::takeParkedEngine()
{
    GM_ASSERT_MAIN_THREAD();
    // Taking the core out and clearing the slot in one step keeps two documents from adopting the
    // same core.
    if (std::shared_ptr<RenderEngineCore> core = std::exchange(parkedSlot(), nullptr)) {
        qCInfo(lcEngineLifecycle, "\u267B\uFE0F Adopted parked render engine (%s)", qUtf8Printable(shelfStats(*core)));
        return core;
    }
    return makeCore();
}

std::shared_ptr<RenderEngineCore> RenderEngineService::parkedEngine()
{
    return parkedSlot();
}

// Parks the core and drops its owner. With A parked, releasing B shuts A down and leaves B in the
// slot; releasing A again only parks it anew, because the comparison keeps it from being shut down
// as its own predecessor.
void RenderEngineService::release(const std::shared_ptr<RenderEngineCore> &core)
{
    GM_ASSERT_MAIN_THREAD();
    if (!core)
        return;
    if (core->hasShutDown()) {
        core->shutdown();
        return;
    }
    core->park();
    core->setOwnerToken(nullptr);
    if (parkedSlot() && parkedSlot() != core)
        parkedSlot()->shutdown();
    parkedSlot() = core;
}

void RenderEngineService::reclaim(const std::shared_ptr<RenderEngineCore> &core, const void *owner)
{
    GM_ASSERT_MAIN_THREAD();
    // Only the current owner may give a core back. Once release has cleared the token, a late call
    // from the former owner does nothing.
    if (!core || !owner || core->ownerToken() != owner)
        return;
    const bool hasBoards = core->withState([](RenderEngineState &state) { return !state.registered.isEmpty(); });
    // The core is pooled only if it is still running, has no registered boards and finds the slot
    // empty; failing any one of these shuts it down.
    if (core->hasShutDown() || hasBoards || parkedSlot()) {
        core->releaseOwner(owner);
        core->shutdown();
        qCInfo(lcEngineLifecycle, "\U0001F5D1\uFE0F Discarded a speculative document's engine (pool already holds the "
                                  "warm one)");
        return;
    }
    core->park();
    core->releaseOwner(owner);
    parkedSlot() = core;
    qCInfo(lcEngineLifecycle, "\U0001F17F\uFE0F Reclaimed a discarded document's engine into the pool");
}

bool RenderEngineService::isQuitting()
{
    return g_quitting;
}

void RenderEngineService::discardParked()
{
    // Dropping the last reference ends the loop and releases the renderer at once.
    std::shared_ptr<RenderEngineCore> core = std::exchange(parkedSlot(), nullptr);
    // The slot is already empty here, so code reached from the shutdown cannot adopt this core.
    if (core && !core->hasShutDown())
        core->shutdown();
}
