#pragma once

#include "canvas/ScreenImportTarget.h"
#include "canvas/ScreenshotFolderBinding.h"
#include "canvas/VXDetailSection.h"
#include "canvas/VXSelection.h"
#include "canvas/alerts/AnyUserAlert.h"
#include "canvas/ports/CriticalAlertHolding.h"
#include "canvas/ports/LocalizedArtboardsReading.h"
#include "model/core/VXImageBlock.h"
#include "model/core/VXShapeKind.h"
#include "platform/Cancellable.h"
#include "platform/Observation.h"
#include "platform/Subject.h"
#include "render/devices/DeviceSelection.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Scheduler;
class SteppedTask;
class ImageProcessingError;
class LanguageLayerManager;
class LinkedScreenshotsAlert;
class RenderEngineAPI;
class TemplateFormatMismatch;
class ShapeBaking;
class ThumbnailQueuePausing;
class TranslationEnqueuing;
class UndoCoordinator;
class VariantArtboardError;
class VXArtboard;

// The per-document hub of the editor: the artboards, the selection, loading and
// first-render progress, the editing focus, the pending alert and the link to the render
// engine. One per open document, made by the document (GlimmetDocument::startViewModel);
// main thread only.
//
// It holds the document's state and little else. The verbs over that state live in one
// class per family, a handle made over the view model and thrown away after the call:
//
//     ArtboardRowOperations(vm).moveArtboards(ids, fromOffsets, toOffset, groupKey);
//
// Families: ArtboardRowOperations (reordering rows), SelectionOperations (what the
// selection may edit, a variant's source), DeviceOperations, ScreenImageOperations
// (screen images, imports, the linked screenshots folder), LoadingOperations (opening,
// the progressive load, the first render) and ContextMenuOperations. A verb keeps the
// name it has in the design; a new family is a new *Operations class. The writes the
// undo steps re-apply sit below the undo layer in canvas/writes/ and record nothing:
// ArtboardWrites (the artboard list: insert, create, rename, delete, duplicate, forget),
// ArtboardRowWrites (numbering, rows, order), SelectionWrites (selecting, the group on
// screen, focus), VariantWrites (language variants and their propagation), the device,
// screen-image, style, size-preset, template, creation, artwork and translation-settings
// writes. CanvasToasts posts the toasts that the undo steps and the writes show.
//
// Observed properties register reads and announce changes through registrar(), under
// the property's own name ("artboards", "selection", ...). Value properties announce
// only a real change; artboards, screenshotFolderBinding, engine and criticalAlert
// announce every assignment.
//
// An area that needs only a part of it takes a port of canvas/ports/ instead of the whole:
// the alert slot as CriticalAlertHolding, the artboards by language as
// LocalizedArtboardsReading, the App Store area's reads through AppStoreDocumentReading.
class VXCanvasViewModel final : public CriticalAlertHolding,
                                public LocalizedArtboardsReading,
                                public std::enable_shared_from_this<VXCanvasViewModel>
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

    // Made for a document read from disk, before its artboards are installed.
    struct Opening {
        // The reader repaired the artboards' scale, so they are laid out again.
        bool layoutOnOpen = false;
    };

    // Only the state: GlimmetDocument::startViewModel makes the view model a document
    // works with, its variants following their bases and its artboards installed.
    explicit VXCanvasViewModel(
        std::shared_ptr<RenderEngineAPI> engine, Services services, std::optional<Opening> opening = std::nullopt);
    ~VXCanvasViewModel() override;
    VXCanvasViewModel(const VXCanvasViewModel &) = delete;
    VXCanvasViewModel &operator=(const VXCanvasViewModel &) = delete;

    [[nodiscard]] ObservationRegistrar &registrar() const override;

    // --- Observed state ---

    [[nodiscard]] const ArtboardList &artboards() const override;
    void setArtboards(ArtboardList artboards);
    // In place: one announced change.
    void appendArtboards(const ArtboardList &artboards);

    [[nodiscard]] const std::optional<QString> &preferredScreenshotGroupID() const;
    void setPreferredScreenshotGroupID(std::optional<QString> groupID);

    [[nodiscard]] const QSet<VXSelection> &selection() const;
    // The plain selection setter: stores the set as given. A changed set updates the
    // preferred group and brings the dismissed device controls back.
    // SelectionWrites::setSelection() is the group-restricting way to select.
    void assignSelection(QSet<VXSelection> selection);

    [[nodiscard]] bool isLoading() const;
    void setIsLoading(bool loading);
    [[nodiscard]] bool wasOpenedFromDocument() const;
    [[nodiscard]] double loadingProgress() const;
    void setLoadingProgress(double progress);
    // How many of a progressive load's artboards have been installed, removed or not.
    [[nodiscard]] qsizetype installedLoadCount() const;
    void setInstalledLoadCount(qsizetype count);
    // The screenshot groups renumbered while a progressive load still had artboards to
    // install; the load numbers them again once it has installed everything.
    void noteGroupRenumberedWhileLoading(const QString &groupKey);
    [[nodiscard]] QSet<QString> takeGroupsRenumberedWhileLoading();
    [[nodiscard]] const QString &loadingStatus() const;
    void setLoadingStatus(QString status);
    [[nodiscard]] bool showRenderPhaseOverlay() const;
    void setShowRenderPhaseOverlay(bool show);

    [[nodiscard]] const std::optional<QString> &baseLanguageCode() const;
    void setBaseLanguageCode(std::optional<QString> code);
    [[nodiscard]] const std::optional<QString> &customTranslationInstructions() const;
    void setCustomTranslationInstructions(std::optional<QString> instructions);
    // Language code → raw engine name / cloud model identifier, as saved with the document.
    [[nodiscard]] const QHash<QString, QString> &translationEngineByLanguage() const;
    void setTranslationEngineByLanguage(QHash<QString, QString> engines);
    [[nodiscard]] const QHash<QString, QString> &translationCloudConfigIDByLanguage() const;
    void setTranslationCloudConfigIDByLanguage(QHash<QString, QString> configIDs);
    // One language's entry, changed in place and always announced; absent removes it.
    void storeTranslationEngine(const QString &language, const std::optional<QString> &rawEngine);
    void storeTranslationCloudConfigID(const QString &language, const std::optional<QString> &configID);

    [[nodiscard]] const std::optional<ScreenshotFolderBinding> &screenshotFolderBinding() const;
    void setScreenshotFolderBinding(std::optional<ScreenshotFolderBinding> binding);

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

    [[nodiscard]] const std::optional<AnyUserAlert> &criticalAlert() const override;
    void setCriticalAlert(std::optional<AnyUserAlert> alert) override;

    [[nodiscard]] const std::shared_ptr<RenderEngineAPI> &engine() const;
    void setEngine(std::shared_ptr<RenderEngineAPI> engine);

    // --- Plain state ---

    [[nodiscard]] bool layoutOnOpen() const;

    [[nodiscard]] const std::shared_ptr<LanguageLayerManager> &languageManager() const override;
    void setLanguageManager(std::shared_ptr<LanguageLayerManager> manager);
    // The window's translation queue, held strongly; none until the window sets it.
    [[nodiscard]] const std::shared_ptr<TranslationEnqueuing> &translationQueue() const;
    void setTranslationQueue(std::shared_ptr<TranslationEnqueuing> queue);
    // The coordinator every edit goes through: the window's, held weakly, or, while no window
    // has set one, this document's own with no undo manager, so that edits apply with the same
    // guards and register nothing. Never empty.
    [[nodiscard]] std::shared_ptr<UndoCoordinator> undoCoordinator() const;
    void setUndoCoordinator(const std::shared_ptr<UndoCoordinator> &coordinator);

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
    [[nodiscard]] const std::optional<ShapeInteractionStart> &shapeInteractionStart() const;
    void setShapeInteractionStart(std::optional<ShapeInteractionStart> start);
    [[nodiscard]] const std::optional<ShapeEditCoalescing> &shapeEditCoalescing() const;
    void setShapeEditCoalescing(std::optional<ShapeEditCoalescing> coalescing);
    // The document's baker of shape pictures, held weakly; none until it starts.
    [[nodiscard]] std::shared_ptr<ShapeBaking> shapeBaker() const;
    void setShapeBaker(const std::shared_ptr<ShapeBaking> &baker);

    // Installed by the canvas to fly to one artboard, or to several.
    using FocusCallback = std::function<void(const QUuid &)>;
    using GroupFocusCallback = std::function<void(const QList<QUuid> &)>;
    [[nodiscard]] const FocusCallback &focusCallback() const;
    void setFocusCallback(FocusCallback callback);
    [[nodiscard]] const GroupFocusCallback &groupFocusCallback() const;
    void setGroupFocusCallback(GroupFocusCallback callback);

    // Announces the identifier of every edited artboard.
    [[nodiscard]] Subject<QUuid> &artboardChangeSubject() const;

    [[nodiscard]] const Services &services() const;

    // New artboards the canvas camera should frame, and those whose creation must not
    // move it; takeRecentlyCreatedArtboardIDs() empties both.
    [[nodiscard]] const QSet<QUuid> &recentlyCreatedArtboardIDs() const;
    void addRecentlyCreatedArtboardIDs(const QSet<QUuid> &ids);
    [[nodiscard]] const QSet<QUuid> &cameraPreservingArtboardIDs() const;
    void addCameraPreservingArtboardIDs(const QSet<QUuid> &ids);
    struct RecentlyCreated {
        QSet<QUuid> ids;
        bool moveCamera = true;
    };
    [[nodiscard]] RecentlyCreated takeRecentlyCreatedArtboardIDs();

    // The token of the newest unfinished image import per display.
    [[nodiscard]] const QHash<ScreenImportTarget, QUuid> &screenImportRequests() const;
    void setScreenImportRequest(const ScreenImportTarget &target, const QUuid &token);
    void removeScreenImportRequest(const ScreenImportTarget &target);

    // Folder refreshes started but not yet begun, each under a key of its own; one that
    // is still here when the view model goes never runs.
    void addPendingFolderRefresh(const QUuid &key, Cancellable start);
    void removePendingFolderRefresh(const QUuid &key);

    // Runs the work on the main thread after the delay, while this view model lives; it
    // keeps no strong hold on it meanwhile.
    void runLater(std::chrono::milliseconds delay, std::function<void(VXCanvasViewModel &)> work);

    // Variant-propagation subscriptions per base artboard, and the bases being copied now.
    [[nodiscard]] QList<QUuid> propagationSubscriptionIDs() const;
    [[nodiscard]] bool hasPropagationSubscriptions(const QUuid &artboardID) const;
    // Replaces (and so cancels) the artboard's earlier subscriptions.
    void setPropagationSubscriptions(const QUuid &artboardID, std::vector<Cancellable> subscriptions);
    void cancelPropagationSubscriptions(const QUuid &artboardID);
    [[nodiscard]] bool isPropagating(const QUuid &artboardID) const;
    void insertPropagating(const QUuid &artboardID);
    void removePropagating(const QUuid &artboardID);

    // Pending translation hand-offs per base artboard; tearDown() cancels them.
    [[nodiscard]] bool hasTranslationEnqueueTasks() const;
    // Cancels the artboard's earlier hand-off, if any.
    void addTranslationEnqueueTask(const QUuid &artboardID, std::shared_ptr<SteppedTask> task);
    void removeTranslationEnqueueTask(const QUuid &artboardID);
    [[nodiscard]] std::shared_ptr<SteppedTask> translationEnqueueTask(const QUuid &artboardID) const;

    // Translations the user wrote by hand, each for `source`, the text its base block had
    // then: kept out of a run asked of a whole artboard while the block holds `translation`
    // and the base still has that source. A language translated by hand keeps them when the
    // source changes; then they are out of date until written again.
    struct KeptTranslation {
        QString translation;
        QString source;
    };
    [[nodiscard]] std::optional<KeptTranslation> keptTranslation(const QUuid &variantID, const QUuid &blockID) const;
    void setKeptTranslation(const QUuid &variantID, const QUuid &blockID, KeptTranslation kept);
    void removeKeptTranslation(const QUuid &variantID, const QUuid &blockID);
    // Every mark, keyed by variant id and block id; saved with the document.
    using KeptTranslations = QHash<std::pair<QUuid, QUuid>, KeptTranslation>;
    [[nodiscard]] const KeptTranslations &keptTranslations() const;

    // Texts of a language variant that the step making the variant chose not to send for
    // translation (a language added untranslated), each with `source`, the text its base
    // block had then: opening the document does not send them while the base keeps that
    // source and the variant's block has no translation. Keyed by variant id and block id;
    // saved with the document.
    using DeclinedTranslations = QHash<std::pair<QUuid, QUuid>, QString>;
    void setDeclinedTranslation(const QUuid &variantID, const QUuid &blockID, QString source);
    [[nodiscard]] const DeclinedTranslations &declinedTranslations() const;

    // The progressive load; kept once finished until tearDown().
    [[nodiscard]] const std::shared_ptr<SteppedTask> &loadingTask() const;
    void setLoadingTask(std::shared_ptr<SteppedTask> task);

    // The first-render phase: the base artboards whose first frame is awaited, their
    // number when the phase began, and its two timers (the delayed overlay and the
    // time-out). Setting a timer cancels the one it replaces.
    [[nodiscard]] const QSet<QUuid> &pendingInitialRenderIDs() const;
    [[nodiscard]] int initialRenderTotalCount() const;
    void setPendingInitialRenders(QSet<QUuid> artboardIDs);
    // True when the artboard was awaited.
    bool removePendingInitialRender(const QUuid &artboardID);
    void clearPendingInitialRenders();
    void setRenderOverlayTask(std::shared_ptr<SteppedTask> task);
    void setRenderSafetyTimeoutTask(std::shared_ptr<SteppedTask> task);
    void cancelRenderPhaseTasks();

    // This view model's one pause of the template thumbnail queue.
    [[nodiscard]] bool isHoldingThumbnailQueue() const;
    void holdThumbnailQueue();
    void releaseThumbnailQueue();

    // --- Lookup, alerts, teardown ---

    [[nodiscard]] std::shared_ptr<VXArtboard> artboard(const QUuid &id) const;
    // The artboards whose parent is `parentID` (a base's variants), in the list's order.
    [[nodiscard]] ArtboardList artboardsWithParent(const QUuid &parentID) const;

    void presentReadOnlyVariantAlert(const VariantArtboardError &error);
    void presentImageProcessingError(const ImageProcessingError &error);
    void presentLinkedScreenshotsAlert(const LinkedScreenshotsAlert &alert);
    void presentTemplateFormatMismatch(const TemplateFormatMismatch &mismatch);

    // The document window closed: stops every task, lets go of the thumbnail queue and
    // empties the selection and the artboards. The engine is left to the pool.
    void tearDown();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
