#include "app/studio/VXStudioView.h"

#include "app/AppConstants.h"
#include "app/UserPreferences.h"
#include "app/WhatsNewPopover.h"
#include "app/studio/FeatureAnnouncement.h"
#include "app/studio/StudioAnchoredPanel.h"
#include "app/studio/StudioColumnLayout.h"
#include "app/studio/StudioPlaceholder.h"
#include "app/studio/StudioToastController.h"
#include "app/studio/StudioToastView.h"
#include "app/studio/TranslationToastSummarizer.h"
#include "canvas/LanguageLayerManager.h"
#include "canvas/LoadingOperations.h"
#include "canvas/SelectionOperations.h"
#include "canvas/StudioToastRequest.h"
#include "canvas/UndoCoordinating.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "render/ArtboardDidRender.h"
#include "render/RenderEngineAPI.h"
#include "templates/CanvasViewModelService.h"
#include "ui/StudioChrome.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool isDark(const QWidget &widget)
{
    return widget.palette().color(QPalette::Window).lightness() < 128;
}

StudioChrome::ColorScheme schemeOf(const QWidget &widget)
{
    return isDark(widget) ? StudioChrome::ColorScheme::dark : StudioChrome::ColorScheme::light;
}

// Before the first layout the sidebar's height is not known: the document window's.
constexpr int sidebarHeightHint = 860;

// Window-level diagnostic lines go to the log (standard error): standard output is the
// automation script's channel.
void diagnostic(const char *line)
{
    qInfo().noquote() << QLatin1String(line);
}

} // namespace

// The middle column: the canvas, the metadata editor, the creative empty state, the
// loading overlay and the toast, over one another. Only the canvas stays in the tree in
// every mode, so it keeps its own state while another layer covers it.
class VXStudioView::CanvasColumn : public QWidget
{
public:
    explicit CanvasColumn(VXStudioView &studio)
        : QWidget(&studio)
        , canvas(new StudioPlaceholder(QStringLiteral("studio.canvas"), tr("Canvas"), this))
        , metadata(new StudioPlaceholder(QStringLiteral("studio.metadataEditor"), tr("App Store Metadata"), this))
        , creative(new QWidget(this))
        , loading(new QWidget(this))
        , toast(new StudioToastView(this))
    {
        setObjectName(QStringLiteral("studio.canvasColumn"));
        creative->setObjectName(QStringLiteral("studio.creativeEmptyState"));
        creative->setAutoFillBackground(true);
        metadata->setAutoFillBackground(true);
        auto *creativeLayout = new QVBoxLayout(creative);
        creativeTitle = new QLabel(creative);
        creativeTitle->setAlignment(Qt::AlignCenter);
        creativeLayout->addStretch();
        creativeLayout->addWidget(creativeTitle);
        auto *buttons = new QHBoxLayout;
        createBlank = new QPushButton(tr("Create Blank"), creative);
        createBlank->setObjectName(QStringLiteral("studio.creativeEmptyState.createBlank"));
        cancel = new QPushButton(tr("Cancel"), creative);
        cancel->setObjectName(QStringLiteral("studio.creativeEmptyState.cancel"));
        buttons->addStretch();
        buttons->addWidget(cancel);
        buttons->addWidget(createBlank);
        buttons->addStretch();
        creativeLayout->addLayout(buttons);
        creativeLayout->addStretch();
        connect(createBlank, &QPushButton::clicked, &studio, [&studio] {
            if (studio.m_pendingCreative)
                studio.createCreativeArtboards(*studio.m_pendingCreative);
        });
        connect(cancel, &QPushButton::clicked, &studio, [&studio] { studio.cancelCreativeEmptyState(); });

        loading->setObjectName(QStringLiteral("studio.loadingOverlay"));
        loading->setAttribute(Qt::WA_StyledBackground);
        loading->setStyleSheet(QStringLiteral("#studio\\.loadingOverlay { background: rgba(0,0,0,77); }"));
        auto *card = new QWidget(loading);
        card->setObjectName(QStringLiteral("studio.loadingOverlay.card"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(
            QStringLiteral("#studio\\.loadingOverlay\\.card { background: rgba(0,0,0,204); border-radius: "
                           "12px; } QLabel { color: white; }"));
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(24, 24, 24, 24);
        cardLayout->setSpacing(16);
        loadingStatus = new QLabel(card);
        loadingStatus->setObjectName(QStringLiteral("studio.loadingOverlay.status"));
        loadingStatus->setAlignment(Qt::AlignCenter);
        progress = new QProgressBar(card);
        progress->setRange(0, 1000);
        progress->setTextVisible(false);
        progress->setFixedWidth(200);
        percent = new QLabel(card);
        percent->setObjectName(QStringLiteral("studio.loadingOverlay.percent"));
        percent->setAlignment(Qt::AlignCenter);
        cardLayout->addWidget(loadingStatus);
        cardLayout->addWidget(progress, 0, Qt::AlignCenter);
        cardLayout->addWidget(percent);
        auto *overlayLayout = new QVBoxLayout(loading);
        overlayLayout->addStretch();
        overlayLayout->addWidget(card, 0, Qt::AlignCenter);
        overlayLayout->addStretch();
        toast->hide();
    }

    void update(const VXStudioView &studio)
    {
        const auto &vm = *studio.m_viewModel;
        QStringList names;
        for (const auto &artboard : vm.artboards()) {
            if (artboard && !artboard->variation())
                names.append(artboard->name());
        }
        canvas->setDetail(names.isEmpty() ? tr("No artboards yet") : names.join(QLatin1Char('\n')));
        const bool canvasMode = !studio.m_showingMetadata && !studio.m_pendingCreative;
        // Outside canvas mode the canvas stays, hidden from hits and from accessibility.
        canvas->setEnabled(canvasMode);
        canvas->setAttribute(Qt::WA_TransparentForMouseEvents, !canvasMode);
        canvas->setVisible(canvasMode);
        metadata->setVisible(studio.m_showingMetadata);
        creative->setVisible(!studio.m_showingMetadata && studio.m_pendingCreative.has_value());
        if (studio.m_pendingCreative)
            creativeTitle->setText(tr("New %1").arg(*studio.m_pendingCreative));
        const bool showLoading = studio.presentationState().showsLoadingOverlay();
        loading->setVisible(showLoading);
        if (showLoading) {
            loadingStatus->setText(vm.loadingStatus());
            progress->setValue(int(vm.loadingProgress() * 1000));
            // Truncated: 0.999 reads 99%.
            percent->setText(QString::number(int(vm.loadingProgress() * 100)) + QLatin1Char('%'));
            loading->raise();
        }
        const auto &active = studio.activeToast();
        toast->setVisible(active.has_value());
        if (active) {
            toast->setPayload(*active);
            toast->raise();
        }
        layoutLayers();
    }

    void layoutLayers()
    {
        for (QWidget *layer : { static_cast<QWidget *>(canvas), static_cast<QWidget *>(metadata), creative, loading })
            layer->setGeometry(rect());
        const QSize size = toast->sizeHint();
        toast->setGeometry(width() - 12 - size.width(), height() - 56 - size.height(), size.width(), size.height());
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        layoutLayers();
    }

    StudioPlaceholder *canvas;
    StudioPlaceholder *metadata;
    QWidget *creative;
    QLabel *creativeTitle = nullptr;
    QPushButton *createBlank = nullptr;
    QPushButton *cancel = nullptr;
    QWidget *loading;
    QLabel *loadingStatus = nullptr;
    QProgressBar *progress = nullptr;
    QLabel *percent = nullptr;
    StudioToastView *toast;
};

// The framed workspace: the canvas column on a card with rounded top corners, inset into
// the chrome by 8 points at the top and towards a hidden side column. Classic: the
// column as it is.
class VXStudioView::WorkspaceSurface : public QWidget
{
public:
    WorkspaceSurface(bool framed, QWidget *content, QWidget *parent)
        : QWidget(parent)
        , m_framed(framed)
        , m_layout(new QVBoxLayout(this))
    {
        setObjectName(QStringLiteral("studio.workspaceSurface"));
        m_layout->addWidget(content);
        setColumns(true, true);
    }

    void setColumns(bool navigatorVisible, bool inspectorVisible)
    {
        m_layout->setContentsMargins(
            StudioColumnLayout::workspaceSurfaceInsets(m_framed, navigatorVisible, inspectorVisible));
        update();
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!m_framed)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto scheme = schemeOf(*this);
        painter.fillRect(rect(), StudioChrome::chromeBackgroundFill(scheme, true).value_or(QColor()));
        const QRectF card = QRectF(rect()).marginsRemoved(m_layout->contentsMargins());
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        // Rounded at the top only: the card runs to the bottom edge.
        path.addRoundedRect(card, 20, 20);
        path.addRect(card.adjusted(0, 20, 0, 0));
        path = path.simplified();
        painter.fillPath(path, StudioChrome::surfaceColor(scheme, true));
        painter.setPen(QPen(StudioChrome::workspaceBorderColor(scheme, false), 1));
        painter.drawPath(path);
    }

private:
    bool m_framed;
    QVBoxLayout *m_layout;
};

bool VXStudioView::usesFramedWorkspace()
{
    return AppConstants::framedWorkspaceEnabled();
}

VXStudioView::VXStudioView(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<RenderEngineAPI> engine,
    Environment environment, QWidget *parent)
    : QMainWindow(parent)
    , m_viewModel(std::move(viewModel))
    , m_engine(std::move(engine))
    , m_environment(std::move(environment))
{
    if (!m_environment.scheduler)
        m_environment.scheduler = Scheduler::mainThread();
    m_framed = m_environment.framedWorkspace.value_or(usesFramedWorkspace());
    m_toasts = std::make_unique<StudioToastController>(m_environment.scheduler);
    m_translationSummary = std::make_unique<TranslationToastSummarizer>(m_environment.scheduler);
    m_toasts->setOnChange([this] { refreshToast(); });

    setObjectName(QStringLiteral("studio"));
    // Embedded in the document window, not a window of its own.
    setWindowFlags(Qt::Widget);

    buildToolbar();
    m_canvasColumn = new CanvasColumn(*this);
    m_surface = new WorkspaceSurface(m_framed, m_canvasColumn, this);
    m_columns = new QSplitter(Qt::Horizontal, this);
    m_columns->setObjectName(QStringLiteral("studio.columns"));
    m_columns->setChildrenCollapsible(false);
    m_columns->addWidget(buildNavigatorColumn());
    m_columns->addWidget(m_surface);
    m_columns->addWidget(buildInspectorColumn());
    m_columns->setStretchFactor(0, 0);
    m_columns->setStretchFactor(1, 1);
    m_columns->setStretchFactor(2, 0);
    m_columns->setHandleWidth(m_framed ? 0 : 1);
    setCentralWidget(m_columns);
    buildPanels();

    m_inspectorColumn->setVisible(isInspectorVisible());
    m_columns->setSizes({ StudioColumnLayout::navigatorIdealWidth, 1, int(m_inspectorWidth) });
    observeViewModel();
    refresh();
}

VXStudioView::~VXStudioView()
{
    handleDisappear();
}

void VXStudioView::buildToolbar()
{
    auto *toolbar = addToolBar(tr("Studio"));
    toolbar->setObjectName(QStringLiteral("studio.toolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);

    m_whatsNewAction = toolbar->addAction(tr("What's New"));
    m_whatsNewAction->setObjectName(QStringLiteral("studio.whatsNewButton"));
    m_whatsNewAction->setToolTip(tr("See what's new in Glimmet"));
    connect(m_whatsNewAction, &QAction::triggered, this, &VXStudioView::openWhatsNew);

    m_previewAction = toolbar->addAction(tr("Preview"));
    m_previewAction->setObjectName(QStringLiteral("studio.previewButton"));
    m_previewAction->setToolTip(tr("Preview screenshots in virtual devices"));
    connect(m_previewAction, &QAction::triggered, this, &VXStudioView::showPreview);

    auto *exportMenu = new QMenu(tr("Export"), this);
    exportMenu->setObjectName(QStringLiteral("studio.exportMenu"));
    m_saveImagesAction = exportMenu->addAction(tr("Save Images\u2026"));
    m_saveImagesAction->setObjectName(QStringLiteral("studio.saveImages"));
    // Shown in the menu; the menu bar's "Save Images…" owns the keys, so they are not claimed twice.
    m_saveImagesAction->setShortcut(keyboardShortcut(VXShortcutCatalog::saveImages));
    m_saveImagesAction->setShortcutContext(Qt::WidgetShortcut);
    connect(m_saveImagesAction, &QAction::triggered, this, &VXStudioView::saveImages);
    m_uploadAction = exportMenu->addAction(tr("Upload to App Store Connect\u2026"));
    m_uploadAction->setObjectName(QStringLiteral("studio.uploadToAppStoreConnect"));
    connect(m_uploadAction, &QAction::triggered, this, &VXStudioView::uploadToAppStoreConnect);
    auto *exportButton = new QToolButton(toolbar);
    exportButton->setObjectName(QStringLiteral("studio.exportButton"));
    exportButton->setText(tr("Export"));
    exportButton->setToolTip(tr("Save images or upload to App Store Connect"));
    exportButton->setMenu(exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(exportButton);

    m_inspectorAction = toolbar->addAction(tr("Inspector"));
    m_inspectorAction->setObjectName(QStringLiteral("studio.toggleInspectorButton"));
    m_inspectorAction->setShortcut(keyboardShortcut(VXShortcutCatalog::toggleInspector));
    m_inspectorAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_inspectorAction, &QAction::triggered, this, &VXStudioView::toggleInspector);
}

QWidget *VXStudioView::buildNavigatorColumn()
{
    m_navigatorColumn = new QWidget(this);
    m_navigatorColumn->setObjectName(QStringLiteral("studio.navigatorColumn"));
    m_navigatorColumn->setMinimumWidth(StudioColumnLayout::navigatorMinimumWidth);
    m_navigatorColumn->setMaximumWidth(StudioColumnLayout::navigatorMaximumWidth);
    m_navigatorColumn->setAutoFillBackground(true);
    if (!m_framed && !isDark(*this)) {
        QPalette palette = m_navigatorColumn->palette();
        palette.setColor(QPalette::Window, StudioChrome::lightChromeColor());
        m_navigatorColumn->setPalette(palette);
    }

    auto *localizations = new QWidget(m_navigatorColumn);
    localizations->setObjectName(QStringLiteral("studio.localizationsPane"));
    localizations->setMinimumHeight(StudioColumnLayout::localizationsPaneMinimumHeight);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(tr("Localizations"), localizations);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    auto *info = new QLabel(QStringLiteral("\u24D8"), localizations);
    info->setObjectName(QStringLiteral("studio.localizationsInfo"));
    info->setAccessibleName(tr("What are Localizations?"));
    info->setToolTip(tr("Localizations are additional languages that adopt your source design. Design once in your "
                        "source language, then add additional localizations. Glimmet handles the rest for you."));
    m_addLocalizationButton = new QToolButton(localizations);
    m_addLocalizationButton->setObjectName(QStringLiteral("studio.addLocalizationButton"));
    m_addLocalizationButton->setText(QStringLiteral("+"));
    m_addLocalizationButton->setFixedSize(28, 28);
    connect(m_addLocalizationButton, &QToolButton::clicked, this, &VXStudioView::toggleLocalizationPanel);
    header->addWidget(title);
    header->addWidget(info);
    header->addStretch();
    header->addWidget(m_addLocalizationButton);
    auto *localizationsLayout = new QVBoxLayout(localizations);
    localizationsLayout->setContentsMargins(8, 8, 8, 0);
    localizationsLayout->addLayout(header);
    localizationsLayout->addWidget(
        new StudioPlaceholder(QStringLiteral("studio.languageList"), tr("Languages"), localizations), 1);

    auto *navigator = new QWidget(m_navigatorColumn);
    navigator->setObjectName(QStringLiteral("studio.navigatorPane"));
    navigator->setMinimumHeight(StudioColumnLayout::navigatorPaneMinimumHeight);
    auto *navigatorLayout = new QVBoxLayout(navigator);
    navigatorLayout->setContentsMargins(0, 0, 0, 16);
    navigatorLayout->addWidget(
        new StudioPlaceholder(QStringLiteral("studio.frameNavigator"), tr("Artboards"), navigator), 1);
    m_addArtboardButton = new QToolButton(navigator);
    m_addArtboardButton->setObjectName(QStringLiteral("studio.addArtboardButton"));
    m_addArtboardButton->setText(tr("Add Artboard"));
    m_addArtboardButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_addArtboardButton->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *resize = new QAction(tr("Update iPhone Screenshots for the App Store\u2026"), m_addArtboardButton);
    resize->setObjectName(QStringLiteral("studio.resizePromptMenuItem"));
    // No resize plan is offered until the screenshot resizer exists.
    resize->setEnabled(false);
    m_addArtboardButton->addAction(resize);
    connect(m_addArtboardButton, &QToolButton::clicked, this, &VXStudioView::toggleArtboardChooser);
    navigatorLayout->addWidget(m_addArtboardButton, 0, Qt::AlignHCenter);

    m_sidebarSplit = new QSplitter(Qt::Vertical, m_navigatorColumn);
    m_sidebarSplit->setObjectName(QStringLiteral("studio.sidebarSplit"));
    m_sidebarSplit->setChildrenCollapsible(false);
    m_sidebarSplit->addWidget(localizations);
    m_sidebarSplit->addWidget(navigator);
    m_sidebarSplit->setStretchFactor(1, 1);
    // One divider position for every studio window, kept across launches.
    const QByteArray saved = UserDefaults::standard().dataValue(sidebarSplitKey);
    if (saved.isEmpty() || !m_sidebarSplit->restoreState(saved)) {
        const int ideal = StudioColumnLayout::localizationsPaneIdealHeight(sidebarHeightHint);
        m_sidebarSplit->setSizes({ ideal, sidebarHeightHint - ideal });
    }
    connect(m_sidebarSplit, &QSplitter::splitterMoved, this,
        [this] { UserDefaults::standard().setValue(sidebarSplitKey, m_sidebarSplit->saveState()); });

    auto *layout = new QVBoxLayout(m_navigatorColumn);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sidebarSplit);
    return m_navigatorColumn;
}

QWidget *VXStudioView::buildInspectorColumn()
{
    m_inspectorColumn = new QWidget(this);
    m_inspectorColumn->setObjectName(QStringLiteral("studio.inspectorColumn"));
    m_inspectorColumn->setMinimumWidth(StudioColumnLayout::inspectorMinimumWidth);
    m_inspectorColumn->setMaximumWidth(StudioColumnLayout::inspectorMaximumWidth);
    m_inspectorColumn->setAutoFillBackground(true);
    if (!m_framed && !isDark(*this)) {
        QPalette palette = m_inspectorColumn->palette();
        palette.setColor(QPalette::Window, StudioChrome::lightChromeColor());
        m_inspectorColumn->setPalette(palette);
    }
    m_inspectorContent = new QStackedWidget(m_inspectorColumn);
    m_inspectorContent->addWidget(
        new StudioPlaceholder(QStringLiteral("studio.projectSettings"), tr("Project Settings"), m_inspectorContent));
    m_inspectorContent->addWidget(
        new StudioPlaceholder(QStringLiteral("studio.inspectorPane"), tr("Inspector"), m_inspectorContent));
    auto *layout = new QVBoxLayout(m_inspectorColumn);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_inspectorContent);
    m_inspectorColumn->installEventFilter(this);
    return m_inspectorColumn;
}

void VXStudioView::buildPanels()
{
    auto *chooser = new QWidget;
    auto *chooserLayout = new QVBoxLayout(chooser);
    chooserLayout->addWidget(
        new StudioPlaceholder(QStringLiteral("studio.artboardChooserContent"), tr("Artboard Chooser"), chooser));
    auto *closeChooser = new QPushButton(tr("Close"), chooser);
    closeChooser->setObjectName(QStringLiteral("studio.artboardChooser.close"));
    connect(closeChooser, &QPushButton::clicked, this, &VXStudioView::closeArtboardChooser);
    chooserLayout->addWidget(closeChooser);
    m_artboardChooser = new StudioAnchoredPanel(
        QStringLiteral("studio.artboardChooser"), m_artboardChooserAnchor, 400, [this] { closeArtboardChooser(); },
        chooser, this);

    auto *languages = new QWidget;
    auto *languagesLayout = new QVBoxLayout(languages);
    languagesLayout->addWidget(
        new StudioPlaceholder(QStringLiteral("studio.languageAddSheet"), tr("Add Localization"), languages));
    auto *closeLanguages = new QPushButton(tr("Close"), languages);
    closeLanguages->setObjectName(QStringLiteral("studio.localizationPanel.close"));
    connect(closeLanguages, &QPushButton::clicked, this, &VXStudioView::closeLocalizationPanel);
    languagesLayout->addWidget(closeLanguages);
    m_localizationPanel = new StudioAnchoredPanel(
        QStringLiteral("studio.localizationPanel"), m_localizationPanelAnchor, 440,
        [this] { closeLocalizationPanel(); }, languages, this);
}

void VXStudioView::observeViewModel()
{
    auto &registrar = m_viewModel->registrar();
    const QPointer<VXStudioView> self(this);
    m_observations.push_back(
        registrar.observe({ "isLoading", "showRenderPhaseOverlay", "loadingProgress", "loadingStatus", "artboards" },
            [self](ObservationKey, ObservationRegistrar::Phase phase) {
                if (self && phase == ObservationRegistrar::Phase::DidSet)
                    self->refresh();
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
    m_observations.push_back(
        registrar.observe({ "criticalAlert" }, [self](ObservationKey, ObservationRegistrar::Phase phase) {
            // After the producer's own work: the alert is shown on the next turn.
            if (self && phase == ObservationRegistrar::Phase::DidSet)
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->presentCriticalAlert();
                });
        }));
    auto &center = NotificationCenter::defaultCenter();
    m_observations.push_back(center.addQueuedObserver(
        StudioToastRequest::notificationName(), nullptr, m_environment.scheduler, [self](const Notification &note) {
            if (self)
                self->m_toasts->showToast(note);
        }));
    m_observations.push_back(center.addQueuedObserver(QStringLiteral("GMTranslationArtboardJobSucceeded"), nullptr,
        m_environment.scheduler, [self](const Notification &note) {
            if (self)
                self->m_translationSummary->gatherTranslationSuccess(note.userInfo);
        }));
    m_observations.push_back(ArtboardDidRender::observe(nullptr, [self](const ArtboardDidRender &render) {
        if (self)
            self->handleArtboardDidRender(render.artboardID);
    }));
}

void VXStudioView::setUndoCoordinator(
    std::shared_ptr<UndoCoordinating> coordinator, std::function<void(QWidget *window)> bindToWindowUndoManager)
{
    m_undoCoordinator = std::move(coordinator);
    m_bindUndo = std::move(bindToWindowUndoManager);
    m_viewModel->setUndoCoordinator(m_undoCoordinator);
    if (m_appeared)
        bindUndoCoordinatorToWindow();
}

StudioPresentationState VXStudioView::presentationState() const
{
    StudioPresentationState state;
    state.isLoading = m_viewModel->isLoading();
    state.showRenderPhaseOverlay = m_viewModel->showRenderPhaseOverlay();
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
    m_navigatorVisible = visible;
    // Showing or hiding the sidebar closes both panels.
    closeArtboardChooser();
    closeLocalizationPanel();
    refresh();
}

bool VXStudioView::isInspectorVisible() const
{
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
    const QWidget *host = window();
    const auto dialogs = host->findChildren<QDialog *>();
    return std::any_of(dialogs.begin(), dialogs.end(),
        [](const QDialog *dialog) { return dialog->isVisible() && dialog->windowModality() != Qt::NonModal; });
}

StudioCommands::Focus VXStudioView::focus()
{
    StudioCommands::Focus focus;
    if (presentationState().publishesDocument()) {
        focus.viewModel = m_viewModel;
        focus.undo = m_undoCoordinator;
    }
    focus.presentation = presentationActions();
    return focus;
}

StudioPresentationActions VXStudioView::presentationActions()
{
    StudioPresentationActions actions;
    const auto state = presentationState();
    if (!state.isReadyForPresentation())
        return actions;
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
    presentSheet(QStringLiteral("studio.previewSheet"), tr("Preview"), [this] { m_showingPreview = false; });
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
    if (destination == m_exportDestination)
        return;
    m_exportDestination = destination;
    if (destination) {
        const QString title
            = *destination == ExportDestination::images ? tr("Save Images") : tr("Upload to App Store Connect");
        presentSheet(QStringLiteral("studio.exportSheet"), title, [this] { m_exportDestination.reset(); });
    }
    refresh();
}

void VXStudioView::presentSheet(const QString &objectName, const QString &title, std::function<void()> onClose)
{
    // The sheet's own content comes with the export and preview sheets; this holds its place.
    auto *sheet = new QDialog(this);
    sheet->setObjectName(objectName);
    sheet->setWindowTitle(title);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(sheet);
    layout->addWidget(new StudioPlaceholder(objectName + QStringLiteral(".content"), title, sheet));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, sheet);
    connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    layout->addWidget(buttons);
    const QPointer<VXStudioView> self(this);
    connect(sheet, &QDialog::finished, this, [self, onClose = std::move(onClose)] {
        if (!self)
            return;
        onClose();
        self->refresh();
    });
    m_sheet = sheet;
    refresh();
    sheet->open();
}

void VXStudioView::openArtboardChooser()
{
    if (!isReadyForPresentation() || m_addingArtboard || hasAttachedSheet())
        return;
    m_showingMetadata = false;
    m_pendingCreative.reset();
    rememberFirstResponder(m_artboardChooserAnchor);
    m_showingArtboardChooser = true;
    refresh();
}

void VXStudioView::closeArtboardChooser()
{
    if (!m_showingArtboardChooser)
        return;
    m_showingArtboardChooser = false;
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
    if (m_showingLocalizationPanel) {
        closeLocalizationPanel();
        return;
    }
    if (!isReadyForPresentation() || hasAttachedSheet())
        return;
    rememberFirstResponder(m_localizationPanelAnchor);
    m_showingLocalizationPanel = true;
    refresh();
}

void VXStudioView::closeLocalizationPanel()
{
    if (!m_showingLocalizationPanel)
        return;
    m_showingLocalizationPanel = false;
    refresh();
    restoreFirstResponder(m_localizationPanelAnchor);
}

void VXStudioView::rememberFirstResponder(StudioPanelAnchor &anchor)
{
    anchor.previousResponder = window()->focusWidget();
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
}

void VXStudioView::restoreFirstResponder(StudioPanelAnchor &anchor)
{
    const QPointer<QWidget> responder = std::exchange(anchor.previousResponder, nullptr);
    const QPointer<VXStudioView> self(this);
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
    SelectionOperations(*m_viewModel).setSelection({});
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
    m_pendingCreative = purpose;
    m_showingMetadata = false;
    refresh();
}

void VXStudioView::createCreativeArtboards(const QString &purpose)
{
    if (m_undoCoordinator)
        m_undoCoordinator->addArtboard(std::nullopt, purpose, std::nullopt);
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

void VXStudioView::addArtboard(const QUuid &toGroupOf, bool)
{
    const auto reference = m_viewModel->artboard(toGroupOf);
    if (!reference || m_addingArtboard)
        return;
    m_addingArtboard = true;
    refresh();
    // The coordinator places the new artboard beside its reference, in the same group,
    // and flies the camera to it.
    const auto added = m_undoCoordinator
        ? m_undoCoordinator->addArtboard(reference->sizePresetID(), reference->assetPurpose(), toGroupOf)
        : nullptr;
    if (!added) {
        m_addingArtboard = false;
        refresh();
    }
}

void VXStudioView::addPresetFromChooser(const QString &presetID)
{
    if (!m_showingArtboardChooser)
        return;
    closeArtboardChooser();
    m_delayedAdd = m_environment.scheduler->schedule(Clock::fromSeconds(0.22), [this, presetID] {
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

void VXStudioView::handleArtboardDidRender(const QUuid &artboardID)
{
    // Any rendered board ends an add, of this document or another.
    if (m_addingArtboard) {
        m_addingArtboard = false;
        refresh();
    }
    if (!artboardID.isNull())
        LoadingOperations(*m_viewModel).markInitialRenderComplete(artboardID);
}

void VXStudioView::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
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
        if (event->type() == QEvent::WindowActivate)
            handleWindowActivated();
        else if (event->type() == QEvent::WindowDeactivate)
            handleWindowResignedMain();
    }
    return QMainWindow::eventFilter(watched, event);
}

void VXStudioView::handleAppear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    m_disappeared = false;
    if (m_engine)
        m_engine->restartIfShutDown();
    diagnostic("[VXStudioView] Setting up CaptureWidget integration...");
    auto &service = CanvasViewModelService::shared();
    service.registerViewModel(m_viewModel);
    service.activate(m_viewModel);
    if (m_environment.languageManager)
        m_viewModel->setLanguageManager(m_environment.languageManager);
    bindUndoCoordinatorToWindow();
    if (m_engine)
        m_engine->markAllBoardsDirty();
    refresh();
}

void VXStudioView::handleDisappear()
{
    if (!m_appeared || m_disappeared)
        return;
    m_disappeared = true;
    diagnostic("[VXStudioView] Cleaning up CaptureWidget integration...");
    auto &service = CanvasViewModelService::shared();
    service.unregisterViewModel(*m_viewModel);
    if (service.activeViewModel() == m_viewModel)
        service.clearActive();
    m_toasts->cancelPendingDismissal();
    m_translationSummary->cancelPendingFlush();
    m_delayedAdd.cancel();
    m_inspectorWidthSettle.cancel();
}

void VXStudioView::handleWindowActivated()
{
    if (m_disappeared)
        return;
    CanvasViewModelService::shared().activate(m_viewModel);
    bindUndoCoordinatorToWindow();
}

void VXStudioView::handleWindowResignedMain()
{
    auto &service = CanvasViewModelService::shared();
    if (m_disappeared || service.activeViewModel() != m_viewModel)
        return;
    service.handleWindowResignedKey(QGuiApplication::applicationState() == Qt::ApplicationActive);
}

void VXStudioView::bindUndoCoordinatorToWindow()
{
    if (m_bindUndo)
        m_bindUndo(window());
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
    popover->adjustSize();
    popover->move(mapToGlobal(QPoint(width() - popover->width() - 12, 40)));
    popover->show();
    AppAnalytics::capture(QStringLiteral("announcement_viewed"), { { QStringLiteral("id"), announcement->id } });
}

void VXStudioView::dismissAnnouncement()
{
    const auto announcement = FeatureAnnouncement::current();
    if (auto *popover = findChild<WhatsNewPopover *>(QStringLiteral("studio.whatsNewPopover")))
        popover->close();
    if (!announcement)
        return;
    UserPreferences::shared().setDismissedAnnouncementID(announcement->id);
    AppAnalytics::capture(QStringLiteral("announcement_dismissed"), { { QStringLiteral("id"), announcement->id } });
    refresh();
}

void VXStudioView::presentCriticalAlert()
{
    const auto &alert = m_viewModel->criticalAlert();
    if (!alert) {
        if (m_alertBox)
            m_alertBox->close();
        return;
    }
    if (m_alertBox && m_alertID == alert->id)
        return;
    // A newer alert replaces the one on screen; the older one is simply gone.
    if (m_alertBox) {
        m_alertBox->disconnect(this);
        m_alertBox->close();
    }
    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("studio.alert"));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    const QString title = alert->title ? alert->title().value_or(QString()) : QString();
    const QString message = alert->message ? alert->message().value_or(QString()) : QString();
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    std::vector<std::pair<QAbstractButton *, std::function<void()>>> handlers;
    if (alert->actions) {
        const auto add = [box, &handlers](const VXUserAlertActions::Action &action) {
            using Role = VXUserAlertActions::Action::Role;
            const auto role = action.role == Role::destructive ? QMessageBox::DestructiveRole
                : action.role == Role::cancel                  ? QMessageBox::RejectRole
                                                               : QMessageBox::AcceptRole;
            handlers.emplace_back(box->addButton(action.title, role), action.handler);
        };
        add(alert->actions->primary);
        add(alert->actions->secondary);
        if (alert->actions->cancel)
            add(*alert->actions->cancel);
    } else {
        box->addButton(QMessageBox::Ok);
    }
    const QUuid id = alert->id;
    m_alertID = id;
    m_alertBox = box;
    const QPointer<VXStudioView> self(this);
    connect(box, &QMessageBox::finished, this, [self, box, id, handlers] {
        if (!self)
            return;
        for (const auto &[button, handler] : handlers) {
            if (box->clickedButton() == button && handler)
                handler();
        }
        // Answered: the alert is done, unless a newer one has taken its place meanwhile.
        const auto &current = self->m_viewModel->criticalAlert();
        if (current && current->id == id)
            self->m_viewModel->setCriticalAlert(std::nullopt);
    });
    box->open();
}

void VXStudioView::refreshToast()
{
    m_canvasColumn->update(*this);
    refresh();
}

void VXStudioView::refresh()
{
    const auto state = presentationState();
    const bool inspectorVisible = isInspectorVisible();
    m_navigatorColumn->setVisible(m_navigatorVisible);
    m_inspectorColumn->setVisible(inspectorVisible);
    m_surface->setColumns(m_navigatorVisible, inspectorVisible);
    m_canvasColumn->update(*this);
    // The project settings show in the metadata and creative modes and without a selection.
    const bool showsInspectorPane = !m_showingMetadata && !m_pendingCreative && !m_viewModel->selection().isEmpty();
    m_inspectorContent->setCurrentIndex(showsInspectorPane ? 1 : 0);

    m_previewAction->setEnabled(state.canPreviewOrSave());
    m_saveImagesAction->setEnabled(state.canPreviewOrSave());
    m_uploadAction->setEnabled(state.canUpload());
    m_inspectorAction->setToolTip(StudioPresentationState::inspectorToggleTip(inspectorVisible));
    m_inspectorAction->setText(StudioPresentationState::inspectorToggleAccessibleName(inspectorVisible));
    m_whatsNewAction->setVisible(WhatsNewPopover::isOffered(
        FeatureAnnouncement::current(), UserPreferences::shared().dismissedAnnouncementID()));
    m_addArtboardButton->setEnabled(!state.showsLoadingOverlay());
    m_addArtboardButton->setText(m_showingArtboardChooser ? tr("Close") : tr("Add Artboard"));
    m_addLocalizationButton->setText(m_showingLocalizationPanel ? QStringLiteral("\u00D7") : QStringLiteral("+"));
    m_addLocalizationButton->setAccessibleName(m_showingLocalizationPanel ? tr("Close") : tr("Add Localization"));
    m_addLocalizationButton->setToolTip(
        m_showingLocalizationPanel ? QString() : tr("Add a new translation for all artboards"));

    // The anchors follow their controls.
    const auto frameOf = [this](const QWidget *control) -> std::optional<QRectF> {
        if (!control->isVisible())
            return std::nullopt;
        return QRectF(QRect(control->mapTo(window(), QPoint(0, 0)), control->size()));
    };
    m_artboardChooserAnchor.frame = frameOf(m_addArtboardButton);
    m_localizationPanelAnchor.frame = frameOf(m_addLocalizationButton);
    m_artboardChooser->setDark(isDark(*this));
    m_localizationPanel->setDark(isDark(*this));
    m_artboardChooser->setVisible(m_showingArtboardChooser);
    // The chooser is disabled while an add is in flight.
    m_artboardChooser->setEnabled(!m_addingArtboard);
    m_localizationPanel->setVisible(m_showingLocalizationPanel);
}
