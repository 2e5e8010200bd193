/*
 * Creates the application's shared objects and hands their services to the other areas as
 * callbacks. application() only assembles a value; install() passes its five parts on, and reset()
 * takes them back. The accessors build their object on first use and keep it for the life of the
 * process, so the windows and the agent's tools work on the same settings. startAgentServer fills
 * in the agent's callbacks first and lets the service load its enabled state last.
 */
#include "app/services/AppServices.h"

#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPService.h"
#include "app/services/AgentDocumentController.h"
#include "app/settings/UserPreferences.h"
#include "app/shell/AppNotifications.h"
#include "appstore/ASCEndpoint.h"
#include "appstore/ASCKeychainStore.h"
#include "appstore/ASCLibraryClient.h"
#include "appstore/AppASCSettings.h"
#include "appstore/metadata/AppStoreMetadataStore.h"
#include "backgrounds/BackgroundImageProvider.h"
#include "backgrounds/CanvasPanoramaSources.h"
#include "backgrounds/DynamicBackgroundLibrary.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "backgrounds/ShapeBakeActivity.h"
#include "backgrounds/ShapeBakeService.h"
#include "capture/SmartScreenshotFolderManager.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "model/templates/VXTemplateCatalog.h"
#include "platform/AppAnalytics.h"
#include "platform/FutureDelivery.h"
#include "platform/MainThread.h"
#include "platform/OnDeviceTranslation.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/gui/HttpAnalyticsClient.h"
#include "platform/gui/Keychain.h"
#include "render/engine/RenderEngineService.h"
#include "templates/CanvasViewModelService.h"
#include "templates/CatalogThumbnails.h"
#include "templates/DocumentPreviewService.h"
#include "templates/ThumbnailGenerationQueue.h"
#include "translation/AppTranslationSettings.h"
#include "translation/CloudTranslationSession.h"

#include <QApplication>
#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// One client for the process, set up once from the configured endpoint. Never released:
// events may still arrive from worker threads while the application winds down.
std::shared_ptr<AnalyticsClient> analyticsClient()
{
    static HttpAnalyticsClient *const client = [] {
        auto *made = new HttpAnalyticsClient;
        made->setUp(AnalyticsClient::Configuration::configured(UserDefaults::standard()));
        // The stored choice is applied before the client is handed out, so an opted-out user's
        // events never meet a client that is still opted in.
        if (!AppAnalytics::isEnabled())
            made->optOut();
        return made;
    }();
    // Shares ownership with an empty pointer, so the result points to the client but owns nothing,
    // and dropping the last copy does not delete it.
    return std::shared_ptr<AnalyticsClient>(std::shared_ptr<void>(), client);
}

} // namespace

std::shared_ptr<AppTranslationSettings> AppServices::translationSettings()
{
    // The keychain answers over the session bus, which start-up does not wait for.
    const auto offTheMainThread = [](std::function<bool()> work, std::function<void(bool)> done) {
        // The work runs on the thread pool and must not touch windows or other main-thread
        // objects; its result goes back through qApp to done.
        FutureDelivery::whenFinished(QtConcurrent::run(std::move(work)), qApp, std::move(done));
    };
    static const auto settings = std::make_shared<AppTranslationSettings>(
        UserDefaults::standard(), Keychain::shared(), OnDeviceTranslation::unsupported()->exists(), offTheMainThread);
    return settings;
}

ASCSecretStore &AppServices::ascSecretStore()
{
    static const auto store = std::make_shared<ASCKeychainStore>(Keychain::shared());
    return *store;
}

AppASCSettings &AppServices::ascSettings()
{
    // The settings get a pointer that does not own the store. That holds because the store is
    // completed while this object is being built, and statics are destroyed in reverse order, so
    // the store goes last.
    static AppASCSettings settings(std::shared_ptr<ASCSecretStore>(std::shared_ptr<void>(), &ascSecretStore()),
        UserDefaults::standard(), Clock::system(), [] { return ASCAPIClient::makeDefault(Scheduler::mainThread()); });
    return settings;
}

std::shared_ptr<CloudTranslationSession> AppServices::cloudTranslationSession()
{
    static const auto session = std::make_shared<CloudTranslationSession>(Scheduler::mainThread());
    return session;
}

void AppServices::setAnalyticsEnabled(bool enabled)
{
    // Set first, because the first call of analyticsClient() reads this choice while it builds the
    // client. In the other order, enabling would opt a new client out and then in again.
    AppAnalytics::setEnabled(enabled);
    if (enabled)
        analyticsClient()->optIn();
    else
        analyticsClient()->optOut();
}

// Nothing is installed here, but the call does create shared objects, among them the analytics
// client and the translation settings.
AppServices AppServices::application()
{
    GM_ASSERT_MAIN_THREAD();
    AppServices services;
    services.platform.analyticsRecorder = AppAnalytics::recorderFor(analyticsClient());
    services.render.makeEngine = RenderEngineService::engineFactory();
    services.canvas.bakeNewShape = &ShapeBakeService::bakeNewShape;
    services.canvas.loadPanoramaSlice = &CanvasPanoramaSources::loadSlice;
    services.canvas.translationSettings = translationSettings();
    services.canvas.activeViewModels = CanvasViewModelService::shared();
    services.canvas.thumbnailQueue = ThumbnailGenerationQueue::shared();
    services.canvas.makeDocumentPreviews
        = [](ArtboardImageStore *store) { return std::make_shared<DocumentPreviewService>(store); };
    // The notification callbacks look up the shared object when they are called, so assembling the
    // services does not create it.
    services.render.postExportComplete = [](int fileCount, const QString &folder) {
        AppNotifications::shared().postExportComplete(fileCount, folder);
    };
    services.appStore.postUploadComplete = [](qint64 count, const QString &version, const QString &platformName) {
        AppNotifications::shared().postUploadComplete(count, version, platformName);
    };
    services.appStore.postUploadFailed
        = [](const QString &message) { AppNotifications::shared().postUploadFailed(message); };
    services.appStore.postMetadataPublished = [](qint64 count, const QString &version) {
        AppNotifications::shared().postMetadataPublished(count, version);
    };
    services.appStore.uploadedDesignsCount = [] { return UserPreferences::shared().ascUploadedDesignsCount(); };
    services.appStore.addUploadedDesigns = [](qint64 count) { UserPreferences::shared().addAscUploadedDesigns(count); };
    services.capture.postCaptureComplete
        = [](const std::optional<QString> &artboardName, const std::optional<QString> &localization) {
              AppNotifications::shared().postCaptureComplete(artboardName, localization);
          };
    services.capture.templates = [](std::function<void(std::vector<VXTemplate>)> done) {
        // Passes on only the catalog's templates and drops its sets; the agent's callback in
        // startAgentServer keeps both.
        GlimmetTemplateLoader::shared().loadCatalogInBackground(
            [done = std::move(done)](VXTemplateCatalog catalog) { done(std::move(catalog.templates)); });
    };
    // The all-time count that About shows.
    services.canvas.makeAppStoreMetadataStore = [] { return std::make_shared<AppStoreMetadataStore>(); };
    services.canvas.countArtboardCreation = [] { UserPreferences::shared().addArtboardsCreated(); };
    services.canvas.beep = [] { QApplication::beep(); };
    // The view model is handed over weakly, so the scanner has to lock it before use and expect
    // that its document may have closed.
    services.canvas.makeScreenshotFolderScanner = [](std::weak_ptr<VXCanvasViewModel> viewModel) {
        return std::make_shared<SmartScreenshotFolderManager>(std::move(viewModel));
    };
    return services;
}

void AppServices::install(const AppServices &services)
{
    // The five parts are handed over one after another, so old and new ones are mixed for a
    // moment. Staying on the main thread keeps other main-thread code from running in between.
    GM_ASSERT_MAIN_THREAD();
    PlatformServices::install(services.platform);
    RenderServices::install(services.render);
    CanvasServices::install(services.canvas);
    AppStoreServices::install(services.appStore);
    CaptureServices::install(services.capture);
}

// Has to name the same five areas as install(); one left out here would keep its callbacks after a
// reset.
void AppServices::reset()
{
    GM_ASSERT_MAIN_THREAD();
    PlatformServices::reset();
    RenderServices::reset();
    CanvasServices::reset();
    AppStoreServices::reset();
    CaptureServices::reset();
}

// The controller keeps references to the documents and to the service's registry, so both have to
// outlive it.
std::shared_ptr<AgentDocumentController> AppServices::startAgentServer(DocumentController &documents)
{
    MCPService &service = MCPService::shared();
    // The agent tools see the shipped backgrounds through the application, their sibling.
    auto &tools = MCPDesignTools::Services::shared();
    tools.builtInPanoramaPaths = [] { return BackgroundImageProvider::builtInPanoramaPaths(); };
    tools.dynamicBackgroundCustomized = [](const DynamicBackgroundRecipe &recipe) -> std::optional<bool> {
        const auto design = DynamicBackgroundLibrary::shared()->design(recipe.designID);
        // No value means that the library has no such design, so there are no defaults to compare
        // with. Otherwise false means the recipe equals its design's defaults and true means it
        // was changed.
        if (!design)
            return std::nullopt;
        return !matchesDefaults(recipe, *design);
    };
    // A service of the agent's own, kept until the bakes it started have landed.
    tools.bakeStaleShapes = [](const std::shared_ptr<VXCanvasViewModel> &viewModel) {
        auto bakes = std::make_shared<ShapeBakeService>(viewModel, Scheduler::mainThread());
        bakes->scanAll();
        // The wait starts after scanAll, since an activity with no bakes yet would count as idle.
        // The empty continuation exists to hold the service: without it, the last pointer would go
        // when this callback returns. The wait is on the shared activity, not on this service
        // alone.
        return ShapeBakeActivity::shared().waitUntilIdle().then(QtFuture::Launch::Sync, [bakes] {});
    };
    // The shipped and the user's template documents beside the compiled catalog.
    tools.templates = [](std::function<void(MCPDesignTools::TemplateLibrary)> done) {
        GlimmetTemplateLoader::shared().loadCatalogInBackground([done = std::move(done)](VXTemplateCatalog catalog) {
            done(MCPDesignTools::TemplateLibrary { std::move(catalog.templates), std::move(catalog.sets) });
        });
    };
    // A template without a thumbnail gives a null image; the callback below answers whether there
    // is one without handing over the image.
    tools.templateThumbnail
        = [](const QString &templateID) { return CatalogThumbnails::shared().image(templateID).value_or(QImage()); };
    tools.hasTemplateThumbnail
        = [](const QString &templateID) { return CatalogThumbnails::shared().hasThumbnail(templateID); };
    tools.appStoreConnect = appStoreConnectAccess([]() -> AppASCSettings & { return ascSettings(); },
        UserDefaults::standard(), [] { return ASCAPIClient::makeDefault(Scheduler::mainThread()); },
        [](std::function<QString()> jwt) {
            // A new client for each call, because agentASCLibraryClient writes the run's callback
            // and limit onto it.
            return std::make_shared<ASCLibraryClient>(
                ASCHttpSession::shared(), std::move(jwt), Scheduler::mainThread(), ASCEndpoint::fromEnvironment().base);
        });
    notifyAgentEdits(service, AppNotifications::shared());
    auto controller = std::make_shared<AgentDocumentController>(documents, service.documentRegistry());
    service.documentRegistry().setDocumentController(controller);
    // Comes last: once the service is enabled, agents may call, and by then the tools and the
    // document controller have to be in place.
    service.loadEnabled();
    return controller;
}

void AppServices::notifyAgentEdits(MCPService &service, AppNotifications &notifications)
{
    // Captured by reference, so the notifications object has to live as long as the service can
    // call this.
    service.setEditsComplete([&notifications](qint64 count) { notifications.postMCPEditsComplete(count); });
}
