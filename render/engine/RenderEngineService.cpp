/*
 * Hands engine cores to documents and takes them back, keeping at most one idle core in a slot for
 * the next document. The factory wraps a core, from the slot or new, in a RenderEngine; later
 * release() or reclaim() parks that core or shuts it down, with the owner token telling whether a
 * front end still has a claim. The slot has no lock, so the calls belong on the main thread.
 */
#include "render/engine/RenderEngineService.h"

#include "platform/MainThread.h"
#include "render/RenderLogging.h"
#include "render/core/OffscreenRenderPass.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Set at quit and not cleared again; ~RenderEngine then skips posting a reclaim() that could
// refill the emptied slot.
bool g_quitting = false;

std::shared_ptr<RenderEngineCore> &parkedSlot()
{
    static std::shared_ptr<RenderEngineCore> slot;
    return slot;
}

QString shelfStats(RenderEngineCore &core)
{
    const std::lock_guard guard(core.textureShelf().lock());
    return core.textureShelf().stats();
}

// The parked engine must go while the application, and its GL context, still exist:
// armed once per application object, before the first engine is made.
void discardParkedAtQuit()
{
    // QPointer turns null when the application object is destroyed, so a later one is armed even
    // if it has the same address.
    static QPointer<QCoreApplication> armed;
    auto *app = QCoreApplication::instance();
    if (!app || armed == app)
        return;
    armed = app;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
        g_quitting = true;
        RenderEngineService::discardParked();
    });
}

} // namespace

RenderServices::EngineFactory RenderEngineService::engineFactory()
{
    return [](bool adoptParked) -> std::shared_ptr<RenderEngineAPI> {
        GM_ASSERT_MAIN_THREAD();
        discardParkedAtQuit();
        return std::make_shared<RenderEngine>(adoptParked ? takeParkedEngine() : makeCore());
    };
}

std::shared_ptr<RenderEngineAPI> RenderEngineService::takeParkedCore()
{
    // A copy, so the factory may install other services while it runs.
    const auto factory = RenderServices::current().makeEngine;
    return factory ? factory(true) : nullptr;
}

std::shared_ptr<RenderEngineAPI> RenderEngineService::makeEngine()
{
    const auto factory = RenderServices::current().makeEngine;
    return factory ? factory(false) : nullptr;
}

std::shared_ptr<RenderEngineCore> RenderEngineService::makeCore()
{
    RenderEngineCore::Environment environment;
    // The loop is held back until the offscreen renderer is installed, so that no pass starts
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
    // The exchange empties the slot in the same step, so one parked core is not handed to two
    // front ends.
    if (std::shared_ptr<RenderEngineCore> core = std::exchange(parkedSlot(), nullptr)) {
        qCInfo(lcRenderEngine, "\u267B\uFE0F Adopted parked render engine (%s)", qUtf8Printable(shelfStats(*core)));
        return core;
    }
    return makeCore();
}

std::shared_ptr<RenderEngineCore> RenderEngineService::parkedEngine()
{
    return parkedSlot();
}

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
    // Clearing the token makes a reclaim() still queued by the closing front end do nothing.
    core->setOwnerToken(nullptr);
    // Releasing the core that is already parked must not shut it down, hence the comparison.
    if (parkedSlot() && parkedSlot() != core)
        parkedSlot()->shutdown();
    parkedSlot() = core;
}

void RenderEngineService::reclaim(const std::shared_ptr<RenderEngineCore> &core, const void *owner)
{
    GM_ASSERT_MAIN_THREAD();
    if (!core || !owner || core->ownerToken() != owner)
        return;
    const bool hasBoards = core->withState([](RenderEngineState &state) { return !state.registered.isEmpty(); });
    // Unlike in release(), a core already in the slot stays and the newcomer is shut down, as is
    // one that still has registered boards.
    if (core->hasShutDown() || hasBoards || parkedSlot()) {
        core->releaseOwner(owner);
        core->shutdown();
        qCInfo(lcRenderEngine,
            "\U0001F5D1\uFE0F Discarded a speculative document's engine (pool already holds the "
            "warm one)");
        return;
    }
    core->park();
    core->releaseOwner(owner);
    parkedSlot() = core;
    qCInfo(lcRenderEngine, "\U0001F17F\uFE0F Reclaimed a discarded document's engine into the pool");
}

bool RenderEngineService::isQuitting()
{
    return g_quitting;
}

void RenderEngineService::discardParked()
{
    // Dropping the last reference ends the loop and releases the renderer at once.
    std::shared_ptr<RenderEngineCore> core = std::exchange(parkedSlot(), nullptr);
    if (core && !core->hasShutDown())
        core->shutdown();
}
