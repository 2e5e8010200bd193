#pragma once

#include "app/studio/StudioCommands.h"
#include "app/studio/StudioPanelAnchor.h"
#include "app/studio/StudioPresentationState.h"
#include "app/studio/StudioToastPayload.h"
#include "model/templates/IPhoneScreenshotResize.h"
#include "platform/Cancellable.h"
#include "platform/CoalescedCall.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QSizeF>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class AppStoreMetadataStoring;
class AppTranslationSettings;
class LanguageAddSheet;
class LanguageLayerList;
class LanguageLayerManager;
class LanguagePackStatuses;
class OnDeviceTranslation;
class VXMetadataInfoView;
class QAction;
class QMessageBox;
class QSplitter;
class QStackedWidget;
class QToolButton;
class RenderEngineAPI;
class Scheduler;
class StudioAlertPresenter;
class StudioAnchoredPanel;
class VXArtboardChooser;
class VXCanvasExperimental;
class VXFrameNavigator;
class StudioCanvasColumn;
class StudioNavigatorColumn;
class StudioPlaceholder;
class StudioToastController;
class StudioWorkspaceSurface;
class TranslationToastSummarizer;
class StudioSelectionPane;
class StudioSidebarAddButton;
class UndoCoordinator;
class VXCanvasViewModel;
struct Notification;
class WhatsNewBounce;

// The studio window of one open document: the navigator, canvas and inspector columns
// in a split, the toolbar, the toasts, the user alerts, the sheets and the two anchored
// panels. It owns the window-level state; the document window places it in its centre.
// Views that later parts of the application supply sit in labelled placeholders.
class VXStudioView : public QMainWindow
{
    Q_OBJECT

public:
    enum class ExportDestination { images, appStoreConnect };

    struct Environment {
        // Every timer of the window (toasts, summaries, width settling, delayed adds).
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<LanguageLayerManager> languageManager;
        // The framed workspace; the process-wide choice when absent.
        std::optional<bool> framedWorkspace;
        // The document was read from a file: its window offers the iPhone resize once.
        bool openedFromFile = false;
        // The metadata mode's pane; a labelled placeholder when unset.
        std::function<QWidget *(QWidget *parent)> makeMetadataEditor;
        // The document's App Store texts, which adding and deleting languages edit.
        std::shared_ptr<AppStoreMetadataStoring> metadata;
        // Cloud models and the default engine; none configured when absent.
        std::shared_ptr<AppTranslationSettings> translationSettings;
        // The on-device translator and its pack statuses; Linux has none.
        std::shared_ptr<OnDeviceTranslation> onDeviceTranslation;
        std::shared_ptr<LanguagePackStatuses> packStatuses;
    };

    VXStudioView(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<RenderEngineAPI> engine,
        Environment environment, QWidget *parent = nullptr);
    ~VXStudioView() override;

    // Framed unless the program was started with "--classic-workspace"; decided once.
    [[nodiscard]] static bool usesFramedWorkspace();
    static inline const QString inspectorVisibleKey = QStringLiteral("inspector.isVisible");
    // The fixed toolbar spacer between the Preview, Export and Inspector items.
    static constexpr int toolbarFixedSpace = 8;
    static inline const QString sidebarSplitKey = QStringLiteral("UserPreferences.localizationsSplitView");

    // The window's undo front end, made by the application for this window, and the step
    // that binds it to the window's undo manager whenever the window becomes active.
    void setUndoCoordinator(std::shared_ptr<UndoCoordinator> coordinator,
        std::function<void(QWidget *window)> bindToWindowUndoManager = {});
    [[nodiscard]] const std::shared_ptr<UndoCoordinator> &undoCoordinator() const { return m_undoCoordinator; }
    [[nodiscard]] const std::shared_ptr<VXCanvasViewModel> &viewModel() const { return m_viewModel; }
    [[nodiscard]] VXCanvasExperimental *canvas() const { return m_canvas; }
    [[nodiscard]] bool isFramedWorkspace() const { return m_framed; }

    // --- State ---
    [[nodiscard]] StudioPresentationState presentationState() const;
    [[nodiscard]] bool isReadyForPresentation() const { return presentationState().isReadyForPresentation(); }
    void setNavigatorVisible(bool visible);
    [[nodiscard]] bool isInspectorVisible() const;
    void toggleInspector();
    [[nodiscard]] double inspectorWidth() const { return m_inspectorWidth; }
    // The inspector column was dragged to `width`; adopted once reports settle.
    void inspectorWidthChanged(double width);
    [[nodiscard]] bool isShowingMetadata() const { return m_showingMetadata; }
    [[nodiscard]] const std::optional<QString> &pendingCreative() const { return m_pendingCreative; }
    [[nodiscard]] bool isAddingArtboard() const { return m_addingArtboard; }
    [[nodiscard]] bool isShowingPreview() const { return m_showingPreview; }
    [[nodiscard]] bool isShowingArtboardChooser() const { return m_showingArtboardChooser; }
    // The plan the resize prompt shows while it is up.
    [[nodiscard]] const std::optional<IPhoneScreenshotResize::Plan> &resizePlan() const { return m_resizePlan; }
    // The size the preview sheet is laid out for.
    [[nodiscard]] QSizeF previewPresentationSize() const { return m_previewPresentationSize; }
    [[nodiscard]] bool isShowingLocalizationPanel() const { return m_showingLocalizationPanel; }
    [[nodiscard]] const std::optional<StudioToastPayload> &activeToast() const;
    // The What's New symbol's bounce, started when the button first comes on screen.
    [[nodiscard]] const WhatsNewBounce &whatsNewBounce() const { return *m_whatsNewBounce; }
    // A window-modal dialog is open on the hosting window.
    [[nodiscard]] bool hasAttachedSheet() const;

    // What the menus act on: no view model or undo coordinator while a panel is up.
    [[nodiscard]] StudioCommands::Focus focus();
    [[nodiscard]] StudioPresentationActions presentationActions();

    // --- Actions ---
    void showPreview();
    void saveImages();
    void uploadToAppStoreConnect();
    void setExportDestination(std::optional<ExportDestination> destination);
    void openArtboardChooser();
    void closeArtboardChooser();
    void toggleArtboardChooser();
    void toggleLocalizationPanel();
    // The sheet shown in the localization panel while it is open; a new one each opening.
    [[nodiscard]] LanguageAddSheet *languageAddSheet() const;
    void closeLocalizationPanel();
    void showMetadataEditor();
    void showScreenshots();
    void beginCreativeAsset(const QString &purpose);
    void createCreativeArtboards(const QString &purpose);
    void cancelCreativeEmptyState();
    // The navigator's add to the group of `artboardID`, with the camera flying to it.
    void handleNavigatorAddArtboard(const QUuid &artboardID);
    void addArtboard(const QUuid &toGroupOf, bool focusCamera);
    // The chooser's pick: the chooser closes and the artboard is added 0.22 s later.
    void addPresetFromChooser(const QString &presetID);
    // The same for a custom pixel size.
    void addCustomFromChooser(QSize pixelSize);
    [[nodiscard]] VXFrameNavigator *frameNavigator() const { return m_frameNavigator; }
    void handleArtboardDidRender(const QUuid &artboardID);
    // Offers the iPhone resize prompt when a plan exists and nothing else is in the way;
    // `onOpen` offers it only once, and only for a document read from a file.
    void checkIPhoneScreenshotResize(bool onOpen);
    // "Update iPhone Screenshots for the App Store…" is enabled.
    [[nodiscard]] bool canUpdateIPhoneScreenshots() const;

    // --- Lifecycle ---
    void handleAppear();
    void handleDisappear();
    void handleWindowActivated();
    void handleWindowResignedMain();
    // While shown, the window keeps the simulator scanner running and registers every
    // simulator it announces with the shared capture panel.
    void setUpCaptureWidgetIntegration();
    void cleanUpCaptureWidgetIntegration();
    void registerSimulatorWithSharedWindow(const Notification &notification);
    // The hosting window was resized or moved to another screen.
    void handleWindowGeometryChange();
    void updatePreviewPresentationSize();

    // The alert on screen, if any.
    [[nodiscard]] QMessageBox *alertBox() const;
    [[nodiscard]] QDialog *sheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void presentLanguageAddSheet();
    void buildToolbar();
    QWidget *buildInspectorColumn();
    void buildPanels();
    void observeViewModel();
    void refresh();
    void refreshToast();
    void rememberFirstResponder(StudioPanelAnchor &anchor);
    void restoreFirstResponder(StudioPanelAnchor &anchor);
    void presentSheet(QDialog *sheet, const QString &objectName, std::function<void()> onClose);
    void bindUndoCoordinatorToWindow();
    [[nodiscard]] std::shared_ptr<UndoCoordinator> undoFrontEnd() const;
    void checkResizeOnOpenOnceLoaded();
    void watchResizePlan();
    void refreshWhatsNewIcon();
    void openWhatsNew();
    void dismissAnnouncement();
    // The shell's onboarding sheet over this window: presentations wait for it, and so
    // does the offer on opening.
    void followOnboardingSheet(QObject *child);
    void onboardingSheetClosed();

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<RenderEngineAPI> m_engine;
    Environment m_environment;
    std::shared_ptr<UndoCoordinator> m_undoCoordinator;
    std::function<void(QWidget *)> m_bindUndo;
    bool m_framed = true;

    bool m_navigatorVisible = true;
    bool m_showingMetadata = false;
    std::optional<QString> m_pendingCreative;
    double m_inspectorWidth = 400;
    std::optional<ExportDestination> m_exportDestination;
    bool m_showingPreview = false;
    bool m_showingLocalizationPanel = false;
    bool m_showingArtboardChooser = false;
    bool m_addingArtboard = false;
    std::optional<IPhoneScreenshotResize::Plan> m_resizePlan;
    bool m_checkedResizeOnOpen = false;
    bool m_resizeCheckAwaitsOnboarding = false;
    QPointer<QDialog> m_onboardingSheet;
    QSizeF m_previewPresentationSize { 600, 680 };
    bool m_appeared = false;
    bool m_toldRenderingUnavailable = false;
    bool m_disappeared = false;
    StudioPanelAnchor m_artboardChooserAnchor;
    StudioPanelAnchor m_localizationPanelAnchor;

    std::unique_ptr<StudioToastController> m_toasts;
    std::unique_ptr<TranslationToastSummarizer> m_translationSummary;
    std::unique_ptr<WhatsNewBounce> m_whatsNewBounce;
    Cancellable m_inspectorWidthSettle;
    Cancellable m_delayedAdd;
    Cancellable m_resizeCheckOnOpen;
    Cancellable m_resizePlanWatch;
    Cancellable m_captureWidgetWindowObserver;
    std::vector<Cancellable> m_observations;
    // A loading batch's changes, shown once on the turn after it: the load sleeps only
    // once the batch's own turn is over, so what that turn does adds to every batch.
    CoalescedCall m_loadingRefresh { this, [this] { refresh(); } };
    QPointer<QWidget> m_observedWindow;

    QSplitter *m_columns = nullptr;
    StudioNavigatorColumn *m_navigatorColumn = nullptr;
    StudioCanvasColumn *m_canvasColumn = nullptr;
    VXCanvasExperimental *m_canvas = nullptr;
    StudioWorkspaceSurface *m_surface = nullptr;
    QWidget *m_inspectorColumn = nullptr;
    QStackedWidget *m_inspectorContent = nullptr;
    StudioSelectionPane *m_inspectorPane = nullptr;
    StudioSidebarAddButton *m_addLocalizationButton = nullptr;
    QToolButton *m_addArtboardButton = nullptr;
    StudioAnchoredPanel *m_artboardChooser = nullptr;
    // The panel holds a new sheet for every opening.
    QWidget *m_artboardChooserContent = nullptr;
    VXFrameNavigator *m_frameNavigator = nullptr;
    VXArtboardChooser *m_artboardChooserSheet = nullptr;
    StudioAnchoredPanel *m_localizationPanel = nullptr;
    QWidget *m_localizationContent = nullptr;
    QPointer<LanguageAddSheet> m_languageAddSheet;
    LanguageLayerList *m_languageList = nullptr;
    VXMetadataInfoView *m_projectSettings = nullptr;
    QAction *m_whatsNewAction = nullptr;
    QAction *m_previewAction = nullptr;
    QAction *m_saveImagesAction = nullptr;
    QAction *m_uploadAction = nullptr;
    QAction *m_updateIPhoneAction = nullptr;
    QAction *m_inspectorAction = nullptr;
    StudioAlertPresenter *m_alerts = nullptr;
    QPointer<QDialog> m_sheet;
};
