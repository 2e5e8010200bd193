/*
 * Stores one document's editing state and passes it out through getters and setters. Fields
 * wrapped in Observed share a single registrar, so reading one registers the reader and changing
 * it announces; the remaining fields are plain and change silently. Look-ups by id and by parent
 * go through two indexes derived from the artboard list, which are built on demand and must be
 * dropped or extended in the same step that changes the list. Timers, loads and deferred closures
 * are kept as tasks or handles, so that tearDown() or the destructor can end them. Nothing here
 * locks, so calls belong on the main thread.
 */
#include "canvas/VXCanvasViewModel.h"

#include "canvas/alerts/LinkedScreenshotsAlert.h"
#include "canvas/alerts/TemplateFormatMismatch.h"
#include "canvas/ports/ThumbnailQueuePausing.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/SelectionWrites.h"
#include "canvas/writes/VariantArtboardError.h"
#include "model/catalogs/ImageProcessingError.h"
#include "model/core/VXArtboard.h"
#include "platform/MainThread.h"
#include "platform/Observed.h"
#include "platform/SteppedTask.h"
#include "render/engine/RenderEngineAPI.h"

#include <QHash>
#include <map>
#include <optional>
#include <utility>

// Members are destroyed in reverse order, so the registrar, declared ahead of the Observed fields
// that refer to it, outlives them. Keep it above any new Observed field.
struct VXCanvasViewModel::Private {
    Services services;
    mutable ObservationRegistrar registrar;
    Observed<ArtboardList> artboards { registrar, "artboards" };
    // Where each id stands in `artboards`, made on the first look-up after the list changed:
    // every edit looks its board up, and a large document's list was scanned for it.
    mutable std::optional<QHash<QUuid, size_t>> artboardIndex;
    // Where the boards of each parent stand in `artboards`, made on the first look-up after
    // the list or a board's parent changed: every text edit of a base looks for its variants.
    mutable QHash<QUuid, std::vector<size_t>> parentIndex;
    // Held weakly by the boards' watches: an announcement already under way may reach one
    // after this is gone.
    std::shared_ptr<bool> parentIndexValid = std::make_shared<bool>(false);
    // One watch per listed board, replaced as a whole when the parent index is rebuilt. Dropping a
    // handle ends its watch.
    mutable std::vector<Cancellable> parentWatches;
    Observed<std::optional<QString>> preferredScreenshotGroupID { registrar, "preferredScreenshotGroupID" };
    Observed<QSet<VXSelection>> selection { registrar, "selection" };
    Observed<bool> isLoading { registrar, "isLoading", false };
    Observed<bool> wasOpenedFromDocument { registrar, "wasOpenedFromDocument", false };
    bool layoutOnOpen = false;
    Observed<double> loadingProgress { registrar, "loadingProgress", 0 };
    // Plain on purpose of use: writing it announces nothing, so progress shown to the user has to
    // go through loadingProgress or loadingStatus.
    qsizetype installedLoadCount = 0;
    QSet<QString> groupsRenumberedWhileLoading;
    Observed<QString> loadingStatus { registrar, "loadingStatus", QStringLiteral("Ready") };
    // Shrinks as boards draw their first frame, while initialRenderTotalCount keeps the starting
    // number. With 8 boards awaited and 3 drawn, 5 ids remain here and the total still says 8.
    QSet<QUuid> pendingInitialRenderIDs;
    int initialRenderTotalCount = 0;
    Observed<bool> showRenderPhaseOverlay { registrar, "showRenderPhaseOverlay", false };
    std::shared_ptr<SteppedTask> renderOverlayDebounceTask;
    std::shared_ptr<SteppedTask> renderSafetyTimeoutTask;
    // Remembers whether this view model's own pause is outstanding, so that each pause() is
    // matched by one resume() on a queue that others share.
    bool isHoldingThumbnailQueue = false;
    Observed<std::optional<QString>> baseLanguageCode { registrar, "baseLanguageCode" };
    Observed<std::optional<QString>> customTranslationInstructions { registrar, "customTranslationInstructions" };
    Observed<QHash<QString, QString>> translationEngineByLanguage { registrar, "translationEngineByLanguage" };
    Observed<QHash<QString, QString>> translationCloudConfigIDByLanguage { registrar,
        "translationCloudConfigIDByLanguage" };
    QSet<QUuid> recentlyCreatedArtboardIDs;
    QSet<QUuid> cameraPreservingArtboardIDs;
    Observed<std::optional<ScreenshotFolderBinding>> screenshotFolderBinding { registrar, "screenshotFolderBinding" };
    std::shared_ptr<LanguageLayerManager> languageManager;
    std::shared_ptr<TranslationEnqueuing> translationQueue;
    std::weak_ptr<UndoCoordinator> undoCoordinator;
    // Made on first use; it holds this view model weakly, so no cycle.
    std::shared_ptr<UndoCoordinator> ownCoordinator;
    Observed<VXDetailSection> inspectorActiveSection { registrar, "inspectorActiveSection", VXDetailSection::basics };
    Observed<std::optional<QUuid>> activeImageBlockID { registrar, "activeImageBlockID" };
    Observed<std::optional<QUuid>> activeTextBlockID { registrar, "activeTextBlockID" };
    Observed<std::optional<DeviceSelection>> activeDeviceSelection { registrar, "activeDeviceSelection" };
    // Goes back to false when the selection changes, when another inspector section is chosen, and
    // when tearDown() empties a selection that held something.
    Observed<bool> canvasDeviceControlsDismissed { registrar, "canvasDeviceControlsDismissed", false };
    Observed<std::optional<VXShapeKind>> armedShapeTool { registrar, "armedShapeTool" };
    std::optional<ShapeInteractionStart> shapeInteractionStart;
    std::optional<ShapeEditCoalescing> shapeEditCoalescing;
    std::weak_ptr<ShapeBaking> shapeBaker;
    Observed<std::optional<AnyUserAlert>> criticalAlert { registrar, "criticalAlert" };
    Observed<std::shared_ptr<RenderEngineAPI>> engine { registrar, "engine" };
    std::shared_ptr<SteppedTask> loadingTask;
    FocusCallback focusCallback;
    GroupFocusCallback groupFocusCallback;
    std::map<QUuid, std::vector<Cancellable>> propagationCancellables;
    QSet<QUuid> currentlyPropagating;
    mutable Subject<QUuid> artboardChangeSubject;
    // The newest hand-off of each board. The ones it displaced are cancelled at once but
    // remembered weakly below, because a cancelled task still has to be finished if the document
    // closes first.
    QHash<QUuid, std::shared_ptr<SteppedTask>> translationEnqueueTasks;
    Observed<KeptTranslations> keptTranslations { registrar, "keptTranslations" };
    Observed<DeclinedTranslations> declinedTranslations { registrar, "declinedTranslations" };
    QHash<ScreenImportTarget, QUuid> screenImportRequests;
    std::map<QUuid, Cancellable> pendingFolderRefreshes;
    // Each handle owns the closure waiting to run, so erasing an entry both cancels the work and
    // destroys what it captured.
    std::map<QUuid, Cancellable> deferredWork;

    // Refreshes cut short by a newer one, until their pause ends on a later turn.
    std::vector<std::weak_ptr<SteppedTask>> replacedTranslationEnqueueTasks;

    // A refresh that closing cuts short queues nothing, so it ends here: a cancelled one would
    // wait for a turn of a scheduler that may never come, its continuation holding it alive.
    void cancelTranslationEnqueueTasks()
    {
        // Cancelling comes first, so the task already counts as cancelled when finish() ends it
        // and does not carry on with its hand-off.
        const auto end = [](const std::shared_ptr<SteppedTask> &task) {
            task->cancel();
            task->finish();
        };
        // as_const keeps the range-for from detaching the hash, which would copy it if it were
        // shared.
        for (const auto &task : std::as_const(translationEnqueueTasks)) {
            if (task)
                end(task);
        }
        translationEnqueueTasks.clear();
        // The list is emptied before the loop, so a task that reaches back into it while ending
        // cannot disturb the iteration. Tasks that have already gone fail to lock and are skipped.
        for (const auto &replaced : std::exchange(replacedTranslationEnqueueTasks, {})) {
            if (const auto task = replaced.lock())
                end(task);
        }
    }
};

VXCanvasViewModel::Services VXCanvasViewModel::Services::standard()
{
    return Services { Scheduler::mainThread(), ThumbnailQueuePausing::shared() };
}

VXCanvasViewModel::VXCanvasViewModel(
    std::shared_ptr<RenderEngineAPI> engine, Services services, std::optional<Opening> opening)
    : d(std::make_unique<Private>())
{
    GM_ASSERT_MAIN_THREAD();
    d->services = std::move(services);
    // Nobody can be observing during construction, so starting values go in through setInitial()
    // and not through the announcing setters.
    d->engine.setInitial(std::move(engine));
    if (!d->services.scheduler)
        d->services.scheduler = Scheduler::mainThread();
    // The mere presence of an Opening marks the document as read from disk, even when its
    // layoutOnOpen is false.
    if (opening) {
        d->wasOpenedFromDocument.setInitial(true);
        d->layoutOnOpen = opening->layoutOnOpen;
    }
}

// Works with or without an earlier tearDown(). That call leaves the task pointers empty and the
// hold flag false, so nothing is cancelled twice and the thumbnail queue is not resumed a second
// time.
VXCanvasViewModel::~VXCanvasViewModel()
{
    // A load cut short leaves no board of the engine waiting for its end.
    if (d->isLoading.peek() && engine())
        engine()->holdOffScreenBoards(false);
    // The loop goes over the addresses of the fields, so no shared pointer is copied. Cancelling
    // is explicit because a task may have other owners and would then outlive this pointer.
    for (auto *task : { &d->loadingTask, &d->renderOverlayDebounceTask, &d->renderSafetyTimeoutTask }) {
        if (*task)
            (*task)->cancel();
    }
    // Destruction happens on the main thread here, so the queue can be released at once.
    if (d->isHoldingThumbnailQueue && d->services.thumbnailQueue)
        d->services.thumbnailQueue->resume();
    d->propagationCancellables.clear();
    d->cancelTranslationEnqueueTasks();
}

ObservationRegistrar &VXCanvasViewModel::registrar() const
{
    return d->registrar;
}

// --- Observed state ---

const VXCanvasViewModel::ArtboardList &VXCanvasViewModel::artboards() const
{
    // get() registers the read, so code that runs under observation and calls this is told when
    // the list changes. The other observed getters work the same way.
    return d->artboards.get();
}

// The list must hold no null boards, since both indexes dereference every entry. Watches on the
// previous boards stay until the parent index is next rebuilt; until then they can only mark it
// invalid, which costs one rebuild at worst.
void VXCanvasViewModel::setArtboards(ArtboardList artboards)
{
    // Within the mutation: an observer told of the change looks boards up in the new list.
    d->artboards.mutate([&](ArtboardList &list) {
        list = std::move(artboards);
        // Dropped and not rebuilt, so several assignments in a row pay for one scan at most, on
        // the next look-up.
        d->artboardIndex.reset();
        *d->parentIndexValid = false;
    });
}

void VXCanvasViewModel::appendArtboards(const ArtboardList &artboards)
{
    // The argument must not be this view model's own list: inserting a vector's own range into
    // itself is undefined.
    d->artboards.mutate([&](ArtboardList &list) {
        // Taken before the insert, as it marks where the batch starts. With 3 boards listed and 2
        // appended, first is 3 and the loop below indexes positions 3 and 4. The parent index is
        // dropped instead of extended, because new boards also need watches.
        const size_t first = list.size();
        list.insert(list.end(), artboards.begin(), artboards.end());
        *d->parentIndexValid = false;
        // A loading document appends batch after batch: the index grows by the batch, as
        // a rebuild over the whole list would find it.
        if (d->artboardIndex) {
            // An id already indexed keeps its earlier position: a board whose id stands at 1 and
            // is appended again at 5 is still found at 1. Without an index there is nothing to
            // extend, and the next look-up builds one.
            for (size_t i = first; i < list.size(); ++i) {
                if (!d->artboardIndex->contains(list[i]->id()))
                    d->artboardIndex->insert(list[i]->id(), i);
            }
        }
    });
}

const std::optional<QString> &VXCanvasViewModel::preferredScreenshotGroupID() const
{
    return d->preferredScreenshotGroupID.get();
}

void VXCanvasViewModel::setPreferredScreenshotGroupID(std::optional<QString> groupID)
{
    d->preferredScreenshotGroupID.set(std::move(groupID));
}

const QSet<VXSelection> &VXCanvasViewModel::selection() const
{
    return d->selection.get();
}

void VXCanvasViewModel::assignSelection(QSet<VXSelection> selection)
{
    // set() answers whether the stored set differs, so selecting the same things again leaves the
    // preferred group and the dismissed controls alone. The follow-ups come after the store,
    // because the sync is given only the view model and has to find the new selection in it.
    if (d->selection.set(std::move(selection))) {
        SelectionWrites(*this).syncPreferredGroupFromSelection();
        setCanvasDeviceControlsDismissed(false);
    }
}

bool VXCanvasViewModel::isLoading() const
{
    return d->isLoading.get();
}

void VXCanvasViewModel::setIsLoading(bool loading)
{
    // tearDown() and the destructor read this flag to decide whether to release the engine's
    // off-screen boards, so it has to stay true for as long as a load may be cut short.
    d->isLoading.set(loading);
}

bool VXCanvasViewModel::wasOpenedFromDocument() const
{
    return d->wasOpenedFromDocument.get();
}

double VXCanvasViewModel::loadingProgress() const
{
    return d->loadingProgress.get();
}

void VXCanvasViewModel::setLoadingProgress(double progress)
{
    // Stored as given; no range is enforced here.
    d->loadingProgress.set(progress);
}

qsizetype VXCanvasViewModel::installedLoadCount() const
{
    return d->installedLoadCount;
}

void VXCanvasViewModel::setInstalledLoadCount(qsizetype count)
{
    d->installedLoadCount = count;
}

void VXCanvasViewModel::noteGroupRenumberedWhileLoading(const QString &groupKey)
{
    d->groupsRenumberedWhileLoading.insert(groupKey);
}

QSet<QString> VXCanvasViewModel::takeGroupsRenumberedWhileLoading()
{
    // Hands over the set and leaves an empty one in a single step, so a second call returns
    // nothing. A group noted several times during the load appears once.
    return std::exchange(d->groupsRenumberedWhileLoading, {});
}

const QString &VXCanvasViewModel::loadingStatus() const
{
    return d->loadingStatus.get();
}

void VXCanvasViewModel::setLoadingStatus(QString status)
{
    d->loadingStatus.set(std::move(status));
}

bool VXCanvasViewModel::showRenderPhaseOverlay() const
{
    return d->showRenderPhaseOverlay.get();
}

void VXCanvasViewModel::setShowRenderPhaseOverlay(bool show)
{
    d->showRenderPhaseOverlay.set(show);
}

const std::optional<QString> &VXCanvasViewModel::baseLanguageCode() const
{
    return d->baseLanguageCode.get();
}

void VXCanvasViewModel::setBaseLanguageCode(std::optional<QString> code)
{
    d->baseLanguageCode.set(std::move(code));
}

const std::optional<QString> &VXCanvasViewModel::customTranslationInstructions() const
{
    return d->customTranslationInstructions.get();
}

void VXCanvasViewModel::setCustomTranslationInstructions(std::optional<QString> instructions)
{
    d->customTranslationInstructions.set(std::move(instructions));
}

const QHash<QString, QString> &VXCanvasViewModel::translationEngineByLanguage() const
{
    return d->translationEngineByLanguage.get();
}

void VXCanvasViewModel::setTranslationEngineByLanguage(QHash<QString, QString> engines)
{
    d->translationEngineByLanguage.set(std::move(engines));
}

const QHash<QString, QString> &VXCanvasViewModel::translationCloudConfigIDByLanguage() const
{
    return d->translationCloudConfigIDByLanguage.get();
}

void VXCanvasViewModel::setTranslationCloudConfigIDByLanguage(QHash<QString, QString> configIDs)
{
    d->translationCloudConfigIDByLanguage.set(std::move(configIDs));
}

namespace {
// Only an absent value removes the entry. An empty string is a value and is stored.
void storeEntry(QHash<QString, QString> &map, const QString &key, const std::optional<QString> &value)
{
    if (value)
        map.insert(key, *value);
    else
        map.remove(key);
}
} // namespace

void VXCanvasViewModel::storeTranslationEngine(const QString &language, const std::optional<QString> &rawEngine)
{
    // mutate() edits the stored map in place but cannot tell whether anything changed, so removing
    // a language that had no entry is announced too.
    d->translationEngineByLanguage.mutate([&](QHash<QString, QString> &map) { storeEntry(map, language, rawEngine); });
}

void VXCanvasViewModel::storeTranslationCloudConfigID(const QString &language, const std::optional<QString> &configID)
{
    d->translationCloudConfigIDByLanguage.mutate(
        [&](QHash<QString, QString> &map) { storeEntry(map, language, configID); });
}

const std::optional<ScreenshotFolderBinding> &VXCanvasViewModel::screenshotFolderBinding() const
{
    return d->screenshotFolderBinding.get();
}

void VXCanvasViewModel::setScreenshotFolderBinding(std::optional<ScreenshotFolderBinding> binding)
{
    // replace() does not compare, so an equal binding is announced as well. Observers must not
    // take the announcement as proof of a difference.
    d->screenshotFolderBinding.replace(std::move(binding));
}

VXDetailSection VXCanvasViewModel::inspectorActiveSection() const
{
    return d->inspectorActiveSection.get();
}

void VXCanvasViewModel::setInspectorActiveSection(VXDetailSection section)
{
    if (d->inspectorActiveSection.set(section))
        setCanvasDeviceControlsDismissed(false);
}

const std::optional<QUuid> &VXCanvasViewModel::activeImageBlockID() const
{
    return d->activeImageBlockID.get();
}

void VXCanvasViewModel::setActiveImageBlockID(std::optional<QUuid> blockID)
{
    // The active image block, text block and device are independent here. Setting one does not
    // clear the others, so a caller that moves the focus has to reset what no longer applies.
    d->activeImageBlockID.set(std::move(blockID));
}

const std::optional<QUuid> &VXCanvasViewModel::activeTextBlockID() const
{
    return d->activeTextBlockID.get();
}

void VXCanvasViewModel::setActiveTextBlockID(std::optional<QUuid> blockID)
{
    d->activeTextBlockID.set(std::move(blockID));
}

const std::optional<DeviceSelection> &VXCanvasViewModel::activeDeviceSelection() const
{
    return d->activeDeviceSelection.get();
}

void VXCanvasViewModel::setActiveDeviceSelection(std::optional<DeviceSelection> device)
{
    d->activeDeviceSelection.set(std::move(device));
}

bool VXCanvasViewModel::canvasDeviceControlsDismissed() const
{
    return d->canvasDeviceControlsDismissed.get();
}

void VXCanvasViewModel::setCanvasDeviceControlsDismissed(bool dismissed)
{
    d->canvasDeviceControlsDismissed.set(dismissed);
}

const std::optional<VXShapeKind> &VXCanvasViewModel::armedShapeTool() const
{
    return d->armedShapeTool.get();
}

void VXCanvasViewModel::setArmedShapeTool(std::optional<VXShapeKind> kind)
{
    d->armedShapeTool.set(kind);
}

const std::optional<AnyUserAlert> &VXCanvasViewModel::criticalAlert() const
{
    return d->criticalAlert.get();
}

void VXCanvasViewModel::setCriticalAlert(std::optional<AnyUserAlert> alert)
{
    // Assigned without comparing, so raising the same alert twice is announced twice. The slot
    // holds one alert, and a new one displaces whatever was there.
    d->criticalAlert.replace(std::move(alert));
}

const std::shared_ptr<RenderEngineAPI> &VXCanvasViewModel::engine() const
{
    return d->engine.get();
}

void VXCanvasViewModel::setEngine(std::shared_ptr<RenderEngineAPI> engine)
{
    // Only the pointer changes: neither the earlier engine nor the new one is called. Null is
    // accepted, which is why tearDown() and the destructor test engine() before using it.
    d->engine.replace(std::move(engine));
}

// --- Plain state ---

bool VXCanvasViewModel::layoutOnOpen() const
{
    return d->layoutOnOpen;
}

const std::shared_ptr<LanguageLayerManager> &VXCanvasViewModel::languageManager() const
{
    return d->languageManager;
}

void VXCanvasViewModel::setLanguageManager(std::shared_ptr<LanguageLayerManager> manager)
{
    d->languageManager = std::move(manager);
}

const std::shared_ptr<TranslationEnqueuing> &VXCanvasViewModel::translationQueue() const
{
    return d->translationQueue;
}

void VXCanvasViewModel::setTranslationQueue(std::shared_ptr<TranslationEnqueuing> queue)
{
    d->translationQueue = std::move(queue);
}

// Falls back in two steps: the window's coordinator while it lives, then the document's own. When
// the window's is destroyed its weak pointer fails to lock, and edits continue through the own
// one.
std::shared_ptr<UndoCoordinator> VXCanvasViewModel::undoCoordinator() const
{
    if (auto window = d->undoCoordinator.lock())
        return window;
    // shared_from_this() throws std::bad_weak_ptr unless a shared_ptr owns this object, so the
    // first fallback cannot be made during construction or destruction. The cast is needed because
    // a const method gets a pointer to const. Once made, the coordinator is kept and reused even
    // if a window sets and later loses its own.
    if (!d->ownCoordinator)
        d->ownCoordinator = coordinatorWithoutUndo(std::const_pointer_cast<VXCanvasViewModel>(shared_from_this()));
    return d->ownCoordinator;
}

void VXCanvasViewModel::setUndoCoordinator(const std::shared_ptr<UndoCoordinator> &coordinator)
{
    d->undoCoordinator = coordinator;
}

const std::optional<VXCanvasViewModel::ShapeInteractionStart> &VXCanvasViewModel::shapeInteractionStart() const
{
    return d->shapeInteractionStart;
}

void VXCanvasViewModel::setShapeInteractionStart(std::optional<ShapeInteractionStart> start)
{
    d->shapeInteractionStart = std::move(start);
}

const std::optional<VXCanvasViewModel::ShapeEditCoalescing> &VXCanvasViewModel::shapeEditCoalescing() const
{
    return d->shapeEditCoalescing;
}

void VXCanvasViewModel::setShapeEditCoalescing(std::optional<ShapeEditCoalescing> coalescing)
{
    d->shapeEditCoalescing = std::move(coalescing);
}

std::shared_ptr<ShapeBaking> VXCanvasViewModel::shapeBaker() const
{
    // Null once the baker has gone, as well as before it starts. The returned pointer keeps it
    // alive for the length of the call.
    return d->shapeBaker.lock();
}

void VXCanvasViewModel::setShapeBaker(const std::shared_ptr<ShapeBaking> &baker)
{
    d->shapeBaker = baker;
}

// Empty until the canvas installs one and again after tearDown(). Calling an empty std::function
// throws std::bad_function_call, so test it first.
const VXCanvasViewModel::FocusCallback &VXCanvasViewModel::focusCallback() const
{
    return d->focusCallback;
}

void VXCanvasViewModel::setFocusCallback(FocusCallback callback)
{
    d->focusCallback = std::move(callback);
}

const VXCanvasViewModel::GroupFocusCallback &VXCanvasViewModel::groupFocusCallback() const
{
    return d->groupFocusCallback;
}

void VXCanvasViewModel::setGroupFocusCallback(GroupFocusCallback callback)
{
    d->groupFocusCallback = std::move(callback);
}

Subject<QUuid> &VXCanvasViewModel::artboardChangeSubject() const
{
    return d->artboardChangeSubject;
}

const VXCanvasViewModel::Services &VXCanvasViewModel::services() const
{
    return d->services;
}

const QSet<QUuid> &VXCanvasViewModel::recentlyCreatedArtboardIDs() const
{
    return d->recentlyCreatedArtboardIDs;
}

void VXCanvasViewModel::addRecentlyCreatedArtboardIDs(const QSet<QUuid> &ids)
{
    d->recentlyCreatedArtboardIDs.unite(ids);
}

const QSet<QUuid> &VXCanvasViewModel::cameraPreservingArtboardIDs() const
{
    return d->cameraPreservingArtboardIDs;
}

void VXCanvasViewModel::addCameraPreservingArtboardIDs(const QSet<QUuid> &ids)
{
    d->cameraPreservingArtboardIDs.unite(ids);
}

// Both sets are emptied together, so the ids to keep the camera still for must be added before the
// take that reports their boards; added later, they would count against the next batch.
VXCanvasViewModel::RecentlyCreated VXCanvasViewModel::takeRecentlyCreatedArtboardIDs()
{
    RecentlyCreated taken;
    taken.ids = std::exchange(d->recentlyCreatedArtboardIDs, {});
    // One preserving id holds the camera for the whole batch: with ids {A, B} and B preserving,
    // moveCamera is false for A too. With no ids at all it is true, so the caller has to look at
    // ids as well.
    taken.moveCamera = !taken.ids.intersects(d->cameraPreservingArtboardIDs);
    d->cameraPreservingArtboardIDs.clear();
    return taken;
}

const QHash<ScreenImportTarget, QUuid> &VXCanvasViewModel::screenImportRequests() const
{
    return d->screenImportRequests;
}

void VXCanvasViewModel::setScreenImportRequest(const ScreenImportTarget &target, const QUuid &token)
{
    // Overwrites the token of an earlier import into the same display. An import that kept its own
    // token can compare it with this entry to learn whether a newer one has taken over.
    d->screenImportRequests.insert(target, token);
}

void VXCanvasViewModel::removeScreenImportRequest(const ScreenImportTarget &target)
{
    // Removes the entry whatever token it holds. An import should compare tokens before calling,
    // or it may wipe out the token of a newer one.
    d->screenImportRequests.remove(target);
}

void VXCanvasViewModel::addPendingFolderRefresh(const QUuid &key, Cancellable start)
{
    d->pendingFolderRefreshes.insert_or_assign(key, std::move(start));
}

void VXCanvasViewModel::removePendingFolderRefresh(const QUuid &key)
{
    // Destroys the handle along with any closure it owns, so a refresh that calls this from inside
    // its own callback must copy its captures first, as runLater() does.
    d->pendingFolderRefreshes.erase(key);
}

void VXCanvasViewModel::runLater(std::chrono::milliseconds delay, std::function<void(VXCanvasViewModel &)> work)
{
    const QUuid key = QUuid::createUuid();
    // A strong pointer here would form a cycle, since this object owns the handle and the handle
    // owns the closure. If no shared_ptr owns the view model, the weak pointer is empty and the
    // work never runs.
    const std::weak_ptr<VXCanvasViewModel> weak = weak_from_this();
    d->deferredWork.insert_or_assign(key, d->services.scheduler->schedule(delay, [weak, key, work = std::move(work)] {
        auto self = weak.lock();
        if (!self)
            return;
        // The handle owns this closure: copy what is needed before erasing it.
        const QUuid ownKey = key;
        const auto run = work;
        // After this the captures are gone, and only the locals self, ownKey and run may be used.
        // Erasing before the work runs also lets that work call tearDown(), which clears this map,
        // without destroying a closure in progress. self keeps the view model alive until the work
        // returns.
        self->d->deferredWork.erase(ownKey);
        run(*self);
    }));
}

QList<QUuid> VXCanvasViewModel::propagationSubscriptionIDs() const
{
    // A copy of the keys, so the caller can cancel subscriptions while going through it.
    QList<QUuid> ids;
    for (const auto &entry : d->propagationCancellables)
        ids.append(entry.first);
    return ids;
}

bool VXCanvasViewModel::hasPropagationSubscriptions(const QUuid &artboardID) const
{
    return d->propagationCancellables.contains(artboardID);
}

void VXCanvasViewModel::setPropagationSubscriptions(const QUuid &artboardID, std::vector<Cancellable> subscriptions)
{
    // The new subscriptions already exist when the old ones are dropped, so both are briefly live.
    // An empty vector still makes an entry, and hasPropagationSubscriptions() then answers true.
    d->propagationCancellables.insert_or_assign(artboardID, std::move(subscriptions));
}

void VXCanvasViewModel::cancelPropagationSubscriptions(const QUuid &artboardID)
{
    d->propagationCancellables.erase(artboardID);
}

bool VXCanvasViewModel::isPropagating(const QUuid &artboardID) const
{
    return d->currentlyPropagating.contains(artboardID);
}

void VXCanvasViewModel::insertPropagating(const QUuid &artboardID)
{
    // A set and not a counter: if two nested copies mark the same base, the first
    // removePropagating() ends the mark for both.
    d->currentlyPropagating.insert(artboardID);
}

void VXCanvasViewModel::removePropagating(const QUuid &artboardID)
{
    d->currentlyPropagating.remove(artboardID);
}

bool VXCanvasViewModel::hasTranslationEnqueueTasks() const
{
    return !d->translationEnqueueTasks.isEmpty();
}

void VXCanvasViewModel::addTranslationEnqueueTask(const QUuid &artboardID, std::shared_ptr<SteppedTask> task)
{
    // Adding the task that is already current must not cancel it, hence the comparison.
    if (const auto earlier = d->translationEnqueueTasks.value(artboardID); earlier && earlier != task) {
        earlier->cancel();
        // Pruned on each replacement, so the list does not grow with every edit. If A, B and C
        // follow each other on one board, the map ends with C, and this list keeps A and B only
        // while something else still holds them.
        std::erase_if(d->replacedTranslationEnqueueTasks, [](const auto &replaced) { return replaced.expired(); });
        d->replacedTranslationEnqueueTasks.push_back(earlier);
    }
    d->translationEnqueueTasks.insert(artboardID, std::move(task));
}

void VXCanvasViewModel::removeTranslationEnqueueTask(const QUuid &artboardID)
{
    // Removes whichever task is current without cancelling it. A replaced task that called this
    // would take its successor out of the map, and closing would then no longer reach that one.
    d->translationEnqueueTasks.remove(artboardID);
}

std::shared_ptr<SteppedTask> VXCanvasViewModel::translationEnqueueTask(const QUuid &artboardID) const
{
    // Null when the board has no pending hand-off.
    return d->translationEnqueueTasks.value(artboardID);
}

std::optional<VXCanvasViewModel::KeptTranslation> VXCanvasViewModel::keptTranslation(
    const QUuid &variantID, const QUuid &blockID) const
{
    const KeptTranslations &kept = d->keptTranslations.get();
    // The key is variant first, block second. Both are QUuid, so swapped arguments compile and
    // simply find nothing.
    const auto found = kept.constFind({ variantID, blockID });
    return found == kept.cend() ? std::nullopt : std::optional(*found);
}

void VXCanvasViewModel::setKeptTranslation(const QUuid &variantID, const QUuid &blockID, KeptTranslation kept)
{
    d->keptTranslations.mutate([&](KeptTranslations &marks) { marks.insert({ variantID, blockID }, std::move(kept)); });
}

void VXCanvasViewModel::removeKeptTranslation(const QUuid &variantID, const QUuid &blockID)
{
    // mutate() announces even when nothing was removed, so an absent mark is checked for first.
    if (d->keptTranslations.get().contains({ variantID, blockID }))
        d->keptTranslations.mutate([&](KeptTranslations &marks) { marks.remove({ variantID, blockID }); });
}

const VXCanvasViewModel::KeptTranslations &VXCanvasViewModel::keptTranslations() const
{
    return d->keptTranslations.get();
}

void VXCanvasViewModel::setDeclinedTranslation(const QUuid &variantID, const QUuid &blockID, QString source)
{
    // A new source for the same variant and block replaces the earlier one.
    d->declinedTranslations.mutate([&](DeclinedTranslations &marks) {
        marks.insert({ variantID, blockID }, std::move(source));
    });
}

const VXCanvasViewModel::DeclinedTranslations &VXCanvasViewModel::declinedTranslations() const
{
    return d->declinedTranslations.get();
}

const std::shared_ptr<SteppedTask> &VXCanvasViewModel::loadingTask() const
{
    return d->loadingTask;
}

void VXCanvasViewModel::setLoadingTask(std::shared_ptr<SteppedTask> task)
{
    // Does not cancel the task it replaces, unlike the two render timers below; a caller that
    // restarts a load has to stop the earlier one itself.
    d->loadingTask = std::move(task);
}

const QSet<QUuid> &VXCanvasViewModel::pendingInitialRenderIDs() const
{
    return d->pendingInitialRenderIDs;
}

int VXCanvasViewModel::initialRenderTotalCount() const
{
    return d->initialRenderTotalCount;
}

void VXCanvasViewModel::setPendingInitialRenders(QSet<QUuid> artboardIDs)
{
    // The size has to be read before the set is moved away on the next line.
    d->initialRenderTotalCount = int(artboardIDs.size());
    d->pendingInitialRenderIDs = std::move(artboardIDs);
}

bool VXCanvasViewModel::removePendingInitialRender(const QUuid &artboardID)
{
    // False for a board that was not awaited or has already been counted, so a second frame from
    // the same board does not advance the progress twice.
    return d->pendingInitialRenderIDs.remove(artboardID);
}

void VXCanvasViewModel::clearPendingInitialRenders()
{
    // The total is left as it was; only setPendingInitialRenders() changes it.
    d->pendingInitialRenderIDs.clear();
}

void VXCanvasViewModel::setRenderOverlayTask(std::shared_ptr<SteppedTask> task)
{
    // Cancelled explicitly, since letting go of the pointer does not stop a task held elsewhere.
    // Passing the task already stored here would cancel it.
    if (d->renderOverlayDebounceTask)
        d->renderOverlayDebounceTask->cancel();
    d->renderOverlayDebounceTask = std::move(task);
}

void VXCanvasViewModel::setRenderSafetyTimeoutTask(std::shared_ptr<SteppedTask> task)
{
    if (d->renderSafetyTimeoutTask)
        d->renderSafetyTimeoutTask->cancel();
    d->renderSafetyTimeoutTask = std::move(task);
}

void VXCanvasViewModel::cancelRenderPhaseTasks()
{
    for (auto *task : { &d->renderOverlayDebounceTask, &d->renderSafetyTimeoutTask }) {
        if (*task)
            (*task)->cancel();
        // Emptied as well as cancelled, so a later setter or teardown does not cancel the same
        // task again.
        task->reset();
    }
}

bool VXCanvasViewModel::isHoldingThumbnailQueue() const
{
    return d->isHoldingThumbnailQueue;
}

void VXCanvasViewModel::holdThumbnailQueue()
{
    if (d->isHoldingThumbnailQueue)
        return;
    // Set even when there is no queue, and before pause(), so a nested call returns early and
    // cannot pause twice.
    d->isHoldingThumbnailQueue = true;
    if (d->services.thumbnailQueue)
        d->services.thumbnailQueue->pause();
}

void VXCanvasViewModel::releaseThumbnailQueue()
{
    if (!d->isHoldingThumbnailQueue)
        return;
    // Cleared before resume() for the same reason: a nested release finds nothing to do.
    d->isHoldingThumbnailQueue = false;
    if (d->services.thumbnailQueue)
        d->services.thumbnailQueue->resume();
}

// --- Lookup, alerts, teardown ---

std::shared_ptr<VXArtboard> VXCanvasViewModel::artboard(const QUuid &id) const
{
    // Goes through the observed getter even when the index is ready, so a look-up under
    // observation still registers its interest in the list.
    const auto &list = artboards();
    if (!d->artboardIndex) {
        QHash<QUuid, size_t> index;
        index.reserve(qsizetype(list.size()));
        // The first board of an id, as a scan of the list finds it.
        for (size_t i = 0; i < list.size(); ++i) {
            if (!index.contains(list[i]->id()))
                index.insert(list[i]->id(), i);
        }
        d->artboardIndex = std::move(index);
    }
    const auto found = d->artboardIndex->constFind(id);
    // The stored position can be used without a check, because each method that changes the list
    // resets or extends the index within the same mutation. A board's id must therefore not change
    // while it is listed.
    return found == d->artboardIndex->cend() ? nullptr : list[*found];
}

VXCanvasViewModel::ArtboardList VXCanvasViewModel::artboardsWithParent(const QUuid &parentID) const
{
    const auto &list = artboards();
    if (!*d->parentIndexValid) {
        QHash<QUuid, std::vector<size_t>> index;
        std::vector<Cancellable> watches;
        watches.reserve(list.size());
        // Every board is watched, including those without a parent, since one of them may be given
        // a parent later. For the list [base, v1, other, v2], where v1 and v2 have base as parent,
        // the index holds base at positions 1 and 3.
        for (size_t i = 0; i < list.size(); ++i) {
            if (const auto &parent = list[i]->parentID())
                index[*parent].push_back(i);
            // Both phases: a look-up made between them finds the index made again.
            watches.push_back(list[i]->registrar().observe({ "parentID" },
                [valid = std::weak_ptr(d->parentIndexValid)](ObservationKey, ObservationRegistrar::Phase) {
                    if (const auto flag = valid.lock())
                        *flag = false;
                }));
        }
        // Stored only after the scan is complete, and the valid flag is raised last, so the index
        // never counts as current while it is half built. Assigning also ends the watches of the
        // previous build.
        d->parentWatches = std::move(watches);
        d->parentIndex = std::move(index);
        *d->parentIndexValid = true;
    }
    // The result holds shared pointers of its own, so the caller may change the artboard list
    // while going through it. A parent without variants gives an empty list.
    ArtboardList found;
    if (const auto at = d->parentIndex.constFind(parentID); at != d->parentIndex.cend()) {
        found.reserve(at->size());
        for (const size_t i : *at)
            found.push_back(list[i]);
    }
    return found;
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

// Leaves the object usable but empty, so late callers find no boards and no callbacks. Work is
// stopped before the selection and the list are cleared, which keeps it from running against
// half-emptied state.
void VXCanvasViewModel::tearDown()
{
    GM_ASSERT_MAIN_THREAD();
    if (d->isLoading.peek() && engine())
        engine()->holdOffScreenBoards(false);
    for (auto *task : { &d->loadingTask, &d->renderOverlayDebounceTask, &d->renderSafetyTimeoutTask }) {
        if (*task)
            (*task)->cancel();
        task->reset();
    }
    d->cancelTranslationEnqueueTasks();
    // Drops the work still waiting in runLater(). If this call itself comes from such work, its
    // own entry has already been erased there.
    d->deferredWork.clear();
    d->propagationCancellables.clear();
    releaseThumbnailQueue();
    // A callback may hold on to whatever it captured, so it is released now and not only when the
    // view model is destroyed.
    d->focusCallback = {};
    d->groupFocusCallback = {};

    // Copied before clearing, because the follow-ups below depend on whether anything had been
    // selected. assignSelection() would make the same decision, but mutate() announces the
    // clearing even when the set was already empty.
    const QSet<VXSelection> oldSelection = d->selection.peek();
    d->selection.mutate([](QSet<VXSelection> &selection) { selection.clear(); });
    if (!oldSelection.isEmpty()) {
        SelectionWrites(*this).syncPreferredGroupFromSelection();
        setCanvasDeviceControlsDismissed(false);
    }
    d->artboards.mutate([&](ArtboardList &list) {
        list.clear();
        d->artboardIndex.reset();
        *d->parentIndexValid = false;
        // Boards may still be held elsewhere after leaving the list. Ending the watches here stops
        // their parent changes from reaching this view model, which will not rebuild the index
        // unless asked again.
        d->parentWatches.clear();
    });
}
