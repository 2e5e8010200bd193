/*
 * Assembles the studio's toolbar, navigator, workspace, inspector and two anchored panels, and
 * keeps them in step with the document. The state lives in flags and optionals: handlers change
 * these and call refresh(), which derives visibility, enabled states and panel presentation from
 * them, so a flag changed without a refresh stays unseen. Observers of the model, the preferences
 * and notifications feed the same path, and artboard changes during a load are merged. The first
 * show runs handleAppear(), which handleDisappear() later undoes; events of the enclosing window
 * arrive through an event filter.
 */
#include "app/studio/VXStudioView.h"

#include "app/services/AppConstants.h"
#include "app/settings/UserPreferences.h"
#include "app/studio/ColumnEdgeHairline.h"
#include "app/studio/PreviewPresentationArea.h"
#include "app/studio/StudioAlertPresenter.h"
#include "app/studio/StudioAnchoredPanel.h"
#include "app/studio/StudioCanvasColumn.h"
#include "app/studio/StudioColumnLayout.h"
#include "app/studio/StudioExportSheets.h"
#include "app/studio/StudioNavigatorColumn.h"
#include "app/studio/StudioPlaceholder.h"
#include "app/studio/StudioSelectionPane.h"
#include "app/studio/StudioSidebarAddButton.h"
#include "app/studio/StudioToastController.h"
#include "app/studio/StudioWorkspaceSurface.h"
#include "app/studio/TranslationToastSummarizer.h"
#include "app/studio/WhatsNewBounce.h"
#include "app/welcome/OnboardingController.h"
#include "app/welcome/OnboardingWindow.h"
#include "app/welcome/WhatsNewPopover.h"
#include "backgrounds/FeatureAnnouncement.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/AnyUserAlert.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/export/ResizePromptContent.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/translation/TranslationArtboardJobSucceeded.h"
#include "canvas/translation/TranslationEngine.h"
#include "canvas/ui/CanvasPanHintOverlay.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/ui/chooser/VXArtboardChooser.h"
#include "canvas/ui/export/IPhoneScreenshotResizeSheet.h"
#include "canvas/ui/navigator/VXFrameNavigator.h"
#include "canvas/ui/titles/VXAddArtboardButton.h"
#include "canvas/undo/LoadingOperations.h"
#include "canvas/undo/ResizeForAppStoreEdits.h"
#include "canvas/undo/SelectionOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "capture/AutoStartupManager.h"
#include "capture/OpenCaptureWidgetWindow.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/ui/VXMetadataInfoView.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "platform/NotificationCenter.h"
#include "platform/Observation.h"
#include "platform/OnDeviceTranslation.h"
#include "platform/Scheduler.h"
#include "platform/SteppedTask.h"
#include "platform/UserDefaults.h"
#include "render/core/ArtboardDidRender.h"
#include "render/core/RenderingUnavailable.h"
#include "render/engine/RenderEngineAPI.h"
#include "templates/CanvasViewModelService.h"
#include "translation/AppTranslationSettings.h"
#include "translation/LanguagePackStatuses.h"
#include "translation/ui/LanguageAddSheet.h"
#include "translation/ui/LanguageLayerList.h"
#include "ui/GMPopover.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/StudioChrome.h"
#include "ui/SymbolIcon.h"
#include "ui/ThemedPaletteColor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The toolbar's button of one of its actions.
QWidget *toolbarButton(const QAction *action)
{
    // An action can also be associated with objects that are not tool buttons, so the first
    // QToolButton is looked for. Callers have to expect null, which is the answer when the action
    // sits on no toolbar.
    for (QObject *widget : action->associatedObjects()) {
        if (auto *button = qobject_cast<QToolButton *>(widget))
            return button;
    }
    return nullptr;
}

bool isDark(const QWidget &widget)
{
    // QColor::lightness() runs from 0 to 255, so a window colour of lightness 40 counts as dark
    // and one of exactly 128 as light.
    return widget.palette().color(QPalette::Window).lightness() < 128;
}

// Window-level diagnostic lines go to the log (standard error): standard output is the
// automation script's channel.
void diagnostic(const char *line)
{
    qInfo().noquote() << QLatin1String(line);
}

// The framed workspace's toolbar: its items over the chrome, without a panel or a border.
class ChromeToolBar final : public QToolBar
{
public:
    using QToolBar::QToolBar;

protected:
    // Drawing nothing lets the chrome that VXStudioView::paintEvent() filled beneath show through;
    // the buttons are child widgets and still paint themselves.
    void paintEvent(QPaintEvent *) override { }
};

// A fixed gap between two toolbar items.
void addFixedToolbarSpace(QToolBar *toolbar)
{
    auto *space = new QWidget(toolbar);
    space->setObjectName(QStringLiteral("studio.toolbarSpace"));
    space->setFixedWidth(VXStudioView::toolbarFixedSpace);
    toolbar->addWidget(space);
}

// The gift symbol lifted by the bounce's offset, with the accent dot at its top-trailing
// corner that says something is new.
QIcon whatsNewIcon(QSize size, double offset, const QColor &accent)
{
    // The pixmap holds twice the size in pixels and is marked with that ratio before painting
    // starts: a 24 by 24 icon has 48 by 48 pixels, while the coordinates below stay in units of
    // 24.
    constexpr qreal scale = 2;
    QPixmap pixmap(size * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Four units are left free above and below. In a 24-unit icon the symbol is 16 high and can
    // move 4 either way before the pixmap's edge cuts it.
    const QRectF symbol = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0, 4, 0, -4).translated(0, offset);
    SymbolIcon::icon(QStringLiteral("gift")).paint(&painter, symbol.toAlignedRect());
    constexpr qreal dot = 7;
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    // The dot sits one unit in from the top and the right: in a 24-unit icon it spans x 16 to 23.
    // It ignores the offset, so it stays put while the symbol bounces.
    painter.drawEllipse(QRectF(size.width() - dot - 1, 1, dot, dot));
    // The painter lets go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

bool VXStudioView::usesFramedWorkspace()
{
    return AppConstants::framedWorkspaceEnabled();
}

// Builds the view in order of need: controllers, toolbar, canvas, columns and panels, then the
// observers, and at the end a refresh() that reaches into nearly all of them. Moving the observers
// or the refresh ahead of a widget they use would have them reach for something that does not
// exist yet.
VXStudioView::VXStudioView(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<RenderEngineAPI> engine,
    Environment environment, QWidget *parent)
    : QMainWindow(parent)
    , m_viewModel(std::move(viewModel))
    , m_engine(std::move(engine))
    , m_environment(std::move(environment))
{
    // Filled in before anything else, since the controllers made next, the canvas, the navigator
    // and the later sheets all take this scheduler.
    if (!m_environment.scheduler)
        m_environment.scheduler = Scheduler::mainThread();
    // The environment's choice wins over the application-wide one. It has to be settled before the
    // toolbar and columns are built, because they differ between the framed and the classic
    // workspace.
    m_framed = m_environment.framedWorkspace.value_or(usesFramedWorkspace());
    m_toasts = std::make_unique<StudioToastController>(m_environment.scheduler);
    m_translationSummary = std::make_unique<TranslationToastSummarizer>(m_environment.scheduler);
    m_toasts->setOnChange([this] { refreshToast(); });
    // Must exist before buildToolbar(), which draws the gift through refreshWhatsNewIcon() and so
    // asks the bounce for its offset.
    m_whatsNewBounce = std::make_unique<WhatsNewBounce>(m_environment.scheduler, [this] { refreshWhatsNewIcon(); });

    setObjectName(QStringLiteral("studio"));
    // Embedded in the document window, not a window of its own.
    setWindowFlags(Qt::Widget);

    buildToolbar();
    m_canvas = new VXCanvasExperimental(
        m_viewModel, nullptr, m_addingArtboard, [this](const QUuid &id) { addArtboard(id, false); },
        m_environment.scheduler);
    m_canvas->setObjectName(QStringLiteral("studio.canvas"));
    m_canvas->setRenderEngine(m_engine);
    if (m_environment.languageManager)
        m_canvas->setLanguageManager(m_environment.languageManager);
    m_canvas->setRoundArtboardCorners(UserPreferences::shared().roundArtboardCorners());
    m_canvas->setWorkspaceFramed(m_framed);
    m_canvas->setOnFirstPan([] { UserPreferences::shared().setHasPannedCanvas(true); });
    m_canvas->setPanHintSource([] { return UserPreferences::shared().hasPannedCanvas(); });
    // The create callback reads the pending purpose when it runs, so it acts on the latest one and
    // does nothing once that has been cleared.
    m_canvasColumn = new StudioCanvasColumn(
        m_canvas,
        [this] {
            if (m_pendingCreative)
                createCreativeArtboards(*m_pendingCreative);
        },
        [this] { cancelCreativeEmptyState(); }, m_environment.makeMetadataEditor, this);
    m_surface = new StudioWorkspaceSurface(m_framed, m_canvasColumn, this);
    m_columns = new QSplitter(Qt::Horizontal, this);
    m_columns->setObjectName(QStringLiteral("studio.columns"));
    m_columns->setChildrenCollapsible(false);
    m_navigatorColumn = new StudioNavigatorColumn(
        m_framed, m_environment.scheduler, [this] { toggleLocalizationPanel(); }, [this] { toggleArtboardChooser(); },
        this);
    // The column supplies these controls; the view keeps pointers to them because refresh() sets
    // their states and measures the two buttons for the panel anchors.
    m_addLocalizationButton = m_navigatorColumn->addLocalizationButton();
    m_addArtboardButton = m_navigatorColumn->addArtboardButton();
    m_updateIPhoneAction = m_navigatorColumn->resizePromptAction();
    // The navigator gets functions rather than copies of the flags, so each answer reflects the
    // state at the moment of asking. refresh() calls studioStateChanged() to tell it that the
    // answers may have changed.
    FrameNavigatorController::Inputs navigatorInputs;
    navigatorInputs.isCanvasVisible = [this] { return !m_showingMetadata && !m_pendingCreative; };
    navigatorInputs.canAddArtboard = [this] { return presentationState().canAddArtboard(); };
    navigatorInputs.isShowingMetadata = [this] { return m_showingMetadata; };
    navigatorInputs.onAddArtboardToGroup = [this](const QUuid &id) { handleNavigatorAddArtboard(id); };
    navigatorInputs.onAddCreative = [this](const QString &purpose) { beginCreativeAsset(purpose); };
    navigatorInputs.onOpenMetadata = [this] { showMetadataEditor(); };
    navigatorInputs.onOpenScreenshots = [this] { showScreenshots(); };
    navigatorInputs.undoCoordinator = [this] { return m_undoCoordinator; };
    m_frameNavigator = new VXFrameNavigator(m_viewModel, m_environment.languageManager, std::move(navigatorInputs));
    m_navigatorColumn->setFrameNavigator(m_frameNavigator);
    {
        LanguageLayerList::Inputs listInputs;
        // The queue is the window's, installed after the studio: read it when asked.
        listInputs.services = { m_viewModel, m_environment.languageManager, nullptr, m_environment.metadata, nullptr };
        listInputs.settings = m_environment.translationSettings;
        listInputs.scheduler = m_environment.scheduler;
        m_languageList = new LanguageLayerList(std::move(listInputs));
        m_navigatorColumn->setLanguageList(m_languageList);
    }
    connect(m_updateIPhoneAction, &QAction::triggered, this, [this] { checkIPhoneScreenshotResize(false); });
    // The stretch factors below go by the order of insertion: navigator 0, surface 1, inspector 2.
    // Only the surface has a factor above zero, so it takes up the width when the window grows.
    m_columns->addWidget(m_navigatorColumn);
    m_columns->addWidget(m_surface);
    m_columns->addWidget(buildInspectorColumn());
    m_columns->setStretchFactor(0, 0);
    m_columns->setStretchFactor(1, 1);
    m_columns->setStretchFactor(2, 0);
    // The dividers draw nothing: the classic workspace lays a hairline over each side column's edge.
    m_columns->setHandleWidth(0);
    if (!m_framed) {
        ColumnEdgeHairline::attach(m_navigatorColumn, Qt::RightEdge);
        ColumnEdgeHairline::attach(m_inspectorColumn, Qt::LeftEdge);
    }
    setCentralWidget(m_columns);
    buildPanels();

    m_inspectorColumn->setVisible(isInspectorVisible());
    m_columns->setSizes({ StudioColumnLayout::navigatorIdealWidth, 1, int(m_inspectorWidth) });
    m_alerts = new StudioAlertPresenter(m_viewModel, this);
    observeViewModel();
    watchResizePlan();
    refresh();
}

VXStudioView::~VXStudioView()
{
    // Ends the session if that has not happened yet; the call returns at once when the view never
    // appeared or handleDisappear() already ran.
    handleDisappear();
}

void VXStudioView::paintEvent(QPaintEvent *event)
{
    // The framed workspace's chrome runs under the toolbar, which draws no panel of its own.
    if (!m_framed) {
        QMainWindow::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The fill is optional: when the scheme has no chrome colour, nothing is painted here.
    if (const auto chrome = StudioChrome::chromeBackgroundFill(ThemedPaletteColor::currentScheme(), true))
        painter.fillRect(rect(), *chrome);
}

void VXStudioView::buildToolbar()
{
    auto *toolbar = m_framed ? new ChromeToolBar(tr("Studio"), this) : new QToolBar(tr("Studio"), this);
    addToolBar(toolbar);
    // refreshWhatsNewIcon() finds the toolbar by this name to learn its icon size, so the name is
    // set before that call further down.
    toolbar->setObjectName(QStringLiteral("studio.toolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *spacer = new QWidget(toolbar);
    // An expanding widget at the front of the bar pushes everything added after it to the trailing
    // end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);

    m_whatsNewAction = toolbar->addAction(tr("What's New"));
    m_whatsNewAction->setObjectName(QStringLiteral("studio.whatsNewButton"));
    connect(m_whatsNewAction, &QAction::triggered, this, &VXStudioView::openWhatsNew);
    refreshWhatsNewIcon();
    // The gift says it alone; its name is for accessibility.
    if (auto *whatsNew = qobject_cast<QToolButton *>(toolbar->widgetForAction(m_whatsNewAction))) {
        whatsNew->setToolButtonStyle(Qt::ToolButtonIconOnly);
        whatsNew->setAccessibleName(tr("What's New"));
        RichTipModifier::attach(whatsNew, RichTipContent { tr("See what's new in Glimmet") });
    }

    m_previewAction = toolbar->addAction(tr("Preview"));
    m_previewAction->setObjectName(QStringLiteral("studio.previewButton"));
    connect(m_previewAction, &QAction::triggered, this, &VXStudioView::showPreview);
    RichTipModifier::attach(toolbar->widgetForAction(m_previewAction),
        RichTipContent { tr("Preview"), tr("Preview screenshots in virtual devices"), std::nullopt,
            keyboardShortcut(VXShortcutCatalog::preview)[0] });
    addFixedToolbarSpace(toolbar);

    auto *exportMenu = new QMenu(tr("Export"), this);
    exportMenu->setObjectName(QStringLiteral("studio.exportMenu"));
    // The disabled upload item says why.
    exportMenu->setToolTipsVisible(true);
    m_saveImagesAction
        = exportMenu->addAction(SymbolIcon::icon(QStringLiteral("photo.on.rectangle")), tr("Save Images\u2026"));
    m_saveImagesAction->setObjectName(QStringLiteral("studio.saveImages"));
    // Shown in the menu; the menu bar's "Save Images…" owns the keys, so they are not claimed twice.
    m_saveImagesAction->setShortcut(keyboardShortcut(VXShortcutCatalog::saveImages));
    m_saveImagesAction->setShortcutContext(Qt::WidgetShortcut);
    connect(m_saveImagesAction, &QAction::triggered, this, &VXStudioView::saveImages);
    m_uploadAction
        = exportMenu->addAction(SymbolIcon::icon(QStringLiteral("app.badge")), tr("Upload to App Store Connect\u2026"));
    m_uploadAction->setObjectName(QStringLiteral("studio.uploadToAppStoreConnect"));
    connect(m_uploadAction, &QAction::triggered, this, &VXStudioView::uploadToAppStoreConnect);
    auto *exportButton = new QToolButton(toolbar);
    exportButton->setObjectName(QStringLiteral("studio.exportButton"));
    exportButton->setText(tr("Export"));
    exportButton->setMenu(exportMenu);
    // A press opens the menu at once; the button has no action of its own.
    exportButton->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(exportButton);
    RichTipModifier::attach(
        exportButton, RichTipContent { tr("Export"), tr("Save images or upload to App Store Connect") });
    addFixedToolbarSpace(toolbar);

    m_inspectorAction = toolbar->addAction(SymbolIcon::icon(QStringLiteral("sidebar.trailing")), tr("Inspector"));
    m_inspectorAction->setObjectName(QStringLiteral("studio.toggleInspectorButton"));
    m_inspectorAction->setShortcut(keyboardShortcut(VXShortcutCatalog::toggleInspector));
    // With the window context the keys work wherever the focus is in the window, unlike those of
    // the save item above, which are there for display.
    m_inspectorAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_inspectorAction, &QAction::triggered, this, &VXStudioView::toggleInspector);
    if (auto *inspector = qobject_cast<QToolButton *>(toolbar->widgetForAction(m_inspectorAction)))
        inspector->setToolButtonStyle(Qt::ToolButtonIconOnly);
    RichTipModifier::attach(toolbar->widgetForAction(m_inspectorAction),
        RichTipContent { StudioPresentationState::inspectorToggleTip(isInspectorVisible()), std::nullopt, std::nullopt,
            keyboardShortcut(VXShortcutCatalog::toggleInspector)[0] });
}

QWidget *VXStudioView::buildInspectorColumn()
{
    m_inspectorColumn = new QWidget(this);
    m_inspectorColumn->setObjectName(QStringLiteral("studio.inspectorColumn"));
    m_inspectorColumn->setMinimumWidth(StudioColumnLayout::inspectorMinimumWidth);
    m_inspectorColumn->setMaximumWidth(StudioColumnLayout::inspectorMaximumWidth);
    m_inspectorColumn->setAutoFillBackground(true);
    // Looked up again whenever the theme changes, so a switch never leaves the column in
    // the colours it was built with.
    ThemedPaletteColor::attach(m_inspectorColumn, [framed = m_framed](StudioChrome::ColorScheme scheme) {
        if (framed)
            return StudioChrome::chromeBackgroundFill(scheme, true);
        // A classic dark column gets no colour of its own, while classic light and both framed
        // schemes ask StudioChrome for one.
        return scheme == StudioChrome::ColorScheme::light ? std::optional(StudioChrome::lightChromeColor())
                                                          : std::nullopt;
    });
    m_inspectorContent = new QStackedWidget(m_inspectorColumn);
    m_projectSettings = new VXMetadataInfoView(m_viewModel, { m_environment.scheduler, {}, {} }, m_inspectorContent);
    // Page 0 is the project settings and page 1 the selection pane. refresh() switches between
    // them by index, so the two additions must keep this order.
    m_inspectorContent->addWidget(m_projectSettings);
    m_inspectorPane = new StudioSelectionPane(m_viewModel, m_framed, m_inspectorContent);
    m_inspectorContent->addWidget(m_inspectorPane);
    auto *layout = new QVBoxLayout(m_inspectorColumn);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_inspectorContent);
    // Resizes seen through this filter reach inspectorWidthChanged(), which is how a dragged
    // divider changes the remembered width.
    m_inspectorColumn->installEventFilter(this);
    return m_inspectorColumn;
}

void VXStudioView::buildPanels()
{
    // The panels are made once around empty containers. Each opening puts a new chooser or
    // language sheet into its container, so nothing typed or selected there carries over from the
    // opening before.
    m_artboardChooserContent = new QWidget;
    m_artboardChooserContent->setObjectName(QStringLiteral("studio.artboardChooserContent"));
    auto *chooserLayout = new QVBoxLayout(m_artboardChooserContent);
    chooserLayout->setContentsMargins(0, 0, 0, 0);
    m_artboardChooser = new StudioAnchoredPanel(
        QStringLiteral("studio.artboardChooser"), m_artboardChooserAnchor, 400, [this] { closeArtboardChooser(); },
        m_artboardChooserContent, this);

    m_localizationContent = new QWidget;
    auto *languagesLayout = new QVBoxLayout(m_localizationContent);
    languagesLayout->setContentsMargins(0, 0, 0, 0);
    m_localizationPanel = new StudioAnchoredPanel(
        QStringLiteral("studio.localizationPanel"), m_localizationPanelAnchor, 440,
        [this] { closeLocalizationPanel(); }, m_localizationContent, this);
}

void VXStudioView::observeViewModel()
{
    auto &registrar = m_viewModel->registrar();
    // The callbacks hold a guarded pointer and check it first, so one that still runs after the
    // view is gone does nothing. The model's callbacks act on DidSet alone, when the new value can
    // be read.
    const QPointer<VXStudioView> self(this);
    m_observations.push_back(registrar.observe({ "isLoading", "showRenderPhaseOverlay", "artboards" },
        [self](ObservationKey key, ObservationRegistrar::Phase phase) {
            if (!self || phase != ObservationRegistrar::Phase::DidSet)
                return;
            // During a load only changes of the artboard list are put off. isLoading and the
            // render overlay refresh at once, so the start and end of a load show without delay.
            if (key == "artboards" && self->m_viewModel->isLoading())
                self->m_loadingRefresh.request();
            else
                self->refresh();
        }));
    // Every loading batch sets both: outside a load they show on the loading card alone,
    // and during one they join the batch's one refresh on the turn after it.
    m_observations.push_back(registrar.observe(
        { "loadingProgress", "loadingStatus" }, [self](ObservationKey, ObservationRegistrar::Phase phase) {
            if (!self || phase != ObservationRegistrar::Phase::DidSet)
                return;
            if (self->m_viewModel->isLoading())
                self->m_loadingRefresh.request();
            else
                self->m_canvasColumn->refreshLayers(*self);
        }));
    m_observations.push_back(
        registrar.observe({ "selection" }, [self](ObservationKey, ObservationRegistrar::Phase phase) {
            if (!self || phase != ObservationRegistrar::Phase::DidSet)
                return;
            // Selecting an artboard leaves the metadata editor; emptying the selection does not.
            if (!self->m_viewModel->selection().isEmpty())
                self->m_showingMetadata = false;
            self->refresh();
        }));
    // A dismissal in any window takes the What's New button out of every window.
    m_observations.push_back(UserPreferences::shared().observationRegistrar().observe(
        { "dismissedAnnouncementID" }, [self](ObservationKey, ObservationRegistrar::Phase phase) {
            if (self && phase == ObservationRegistrar::Phase::DidSet)
                self->refresh();
        }));
    auto &center = NotificationCenter::defaultCenter();
    m_observations.push_back(center.addQueuedObserver(
        StudioToastRequest::notificationName(), nullptr, m_environment.scheduler, [self](const Notification &note) {
            if (self)
                self->m_toasts->showToast(note);
        }));
    m_observations.push_back(center.addQueuedObserver(TranslationArtboardJobSucceeded::notificationName(), nullptr,
        m_environment.scheduler, [self](const Notification &note) {
            if (self)
                self->m_translationSummary->gatherTranslationSuccess(note.userInfo);
        }));
    m_observations.push_back(ArtboardDidRender::observe(nullptr, [self](const ArtboardDidRender &render) {
        if (self)
            self->handleArtboardDidRender(render.artboardID);
    }));
    // No OpenGL on this computer fails every engine alike; each window says so once.
    m_observations.push_back(RenderingUnavailable::observe(nullptr, [self] {
        if (!self || self->m_toldRenderingUnavailable)
            return;
        self->m_toldRenderingUnavailable = true;
        self->m_viewModel->setCriticalAlert(
            AnyUserAlert::make(RenderingUnavailable::title(), RenderingUnavailable::message()));
    }));
}

// Arrives after construction, so the model and the inspector pane are handed the coordinator here.
// Binding it to the window waits for handleAppear(), unless the view has appeared already; then it
// is made up for at once.
void VXStudioView::setUndoCoordinator(
    std::shared_ptr<UndoCoordinator> coordinator, std::function<void(QWidget *window)> bindToWindowUndoManager)
{
    m_undoCoordinator = std::move(coordinator);
    m_bindUndo = std::move(bindToWindowUndoManager);
    m_viewModel->setUndoCoordinator(m_undoCoordinator);
    m_inspectorPane->setUndoCoordinator(m_undoCoordinator);
    if (m_appeared)
        bindUndoCoordinatorToWindow();
}

StudioPresentationState VXStudioView::presentationState() const
{
    // A snapshot built anew on each call from the model and the view's flags. It does not follow
    // later changes, so code that alters a flag has to ask again.
    StudioPresentationState state;
    state.isLoading = m_viewModel->isLoading();
    state.showRenderPhaseOverlay = m_viewModel->showRenderPhaseOverlay();
    // The pointer is guarded, so onboarding also counts as over once the sheet object has been
    // deleted.
    state.showOnboarding = !m_onboardingSheet.isNull();
    state.showingPreview = m_showingPreview;
    state.hasExportDestination = m_exportDestination.has_value();
    state.showingArtboardChooser = m_showingArtboardChooser;
    state.showingLocalizationPanel = m_showingLocalizationPanel;
    state.isAddingArtboard = m_addingArtboard;
    return state;
}

void VXStudioView::setNavigatorVisible(bool visible)
{
    if (visible == m_navigatorVisible)
        return;
    // Set before the panels close, because closing an open panel runs refresh(), which must
    // already see the new value. The refresh at the end covers the case where neither panel was
    // open.
    m_navigatorVisible = visible;
    // Showing or hiding the sidebar closes both panels.
    closeArtboardChooser();
    closeLocalizationPanel();
    refresh();
}

bool VXStudioView::isInspectorVisible() const
{
    // Kept in the user defaults rather than in a member, so the choice outlasts this view. Until a
    // value has been stored the inspector counts as shown.
    return UserDefaults::standard().boolValue(inspectorVisibleKey, true);
}

void VXStudioView::toggleInspector()
{
    UserDefaults::standard().setValue(inspectorVisibleKey, !isInspectorVisible());
    refresh();
}

void VXStudioView::inspectorWidthChanged(double width)
{
    const auto adopted = StudioColumnLayout::adoptedInspectorWidth(isInspectorVisible(), width, m_inspectorWidth);
    // Each report drops the adoption still waiting, even when its own width is then refused.
    // During a drag only a width that stays unchanged for inspectorWidthSettleSeconds ends up in
    // m_inspectorWidth.
    m_inspectorWidthSettle.cancel();
    if (!adopted)
        return;
    m_inspectorWidthSettle
        = m_environment.scheduler->schedule(Clock::fromSeconds(StudioColumnLayout::inspectorWidthSettleSeconds),
            [this, width = *adopted] { m_inspectorWidth = width; });
}

const std::optional<StudioToastPayload> &VXStudioView::activeToast() const
{
    return m_toasts->activeToast();
}

bool VXStudioView::hasAttachedSheet() const
{
    // Searches the whole enclosing window and not just this view, so a modal dialog put up by
    // other code, onboarding included, holds back a new sheet too. Hidden and modeless dialogs do
    // not count.
    const QWidget *host = window();
    const auto dialogs = host->findChildren<QDialog *>();
    return std::any_of(dialogs.begin(), dialogs.end(),
        [](const QDialog *dialog) { return dialog->isVisible() && dialog->windowModality() != Qt::NonModal; });
}

StudioCommands::Focus VXStudioView::focus()
{
    StudioCommands::Focus focus;
    // The document and its undo are given out only while the state publishes them. The
    // presentation actions are filled in regardless and follow their own conditions.
    if (presentationState().publishesDocument()) {
        focus.viewModel = m_viewModel;
        focus.undo = m_viewModel->undoCoordinator();
    }
    focus.presentation = presentationActions();
    return focus;
}

StudioPresentationActions VXStudioView::presentationActions()
{
    StudioPresentationActions actions;
    const auto state = presentationState();
    // Until the view is ready none of the actions is set; while an artboard is being added
    // newArtboard alone stays unset.
    if (!state.isReadyForPresentation())
        return actions;
    // Whoever holds the actions may keep them longer than the view lives, so each one checks a
    // guarded pointer before it does anything.
    const QPointer<VXStudioView> self(this);
    if (!state.isAddingArtboard)
        actions.newArtboard = [self] {
            if (self)
                self->openArtboardChooser();
        };
    actions.preview = [self] {
        if (self)
            self->showPreview();
    };
    actions.saveImages = [self] {
        if (self)
            self->saveImages();
    };
    return actions;
}

void VXStudioView::showPreview()
{
    if (!isReadyForPresentation() || hasAttachedSheet())
        return;
    m_showingPreview = true;
    // The size is worked out before the sheet is made, which takes it as an argument. Later
    // changes of the window reach the open sheet through handleWindowGeometryChange().
    updatePreviewPresentationSize();
    presentSheet(StudioExportSheets::makePreviewSheet(m_viewModel, m_engine, m_environment.scheduler,
                     m_environment.languageManager, m_previewPresentationSize, this),
        QStringLiteral("studio.previewSheet"), [this] { m_showingPreview = false; });
}

void VXStudioView::saveImages()
{
    if (!isReadyForPresentation() || hasAttachedSheet())
        return;
    setExportDestination(ExportDestination::images);
}

void VXStudioView::uploadToAppStoreConnect()
{
    setExportDestination(ExportDestination::appStoreConnect);
}

void VXStudioView::setExportDestination(std::optional<ExportDestination> destination)
{
    // Asking again for the destination whose sheet is already up changes nothing, so no second
    // sheet is stacked on the first.
    if (destination == m_exportDestination)
        return;
    // Stored before presentSheet() runs, since the refresh() in there reads it through
    // presentationState(). The closing callback resets it, which makes the same destination
    // available again.
    m_exportDestination = destination;
    if (destination) {
        presentSheet(StudioExportSheets::makeExportSheet(m_viewModel, m_engine, m_environment.scheduler,
                         *destination == ExportDestination::appStoreConnect, this, m_environment.metadata),
            QStringLiteral("studio.exportSheet"), [this] { m_exportDestination.reset(); });
    }
    refresh();
}

// Shared by the preview, export and resize sheets. The caller sets its flag or value first and
// clears it in onClose, which runs before the refresh on closing, so that refresh already sees the
// sheet as gone.
void VXStudioView::presentSheet(QDialog *sheet, const QString &objectName, std::function<void()> onClose)
{
    sheet->setObjectName(objectName);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<VXStudioView> self(this);
    connect(sheet, &QDialog::finished, this, [self, onClose = std::move(onClose)] {
        if (!self)
            return;
        onClose();
        self->refresh();
    });
    m_sheet = sheet;
    // Refreshed before the sheet opens, so the toolbar already matches the flag the caller has
    // set.
    refresh();
    sheet->open();
}

void VXStudioView::openArtboardChooser()
{
    if (!isReadyForPresentation() || m_addingArtboard || hasAttachedSheet())
        return;
    m_showingMetadata = false;
    m_pendingCreative.reset();
    // Has to run before the chooser takes the focus; afterwards the widget remembered for
    // closeArtboardChooser() would be one inside the chooser itself.
    rememberFirstResponder(m_artboardChooserAnchor);
    VXArtboardChooser::Inputs inputs;
    // Artboards of a custom size have no preset id and add nothing to the set of presets in use.
    for (const auto &artboard : m_viewModel->artboards()) {
        if (artboard->sizePresetID())
            inputs.existingPresetIDs.insert(*artboard->sizePresetID());
    }
    inputs.presets = VXArtboardChooser::catalogPresets();
    inputs.onAddPreset = [this](const ArtboardSizePreset &preset) { addPresetFromChooser(preset.id); };
    inputs.onAddCustom
        = [this](const CustomArtboardSize &size) { addCustomFromChooser(QSize(int(size.width), int(size.height))); };
    inputs.onClose = [this] { closeArtboardChooser(); };
    m_artboardChooserSheet = new VXArtboardChooser(std::move(inputs), m_artboardChooserContent);
    m_artboardChooserContent->layout()->addWidget(m_artboardChooserSheet);
    // Raised once the chooser is in its layout, because the refresh() that follows presents the
    // panel and its content should be there by then.
    m_showingArtboardChooser = true;
    refresh();
    // The page takes the focus after refresh() has presented the panel, since a widget that is not
    // shown cannot receive key input.
    if (m_artboardChooserSheet && m_artboardChooserSheet->page())
        m_artboardChooserSheet->page()->setFocus(Qt::OtherFocusReason);
}

void VXStudioView::closeArtboardChooser()
{
    if (!m_showingArtboardChooser)
        return;
    // Lowered first, so another close request arriving during the steps below returns at the guard
    // above.
    m_showingArtboardChooser = false;
    // Its picture fades out; the sheet's view state goes with it at once (the call may
    // come from inside the sheet).
    m_artboardChooser->setPresented(false);
    if (m_artboardChooserSheet) {
        m_artboardChooserSheet->hide();
        m_artboardChooserSheet->deleteLater();
        m_artboardChooserSheet = nullptr;
    }
    refresh();
    restoreFirstResponder(m_artboardChooserAnchor);
}

void VXStudioView::toggleArtboardChooser()
{
    if (m_showingArtboardChooser)
        closeArtboardChooser();
    else
        openArtboardChooser();
}

void VXStudioView::toggleLocalizationPanel()
{
    // Closing works at any time; the readiness and sheet checks below hold for opening alone.
    if (m_showingLocalizationPanel) {
        closeLocalizationPanel();
        return;
    }
    if (!isReadyForPresentation() || hasAttachedSheet())
        return;
    rememberFirstResponder(m_localizationPanelAnchor);
    m_showingLocalizationPanel = true;
    presentLanguageAddSheet();
    refresh();
}

LanguageAddSheet *VXStudioView::languageAddSheet() const
{
    return m_languageAddSheet;
}

void VXStudioView::presentLanguageAddSheet()
{
    // Every opening starts the sheet afresh.
    if (m_languageAddSheet)
        delete m_languageAddSheet.data();
    LanguageAddSheetModel::Services services;
    services.viewModel = m_viewModel;
    services.languageManager = m_environment.languageManager;
    services.metadata = m_environment.metadata;
    // Asked of the model at each opening, so a queue installed after the studio was built is
    // found.
    services.translationQueue = m_viewModel->translationQueue();
    // Without translation settings the default engine, the cloud configurations and the key lookup
    // are left as the services structure has them.
    if (const auto &settings = m_environment.translationSettings) {
        services.settings.defaultEngine = rawValue(settings->defaultEngine());
        services.settings.defaultCloudConfigID = settings->defaultCloudConfigID();
        services.settings.cloudConfigs = settings->cloudConfigs();
        // Read once per opening and again after the settings change, not on every redraw.
        struct KeyState {
            QUuid token;
            QHash<QUuid, bool> present;
        };
        // Held through a shared pointer, so copies of the lookup function use one cache and a
        // mutation made through one is seen by the others.
        auto keys = std::make_shared<KeyState>();
        // The settings are held weakly: an open sheet does not keep them alive, and once they are
        // gone each id is answered with no key.
        services.settings.hasAPIKey = [keys, weak = std::weak_ptr(settings)](const QUuid &id) {
            const auto held = weak.lock();
            if (!held)
                return false;
            // A changed token empties the whole cache before the lookup. A key added or removed in
            // the settings thus shows at the next question, while repeated questions in between
            // are answered from the hash.
            if (keys->token != held->observationToken()) {
                keys->token = held->observationToken();
                keys->present.clear();
            }
            const auto found = keys->present.constFind(id);
            if (found != keys->present.cend())
                return *found;
            const auto key = held->apiKey(id);
            // An empty key counts as none. The negative answer is stored as well, so an id without
            // a key is not looked up over and over.
            const bool present = key && !key->isEmpty();
            keys->present.insert(id, present);
            return present;
        };
    }
    const QPointer<VXStudioView> self(this);
    services.onClose = [self] {
        // The sheet asks from inside its own handlers: close once they have returned.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->closeLocalizationPanel();
        });
    };
    services.onDevice
        = m_environment.onDeviceTranslation ? m_environment.onDeviceTranslation : OnDeviceTranslation::unsupported();
    // Built on the on-device service chosen just above, which therefore has to be settled first.
    // When the environment supplies no shared statuses, each opening starts with its own.
    services.packStatuses = m_environment.packStatuses
        ? m_environment.packStatuses
        : std::make_shared<LanguagePackStatuses>(services.onDevice, m_environment.scheduler->clock());
    services.scheduler = m_environment.scheduler;
    m_languageAddSheet = new LanguageAddSheet(std::move(services), m_localizationContent);
    m_localizationContent->layout()->addWidget(m_languageAddSheet);
}

void VXStudioView::closeLocalizationPanel()
{
    if (!m_showingLocalizationPanel)
        return;
    // Unlike the chooser, the language sheet is not deleted on closing; it stays in its container
    // until the next opening replaces it. Here only the flag changes, and refresh() takes the
    // panel down.
    m_showingLocalizationPanel = false;
    refresh();
    restoreFirstResponder(m_localizationPanelAnchor);
}

void VXStudioView::rememberFirstResponder(StudioPanelAnchor &anchor)
{
    // The widget is noted before it loses the focus, as the window would report none afterwards.
    // With nothing focused, null is stored and the later restore does nothing.
    anchor.previousResponder = window()->focusWidget();
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
}

void VXStudioView::restoreFirstResponder(StudioPanelAnchor &anchor)
{
    // Taking the pointer out of the anchor means that one opening is answered by at most one
    // restore.
    const QPointer<QWidget> responder = std::exchange(anchor.previousResponder, nullptr);
    const QPointer<VXStudioView> self(this);
    // Put off to a later turn of the event loop, so the focus moves after the handlers that led to
    // the closing have returned.
    QTimer::singleShot(0, this, [self, responder] {
        // Dropped when it has gone or left the window meanwhile.
        if (self && responder && responder->window() == self->window())
            responder->setFocus(Qt::OtherFocusReason);
    });
}

void VXStudioView::showMetadataEditor()
{
    // A focused list (such as the navigator's) keeps focus; anything else lets go.
    QWidget *focused = window()->focusWidget();
    if (focused && !qobject_cast<QAbstractItemView *>(focused))
        focused->clearFocus();
    // Clearing may already cause a refresh through the selection observer, still in the old mode;
    // the refresh at the end shows the new one.
    SelectionOperations(*m_viewModel).clearSelection();
    m_pendingCreative.reset();
    m_showingMetadata = true;
    refresh();
}

void VXStudioView::showScreenshots()
{
    m_pendingCreative.reset();
    m_showingMetadata = false;
    refresh();
}

void VXStudioView::beginCreativeAsset(const QString &purpose)
{
    // Only the purpose is kept for now. Artboards are created when the canvas column's create
    // callback runs createCreativeArtboards(), and cancelCreativeEmptyState() drops the purpose
    // without creating any.
    m_pendingCreative = purpose;
    m_showingMetadata = false;
    refresh();
}

void VXStudioView::createCreativeArtboards(const QString &purpose)
{
    const auto assetPurpose = AssetPurpose::fromRawValue(purpose);
    // A purpose that is not recognised, or a missing coordinator, creates nothing; the pending
    // state is cleared all the same, so the view leaves the creative mode.
    if (m_undoCoordinator && assetPurpose)
        m_undoCoordinator->addCreativeAssetArtboards(*assetPurpose);
    // The canvas column's callback passes the string held inside m_pendingCreative by reference,
    // so it may be cleared only after the last use of the purpose.
    m_pendingCreative.reset();
    refresh();
}

void VXStudioView::cancelCreativeEmptyState()
{
    m_pendingCreative.reset();
    refresh();
}

void VXStudioView::handleNavigatorAddArtboard(const QUuid &artboardID)
{
    if (!isReadyForPresentation() || m_addingArtboard || hasAttachedSheet())
        return;
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
    m_showingMetadata = false;
    addArtboard(artboardID, true);
}

void VXStudioView::addArtboard(const QUuid &toGroupOf, bool focusCamera)
{
    const auto reference = m_viewModel->artboard(toGroupOf);
    // A reference that no longer exists ends the call, as does an add still in flight, so at most
    // one add runs at a time.
    if (!reference || m_addingArtboard)
        return;
    // After a successful add the flag stays up until handleArtboardDidRender() lowers it. Only a
    // failed add lowers it at the end of this method, because no new board will render then.
    m_addingArtboard = true;
    refresh();
    // The coordinator places the new artboard beside its reference, in the same group, and
    // flies the camera to it when asked: the navigator's add asks, the canvas's own tile does not.
    std::shared_ptr<VXArtboard> added;
    if (m_undoCoordinator) {
        // A reference whose preset is not in the catalogue is copied by size instead: 1.5 by 2
        // scene units become 1200 by 1600 pixels.
        if (ArtboardSizePreset::withID(reference->sizePresetID())) {
            added = m_undoCoordinator->addArtboard(
                reference->sizePresetID(), reference->assetPurpose(), toGroupOf, focusCamera);
        } else {
            // Scene units are 800 pixels; halves round away from zero.
            const QSize pixels(int(std::lround(double(reference->size().x) * 800)),
                int(std::lround(double(reference->size().y) * 800)));
            added = m_undoCoordinator->addCustomArtboard(pixels, toGroupOf, focusCamera);
        }
    }
    if (!added) {
        m_addingArtboard = false;
        refresh();
    }
}

void VXStudioView::addPresetFromChooser(const QString &presetID)
{
    // Closing the chooser lowers this flag, so a second press while the panel is still fading out
    // is ignored and does not add another artboard.
    if (!m_showingArtboardChooser)
        return;
    closeArtboardChooser();
    // The add follows the closing after 0.22 s. Keeping the handle in m_delayedAdd lets
    // handleDisappear() cancel it, which the plain `this` in the callback depends on.
    m_delayedAdd = m_environment.scheduler->schedule(Clock::fromSeconds(0.22), [this, presetID] {
        // Checked when the timer fires, as an add from the canvas or the navigator may have
        // started during the wait.
        if (m_addingArtboard)
            return;
        m_addingArtboard = true;
        refresh();
        const auto added
            = m_undoCoordinator ? m_undoCoordinator->addArtboard(presetID, std::nullopt, std::nullopt) : nullptr;
        if (!added) {
            m_addingArtboard = false;
            refresh();
        }
    });
}

// Takes the same course as addPresetFromChooser(), with a pixel size in place of a preset id. The
// two share m_delayedAdd, and the chooser's flag lets only one of them through per opening.
void VXStudioView::addCustomFromChooser(QSize pixelSize)
{
    if (!m_showingArtboardChooser)
        return;
    closeArtboardChooser();
    m_delayedAdd = m_environment.scheduler->schedule(Clock::fromSeconds(0.22), [this, pixelSize] {
        if (m_addingArtboard)
            return;
        m_addingArtboard = true;
        refresh();
        const auto added = m_undoCoordinator ? m_undoCoordinator->addCustomArtboard(pixelSize, std::nullopt) : nullptr;
        // No board will render for a failed add, so the flag is lowered here; otherwise the add
        // controls would stay blocked until some other board rendered.
        if (!added) {
            m_addingArtboard = false;
            refresh();
        }
    });
}

void VXStudioView::handleArtboardDidRender(const QUuid &artboardID)
{
    // Any rendered board ends an add, of this document or another.
    if (m_addingArtboard) {
        m_addingArtboard = false;
        refresh();
    }
    // A render without an artboard id has still ended a running add above, but there is no board
    // to mark as rendered.
    if (!artboardID.isNull())
        LoadingOperations(*m_viewModel).markInitialRenderComplete(artboardID);
}

std::shared_ptr<UndoCoordinator> VXStudioView::undoFrontEnd() const
{
    return m_undoCoordinator;
}

void VXStudioView::watchResizePlan()
{
    // Follows every artboard value the plan reads: sizes and presets change without the
    // artboard list changing. The command does nothing while a document loads, so the
    // plan waits for the last batch rather than reading every board after each one.
    const auto offered = [this] { return !m_viewModel->isLoading() && canUpdateIPhoneScreenshots(); };
    bool can = false;
    const QPointer<VXStudioView> self(this);
    // The first function writes its result to a local by reference, and that result enables the
    // action below. The second one runs after a tracked value has changed and calls this method
    // again, so the watch renews itself after each change.
    m_resizePlanWatch = ObservationTracking::track([&] { can = offered(); },
        [self] {
            // Queued rather than called directly, so the plan is worked out after the current
            // change has been dealt with and not in the middle of the model's notification.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self)
                        self->watchResizePlan();
                },
                Qt::QueuedConnection);
        },
        ObservationRegistrar::Phase::DidSet);
    m_updateIPhoneAction->setEnabled(can);
}

bool VXStudioView::canUpdateIPhoneScreenshots() const
{
    // Works out a whole plan from all artboards just to see whether there is one, which is why
    // watchResizePlan() checks for a running load first.
    return IPhoneScreenshotResize::makePlan(m_viewModel->artboards(), m_viewModel->baseLanguageCode()).has_value();
}

// Serves both the menu action, with onOpen false, and the single check after opening a file, with
// onOpen true. A plan that is found stays in m_resizePlan while its prompt is up, which keeps a
// second prompt away until the sheet closes and clears it.
void VXStudioView::checkIPhoneScreenshotResize(bool onOpen)
{
    const bool onboarding = OnboardingController(UserDefaults::standard()).needsOnboarding() || m_onboardingSheet;
    // A check on opening that meets onboarding is remembered before the return below, and
    // onboardingSheetClosed() then runs it again. A check from the menu is simply dropped.
    if (onboarding && onOpen)
        m_resizeCheckAwaitsOnboarding = true;
    if (m_viewModel->isLoading() || m_viewModel->showRenderPhaseOverlay() || onboarding || m_resizePlan || !m_appeared
        || m_disappeared)
        return;
    // One sheet at a time on a window.
    if (hasAttachedSheet())
        return;
    const auto coordinator = undoFrontEnd();
    if (!coordinator)
        return;
    // Binding is tried once more right before the undo manager is asked for, as the window may
    // have changed since the last time. Without an undo manager no prompt is shown.
    bindUndoCoordinatorToWindow();
    if (!coordinator->undoManager())
        return;
    if (onOpen) {
        if (!m_environment.openedFromFile || m_checkedResizeOnOpen)
            return;
        // Set before the plan is made, so a file with nothing to resize is not checked again. The
        // earlier returns leave it unset, which is what allows a check held up by onboarding to be
        // repeated.
        m_checkedResizeOnOpen = true;
    }
    m_resizePlan = IPhoneScreenshotResize::makePlan(m_viewModel->artboards(), m_viewModel->baseLanguageCode());
    if (!m_resizePlan)
        return;
    // The prompt holds the coordinator weakly: an open sheet does not keep it alive, and
    // confirming after it has gone changes nothing.
    const std::weak_ptr<UndoCoordinator> weakCoordinator = coordinator;
    ResizePromptContent content(ResizePromptContent::Plan::summarizing(*m_resizePlan),
        coordinator->undoManager() != nullptr, [weakCoordinator] {
            if (const auto live = weakCoordinator.lock())
                ResizeForAppStoreEdits(*live).applyResizeForAppStore();
        });
    presentSheet(new IPhoneScreenshotResizeSheet(std::move(content), this), QStringLiteral("studio.resizePrompt"),
        [this] { m_resizePlan.reset(); });
}

void VXStudioView::checkResizeOnOpenOnceLoaded()
{
    const QPointer<VXStudioView> self(this);
    // The call may come long after it was set up, at the end of a load, so both the view's
    // existence and its disappearance are tested when it runs.
    const auto check = [self] {
        if (!self || self->m_disappeared)
            return;
        self->checkIPhoneScreenshotResize(true);
    };
    // Started like a task of the window: on a later turn, then after the load.
    m_resizeCheckOnOpen = m_environment.scheduler->schedule(Scheduler::Duration::zero(), [self, check] {
        if (!self)
            return;
        const auto &loading = self->m_viewModel->loadingTask();
        // With no loading task, or one that has finished, there is nothing to wait for and the
        // check runs on this same turn.
        if (loading && !loading->isFinished())
            loading->whenFinished(check);
        else
            check();
    });
}

void VXStudioView::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The view is embedded and may be shown in a different window later, so the event filter moves
    // along: it is taken off the old window and put on the new one. handleAppear() below runs for
    // the first show alone.
    if (m_observedWindow != window()) {
        if (m_observedWindow)
            m_observedWindow->removeEventFilter(this);
        m_observedWindow = window();
        m_observedWindow->installEventFilter(this);
    }
    if (!m_appeared)
        handleAppear();
}

bool VXStudioView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_inspectorColumn && event->type() == QEvent::Resize)
        inspectorWidthChanged(m_inspectorColumn->width());
    if (watched == m_observedWindow) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::ScreenChangeInternal)
            handleWindowGeometryChange();
        // ChildAdded would come while the child is still being constructed and could not yet be
        // cast to its class. ChildPolished comes later, when the cast in followOnboardingSheet()
        // works.
        if (event->type() == QEvent::ChildPolished)
            followOnboardingSheet(static_cast<QChildEvent *>(event)->child());
        if (event->type() == QEvent::WindowActivate)
            handleWindowActivated();
        else if (event->type() == QEvent::WindowDeactivate)
            handleWindowResignedMain();
    }
    // The events above are only observed; they go on to the base class and are not swallowed here.
    return QMainWindow::eventFilter(watched, event);
}

void VXStudioView::followOnboardingSheet(QObject *child)
{
    auto *sheet = qobject_cast<OnboardingWindow *>(child);
    // Other children are passed over, and so is a sheet already being followed, which keeps its
    // signals from being connected twice.
    if (!sheet || sheet == m_onboardingSheet)
        return;
    m_onboardingSheet = sheet;
    // Queued, so the handler runs after the sheet has finished its own closing. One sheet may send
    // both this signal and the one below, so onboardingSheetClosed() has to cope with being called
    // twice.
    connect(sheet, &QDialog::finished, this, &VXStudioView::onboardingSheetClosed, Qt::QueuedConnection);
    // Deleted without finishing (its window closing) counts as closed as well.
    connect(sheet, &QObject::destroyed, this, &VXStudioView::onboardingSheetClosed, Qt::QueuedConnection);
    refresh();
}

void VXStudioView::onboardingSheetClosed()
{
    // A late call for an earlier sheet must not clear the pointer while another sheet is on
    // screen.
    if (m_onboardingSheet && m_onboardingSheet->isVisible())
        return;
    m_onboardingSheet.clear();
    refresh();
    // The request is taken down before the check runs, because the check raises it again if
    // onboarding is still due. Clearing it afterwards would lose that, and a second call finds
    // nothing left to repeat.
    if (std::exchange(m_resizeCheckAwaitsOnboarding, false))
        checkIPhoneScreenshotResize(true);
}

void VXStudioView::handleAppear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    m_disappeared = false;
    // An engine that was shut down is brought back before the model is registered with it and its
    // boards are marked for redrawing further down.
    if (m_engine)
        m_engine->restartIfShutDown();
    setUpCaptureWidgetIntegration();
    const auto &service = CanvasViewModelService::shared();
    // Registering and then activating make this document the one the shared service works with;
    // handleDisappear() takes both back.
    service->registerViewModel(m_viewModel, m_engine);
    service->activate(m_viewModel);
    if (m_environment.languageManager)
        m_viewModel->setLanguageManager(m_environment.languageManager);
    bindUndoCoordinatorToWindow();
    if (m_engine)
        m_engine->markAllBoardsDirty();
    checkResizeOnOpenOnceLoaded();
    refresh();
}

void VXStudioView::handleDisappear()
{
    // A second call, such as the destructor's after an earlier one, finds the flag set and
    // returns, so the shared scanner is not stopped twice on behalf of one view.
    if (!m_appeared || m_disappeared)
        return;
    m_disappeared = true;
    cleanUpCaptureWidgetIntegration();
    const auto &service = CanvasViewModelService::shared();
    service->unregisterViewModel(*m_viewModel);
    // Another window's document may have become the active one meanwhile; it is then left in
    // place.
    if (service->activeViewModel() == m_viewModel)
        service->clearActive();
    // The callbacks behind several of these timers hold a plain `this`, so none of them may fire
    // once the view is gone. A new timer of that kind needs its cancel here as well.
    m_toasts->cancelPendingDismissal();
    m_translationSummary->cancelPendingFlush();
    m_delayedAdd.cancel();
    m_resizeCheckOnOpen.cancel();
    m_inspectorWidthSettle.cancel();
}

void VXStudioView::setUpCaptureWidgetIntegration()
{
    diagnostic("[VXStudioView] Setting up CaptureWidget integration...");
    const QPointer<VXStudioView> self(this);
    m_captureWidgetWindowObserver = NotificationCenter::defaultCenter().addObserver(
        OpenCaptureWidgetWindow::notificationName(), nullptr, [self](const Notification &note) {
            if (self)
                self->registerSimulatorWithSharedWindow(note);
        });
    auto &scanner = AutoStartupManager::shared();
    scanner.start();
    // One scan at once, on a later turn like the window's own task; neither kept nor cancelled.
    m_environment.scheduler->runSoon([] { AutoStartupManager::shared().performScan(); });
}

void VXStudioView::cleanUpCaptureWidgetIntegration()
{
    diagnostic("[VXStudioView] Cleaning up CaptureWidget integration...");
    // Stops the scanner for every window: the next shown window starts it again.
    AutoStartupManager::shared().stop();
    m_captureWidgetWindowObserver.cancel();
}

void VXStudioView::registerSimulatorWithSharedWindow(const Notification &notification)
{
    // A notification that carries no simulator is ignored.
    const auto simulator = OpenCaptureWidgetWindow::simulator(notification);
    if (!simulator)
        return;
    qInfo().noquote() << QStringLiteral("[VXStudioView] Registering simulator with shared window: ") + simulator->name;
    SharedCaptureWidgetWindowManager::shared().registerAttachment({ simulator->id, simulator->name });
}

void VXStudioView::handleWindowActivated()
{
    // The window can still be activated after this view has given up its model; activating the
    // model again would undo what handleDisappear() did.
    if (m_disappeared)
        return;
    CanvasViewModelService::shared()->activate(m_viewModel);
    bindUndoCoordinatorToWindow();
}

void VXStudioView::handleWindowResignedMain()
{
    const auto &service = CanvasViewModelService::shared();
    // When another window has already made its own document active, this window's loss of
    // activation is not passed on, as it would affect that document.
    if (m_disappeared || service->activeViewModel() != m_viewModel)
        return;
    service->handleWindowResignedMain();
}

void VXStudioView::handleWindowGeometryChange()
{
    // The size matters to an open preview alone; showPreview() measures afresh each time it opens
    // one.
    if (!m_showingPreview)
        return;
    updatePreviewPresentationSize();
}

void VXStudioView::updatePreviewPresentationSize()
{
    // Before the view has appeared and after it has gone there is no window to measure, so null is
    // passed instead.
    const QSizeF size = PreviewPresentationArea::forWindow(m_appeared && !m_disappeared ? window() : nullptr);
    // Many resize events lead to the same area; returning here leaves the open sheet untouched for
    // those.
    if (size == m_previewPresentationSize)
        return;
    m_previewPresentationSize = size;
    if (m_showingPreview && m_sheet)
        m_sheet->setFixedSize(size.toSize());
}

void VXStudioView::bindUndoCoordinatorToWindow()
{
    // The binder comes with setUndoCoordinator(), and calls made before that do nothing. It runs
    // on appearing, on each activation and before a resize check, so it has to bear being called
    // repeatedly.
    if (m_bindUndo)
        m_bindUndo(window());
}

void VXStudioView::refreshWhatsNewIcon()
{
    const auto *toolbar = findChild<QToolBar *>(QStringLiteral("studio.toolbar"));
    const QSize size = toolbar ? toolbar->iconSize() : QSize(24, 24);
    // The offset is part of the picture, so the icon is drawn anew for each step the bounce
    // reports. The accent is read from the palette at the same time.
    m_whatsNewAction->setIcon(whatsNewIcon(size, m_whatsNewBounce->offset(), palette().color(QPalette::Highlight)));
}

void VXStudioView::openWhatsNew()
{
    const auto announcement = FeatureAnnouncement::current();
    if (!announcement)
        return;
    auto *popover = new WhatsNewPopover(
        *announcement, [this] { dismissAnnouncement(); }, this);
    popover->setObjectName(QStringLiteral("studio.whatsNewPopover"));
    popover->setWindowFlags(Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // Sized before it is placed, since the frame below is worked out from the popover's own size.
    popover->adjustSize();
    // Hangs from the button, which may sit anywhere along the toolbar.
    if (QWidget *button = toolbarButton(m_whatsNewAction)) {
        const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QScreen *screen = button->screen();
        popover->move(
            GMPopover::frameFor(anchor, popover->size(), Qt::BottomEdge, screen ? screen->availableGeometry() : QRect())
                .topLeft());
    }
    popover->show();
    AppAnalytics::capture(QStringLiteral("announcement_viewed"), { { QStringLiteral("id"), announcement->id } });
}

void VXStudioView::dismissAnnouncement()
{
    // Fetched first, but the popover closes either way; only when there is an announcement is its
    // id stored as dismissed and the event reported.
    const auto announcement = FeatureAnnouncement::current();
    if (auto *popover = findChild<WhatsNewPopover *>(QStringLiteral("studio.whatsNewPopover")))
        popover->close();
    if (!announcement)
        return;
    UserPreferences::shared().setDismissedAnnouncementID(announcement->id);
    AppAnalytics::capture(QStringLiteral("announcement_dismissed"), { { QStringLiteral("id"), announcement->id } });
    refresh();
}

QMessageBox *VXStudioView::alertBox() const
{
    return m_alerts->alertBox();
}

void VXStudioView::refreshToast()
{
    // The overlay is not there at all times, so it is tested before being told whether a toast
    // covers it.
    if (auto *hint = m_canvas->panHintOverlay())
        hint->setCovered(activeToast().has_value());
    m_canvasColumn->refreshLayers(*this);
    refresh();
}

void VXStudioView::refresh()
{
    // Pushes the present state out to the parts and changes none of the flags it reads. Handlers
    // can therefore alter several flags and call this once at the end.
    const auto state = presentationState();
    const bool inspectorVisible = isInspectorVisible();
    // Column visibility is settled at the start because frameOf() further down asks whether the
    // two sidebar buttons are visible and where they stand.
    m_navigatorColumn->setVisible(m_navigatorVisible);
    m_inspectorColumn->setVisible(inspectorVisible);
    m_surface->setColumns(m_navigatorVisible, inspectorVisible);
    m_canvasColumn->refreshLayers(*this);
    m_canvas->setAddingArtboard(m_addingArtboard);
    if (m_frameNavigator)
        m_frameNavigator->studioStateChanged();
    // The project settings show in the metadata and creative modes and without a selection.
    const bool showsInspectorPane = !m_showingMetadata && !m_pendingCreative && !m_viewModel->selection().isEmpty();
    m_inspectorContent->setCurrentIndex(showsInspectorPane ? 1 : 0);
    if (showsInspectorPane) {
        m_inspectorPane->showArtboards(SelectionOperations(*m_viewModel).selectedArtboardIDsInArtboardOrder());
    }

    m_previewAction->setEnabled(state.canPreviewOrSave());
    m_saveImagesAction->setEnabled(state.canPreviewOrSave());
    m_uploadAction->setEnabled(state.canUpload());
    if (QWidget *inspectorButton = toolbarButton(m_inspectorAction)) {
        if (auto *tip = RichTipModifier::find(inspectorButton)) {
            // Only the title is replaced, on a copy of the tip, so the shortcut given in
            // buildToolbar() stays.
            RichTipContent content = tip->tip();
            content.title = StudioPresentationState::inspectorToggleTip(inspectorVisible);
            tip->setTip(content);
        }
        inspectorButton->setAccessibleName(StudioPresentationState::inspectorToggleAccessibleName(inspectorVisible));
    }
    if (QWidget *previewButton = toolbarButton(m_previewAction)) {
        if (auto *tip = RichTipModifier::find(previewButton))
            tip->setEnabled(state.canPreviewOrSave());
    }
    // Set before the bounce is considered, since the condition below reads the action's visibility
    // back. A dismissed announcement therefore never starts a bounce here.
    m_whatsNewAction->setVisible(FeatureAnnouncement::isOffered(
        FeatureAnnouncement::current(), UserPreferences::shared().dismissedAnnouncementID()));
    // Bounces once per window, the first time the button is on screen.
    if (m_whatsNewAction->isVisible() && isVisible())
        m_whatsNewBounce->start();
    m_addArtboardButton->setEnabled(!state.showsLoadingOverlay());
    // The extra states exist only on this button type; should the cast fail, the button is still
    // enabled or disabled by the line above.
    if (auto *add = qobject_cast<VXAddArtboardButton *>(m_addArtboardButton))
        add->setState(m_addingArtboard, m_viewModel->artboards().empty(), m_showingArtboardChooser);
    m_addLocalizationButton->setOpen(m_showingLocalizationPanel);
    // No tip over the open panel.
    if (auto *tip = RichTipModifier::find(m_addLocalizationButton))
        tip->setEnabled(!m_showingLocalizationPanel);

    // The anchors follow their controls.
    const auto frameOf = [this](const QWidget *control) -> std::optional<QRectF> {
        if (!control->isVisible())
            return std::nullopt;
        // The frame is in the coordinates of the enclosing window. A hidden control gives none, as
        // it has no place on screen to point at.
        return QRectF(QRect(control->mapTo(window(), QPoint(0, 0)), control->size()));
    };
    // Both anchors are brought up to date before setPresented() is called below, so a panel
    // opening in this refresh starts from its button's present place.
    m_artboardChooserAnchor.frame = frameOf(m_addArtboardButton);
    m_localizationPanelAnchor.frame = frameOf(m_addLocalizationButton);
    m_artboardChooser->setDark(isDark(*this));
    m_localizationPanel->setDark(isDark(*this));
    m_artboardChooser->setPresented(m_showingArtboardChooser);
    // The chooser is disabled while an add is in flight.
    m_artboardChooser->setEnabled(!m_addingArtboard);
    m_localizationPanel->setPresented(m_showingLocalizationPanel);
}
