#include "render/RenderEngineService.h"

#include "platform/MainThread.h"

namespace {
RenderEngineService::Factory &installedFactory()
{
    static RenderEngineService::Factory factory;
    return factory;
}
} // namespace

void RenderEngineService::setFactory(Factory factory)
{
    GM_ASSERT_MAIN_THREAD();
    installedFactory() = std::move(factory);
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
