/*
 * Runs the undo steps of one canvas: it merges bursts of input, decides where a step ends and the
 * next begins, and registers the closures that take edits back. The edits themselves are done by
 * short-lived objects that get this coordinator by reference; merges still waiting are kept here,
 * so a new object can commit what an earlier one began. registerUndoStep flushes those merges
 * before it adds a step, and so do the manager's notices before an undo or redo. The view model
 * and the manager are held weakly and locked at each use.
 */
#include "canvas/undo/UndoCoordinator.h"

#include "canvas/DynamicBackgroundState.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/CanvasToasts.h"
#include "canvas/undo/ArtboardClipboardEdits.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/ArtboardStyleEdits.h"
#include "canvas/undo/CreativeAssetEdits.h"
#include "canvas/undo/DeviceClipboard.h"
#include "canvas/undo/DeviceEdits.h"
#include "canvas/undo/ImageBlockEdits.h"
#include "canvas/undo/LocalizedScreenshotEdits.h"
#include "canvas/undo/ScreenImageEdits.h"
#include "canvas/undo/ShapeBlockEdits.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "render/engine/RenderEngineAPI.h"

#include <utility>

UndoCoordinator::Services UndoCoordinator::Services::standard()
{
    // Without the two optional services beep() does nothing, and resolveManager returns null until
    // a manager is bound.
    return { Scheduler::mainThread(), {}, {} };
}

std::shared_ptr<UndoCoordinator> UndoCoordinator::make(
    const std::shared_ptr<VXCanvasViewModel> &viewModel, Services services)
{
    // Must be owned by a shared_ptr: the observers, timers and steps rely on weak_from_this, which
    // gives an empty pointer for an object that isn't.
    return std::make_shared<UndoCoordinator>(Passkey {}, viewModel, std::move(services));
}

UndoCoordinator::UndoCoordinator(Passkey, const std::shared_ptr<VXCanvasViewModel> &viewModel, Services services)
    : m_viewModel(viewModel)
    , m_services(std::move(services))
{
}

UndoCoordinator::~UndoCoordinator()
{
    m_observer.cancel();
    // Steps are registered with this object's address as their target, so they have to leave the
    // manager before the address stops being valid.
    if (const auto manager = m_undoManager.lock())
        manager->removeAllActions(this);
    // Pending bursts are dropped, not committed: their timers go with them.
    m_textEdits.clear();
    m_styleEdits.clear();
    m_backgroundEdits.clear();
    m_shadowEdits.clear();
    m_calloutOffsetEdits.clear();
    m_calloutStyleEdits.clear();
}

void UndoCoordinator::bindUndoManager(const std::shared_ptr<UndoManager> &manager)
{
    const auto old = m_undoManager.lock();
    if (!manager) {
        // Unbound, without observers; the old manager keeps its steps, and a step made now
        // goes to the key window's manager.
        m_observer.cancel();
        m_undoManager.reset();
        return;
    }
    // Moving to another manager removes this coordinator's steps from the old one. Binding the
    // same manager again keeps them and only subscribes anew.
    if (old && old != manager)
        old->removeAllActions(this);
    m_undoManager = manager;
    installObservers(manager);
}

void UndoCoordinator::installObservers(const std::shared_ptr<UndoManager> &manager)
{
    // A strong pointer to the manager inside its own callback would keep it alive as long as the
    // subscription lasts, and so would one to the coordinator, which holds that subscription.
    std::weak_ptr<UndoCoordinator> weakSelf = weak_from_this();
    std::weak_ptr<UndoManager> weakManager = manager;
    m_observer = manager->notifications().subscribe([weakSelf, weakManager](UndoManager::Notification n) {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        switch (n) {
        case UndoManager::Notification::willUndo:
        case UndoManager::Notification::willRedo:
            // Input still merging has no step yet, so it is committed before the undo or redo
            // begins.
            self->flushPendingEdits();
            // A shape edit after this must open a step of its own: merged into the step
            // being undone it would be applied with nothing to take it back.
            if (const auto viewModel = self->viewModel())
                viewModel->setShapeEditCoalescing(std::nullopt);
            return;
        case UndoManager::Notification::didUndo:
        case UndoManager::Notification::didRedo: {
            const bool undid = n == UndoManager::Notification::didUndo;
            // The name is read later, through runSoon, and not inside the notice. Either object
            // may be gone by then, so both are locked anew.
            self->m_services.scheduler->runSoon([weakSelf, weakManager, undid] {
                const auto coordinator = weakSelf.lock();
                const auto undoManager = weakManager.lock();
                if (!coordinator || !undoManager)
                    return;
                // The step just undone now heads the redo stack, and the other way round.
                if (undid)
                    CanvasToasts::postUndoToast(undoManager->redoActionName());
                else
                    CanvasToasts::postRedoToast(undoManager->undoActionName());
            });
            return;
        }
        case UndoManager::Notification::changed:
            return;
        }
    });
}

std::shared_ptr<UndoManager> UndoCoordinator::undoManager() const
{
    return m_undoManager.lock();
}

std::shared_ptr<VXCanvasViewModel> UndoCoordinator::viewModel() const
{
    return m_viewModel.lock();
}

const std::shared_ptr<Scheduler> &UndoCoordinator::scheduler() const
{
    return m_services.scheduler;
}

void UndoCoordinator::beep() const
{
    if (m_services.beep)
        m_services.beep();
}

std::shared_ptr<UndoManager> UndoCoordinator::resolveManager() const
{
    // The bound manager wins; the key window's is asked for only when none is bound or the bound
    // one is gone. A null result means that edits are applied without undo.
    if (auto bound = m_undoManager.lock())
        return bound;
    return m_services.keyWindowUndoManager ? m_services.keyWindowUndoManager() : nullptr;
}

// Asks the bound manager alone, without the fallback of resolveManager, so the answer is false
// until one is bound. The action names and undo and redo follow the same rule.
bool UndoCoordinator::canUndo() const
{
    const auto manager = undoManager();
    return manager && manager->canUndo();
}

bool UndoCoordinator::canRedo() const
{
    const auto manager = undoManager();
    return manager && manager->canRedo();
}

QString UndoCoordinator::undoActionName() const
{
    const auto manager = undoManager();
    return manager ? manager->undoActionName() : QString();
}

QString UndoCoordinator::redoActionName() const
{
    const auto manager = undoManager();
    return manager ? manager->redoActionName() : QString();
}

void UndoCoordinator::undo()
{
    if (const auto manager = undoManager())
        manager->undo();
}

void UndoCoordinator::redo()
{
    if (const auto manager = undoManager())
        manager->redo();
}

void UndoCoordinator::registerUndoStep(const QString &actionName, std::function<void()> undo, qsizetype bytes)
{
    const auto manager = resolveManager();
    if (!manager)
        return; // the edit stays applied, without undo
    // A manager found through the fallback is bound on first use, so that its notices reach this
    // coordinator and canUndo sees the step registered below.
    if (!m_undoManager.lock())
        bindUndoManager(manager);
    // A step registered during an undo or redo is the inverse of the one being run, so pending
    // input must not be flushed in between.
    if (!m_isFlushing && !manager->isUndoing() && !manager->isRedoing()) {
        // The counter shows whether the flush registered anything: 7 before and 9 after means two
        // merges became steps, and the event's group may have to be closed so that this action
        // starts a new one.
        const quint64 registered = m_registrations;
        flushPendingEdits();
        // Edits still merging from earlier input are steps of their own, not part of this
        // action; a merge whose pause ends commits the others with it, as one step.
        if (m_registrations != registered && !m_isCommittingAfterPause && manager->groupsByEvent()
            && manager->groupingLevel() == 1)
            manager->breakEventGroup();
    }
    manager->registerUndo(this, std::move(undo), bytes);
    manager->setActionName(actionName);
    // Counted only after a real registration, since endSeparateStep also compares the counter to
    // learn whether its step holds anything.
    ++m_registrations;
    // A shape edit after this step opens one of its own: merged into an older shape step
    // below it, its undo would take back this step's edit too.
    if (const auto viewModel = this->viewModel())
        viewModel->setShapeEditCoalescing(std::nullopt);
}

void UndoCoordinator::registerStep(const QString &actionName, Step step, qsizetype bytes)
{
    // The manager keeps the closure and may outlive the coordinator, hence the weak pointer. With
    // the coordinator or the view model gone, running the step does nothing.
    std::weak_ptr<UndoCoordinator> weakSelf = weak_from_this();
    registerUndoStep(
        actionName,
        [weakSelf, step = std::move(step)] {
            const auto self = weakSelf.lock();
            if (!self)
                return;
            const auto viewModel = self->viewModel();
            if (!viewModel)
                return;
            // The two local shared pointers keep both objects alive until the step returns, even
            // if it releases their other owners.
            step(*self, *viewModel);
        },
        bytes);
}

void UndoCoordinator::breakUndoGroup()
{
    // The flush comes first, so that waiting merges land in the group closed below and not in the
    // one that follows.
    flushPendingEdits();
    const auto manager = resolveManager();
    if (!manager)
        return;
    // Level 1 is the event's own group. At a deeper level a group opened explicitly is still open,
    // and it is left whole. During an undo or redo the groups belong to the manager.
    if (manager->groupsByEvent() && manager->groupingLevel() == 1 && !manager->isUndoing() && !manager->isRedoing())
        manager->breakEventGroup();
}

// The group lasts as long as this object: it is opened here and closed by the destructor, so an
// early return or an exception in the scope still ends it.
UndoCoordinator::SeparateStep::SeparateStep(UndoCoordinator &coordinator, QString actionName)
    : m_coordinator(coordinator.weak_from_this())
    , m_actionName(std::move(actionName))
{
    coordinator.beginSeparateStep();
}

UndoCoordinator::SeparateStep::~SeparateStep()
{
    // The coordinator may go before the scope ends; there is then nothing left to close.
    if (const auto coordinator = m_coordinator.lock())
        coordinator->endSeparateStep(m_actionName);
}

void UndoCoordinator::beginSeparateStep()
{
    // Nested scopes join the outermost one: going from depth 0 to 1 opens the group, from 1 to 2
    // only counts. The outermost scope ends last, so its action name is the one used.
    if (m_separateStepDepth++ > 0)
        return;
    // What the user did before, typing still merging included, is a step of its own.
    breakUndoGroup();
    m_separateStepManager.reset();
    // Taken after breakUndoGroup, whose flush may register earlier input that doesn't belong to
    // this step.
    m_separateStepStart = m_registrations;
    const auto manager = resolveManager();
    // Without a manager, or during an undo or redo, no group is begun. m_separateStepManager stays
    // empty, and the matching end then only counts down.
    if (!manager || manager->isUndoing() || manager->isRedoing())
        return;
    if (!m_undoManager.lock())
        bindUndoManager(manager);
    manager->beginUndoGrouping();
    m_separateStepManager = manager;
}

void UndoCoordinator::endSeparateStep(const QString &actionName)
{
    // An end without a begin is ignored, and the end of an inner scope stops here.
    if (m_separateStepDepth == 0 || --m_separateStepDepth > 0)
        return;
    // Only the manager whose group it began.
    const auto manager = std::exchange(m_separateStepManager, {}).lock();
    if (!manager)
        return;
    // The step's own merges land in it, not in the user's next burst.
    flushPendingEdits();
    // Compared after the flush, so that merges made inside the step count. If the counter is 12 at
    // both ends, nothing was registered and no name is set.
    if (m_registrations != m_separateStepStart && !actionName.isEmpty())
        manager->setActionName(actionName);
    manager->endUndoGrouping();
    // Breaking the event's group as well keeps what follows in the same event out of this step.
    if (manager->groupsByEvent() && manager->groupingLevel() == 1)
        manager->breakEventGroup();
}

void UndoCoordinator::flushPendingEdits()
{
    // A commit that registers its step comes back through registerUndoStep; the flag keeps that
    // from flushing again in the middle of this run.
    if (m_isFlushing)
        return;
    m_isFlushing = true;
    TextEdits(*this).commitAll();
    TextStyleEdits(*this).commitAll();
    BackgroundEdits(*this).commitAll();
    ShadowEdits(*this).commitAll();
    CalloutEdits(*this).commitAll();
    // A commit may end a hold, so each is looked up again.
    for (quint64 next = 0;;) {
        // Holds run in the order they were made. With ids 3, 5 and 8, the search after 3 goes on
        // from 4; if that commit ended hold 5, it finds 8, where an iterator kept from before
        // could have become invalid.
        const auto held = m_pendingTyping.lower_bound(next);
        if (held == m_pendingTyping.end())
            break;
        next = held->first + 1;
        // Copied because the commit may erase its own entry, which would destroy the function
        // while it is running.
        const std::function<void()> commit = held->second;
        commit();
    }
    m_isFlushing = false;
}

Cancellable UndoCoordinator::holdPendingTyping(std::function<void()> commit)
{
    // Ids only count up, so a handle cancelled late can't erase a newer hold. Cancelling drops the
    // hold without running its commit.
    const quint64 id = m_nextTypingHold++;
    m_pendingTyping.emplace(id, std::move(commit));
    return Cancellable([weakSelf = weak_from_this(), id] {
        if (const auto self = weakSelf.lock())
            self->m_pendingTyping.erase(id);
    });
}

Cancellable UndoCoordinator::startMergeTimer(std::function<void(UndoCoordinator &)> commit)
{
    std::weak_ptr<UndoCoordinator> weakSelf = weak_from_this();
    return m_services.scheduler->schedule(typingDebounce, [weakSelf, commit = std::move(commit)] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        // While the flag is set, registerUndoStep leaves the event's group open after its flush,
        // so the other waiting merges join this commit in one step. The former value is put back
        // instead of false, so a nested commit doesn't clear the flag for the outer one.
        const bool wasCommitting = std::exchange(self->m_isCommittingAfterPause, true);
        commit(*self);
        self->m_isCommittingAfterPause = wasCommitting;
    });
}

std::shared_ptr<VXArtboard> UndoCoordinator::findArtboard(const QUuid &artboardID) const
{
    const auto viewModel = this->viewModel();
    // Null covers a missing artboard and a view model that is gone, so callers need a single test.
    return viewModel ? viewModel->artboard(artboardID) : nullptr;
}

void UndoCoordinator::syncBoard(const VXArtboard &artboard) const
{
    // Passes nullopt for what to announce, where syncAndPublish takes the bridge's default and
    // syncAndPublishAlways asks for `every`. The three differ in that alone.
    if (const auto viewModel = this->viewModel())
        UndoViewModelBridge(*viewModel).syncAndAnnounce(artboard, std::nullopt);
}

void UndoCoordinator::syncBoardBlocks(const VXArtboard &artboard) const
{
    if (const auto viewModel = this->viewModel()) {
        // The engine may be absent; the artboard then keeps its change and nothing is sent to be
        // drawn.
        if (const auto &engine = viewModel->engine())
            engine->syncBoardBlocks(artboard);
    }
}

bool UndoCoordinator::updateImageBlock(
    const QUuid &artboardID, const QUuid &blockID, const std::function<void(VXImageBlock &)> &change) const
{
    const auto artboard = findArtboard(artboardID);
    if (!artboard)
        return false;
    // Works on a copy of the list and sets it back whole. If the id isn't found the copy is
    // dropped, so a result of false means that nothing was written or synced.
    auto blocks = artboard->imageBlocks();
    const auto it = std::ranges::find(blocks, blockID, &VXImageBlock::id);
    if (it == blocks.end())
        return false;
    change(*it);
    artboard->setImageBlocks(std::move(blocks));
    syncAndPublish(*artboard);
    return true;
}

void UndoCoordinator::syncAndPublish(const VXArtboard &artboard) const
{
    if (const auto viewModel = this->viewModel())
        UndoViewModelBridge(*viewModel).syncAndAnnounce(artboard);
}

void UndoCoordinator::syncBlocksAndPublish(const VXArtboard &artboard) const
{
    syncBoardBlocks(artboard);
    // Only an artboard without a variation is announced, and only after its blocks were given to
    // the engine.
    if (!artboard.variation()) {
        if (const auto viewModel = this->viewModel())
            viewModel->artboardChangeSubject().send(artboard.id());
    }
}

void UndoCoordinator::syncAndPublishAlways(const VXArtboard &artboard) const
{
    if (const auto viewModel = this->viewModel())
        UndoViewModelBridge(*viewModel).syncAndAnnounce(artboard, UndoViewModelBridge::Announce::every);
}

std::shared_ptr<VXArtboard> UndoCoordinator::addArtboard(const std::optional<QString> &sizePresetID,
    const std::optional<QString> &assetPurpose, const std::optional<QUuid> &anchorArtboardID, bool focusCamera)
{
    return ArtboardListEdits(*this).addArtboard(sizePresetID, assetPurpose, anchorArtboardID, focusCamera);
}

std::shared_ptr<VXArtboard> UndoCoordinator::addCustomArtboard(
    QSize pixelSize, const std::optional<QUuid> &anchorArtboardID, bool focusCamera)
{
    return ArtboardListEdits(*this).addCustomArtboard(pixelSize, anchorArtboardID, focusCamera);
}

std::shared_ptr<VXArtboard> UndoCoordinator::addCreativeAssetArtboards(AssetPurpose purpose)
{
    return CreativeAssetEdits(*this).addCreativeAsset(purpose);
}

void UndoCoordinator::addDevice(const QString &assetName, const QUuid &artboardID)
{
    DeviceEdits(*this).addDevice(artboardID, assetName);
}

void UndoCoordinator::duplicateArtboards(const QList<QUuid> &artboardIDs)
{
    ArtboardListEdits(*this).duplicateArtboards(artboardIDs);
}

void UndoCoordinator::deleteArtboards(const QList<QUuid> &artboardIDs, const QString &actionName)
{
    ArtboardListEdits(*this).deleteArtboards(artboardIDs, actionName);
}

void UndoCoordinator::linkScreenshots(
    const std::vector<ScreenImageSnapshot> &apply, const std::vector<ScreenImageSnapshot> &restore)
{
    ScreenImageEdits(*this).restoreScreenshotLinks(apply, restore);
}

void UndoCoordinator::registerScreenImageChange(const QList<QUuid> &artboardIDs, const QUuid &modelID,
    VXScreenRole role, const std::optional<QUrl> &from, const std::optional<QUrl> &to)
{
    ScreenImageEdits(*this).registerScreenImageChange(artboardIDs, modelID, role, from, to);
}

void UndoCoordinator::insertDevice(
    const VXModelInstance &device, const QUuid &artboardID, const QString &actionName, bool selectDevice)
{
    // Inserts a duplicate, so the caller's device isn't shared with the artboard.
    DeviceEdits(*this).insertDevice(device.duplicate(), artboardID, actionName, selectDevice);
}

void UndoCoordinator::reorderArtboards(const QList<QUuid> &order, const QList<QUuid> &previousOrder)
{
    // An empty previous order stands for none given and is passed on as nullopt.
    ArtboardListEdits(*this).reorderArtboards(
        order, previousOrder.isEmpty() ? std::nullopt : std::optional<QList<QUuid>>(previousOrder));
}

void UndoCoordinator::pasteDevice(const QMimeData &pasteboard, const QUuid &artboardID)
{
    (void)DeviceClipboard(*this).pasteDevice(pasteboard, artboardID);
}

bool UndoCoordinator::copyDevice(const QUuid &modelID, const QUuid &artboardID, QMimeData &pasteboard)
{
    const auto artboard = findArtboard(artboardID);
    if (!artboard)
        return false;
    // Only this artboard's own devices are searched. If none has the id the result is false and
    // the clipboard data is left as it was.
    for (const auto &device : artboard->models()) {
        if (device->id() == modelID)
            return DeviceClipboard(*this).copyDevice(*device, pasteboard);
    }
    return false;
}

void UndoCoordinator::copySelectedArtboards(QMimeData &pasteboard)
{
    ArtboardClipboardEdits(*this).copySelectedArtboards(pasteboard);
}

void UndoCoordinator::pasteArtboards(const QMimeData &pasteboard)
{
    (void)ArtboardClipboardEdits(*this).pasteArtboards(pasteboard);
}

int UndoCoordinator::pasteArtboardStyle(const std::vector<std::pair<QUuid, QUuid>> &pairs)
{
    return ArtboardStyleEdits(*this).pasteArtboardStyle(pairs);
}

int UndoCoordinator::applyScreenshotToLocalizations(const QUuid &artboardID, const QUuid &modelID, VXScreenRole role,
    const std::vector<LocalizedScreenTarget> &targets, const QString &actionName)
{
    return LocalizedScreenshotEdits(*this).applyScreenshotToLocalizations(
        artboardID, modelID, role, targets, actionName);
}

void UndoCoordinator::deleteDevice(const QUuid &modelID, const QUuid &artboardID)
{
    DeviceEdits(*this).deleteDevice(modelID, artboardID);
}

void UndoCoordinator::duplicateDevice(const QUuid &modelID, const QUuid &artboardID)
{
    const auto artboard = findArtboard(artboardID);
    if (!artboard)
        return;
    for (const auto &device : artboard->models()) {
        if (device->id() == modelID) {
            DeviceEdits(*this).duplicateDevice(*device, artboardID);
            // Leaves at once, because the duplicate may have been added to the very list this loop
            // walks.
            return;
        }
    }
}

void UndoCoordinator::insertImageBlock(const VXImageBlock &block, qint64 index, const QUuid &artboardID)
{
    ImageBlockEdits(*this).insertImageBlock(artboardID, block, index);
}

void UndoCoordinator::undoImageBlockInsertion(
    const VXImageBlock &block, qint64 index, const QUuid &artboardID, const QString &actionName)
{
    ImageBlockEdits(*this).revertImageBlockInsertion(artboardID, block, actionName, index);
}

void UndoCoordinator::addImageBlock(
    const VXImageBlock &block, qint64 index, const QUuid &artboardID, const QString &actionName)
{
    insertImageBlock(block, index, artboardID);
    // Everything is captured by value, since the step runs after the caller's references have
    // ended. The insertion is already done here, so the step only has to take it back.
    registerUndoStep(actionName, [weak = weak_from_this(), block, index, artboardID, actionName] {
        if (const auto undo = weak.lock())
            undo->undoImageBlockInsertion(block, index, artboardID, actionName);
    });
}

void UndoCoordinator::deleteImageBlock(const QUuid &blockID, const QUuid &artboardID, const QString &actionName)
{
    ImageBlockEdits(*this).deleteImageBlock(artboardID, blockID, actionName);
}

void UndoCoordinator::replaceImage(
    const QUuid &blockID, const QUuid &artboardID, const ImageRef &ref, const QString &actionName)
{
    ImageBlockEdits(*this).replaceImage(artboardID, blockID, ref, actionName);
}

void UndoCoordinator::restoreDynamicBackgroundStates(
    const std::vector<DynamicBackgroundState> &states, const QString &actionName)
{
    BackgroundEdits::DynamicMap apply;
    BackgroundEdits::DynamicMap inverse;
    // The inverse is read here, before restoreDynamicBackgroundStates writes anything; read later
    // it would hold the new state and the step would restore nothing. A state whose artboard is
    // gone gets no inverse entry.
    for (const DynamicBackgroundState &state : states) {
        apply.insert(state.artboardID, { state.style, state.recipe });
        if (const auto artboard = findArtboard(state.artboardID))
            inverse.insert(state.artboardID, { artboard->backgroundStyle(), artboard->dynamicBackground() });
    }
    BackgroundEdits(*this).restoreDynamicBackgroundStates(apply, actionName, inverse);
}

void UndoCoordinator::resizeShapeBlock(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
    double xPct, double yPct, double scalePct, double aspect)
{
    ShapeBlockEdits(*this).resizeShapeBlock(artboardID, blockID, actionName, xPct, yPct, scalePct, aspect);
}
