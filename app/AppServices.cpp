#include "app/AppServices.h"

#include "platform/MainThread.h"
#include "render/RenderEngineService.h"

AppServices AppServices::application()
{
    AppServices services;
    services.render.makeEngine = RenderEngineService::engineFactory();
    return services;
}

void AppServices::install(const AppServices &services)
{
    GM_ASSERT_MAIN_THREAD();
    PlatformServices::install(services.platform);
    RenderServices::install(services.render);
    CanvasServices::install(services.canvas);
}

void AppServices::reset()
{
    GM_ASSERT_MAIN_THREAD();
    PlatformServices::reset();
    RenderServices::reset();
    CanvasServices::reset();
}
