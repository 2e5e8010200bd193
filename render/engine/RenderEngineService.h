#pragma once

#include "render/RenderServices.h"

#include <memory>

class RenderEngineAPI;
class RenderEngineCore;

// The process-wide pool that keeps one parked engine warm between documents. Documents
// get their front ends through RenderServices::makeEngine; until the application installs
// engineFactory() there, no engine is made and documents run without one. Main thread only.
class RenderEngineService
{
public:
    // Front ends over real engines, for RenderServices::makeEngine. Once it has made one,
    // the pool is emptied when the application quits.
    [[nodiscard]] static RenderServices::EngineFactory engineFactory();
    // The parked engine, else a new one; none while no factory is installed.
    [[nodiscard]] static std::shared_ptr<RenderEngineAPI> takeParkedCore();
    // A new engine for a new document; none while no factory is installed.
    [[nodiscard]] static std::shared_ptr<RenderEngineAPI> makeEngine();

    // A complete running engine that draws through the offscreen renderer.
    [[nodiscard]] static std::shared_ptr<RenderEngineCore> makeCore();
    // The engine in the slot (which is emptied), else a new one.
    [[nodiscard]] static std::shared_ptr<RenderEngineCore> takeParkedEngine();
    [[nodiscard]] static std::shared_ptr<RenderEngineCore> parkedEngine();
    // A document window closed: its engine is parked; the one parked before is shut down.
    static void release(const std::shared_ptr<RenderEngineCore> &core);
    // A front end went without its engine having been released: the engine is taken back
    // only while `owner` still owns it.
    static void reclaim(const std::shared_ptr<RenderEngineCore> &core, const void *owner);
    // Shuts the parked engine down and empties the slot.
    static void discardParked();
    // Once the application is quitting, engines are no longer parked but let go.
    [[nodiscard]] static bool isQuitting();
};
