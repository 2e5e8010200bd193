#pragma once

#include <functional>
#include <memory>

class RenderEngineAPI;

// The process-wide pool that keeps one parked engine warm between documents. The
// render area installs the factory that builds and adopts engines; until one is
// installed no engine is made and documents run without one.
class RenderEngineService
{
public:
    // adoptParked: true for a document read from disk, which takes the parked engine
    // when there is one; false for a new document, which always gets a new engine.
    using Factory = std::function<std::shared_ptr<RenderEngineAPI>(bool adoptParked)>;

    static void setFactory(Factory factory);
    // The parked engine, else a new one; none while no factory is installed.
    [[nodiscard]] static std::shared_ptr<RenderEngineAPI> takeParkedCore();
    // A new engine for a new document; none while no factory is installed.
    [[nodiscard]] static std::shared_ptr<RenderEngineAPI> makeEngine();
};
