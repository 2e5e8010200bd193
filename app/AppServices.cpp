/*
 * Assembles the services the application runs with and hands them to the layers that use them. A
 * set is built first, then installed part by part into the platform, render and canvas layers, and
 * reset clears those same three; these steps belong on the main thread. Starting the agent server
 * is a separate step that ties the shared agent service to the backgrounds, the notifications and
 * the document windows.
 */
#include "app/AppServices.h"

#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPService.h"
#include "app/AgentDocumentController.h"
#include "app/AppNotifications.h"
#include "backgrounds/BackgroundImageProvider.h"
#include "backgrounds/DynamicBackgroundLibrary.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "backgrounds/ShapeBakeService.h"
#include "platform/AppAnalytics.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"
#include "platform/gui/HttpAnalyticsClient.h"
#include "render/RenderEngineService.h"

namespace {

// One client for the process, set up once from the configured endpoint. Never released:
// events may still arrive from worker threads while the application winds down.
std::shared_ptr<AnalyticsClient> analyticsClient()
{
    // A function-local static is initialised once even if several threads arrive together. The
    // opt-out is applied inside the initialiser, so no caller gets the client before it is in
    // force.
    static HttpAnalyticsClient *const client = [] {
        auto *made = new HttpAnalyticsClient;
        made->setUp(AnalyticsClient::Configuration::configured(UserDefaults::standard()));
        if (!AppAnalytics::isEnabled())
            made->optOut();
        return made;
    }();
    // The aliasing constructor with an empty owner gives a shared_ptr that points at the client
    // but owns nothing, so dropping the last copy does not delete it.
    return std::shared_ptr<AnalyticsClient>(std::shared_ptr<void>(), client);
}

} // namespace

AppServices AppServices::application()
{
    GM_ASSERT_MAIN_THREAD();
    AppServices services;
    services.platform.analyticsRecorder = AppAnalytics::recorderFor(analyticsClient());
    services.render.makeEngine = RenderEngineService::engineFactory();
    services.canvas.bakeNewShape = &ShapeBakeService::bakeNewShape;
    services.render.postExportComplete = [](int fileCount, const QString &folder) {
        AppNotifications::shared().postExportComplete(fileCount, folder);
    };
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

// The controller and its backings keep a reference to `documents`, which must therefore outlive
// them.
std::shared_ptr<AgentDocumentController> AppServices::startAgentServer(DocumentController &documents)
{
    MCPService &service = MCPService::shared();
    // The agent tools see the shipped backgrounds through the application, their sibling.
    auto &tools = MCPDesignTools::Services::shared();
    tools.builtInPanoramaPaths = [] { return BackgroundImageProvider::builtInPanoramaPaths(); };
    tools.dynamicBackgroundCustomized = [](const DynamicBackgroundRecipe &recipe) -> std::optional<bool> {
        // A recipe whose design is not in the library gets no answer, which differs from false:
        // false means the design was found and the recipe matches its defaults.
        const auto design = DynamicBackgroundLibrary::shared()->design(recipe.designID);
        if (!design)
            return std::nullopt;
        return !matchesDefaults(recipe, *design);
    };
    service.setEditsComplete([](qint64 count) { AppNotifications::shared().postMCPEditsComplete(count); });
    auto controller = std::make_shared<AgentDocumentController>(documents, service.documentRegistry());
    service.documentRegistry().setDocumentController(controller);
    // Kept last, so that the tool callbacks, the notification and the document controller are in
    // place when the enabled state is loaded.
    service.loadEnabled();
    return controller;
}
