#pragma once

#include "canvas/AnyUserAlert.h"
#include "canvas/ArtboardOrderValue.h"
#include "canvas/DeviceSelection.h"
#include "canvas/EditingCapabilities.h"
#include "canvas/ScreenshotFolderBinding.h"
#include "canvas/VXDetailSection.h"
#include "canvas/VXSelection.h"
#include "model/core/VXImageBlock.h"
#include "model/core/VXShapeKind.h"
#include "platform/Cancellable.h"
#include "platform/Observation.h"
#include "platform/Scheduler.h"
#include "platform/Subject.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// --- menus, translation settings, toasts, screen images (forward declarations) ---
#include "canvas/ScreenImportTarget.h"
#include "platform/SimdTypes.h"

enum class TranslationEngine;
struct CanvasContextAction;
struct CloudModelConfig;
struct ScreenImageSnapshot;
class ScreenshotFolderScanning;
// --- end menus, translation settings, toasts, screen images (forward declarations) ---

class ImageProcessingError;
class LanguageLayerManager;
class LinkedScreenshotsAlert;
class RenderEngineAPI;
class SteppedTask;
class TemplateFormatMismatch;
class ThumbnailQueuePausing;
class TranslationQueue;
class UndoCoordinating;
class VariantArtboardError;
class VXArtboard;

// The per-document hub of the editor: the artboards, the selection, loading and
// first-render progress, the editing focus, the pending alert and the link to the render
// engine. One per open document, made by the document with make(); main thread only.
//
// Observed properties register reads and announce changes through registrar(), under
// the property's own name ("artboards", "selection", ...). Value properties announce
// only a real change; artboards, screenshotFolderBinding, engine and criticalAlert
// announce every assignment.
class VXCanvasViewModel : public std::enable_shared_from_this<VXCanvasViewModel>
{
public:
    using ArtboardList = std::vector<std::shared_ptr<VXArtboard>>;

    // What the view model reaches outside the document: its timers and the process-wide
    // template thumbnail queue (absent: nothing to pause).
    struct Services {
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<ThumbnailQueuePausing> thumbnailQueue;

        // The main-thread scheduler and the installed thumbnail queue.
        [[nodiscard]] static Services standard();
    };

    // Constants of loading and the first-render phase.
    static constexpr int progressiveLoadThreshold = 11;
    static constexpr int loadBatchSize = 5;
    static constexpr std::chrono::milliseconds loadBatchPause{10};
    static constexpr std::chrono::milliseconds renderOverlayDelay{250};
    static constexpr std::chrono::milliseconds renderSafetyTimeout{30000};

    // A new, empty document.
    [[nodiscard]] static std::shared_ptr<VXCanvasViewModel> make(std::shared_ptr<RenderEngineAPI> engine,
                                                                 Services services = Services::standard());
    // A document read from disk; 11 or more artboards load progressively.
    [[nodiscard]] static std::shared_ptr<VXCanvasViewModel> make(std::shared_ptr<RenderEngineAPI> engine,
                                                                 ArtboardList artboards, bool layoutOnOpen,
                                                                 Services services = Services::standard());

    explicit VXCanvasViewModel(std::shared_ptr<RenderEngineAPI> engine, Services services);
    ~VXCanvasViewModel();
    VXCanvasViewModel(const VXCanvasViewModel &) = delete;
    VXCanvasViewModel &operator=(const VXCanvasViewModel &) = delete;

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

    // --- State ---

    [[nodiscard]] const ArtboardList &artboards() const;
    void setArtboards(ArtboardList artboards);
    // In place: one announced change.
    void appendArtboards(const ArtboardList &artboards);

    [[nodiscard]] const std::optional<QString> &preferredScreenshotGroupID() const;
    void setPreferredScreenshotGroupID(std::optional<QString> groupID);

    [[nodiscard]] const QSet<VXSelection> &selection() const;
    // The plain selection setter: stores the set as given. A changed set updates the
    // preferred group and brings the dismissed device controls back. setSelection()
    // below is the group-restricting way to select.
    void assignSelection(QSet<VXSelection> selection);

    [[nodiscard]] bool isLoading() const;
    void setIsLoading(bool loading);
    [[nodiscard]] bool wasOpenedFromDocument() const;
    void setWasOpenedFromDocument(bool opened);
    [[nodiscard]] bool layoutOnOpen() const { return m_layoutOnOpen; }
    void setLayoutOnOpen(bool layout) { m_layoutOnOpen = layout; }
    [[nodiscard]] double loadingProgress() const;
    void setLoadingProgress(double progress);
    [[nodiscard]] const QString &loadingStatus() const;
    void setLoadingStatus(QString status);
    [[nodiscard]] const QSet<QUuid> &pendingInitialRenderIDs() const { return m_pendingInitialRenderIDs; }
    [[nodiscard]] int initialRenderTotalCount() const { return m_initialRenderTotalCount; }
    [[nodiscard]] bool showRenderPhaseOverlay() const;
    void setShowRenderPhaseOverlay(bool show);
    [[nodiscard]] bool isHoldingThumbnailQueue() const { return m_isHoldingThumbnailQueue; }

    [[nodiscard]] const std::optional<QString> &baseLanguageCode() const;
    void setBaseLanguageCode(std::optional<QString> code);
    [[nodiscard]] const std::optional<QString> &customTranslationInstructions() const;
    void setCustomTranslationInstructions(std::optional<QString> instructions);
    // Language code → raw engine name / cloud model identifier, as saved with the document.
    [[nodiscard]] const QHash<QString, QString> &translationEngineByLanguage() const;
    void setTranslationEngineByLanguage(QHash<QString, QString> engines);
    [[nodiscard]] const QHash<QString, QString> &translationCloudConfigIDByLanguage() const;
    void setTranslationCloudConfigIDByLanguage(QHash<QString, QString> configIDs);

    // New artboards the canvas camera should frame, and those whose creation must not move it.
    [[nodiscard]] QSet<QUuid> &recentlyCreatedArtboardIDs() { return m_recentlyCreatedArtboardIDs; }
    [[nodiscard]] QSet<QUuid> &cameraPreservingArtboardIDs() { return m_cameraPreservingArtboardIDs; }

    [[nodiscard]] const std::optional<ScreenshotFolderBinding> &screenshotFolderBinding() const;
    void setScreenshotFolderBinding(std::optional<ScreenshotFolderBinding> binding);

    [[nodiscard]] const std::shared_ptr<LanguageLayerManager> &languageManager() const { return m_languageManager; }
    void setLanguageManager(std::shared_ptr<LanguageLayerManager> manager) { m_languageManager = std::move(manager); }
    [[nodiscard]] const std::shared_ptr<TranslationQueue> &translationQueue() const { return m_translationQueue; }
    void setTranslationQueue(std::shared_ptr<TranslationQueue> queue) { m_translationQueue = std::move(queue); }
    // The window's undo front end, held weakly; none while no canvas is shown.
    [[nodiscard]] std::shared_ptr<UndoCoordinating> undoCoordinator() const { return m_undoCoordinator.lock(); }
    void setUndoCoordinator(const std::shared_ptr<UndoCoordinating> &coordinator) { m_undoCoordinator = coordinator; }

    [[nodiscard]] VXDetailSection inspectorActiveSection() const;
    // A different section brings the dismissed device controls back.
    void setInspectorActiveSection(VXDetailSection section);
    [[nodiscard]] const std::optional<QUuid> &activeImageBlockID() const;
    void setActiveImageBlockID(std::optional<QUuid> blockID);
    [[nodiscard]] const std::optional<QUuid> &activeTextBlockID() const;
    void setActiveTextBlockID(std::optional<QUuid> blockID);
    [[nodiscard]] const std::optional<DeviceSelection> &activeDeviceSelection() const;
    void setActiveDeviceSelection(std::optional<DeviceSelection> device);
    [[nodiscard]] bool canvasDeviceControlsDismissed() const;
    void setCanvasDeviceControlsDismissed(bool dismissed);
    [[nodiscard]] const std::optional<VXShapeKind> &armedShapeTool() const;
    void setArmedShapeTool(std::optional<VXShapeKind> kind);

    // A shape block as it stood when a direct manipulation began.
    struct ShapeInteractionStart {
        QUuid artboardID;
        VXImageBlock block;
    };
    // The shape edit being merged into one undo step.
    struct ShapeEditCoalescing {
        QUuid blockID;
        QString actionName;
        QDateTime at;
    };
    std::optional<ShapeInteractionStart> shapeInteractionStart;
    std::optional<ShapeEditCoalescing> shapeEditCoalescing;

    [[nodiscard]] const std::optional<AnyUserAlert> &criticalAlert() const;
    void setCriticalAlert(std::optional<AnyUserAlert> alert);

    [[nodiscard]] const std::shared_ptr<RenderEngineAPI> &engine() const;
    void setEngine(std::shared_ptr<RenderEngineAPI> engine);

    // The progressive load; kept once finished until tearDown().
    [[nodiscard]] const std::shared_ptr<SteppedTask> &loadingTask() const { return m_loadingTask; }

    // Installed by the canvas to fly to one artboard, or to several.
    std::function<void(const QUuid &)> focusCallback;
    std::function<void(const QList<QUuid> &)> groupFocusCallback;

    // Variant-propagation subscriptions per base artboard, and the bases being copied now.
    [[nodiscard]] std::map<QUuid, std::vector<Cancellable>> &propagationCancellables()
    {
        return m_propagationCancellables;
    }
    [[nodiscard]] QSet<QUuid> &currentlyPropagating() { return m_currentlyPropagating; }

    // Announces the identifier of every edited artboard.
    [[nodiscard]] Subject<QUuid> &artboardChangeSubject() const { return m_artboardChangeSubject; }

    // Pending translation hand-offs per artboard; tearDown() cancels them.
    [[nodiscard]] QHash<QUuid, std::shared_ptr<SteppedTask>> &translationEnqueueTasks()
    {
        return m_translationEnqueueTasks;
    }

    [[nodiscard]] const Services &services() const { return m_services; }

    // --- Lookups, camera hand-over, alerts, teardown ---

    [[nodiscard]] std::shared_ptr<VXArtboard> artboard(const QUuid &id) const;
    struct RecentlyCreated {
        QSet<QUuid> ids;
        bool moveCamera = true;
    };
    // Takes the new artboards for the canvas camera and empties both sets.
    [[nodiscard]] RecentlyCreated takeRecentlyCreatedArtboardIDs();

    void presentReadOnlyVariantAlert(const VariantArtboardError &error);
    void presentImageProcessingError(const ImageProcessingError &error);
    void presentLinkedScreenshotsAlert(const LinkedScreenshotsAlert &alert);
    void presentTemplateFormatMismatch(const TemplateFormatMismatch &mismatch);

    // The document window closed: stops every task, lets go of the thumbnail queue and
    // empties the selection and the artboards. The engine is left to the pool.
    void tearDown();

    // --- Progressive loading and the first-render phase ---

    void loadArtboardsProgressively(ArtboardList artboards);
    // Awaits the first frame of every base artboard of the group on screen.
    void beginInitialRenderTracking(const ArtboardList &artboards, bool showOverlay);
    // A board reported a rendered frame ("ArtboardDidRender").
    void markInitialRenderComplete(const QUuid &artboardID);
    void dropPendingInitialRender(const QUuid &artboardID);
    // An artboard left the document: stop awaiting it, unregister its board, drop its image.
    void forgetArtboard(const QUuid &artboardID);
    void scheduleRenderOverlay();
    void scheduleRenderSafetyTimeout();
    void finishInitialRender();
    void holdThumbnailQueue();

    // --- Selection ---

    // Keeps only the requested artboards of one screenshot group (see the .cpp).
    void setSelection(const QSet<VXSelection> &requested);
    // Clears the active text block when no selected artboard has it.
    void syncActiveTextBlock();
    // The one selected artboard; none for zero or several.
    [[nodiscard]] std::shared_ptr<VXArtboard> selectedArtboard() const;
    // In the set's order, not canvas order.
    [[nodiscard]] QList<QUuid> selectedArtboardIDs() const;
    [[nodiscard]] EditingCapabilities isLocalizationVariant(const QUuid &artboardID) const;
    [[nodiscard]] EditingCapabilities selectionVariantState() const;

    // The group on screen: the preferred one while it has artboards, else the first
    // selected artboard's, else the first artboard's; none without artboards.
    [[nodiscard]] std::optional<QString> currentScreenshotGroupID() const;
    void syncPreferredGroupFromSelection();
    [[nodiscard]] static QString groupKey(const VXArtboard &artboard);

    // --- Artboard order ---

    // The group's base artboards in screenshot order; no key means "custom".
    [[nodiscard]] QList<QUuid> baseArtboards(const std::optional<QString> &groupKey) const;
    // The named artboards and their variants, in canvas order.
    [[nodiscard]] std::vector<ArtboardOrderValue> artboardOrderValues(const QList<QUuid> &artboardIDs) const;
    // Renumbers one group in the given order and lays its row out; false when refused or unchanged.
    bool applyArtboardOrder(const QList<QUuid> &orderedIDs);
    void restoreArtboardOrder(const std::vector<ArtboardOrderValue> &values);

    // --- Operations of neighbouring areas that loading relies on ---

    void startVariantPropagation();
    void cancelPropagation(const QUuid &artboardID);
    void normalizeArtboardLayout();
    void layoutArtboardRows();
    void fixDeviceForScreenImage(const QUuid &modelID, const QUuid &artboardID, const QUrl &imageURL);

    // --- menus, translation settings, toasts, screen images ---

    // Context menus, built anew for each opening. An artboard menu is empty for an
    // unknown identifier; the canvas menu is empty while a language layer is shown.
    // Their edits go through the undo coordinator when one is attached.
    [[nodiscard]] std::vector<CanvasContextAction> contextMenuActions(const QUuid &artboardID) const;
    [[nodiscard]] std::vector<CanvasContextAction> canvasContextMenuActions() const;

    // Per-language translation choices. Codes are lower-cased before use; the look-ups
    // fall back to the application-wide settings for languages without a usable choice.
    [[nodiscard]] TranslationEngine translationEngine(const QString &language) const;
    void setTranslationEngine(TranslationEngine engine, const QString &language);
    [[nodiscard]] std::optional<CloudModelConfig> cloudModelConfig(const QString &language) const;
    // The choice as the languages panel shows it, not the resolved model.
    [[nodiscard]] std::optional<QUuid> translationCloudConfigID(const QString &language) const;
    // Absent removes the language's entry.
    void setTranslationCloudConfigID(const std::optional<QUuid> &configID, const QString &language);
    struct StoredTranslationSettings {
        std::optional<QString> engine;
        std::optional<QString> cloudConfigID;
        friend bool operator==(const StoredTranslationSettings &, const StoredTranslationSettings &) = default;
    };
    // The raw stored strings; restoring them brings back the exact earlier state.
    [[nodiscard]] StoredTranslationSettings storedTranslationSettings(const QString &language) const;
    void restoreTranslationSettings(const std::optional<QString> &engine, const std::optional<QString> &cloudConfigID,
                                    const QString &language);
    void removeTranslationSettings(const QString &language);
    // On opening a document: the saved maps (absent counts as empty), with every language of
    // the document that has no engine pinned to the application-wide choice of now.
    void loadTranslationSettings(const std::optional<QHash<QString, QString>> &engines,
                                 const std::optional<QHash<QString, QString>> &cloudConfigIDs,
                                 const QSet<QString> &languages);

    // Toasts, posted as "GMStudioToastRequested".
    void postDeletedArtboardsToast(int count) const;
    static void postUndoToast(const QString &actionName);
    static void postRedoToast(const QString &actionName);

    // The token of the newest unfinished image import per display.
    [[nodiscard]] QHash<ScreenImportTarget, QUuid> &screenImportRequests() { return m_screenImportRequests; }
    // Starts an import: its new token replaces any earlier one of the display.
    [[nodiscard]] QUuid beginScreenImport(const ScreenImportTarget &target);
    // Ends an import: applies the image only while the token is still the display's own,
    // and releases the token. True when the image was applied.
    bool completeScreenImport(const ScreenImportTarget &target, const QUuid &token, const std::optional<QUrl> &url);
    // Every display link, artboards in canvas order, devices in order, then the roles in order.
    [[nodiscard]] std::vector<ScreenImageSnapshot>
    captureScreenImageSnapshots(const std::vector<VXScreenRole> &roles) const;
    // Refreshes the linked screenshots folder in the background; the whole change is one
    // undo step, "Link Screenshots". Nothing happens without a linked folder.
    void applyLinkedScreenshotsFolder(const std::optional<QString> &languageCode, bool showSummary);

    // Operations of the canvas editing area that the menus and the folder refresh call.
    // Sets or clears one display's image; drops a pending import of that display.
    void setScreenImage(const std::optional<QUrl> &url, const QUuid &modelID, const QUuid &artboardID,
                        VXScreenRole role);
    [[nodiscard]] bool canPerformDeviceCommand() const;
    // Shows the source language and selects and focuses the variant's base artboard.
    void editSource(const QUuid &variantID);
    [[nodiscard]] std::optional<CanvasContextAction> copyStyleMenu(const QUuid &artboardID) const;
    void addDevice(const QString &assetName, const QUuid &artboardID, Float3 rotation = {}, Float3 position = {},
                   std::optional<Float3> scale = std::nullopt, std::optional<float> hinge = std::nullopt);
    void duplicateArtboard(const QUuid &artboardID);
    void deleteArtboards(const QList<QUuid> &artboardIDs);
    std::shared_ptr<VXArtboard> createArtboard(const std::optional<QString> &sizePresetID,
                                               const std::optional<QString> &assetPurpose,
                                               const std::optional<QUuid> &anchorArtboardID);

    // --- end menus, translation settings, toasts, screen images ---

private:
    void finishConstruction(ArtboardList artboards);
    void installBatch(const ArtboardList &batch, qsizetype total);
    void runLoadStep(const std::shared_ptr<SteppedTask> &task, const ArtboardList &all, qsizetype next);
    void finishLoad(const std::shared_ptr<SteppedTask> &task, const ArtboardList &all);
    void fixGenericDevices(const ArtboardList &artboards);
    void releaseThumbnailQueue();
    void showRenderOverlayNow();
    [[nodiscard]] std::vector<Cancellable> subscribeVariantPropagation(const std::shared_ptr<VXArtboard> &base);

    Services m_services;
    ArtboardList m_artboards;
    std::optional<QString> m_preferredScreenshotGroupID;
    QSet<VXSelection> m_selection;
    bool m_isLoading = false;
    bool m_wasOpenedFromDocument = false;
    bool m_layoutOnOpen = false;
    double m_loadingProgress = 0;
    QString m_loadingStatus = QStringLiteral("Ready");
    QSet<QUuid> m_pendingInitialRenderIDs;
    int m_initialRenderTotalCount = 0;
    bool m_showRenderPhaseOverlay = false;
    std::shared_ptr<SteppedTask> m_renderOverlayDebounceTask;
    std::shared_ptr<SteppedTask> m_renderSafetyTimeoutTask;
    bool m_isHoldingThumbnailQueue = false;
    std::optional<QString> m_baseLanguageCode;
    std::optional<QString> m_customTranslationInstructions;
    QHash<QString, QString> m_translationEngineByLanguage;
    QHash<QString, QString> m_translationCloudConfigIDByLanguage;
    QSet<QUuid> m_recentlyCreatedArtboardIDs;
    QSet<QUuid> m_cameraPreservingArtboardIDs;
    std::optional<ScreenshotFolderBinding> m_screenshotFolderBinding;
    std::shared_ptr<LanguageLayerManager> m_languageManager;
    std::shared_ptr<TranslationQueue> m_translationQueue;
    std::weak_ptr<UndoCoordinating> m_undoCoordinator;
    VXDetailSection m_inspectorActiveSection = VXDetailSection::basics;
    std::optional<QUuid> m_activeImageBlockID;
    std::optional<QUuid> m_activeTextBlockID;
    std::optional<DeviceSelection> m_activeDeviceSelection;
    bool m_canvasDeviceControlsDismissed = false;
    std::optional<VXShapeKind> m_armedShapeTool;
    std::optional<AnyUserAlert> m_criticalAlert;
    std::shared_ptr<RenderEngineAPI> m_engine;
    std::shared_ptr<SteppedTask> m_loadingTask;
    std::map<QUuid, std::vector<Cancellable>> m_propagationCancellables;
    QSet<QUuid> m_currentlyPropagating;
    mutable Subject<QUuid> m_artboardChangeSubject;
    QHash<QUuid, std::shared_ptr<SteppedTask>> m_translationEnqueueTasks;

    // --- menus, translation settings, toasts, screen images (private) ---
    [[nodiscard]] CanvasContextAction addDeviceMenu(const QUuid &artboardID) const;
    void runLinkedFolderRefresh(const std::shared_ptr<ScreenshotFolderScanning> &manager,
                                const std::optional<QString> &languageCode, bool showSummary);
    void finishLinkedFolderRefresh(std::vector<ScreenImageSnapshot> before, QString summary,
                                   ScreenshotScanDetails details, bool showSummary);

    QHash<ScreenImportTarget, QUuid> m_screenImportRequests;
    // Refreshes started but not yet begun; each removes itself when it runs.
    std::map<quint64, Cancellable> m_pendingFolderRefreshes;
    quint64 m_nextFolderRefresh = 0;
    // --- end menus, translation settings, toasts, screen images (private) ---

    mutable ObservationRegistrar m_registrar;
};
