#include "app/shell/DocumentRoot.h"

#include "app/services/AppServices.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/WindowTitleBarHider.h"
#include "app/studio/StudioPlaceholder.h"
#include "app/studio/VXStudioView.h"
#include "appstore/metadata/AppStoreMetadataStore.h"
#include "appstore/ui/VXMetadataPane.h"
#include "backgrounds/ShapeBakeActivity.h"
#include "backgrounds/ShapeBakeService.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/AppStoreDocumentReading.h"
#include "canvas/ports/DocumentPreviewServicing.h"
#include "canvas/ports/TranslationSettingsProviding.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/ui/blocks/CanvasBlockInteraction.h"
#include "canvas/undo/LanguageLayerOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/VariantOperations.h"
#include "platform/AppAnalytics.h"
#include "platform/OnDeviceTranslation.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "render/engine/RenderEngine.h"
#include "render/export/VXLiveExportPipeline.h"
#include "translation/AppTranslationSettings.h"
#include "translation/CloudTranslationSession.h"
#include "translation/TranslationQueue.h"
#include "translation/TranslationQueueProvider.h"
#include "ui/SettingsRouter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

namespace {

// What every window's translation workers share: the main thread's timers, the one HTTP
// session of cloud translation, the installed settings, and no on-device translator.
TranslationWorkerEnvironment translationEnvironment()
{
    return { Scheduler::mainThread(), AppServices::cloudTranslationSession(), TranslationSettingsProviding::shared(),
        OnDeviceTranslation::unsupported() };
}

} // namespace

DocumentRoot::DocumentRoot(std::shared_ptr<GlimmetDocument> document, Environment environment, QWidget *parent)
    : QMainWindow(parent)
    , m_document(std::move(document))
    , m_languageManager(std::make_shared<LanguageLayerManager>())
    , m_titleBarHider(std::make_unique<WindowTitleBarHider>(Scheduler::mainThread()))
    , m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("documentWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    installStudio();
    m_chosenSize = fitted(defaultSize, screen()->availableGeometry().size(), windowChrome());
    resize(m_chosenSize);

    const QPointer<DocumentRoot> self(this);
    m_documentChanges = m_document->objectWillChange().subscribe([self](bool) {
        // Told before the change: the title is read once the change is in.
        if (self)
            self->m_queuedDocumentRefresh.request();
    });
    refreshTitle();
}

DocumentRoot::~DocumentRoot() = default;

QSize DocumentRoot::fitted(QSize wanted, QSize available, QSize chrome)
{
    return wanted.boundedTo((available - chrome).expandedTo(QSize(1, 1)));
}

QSize DocumentRoot::chromeAround(QSize around, QMargins frame, int titleBarHeight)
{
    if (frame.isNull())
        return around + QSize(0, titleBarHeight);
    return around + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

QSize DocumentRoot::windowChrome() const
{
    const QSize around = m_studio ? (minimumSizeHint() - m_studio->minimumSize()).expandedTo(QSize(0, 0)) : QSize();
    const QWindow *handle = windowHandle();
    return chromeAround(
        around, handle ? handle->frameMargins() : QMargins(), style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

void DocumentRoot::fitToScreen()
{
    if (!m_studio || !screen())
        return;
    const QSize chrome = windowChrome();
    if (chrome == m_fittedChrome)
        return;
    m_fittedChrome = chrome;
    // The size the window gave itself, grown to its least size, is its own to correct; one
    // set since is its caller's.
    const QSize shown = size();
    const bool own = shown == m_chosenSize || shown == m_chosenSize.expandedTo(minimumSizeHint());
    const QSize available = screen()->availableGeometry().size();
    m_studio->setMinimumSize(fitted(minimumStudioSize, available, chrome));
    // The frame alone, not the menu bar inside the window: the window may take the rest.
    const QSize frame = chrome - (minimumSizeHint() - m_studio->minimumSize()).expandedTo(QSize(0, 0));
    const QSize room = (available - frame).expandedTo(QSize(1, 1));
    // After the event that told the frame: a resize inside it is lost.
    QTimer::singleShot(0, this, [this, room, own] {
        if (!own || isMaximized() || isFullScreen() || size().boundedTo(room) == size())
            return;
        m_chosenSize = size().boundedTo(room);
        resize(m_chosenSize);
    });
}

void DocumentRoot::documentChanged()
{
    // While the title marks unsaved edits, only edits back to what was saved take the mark
    // away: the check, which encodes the edited board, then follows a burst of edits (an
    // agent's calls in a row) once a while rather than after each. A save checks at once.
    if (isWindowModified() && m_document->cleanGeneration() == m_titledCleanGeneration) {
        if (!m_laterTitleCheck.isActive()) {
            const auto scheduler = m_environment.scheduler ? m_environment.scheduler : Scheduler::mainThread();
            m_laterTitleCheck = scheduler->schedule(titleCheckLag, [this] { refreshTitle(); });
        }
    } else {
        refreshTitle();
    }
    // Reverting replaces the view model: the studio follows the document's current one.
    if (m_studio->viewModel() != m_document->viewModel())
        installStudio();
}

void DocumentRoot::installStudio()
{
    if (m_studio)
        m_studio->handleDisappear();
    VXStudioView::Environment studioEnvironment;
    studioEnvironment.languageManager = m_languageManager;
    studioEnvironment.openedFromFile = m_document->filePath().has_value();
    studioEnvironment.makeMetadataEditor = [self = QPointer(this)](QWidget *parent) -> QWidget * {
        VXMetadataPane::Environment pane;
        if (self) {
            pane.document = AppStoreDocumentReading::of(self->m_document->viewModel());
            pane.languageManager = self->m_languageManager;
            pane.store = std::dynamic_pointer_cast<AppStoreMetadataStore>(self->m_document->appStoreMetadata());
            pane.translationQueue = self->m_translationQueue;
            pane.documentUndoManager = self->m_undoManager;
        }
        // Only the full store edits the document's own texts; without it the mode stays a placeholder.
        if (!pane.store)
            return new StudioPlaceholder(QStringLiteral("studio.metadataEditor"), tr("App Store Metadata"), parent);
        pane.asc = &AppServices::ascSettings();
        pane.openIntegrations = [] { SettingsRouter::shared().open(SettingsRouter::Tab::publish); };
        return new VXMetadataPane(std::move(pane), parent);
    };
    studioEnvironment.metadata = m_document->appStoreMetadata();
    // The settings the window's queue translates with, which the Add Localization sheet offers.
    const auto translationSettings
        = std::dynamic_pointer_cast<AppTranslationSettings>(TranslationSettingsProviding::shared());
    studioEnvironment.translationSettings
        = translationSettings ? translationSettings : AppServices::translationSettings();
    m_studio = new VXStudioView(m_document->viewModel(), m_document->engine(), std::move(studioEnvironment), this);
    m_studio->setMinimumSize(minimumStudioSize);
    // A reverted document starts a new history: the old steps name the old view model.
    m_undoManager = std::make_shared<UndoManager>(Scheduler::mainThread());
    m_undoCoordinator
        = UndoCoordinator::make(m_document->viewModel(), { Scheduler::mainThread(), {}, [] { QApplication::beep(); } });
    // Copies carry the document's own images and pastes keep theirs among them, so a
    // save stores them in the package's "Assets".
    m_undoCoordinator->documentAssetResolver = [document = std::weak_ptr(m_document)](const QString &name) {
        const auto held = document.lock();
        return held ? held->assetURL(name) : std::nullopt;
    };
    m_undoCoordinator->documentAssetImporter
        = [document = std::weak_ptr(m_document)](const QString &name, const QByteArray &bytes) {
              const auto held = document.lock();
              return held ? held->importAsset(name, bytes) : std::nullopt;
          };
    // Shape layers show pictures baked from their recipes at their current sizes.
    m_shapeBakes = std::make_shared<ShapeBakeService>(m_document->viewModel(), Scheduler::mainThread());
    m_shapeBakes->start();
    // Stale shapes start baking now, and `done` comes once no bake is in flight.
    const auto shapeBakeWait = [bakes = std::weak_ptr(m_shapeBakes)](std::function<void()> done) {
        if (const auto service = bakes.lock())
            service->scanAll();
        auto idle = ShapeBakeActivity::shared().waitUntilIdle().then(
            QtFuture::Launch::Sync, [done = std::move(done)] { done(); });
        Q_UNUSED(idle);
    };
    // A shape resized on the canvas keeps its box until its new picture has been baked,
    // and exports and previews draw shapes only once they are baked as they are now.
    m_studio->canvas()->blocks().setShapeBakeWait(shapeBakeWait);
    if (const auto engine = std::dynamic_pointer_cast<RenderEngine>(m_document->engine()))
        engine->liveExport()->shapeBakeWait = shapeBakeWait;
    m_studio->setUndoCoordinator(m_undoCoordinator,
        [coordinator = std::weak_ptr(m_undoCoordinator), manager = std::weak_ptr(m_undoManager)](QWidget *) {
            if (const auto bound = coordinator.lock())
                bound->bindUndoManager(manager.lock());
        });
    // Replacing the central widget deletes the previous studio.
    setCentralWidget(m_studio);
    m_studio->setMinimumSize(fitted(minimumStudioSize, screen()->availableGeometry().size(), windowChrome()));
    m_fittedChrome = QSize();
    installTranslation();
}

void DocumentRoot::installTranslation()
{
    m_translationObservations.clear();
    delete m_translationRunner;
    const auto &viewModel = m_document->viewModel();
    m_translationQueue = std::make_shared<TranslationQueue>(Scheduler::mainThread());
    viewModel->setLanguageManager(m_languageManager);
    viewModel->setTranslationQueue(m_translationQueue);
    m_translationQueue->setAppStoreMetadata(m_document->appStoreMetadata());
    // The window's layers start from the document's source language and follow it.
    LanguageLayerOperations(*m_languageManager).setBaseLanguage(viewModel->baseLanguageCode());
    m_translationObservations.push_back(viewModel->registrar().observe({ "baseLanguageCode" },
        [manager = std::weak_ptr(m_languageManager), model = std::weak_ptr(viewModel)](
            ObservationKey, ObservationRegistrar::Phase phase) {
            const auto languages = manager.lock();
            const auto document = model.lock();
            if (phase == ObservationRegistrar::Phase::DidSet && languages && document)
                LanguageLayerOperations(*languages).setBaseLanguage(document->baseLanguageCode());
        }));
    // Text blocks waiting for their translation show placeholder bars.
    VXCanvasExperimental *canvas = m_studio->canvas();
    canvas->setTranslationWorkQueue([queue = std::weak_ptr(m_translationQueue)] {
        const auto held = queue.lock();
        return held ? held->workQueue() : QSet<TranslationWorkItem> {};
    });
    m_translationObservations.push_back(m_translationQueue->registrar().observe(
        { "workQueue" }, [canvas = QPointer(canvas)](ObservationKey, ObservationRegistrar::Phase phase) {
            if (canvas && phase == ObservationRegistrar::Phase::DidSet)
                canvas->update();
        }));
    m_translationRunner = new TranslationQueueProvider(
        m_translationQueue, viewModel, m_document->engine(), m_languageManager, translationEnvironment(), this);
    // What the file holds out of date is sent now, not once each language is shown; a
    // document still loading sends the rest when its last artboards are in.
    VariantOperations(*viewModel).enqueueEveryOutOfDateTranslation();
}

const std::shared_ptr<VXCanvasViewModel> &DocumentRoot::viewModel() const
{
    return m_document->viewModel();
}

const std::shared_ptr<RenderEngineAPI> &DocumentRoot::engine() const
{
    return m_document->engine();
}

const std::shared_ptr<AppStoreMetadataStoring> &DocumentRoot::metadataStore() const
{
    return m_document->appStoreMetadata();
}

bool DocumentRoot::hasAttachedSheet() const
{
    return attachedSheet() != nullptr;
}

QDialog *DocumentRoot::attachedSheet() const
{
    for (QDialog *dialog : findChildren<QDialog *>()) {
        if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
            return dialog;
    }
    return nullptr;
}

bool DocumentRoot::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    // The window manager's frame is known once it has placed the window.
    if (event->type() == QEvent::Move || event->type() == QEvent::Show)
        fitToScreen();
    // Whoever raises the window (its first appearance, the onboarding closing, a menu
    // command) brings its sheet along: the sheet stays above the window it belongs to.
    if (event->type() == QEvent::WindowActivate) {
        if (QDialog *sheet = attachedSheet()) {
            if (QWindow *handle = sheet->windowHandle(); handle && windowHandle())
                handle->setTransientParent(windowHandle());
            sheet->raise();
            sheet->activateWindow();
        }
    }
    return handled;
}

void DocumentRoot::refreshTitle()
{
    m_laterTitleCheck.cancel();
    m_titledCleanGeneration = m_document->cleanGeneration();
    setWindowTitle(m_document->displayName() + QStringLiteral("[*]"));
    // Qt sends the window's title to the display again even when the flag stays, and an
    // agent's every edit refreshes the title.
    if (const bool modified = m_document->isModified(); modified != isWindowModified())
        setWindowModified(modified);
}

void DocumentRoot::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_titleBarHider->configure(*this);
    if (!m_appeared) {
        m_appeared = true;
        handleAppear();
    }
}

void DocumentRoot::closeEvent(QCloseEvent *event)
{
    if (m_environment.shouldClose && !m_environment.shouldClose(*this)) {
        event->ignore();
        return;
    }
    event->accept();
    handleDisappear();
}

void DocumentRoot::handleAppear()
{
    if (m_environment.dismissWelcome)
        m_environment.dismissWelcome();
    const auto &hooks = ShellHooks::current();
    if (hooks.registerDocument)
        hooks.registerDocument(m_document, this);
    QTimer::singleShot(0, this, &DocumentRoot::activateHostingWindow);
    // One sheet at a time: the template chooser follows the onboarding.
    const auto offerTemplates = [window = QPointer<DocumentRoot>(this)] {
        if (!window || window->m_disappeared || !window->m_document->needsTemplateChooser())
            return;
        window->m_showingTemplateChooser = true;
        if (const auto &present = ShellHooks::current().presentTemplateChooser)
            present(*window);
    };
    if (hooks.showOnboardingIfNeeded)
        hooks.showOnboardingIfNeeded(this, offerTemplates);
    else
        offerTemplates();
}

void DocumentRoot::activateHostingWindow()
{
    raise();
    activateWindow();
}

void DocumentRoot::handleDisappear()
{
    if (m_disappeared)
        return;
    m_disappeared = true;
    const auto &hooks = ShellHooks::current();
    if (hooks.unregisterDocument)
        hooks.unregisterDocument(m_document);
    m_documentChanges.cancel();
    // Work still running stops with the window.
    m_translationObservations.clear();
    delete m_translationRunner;
    m_translationRunner = nullptr;
    m_studio->handleDisappear();
    // A pooled engine serves the next document with that one's wait.
    if (const auto engine = std::dynamic_pointer_cast<RenderEngine>(m_document->engine()))
        engine->liveExport()->shapeBakeWait = {};
    // Stops the preview service and tears the view model down; the engine goes back to
    // the pool when the document's last owner lets it go. The Quick Look files of a save made
    // just before are finished first, from the document as it was saved.
    m_document->previewService()->whenSavedPreviewsWritten([document = m_document] { document->close(); });
    if (m_environment.didClose)
        m_environment.didClose(*this);
    // Copied: the window is deleted before the check runs.
    QTimer::singleShot(0, qApp, [environment = m_environment] { returnToIdleIfLast(environment); });
}

void DocumentRoot::returnToIdleIfLast(const Environment &environment)
{
    if (environment.hasOpenDocuments && environment.hasOpenDocuments())
        return;
    const auto &hooks = ShellHooks::current();
    if (hooks.stopBackgroundWork)
        hooks.stopBackgroundWork();
    if (hooks.purgeTransientCaches)
        hooks.purgeTransientCaches(QStringLiteral("last document window closed"));
    if (environment.openWelcome)
        environment.openWelcome();
}

void DocumentRoot::handleTemplateCreated(bool fromTemplateSet)
{
    m_document->setNeedsTemplateChooser(false);
    m_showingTemplateChooser = false;
    AppAnalytics::capture(QStringLiteral("template_chosen"),
        { { QStringLiteral("choice"), fromTemplateSet ? QStringLiteral("template_set") : QStringLiteral("scratch") } });
}

void DocumentRoot::handleTemplateCancelled()
{
    AppAnalytics::capture(
        QStringLiteral("template_chosen"), { { QStringLiteral("choice"), QStringLiteral("cancelled") } });
    if (m_document->isModified()) {
        m_document->setNeedsTemplateChooser(false);
        m_showingTemplateChooser = false;
        return;
    }
    QTimer::singleShot(0, this, &DocumentRoot::closeAbandonedDocument);
}

void DocumentRoot::closeAbandonedDocument()
{
    close();
}
