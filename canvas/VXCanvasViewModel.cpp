#include "canvas/VXCanvasViewModel.h"

#include "canvas/LinkedScreenshotsAlert.h"
#include "canvas/TemplateFormatMismatch.h"
#include "canvas/ThumbnailQueuePausing.h"
#include "canvas/VariantArtboardError.h"
#include "model/catalogs/ImageProcessingError.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/MainThread.h"
#include "platform/SteppedTask.h"
#include "render/RenderEngineAPI.h"

VXCanvasViewModel::Services VXCanvasViewModel::Services::standard()
{
    return Services{Scheduler::mainThread(), ThumbnailQueuePausing::shared()};
}

VXCanvasViewModel::VXCanvasViewModel(std::shared_ptr<RenderEngineAPI> engine, Services services)
    : m_services(std::move(services))
    , m_engine(std::move(engine))
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_services.scheduler)
        m_services.scheduler = Scheduler::mainThread();
}

std::shared_ptr<VXCanvasViewModel> VXCanvasViewModel::make(std::shared_ptr<RenderEngineAPI> engine,
                                                           Services services)
{
    auto viewModel = std::make_shared<VXCanvasViewModel>(std::move(engine), std::move(services));
    viewModel->startVariantPropagation();
    return viewModel;
}

std::shared_ptr<VXCanvasViewModel> VXCanvasViewModel::make(std::shared_ptr<RenderEngineAPI> engine,
                                                           ArtboardList artboards, bool layoutOnOpen,
                                                           Services services)
{
    auto viewModel = std::make_shared<VXCanvasViewModel>(std::move(engine), std::move(services));
    viewModel->m_wasOpenedFromDocument = true;
    viewModel->m_layoutOnOpen = layoutOnOpen;
    viewModel->finishConstruction(std::move(artboards));
    return viewModel;
}

void VXCanvasViewModel::finishConstruction(ArtboardList artboards)
{
    if (qsizetype(artboards.size()) >= progressiveLoadThreshold) {
        loadArtboardsProgressively(std::move(artboards));
        return;
    }
    setArtboards(artboards);
    if (!artboards.empty())
        assignSelection({VXSelection::artboard(artboards.front()->id())});
    fixGenericDevices(artboards);
    startVariantPropagation();
    normalizeArtboardLayout();
    if (m_layoutOnOpen)
        layoutArtboardRows();
    beginInitialRenderTracking(artboards, false);
}

VXCanvasViewModel::~VXCanvasViewModel()
{
    for (auto *task : {&m_loadingTask, &m_renderOverlayDebounceTask, &m_renderSafetyTimeoutTask}) {
        if (*task)
            (*task)->cancel();
    }
    // Destruction happens on the main thread here, so the queue can be released at once.
    if (m_isHoldingThumbnailQueue && m_services.thumbnailQueue)
        m_services.thumbnailQueue->resume();
    m_propagationCancellables.clear();
    for (const auto &task : std::as_const(m_translationEnqueueTasks)) {
        if (task)
            task->cancel();
    }
    m_translationEnqueueTasks.clear();
}

void VXCanvasViewModel::fixGenericDevices(const ArtboardList &artboards)
{
    for (const auto &artboard : artboards) {
        for (const auto &model : artboard->models()) {
            if (model->assetName() != QLatin1String("Generic"))
                continue;
            if (const auto url = model->screenImageURL())
                fixDeviceForScreenImage(model->id(), artboard->id(), *url);
        }
    }
}

// --- State ---

const VXCanvasViewModel::ArtboardList &VXCanvasViewModel::artboards() const
{
    m_registrar.access("artboards");
    return m_artboards;
}

void VXCanvasViewModel::setArtboards(ArtboardList artboards)
{
    m_registrar.withMutation("artboards", [&] { m_artboards = std::move(artboards); });
}

void VXCanvasViewModel::appendArtboards(const ArtboardList &artboards)
{
    m_registrar.withMutation("artboards",
                             [&] { m_artboards.insert(m_artboards.end(), artboards.begin(), artboards.end()); });
}

const std::optional<QString> &VXCanvasViewModel::preferredScreenshotGroupID() const
{
    m_registrar.access("preferredScreenshotGroupID");
    return m_preferredScreenshotGroupID;
}

void VXCanvasViewModel::setPreferredScreenshotGroupID(std::optional<QString> groupID)
{
    assignObserved(m_registrar, "preferredScreenshotGroupID", m_preferredScreenshotGroupID, std::move(groupID));
}

const QSet<VXSelection> &VXCanvasViewModel::selection() const
{
    m_registrar.access("selection");
    return m_selection;
}

void VXCanvasViewModel::assignSelection(QSet<VXSelection> selection)
{
    const QSet<VXSelection> old = m_selection;
    assignObserved(m_registrar, "selection", m_selection, std::move(selection));
    if (old != m_selection) {
        syncPreferredGroupFromSelection();
        setCanvasDeviceControlsDismissed(false);
    }
}

bool VXCanvasViewModel::isLoading() const
{
    m_registrar.access("isLoading");
    return m_isLoading;
}

void VXCanvasViewModel::setIsLoading(bool loading)
{
    assignObserved(m_registrar, "isLoading", m_isLoading, loading);
}

bool VXCanvasViewModel::wasOpenedFromDocument() const
{
    m_registrar.access("wasOpenedFromDocument");
    return m_wasOpenedFromDocument;
}

void VXCanvasViewModel::setWasOpenedFromDocument(bool opened)
{
    assignObserved(m_registrar, "wasOpenedFromDocument", m_wasOpenedFromDocument, opened);
}

double VXCanvasViewModel::loadingProgress() const
{
    m_registrar.access("loadingProgress");
    return m_loadingProgress;
}

void VXCanvasViewModel::setLoadingProgress(double progress)
{
    assignObserved(m_registrar, "loadingProgress", m_loadingProgress, progress);
}

const QString &VXCanvasViewModel::loadingStatus() const
{
    m_registrar.access("loadingStatus");
    return m_loadingStatus;
}

void VXCanvasViewModel::setLoadingStatus(QString status)
{
    assignObserved(m_registrar, "loadingStatus", m_loadingStatus, std::move(status));
}

bool VXCanvasViewModel::showRenderPhaseOverlay() const
{
    m_registrar.access("showRenderPhaseOverlay");
    return m_showRenderPhaseOverlay;
}

void VXCanvasViewModel::setShowRenderPhaseOverlay(bool show)
{
    assignObserved(m_registrar, "showRenderPhaseOverlay", m_showRenderPhaseOverlay, show);
}

const std::optional<QString> &VXCanvasViewModel::baseLanguageCode() const
{
    m_registrar.access("baseLanguageCode");
    return m_baseLanguageCode;
}

void VXCanvasViewModel::setBaseLanguageCode(std::optional<QString> code)
{
    assignObserved(m_registrar, "baseLanguageCode", m_baseLanguageCode, std::move(code));
}

const std::optional<QString> &VXCanvasViewModel::customTranslationInstructions() const
{
    m_registrar.access("customTranslationInstructions");
    return m_customTranslationInstructions;
}

void VXCanvasViewModel::setCustomTranslationInstructions(std::optional<QString> instructions)
{
    assignObserved(m_registrar, "customTranslationInstructions", m_customTranslationInstructions,
                   std::move(instructions));
}

const QHash<QString, QString> &VXCanvasViewModel::translationEngineByLanguage() const
{
    m_registrar.access("translationEngineByLanguage");
    return m_translationEngineByLanguage;
}

void VXCanvasViewModel::setTranslationEngineByLanguage(QHash<QString, QString> engines)
{
    assignObserved(m_registrar, "translationEngineByLanguage", m_translationEngineByLanguage, std::move(engines));
}

const QHash<QString, QString> &VXCanvasViewModel::translationCloudConfigIDByLanguage() const
{
    m_registrar.access("translationCloudConfigIDByLanguage");
    return m_translationCloudConfigIDByLanguage;
}

void VXCanvasViewModel::setTranslationCloudConfigIDByLanguage(QHash<QString, QString> configIDs)
{
    assignObserved(m_registrar, "translationCloudConfigIDByLanguage", m_translationCloudConfigIDByLanguage,
                   std::move(configIDs));
}

const std::optional<ScreenshotFolderBinding> &VXCanvasViewModel::screenshotFolderBinding() const
{
    m_registrar.access("screenshotFolderBinding");
    return m_screenshotFolderBinding;
}

void VXCanvasViewModel::setScreenshotFolderBinding(std::optional<ScreenshotFolderBinding> binding)
{
    m_registrar.withMutation("screenshotFolderBinding", [&] { m_screenshotFolderBinding = std::move(binding); });
}

VXDetailSection VXCanvasViewModel::inspectorActiveSection() const
{
    m_registrar.access("inspectorActiveSection");
    return m_inspectorActiveSection;
}

void VXCanvasViewModel::setInspectorActiveSection(VXDetailSection section)
{
    if (assignObserved(m_registrar, "inspectorActiveSection", m_inspectorActiveSection, section))
        setCanvasDeviceControlsDismissed(false);
}

const std::optional<QUuid> &VXCanvasViewModel::activeImageBlockID() const
{
    m_registrar.access("activeImageBlockID");
    return m_activeImageBlockID;
}

void VXCanvasViewModel::setActiveImageBlockID(std::optional<QUuid> blockID)
{
    assignObserved(m_registrar, "activeImageBlockID", m_activeImageBlockID, std::move(blockID));
}

const std::optional<QUuid> &VXCanvasViewModel::activeTextBlockID() const
{
    m_registrar.access("activeTextBlockID");
    return m_activeTextBlockID;
}

void VXCanvasViewModel::setActiveTextBlockID(std::optional<QUuid> blockID)
{
    assignObserved(m_registrar, "activeTextBlockID", m_activeTextBlockID, std::move(blockID));
}

const std::optional<DeviceSelection> &VXCanvasViewModel::activeDeviceSelection() const
{
    m_registrar.access("activeDeviceSelection");
    return m_activeDeviceSelection;
}

void VXCanvasViewModel::setActiveDeviceSelection(std::optional<DeviceSelection> device)
{
    assignObserved(m_registrar, "activeDeviceSelection", m_activeDeviceSelection, std::move(device));
}

bool VXCanvasViewModel::canvasDeviceControlsDismissed() const
{
    m_registrar.access("canvasDeviceControlsDismissed");
    return m_canvasDeviceControlsDismissed;
}

void VXCanvasViewModel::setCanvasDeviceControlsDismissed(bool dismissed)
{
    assignObserved(m_registrar, "canvasDeviceControlsDismissed", m_canvasDeviceControlsDismissed, dismissed);
}

const std::optional<VXShapeKind> &VXCanvasViewModel::armedShapeTool() const
{
    m_registrar.access("armedShapeTool");
    return m_armedShapeTool;
}

void VXCanvasViewModel::setArmedShapeTool(std::optional<VXShapeKind> kind)
{
    assignObserved(m_registrar, "armedShapeTool", m_armedShapeTool, kind);
}

const std::optional<AnyUserAlert> &VXCanvasViewModel::criticalAlert() const
{
    m_registrar.access("criticalAlert");
    return m_criticalAlert;
}

void VXCanvasViewModel::setCriticalAlert(std::optional<AnyUserAlert> alert)
{
    m_registrar.withMutation("criticalAlert", [&] { m_criticalAlert = std::move(alert); });
}

const std::shared_ptr<RenderEngineAPI> &VXCanvasViewModel::engine() const
{
    m_registrar.access("engine");
    return m_engine;
}

void VXCanvasViewModel::setEngine(std::shared_ptr<RenderEngineAPI> engine)
{
    m_registrar.withMutation("engine", [&] { m_engine = std::move(engine); });
}

// --- Lookups, camera hand-over, alerts, teardown ---

std::shared_ptr<VXArtboard> VXCanvasViewModel::artboard(const QUuid &id) const
{
    for (const auto &artboard : artboards()) {
        if (artboard->id() == id)
            return artboard;
    }
    return nullptr;
}

VXCanvasViewModel::RecentlyCreated VXCanvasViewModel::takeRecentlyCreatedArtboardIDs()
{
    RecentlyCreated taken;
    taken.ids = std::exchange(m_recentlyCreatedArtboardIDs, {});
    taken.moveCamera = !taken.ids.intersects(m_cameraPreservingArtboardIDs);
    m_cameraPreservingArtboardIDs.clear();
    return taken;
}

void VXCanvasViewModel::presentReadOnlyVariantAlert(const VariantArtboardError &error)
{
    setCriticalAlert(AnyUserAlert::make(error));
}

void VXCanvasViewModel::presentImageProcessingError(const ImageProcessingError &error)
{
    setCriticalAlert(AnyUserAlert::make(error));
}

void VXCanvasViewModel::presentLinkedScreenshotsAlert(const LinkedScreenshotsAlert &alert)
{
    setCriticalAlert(AnyUserAlert::make(alert));
}

void VXCanvasViewModel::presentTemplateFormatMismatch(const TemplateFormatMismatch &mismatch)
{
    setCriticalAlert(AnyUserAlert::make(mismatch));
}

void VXCanvasViewModel::tearDown()
{
    GM_ASSERT_MAIN_THREAD();
    for (auto *task : {&m_loadingTask, &m_renderOverlayDebounceTask, &m_renderSafetyTimeoutTask}) {
        if (*task)
            (*task)->cancel();
        task->reset();
    }
    for (const auto &task : std::as_const(m_translationEnqueueTasks)) {
        if (task)
            task->cancel();
    }
    m_translationEnqueueTasks.clear();
    m_propagationCancellables.clear();
    releaseThumbnailQueue();
    focusCallback = {};
    groupFocusCallback = {};

    const QSet<VXSelection> oldSelection = m_selection;
    m_registrar.withMutation("selection", [&] { m_selection.clear(); });
    if (!oldSelection.isEmpty()) {
        syncPreferredGroupFromSelection();
        setCanvasDeviceControlsDismissed(false);
    }
    m_registrar.withMutation("artboards", [&] { m_artboards.clear(); });
}
