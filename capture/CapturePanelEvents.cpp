// How the capture panel's content keeps in step with what it does not own: the window
// search, the active document and its selection, and the panel's arrow keys.
#include "canvas/VXCanvasViewModel.h"
#include "canvas/VXSelection.h"
#include "canvas/ports/ActiveViewModelProviding.h"
#include "capture/ModifiedCaptureWidgetContentView.h"
#include "model/catalogs/VXArtboard+Purpose.h"
#include "model/core/VXArtboard.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QThreadPool>

namespace {

// handleAppear() listens for this name and expects the artboard's id in the user info under
// "object".
const QString captureNavigationNotification = QStringLiteral("captureWidgetNavigationPerformed");

// With no runner supplied the work goes to Qt's global pool. It may therefore run on any thread,
// so `work` carries copies of what it reads and hands its result back through the scheduler before
// the content is touched.
void captureRunOffMain(const std::function<void(std::function<void()>)> &runInBackground, std::function<void()> work)
{
    if (runInBackground)
        runInBackground(std::move(work));
    else
        QThreadPool::globalInstance()->start(std::move(work));
}

} // namespace

// May be called again and again: the observers are set up once, while the settings, the app list,
// the target and the hint are brought up to date on each call.
void ModifiedCaptureWidgetContentView::handleAppear()
{
    // The flag goes up before anything is registered, so a second appearance adds no second set of
    // observers and starts no second tick.
    if (!m_handlersInstalled) {
        m_handlersInstalled = true;
        std::weak_ptr<ModifiedCaptureWidgetContentView> weak = weak_from_this();
        m_navigationObserver = NotificationCenter::defaultCenter().addObserver(
            captureNavigationNotification, nullptr, [weak](const Notification &note) {
                // The type is checked because toUuid() turns a value it can't convert into a null
                // id, which would then become the target.
                const QVariant object = note.userInfo.value(QStringLiteral("object"));
                if (const auto self = weak.lock(); self && object.metaType() == QMetaType::fromType<QUuid>())
                    self->handleNavigation(object.toUuid());
            });
        scheduleConnectionTick();
        // The environment's own signal comes first. The shared registry is asked only if the
        // environment supplies neither a signal nor a view model; a fixed view model without a
        // signal leaves the tick to notice changes.
        Subject<bool> *willChange = m_env.activeViewModelWillChange;
        if (!willChange && !m_env.activeViewModel) {
            if (const auto registry = ActiveViewModelProviding::shared())
                willChange = &registry->activeViewModelWillChange();
        }
        // The signal announces a change that is still to come, so the handler schedules a check
        // for a little later instead of reading the active document on the spot.
        if (willChange)
            m_viewModelChangeObserver = willChange->subscribe([weak](bool) {
                if (const auto self = weak.lock())
                    self->scheduleConnectionCheck();
            });
    }
    // A resolution reads the simulator back; with both grants in hand nothing is read again.
    if (!xcodeURLCached || !developerURLCached)
        resolveSettings();
    // Does nothing without a cached Xcode path, hence its place after the resolution.
    autoLoadAppsIfNeeded();
    syncTargetWithCanvasSelection();
    handleConnectionChange();
    updatePostConnectHint();
}

// Looks at the connection again 0.1 s from now. Each call keeps its own handle, so a second signal
// within that time adds a check and doesn't displace the first.
void ModifiedCaptureWidgetContentView::scheduleConnectionCheck()
{
    std::weak_ptr<ModifiedCaptureWidgetContentView> weak = weak_from_this();
    // The empty entry is made first so that the callback can capture its position. The container
    // must keep that iterator valid while other entries come and go.
    auto slot = m_pendingConnectionChecks.emplace(m_pendingConnectionChecks.end());
    *slot = m_env.scheduler->schedule(Clock::fromSeconds(0.1), [weak, slot] {
        const auto self = weak.lock();
        if (!self)
            return;
        // Forget the handle first: the check may schedule further ones.
        Cancellable done = std::move(*slot);
        // The running callback's handle now lives in `done` until the callback returns; what is
        // erased here is just the moved-from entry. `slot` must not be used after this.
        self->m_pendingConnectionChecks.erase(slot);
        self->handleConnectionChange();
    });
}

// Shows the hint after three seconds of connection. A call for the same device before the hint is
// up starts the wait afresh: calls at 0 s and 2 s show it at 5 s. Once it is up, further calls for
// that device leave it alone.
void ModifiedCaptureWidgetContentView::updatePostConnectHint()
{
    const bool connected = attachment.isAttached && activeViewModel();
    if (!connected) {
        m_postConnectHintWorkItem.cancel();
        // Remembers whether there was anything to clear, so repeated calls while disconnected
        // don't signal a change each time.
        const bool was = showPostConnectHint || lastConnectedDeviceLabel;
        showPostConnectHint = false;
        lastConnectedDeviceLabel.reset();
        if (was)
            changed();
        return;
    }
    if (lastConnectedDeviceLabel == attachment.simulatorName && showPostConnectHint)
        return;
    lastConnectedDeviceLabel = attachment.simulatorName;
    showPostConnectHint = false;
    m_postConnectHintWorkItem.cancel();
    std::weak_ptr<ModifiedCaptureWidgetContentView> weak = weak_from_this();
    m_postConnectHintWorkItem = m_env.scheduler->schedule(Clock::fromSeconds(3), [weak] {
        if (const auto self = weak.lock()) {
            self->showPostConnectHint = true;
            self->changed();
        }
    });
}

// Each run schedules the next one, so the connection is looked at about every two seconds until
// the content is gone and the weak pointer no longer locks. This picks up changes that no signal
// announced.
void ModifiedCaptureWidgetContentView::scheduleConnectionTick()
{
    std::weak_ptr<ModifiedCaptureWidgetContentView> weak = weak_from_this();
    m_connectionTick = m_env.scheduler->schedule(Clock::fromSeconds(2), [weak] {
        if (const auto self = weak.lock()) {
            self->handleConnectionChange();
            self->scheduleConnectionTick();
        }
    });
}

// Takes over a new attachment state; an equal one has no effect at all.
void ModifiedCaptureWidgetContentView::setAttachment(const CaptureWidgetAttachment &updated)
{
    if (attachment == updated)
        return;
    // Both comparisons have to come before the assignment below, which overwrites the old values.
    const bool attachedChanged = updated.isAttached != attachment.isAttached;
    const bool statusChanged = updated.statusMessage != attachment.statusMessage;
    attachment = updated;
    changed();
    if (attachedChanged) {
        if (attachment.isAttached)
            refreshSimulatorState();
        handleConnectionChange();
        updatePostConnectHint();
    }
    // A new message alone also gets here, and restarts the hint's countdown if the hint isn't up
    // yet.
    if (statusChanged)
        updatePostConnectHint();
}

void ModifiedCaptureWidgetContentView::autoLoadAppsIfNeeded()
{
    if (hasAutoLoadedApps || isLoadingApps || !installedApps.empty() || !xcodeURLCached)
        return;
    // Set before the outcome is known, so a failed listing doesn't set off another automatic
    // attempt.
    hasAutoLoadedApps = true;
    loadInstalledApps();
}

void ModifiedCaptureWidgetContentView::loadInstalledApps()
{
    if (!xcodeURLCached || !m_env.commands)
        return;
    // Stays up until applyInstalledAppsResult() lowers it, for a failed listing as well; meanwhile
    // autoLoadAppsIfNeeded() holds back.
    isLoadingApps = true;
    changed();
    SimulatorInfo simulator;
    simulator.id = attachment.simulatorUDID;
    simulator.name = attachment.simulatorName;
    std::weak_ptr<ModifiedCaptureWidgetContentView> weak = weak_from_this();
    // The worker gets copies and a weak pointer, which is locked only after runSoon() has brought
    // the result back. The panel may close during the listing; the result is then dropped.
    captureRunOffMain(m_env.runInBackground,
        [weak, commands = m_env.commands, scheduler = m_env.scheduler, simulator, xcode = *xcodeURLCached] {
            auto result = std::make_shared<CommandResult<std::pair<std::vector<AppInfo>, QString>>>(
                commands->listInstalledApps(simulator, xcode));
            scheduler->runSoon([weak, result] {
                if (const auto self = weak.lock())
                    self->applyInstalledAppsResult(*result);
            });
        });
}

// Reads the simulator's interface state in the background and applies it through
// applyReadBackState(), by the same road as the app list. Without a device id there is nothing to
// ask.
void ModifiedCaptureWidgetContentView::refreshSimulatorState()
{
    if (!xcodeURLCached || attachment.simulatorUDID.isEmpty() || !m_env.commands)
        return;
    std::weak_ptr<ModifiedCaptureWidgetContentView> weak = weak_from_this();
    captureRunOffMain(m_env.runInBackground,
        [weak, commands = m_env.commands, scheduler = m_env.scheduler, udid = attachment.simulatorUDID,
            xcode = *xcodeURLCached] {
            auto state = std::make_shared<SimulatorCommands::UIState>(commands->readUIState(udid, xcode));
            scheduler->runSoon([weak, state] {
                if (const auto self = weak.lock())
                    self->applyReadBackState(*state);
            });
        });
}

void ModifiedCaptureWidgetContentView::handleConnectionChange()
{
    const auto viewModel = activeViewModel();
    // Comes before the early return, because the flags below record only whether a document
    // exists. Going from one document to another leaves them equal, yet the selection observer has
    // to move.
    observeSelectionOf(viewModel);
    const bool attached = attachment.isAttached;
    const bool hasViewModel = viewModel != nullptr;
    if (m_lastAttachmentState == attached && m_lastViewModelState == hasViewModel)
        return;
    const bool viewModelChanged = m_lastViewModelState != hasViewModel;
    m_lastAttachmentState = attached;
    m_lastViewModelState = hasViewModel;
    // A new id for each real change, so that it differs from the one before even when the flags
    // return to earlier values.
    refreshID = QUuid::createUuid();
    changed();
    if (attached && !hasAutoLoadedApps)
        autoLoadAppsIfNeeded();
    if (hasViewModel)
        syncTargetWithCanvasSelection();
    if (viewModelChanged)
        updatePostConnectHint();
}

void ModifiedCaptureWidgetContentView::observeSelectionOf(const std::shared_ptr<VXCanvasViewModel> &viewModel)
{
    // The weak pointer yields null once the old document is gone, so a new document at the same
    // address isn't mistaken for it.
    if (viewModel && viewModel == m_observedViewModel.lock())
        return;
    m_selectionObservation.cancel();
    m_observedViewModel = viewModel;
    if (!viewModel)
        return;
    std::weak_ptr<ModifiedCaptureWidgetContentView> weak = weak_from_this();
    m_selectionObservation
        = viewModel->registrar().observe({ "selection" }, [weak](ObservationKey, ObservationRegistrar::Phase phase) {
              // Other phases are ignored: the new selection can be read only once it has been set.
              if (phase != ObservationRegistrar::Phase::DidSet)
                  return;
              if (const auto self = weak.lock())
                  self->syncTargetWithCanvasSelection();
          });
}

// Makes the target follow the canvas selection when it lies within exactly one artboard. Three
// selected items on one artboard give one id and count; items on two artboards give two ids and
// leave the target as it is.
void ModifiedCaptureWidgetContentView::syncTargetWithCanvasSelection()
{
    const auto viewModel = activeViewModel();
    if (!viewModel)
        return;
    QSet<QUuid> ids;
    for (const VXSelection &selection : viewModel->selection())
        ids.insert(selection.artboardID);
    const bool changedSelection = ids != lastCanvasSelection;
    // Stored even if the target isn't moved below, so the same selection doesn't count as new on
    // the next call.
    lastCanvasSelection = ids;
    // The suppression is used up by a real change of selection. Calls that find the same ids, such
    // as those from handleAppear(), leave it in force.
    if (suppressAutoTargetSyncForNextSelection) {
        if (changedSelection)
            suppressAutoTargetSyncForNextSelection = false;
        return;
    }
    if (!changedSelection || ids.size() != 1)
        return;
    const QUuid only = *ids.begin();
    if (!userHasManuallyChangedTarget) {
        if (const auto board = viewModel->artboard(only)) {
            const auto family = simulatorFamily(attachment.simulatorName);
            // An artboard of another device family than the simulator's makes the target a new
            // artboard. If the simulator's name gives no family, the selected artboard is taken.
            setTarget(family && *family != familyKey(*board) ? TargetChoice::makeNew() : TargetChoice::existing(only));
            return;
        }
    }
    // A hand-picked target survives this one change of selection.
    userHasManuallyChangedTarget = false;
}

// Navigating to an artboard overrides a hand-picked target, and later selections steer the target
// again.
void ModifiedCaptureWidgetContentView::handleNavigation(const QUuid &artboardID)
{
    userHasManuallyChangedTarget = false;
    setTarget(TargetChoice::existing(artboardID));
}

void ModifiedCaptureWidgetContentView::setTarget(TargetChoice choice)
{
    // Stops here on an equal choice, so repeated syncs don't push the same target to the canvas
    // again.
    if (targetChoice == choice)
        return;
    targetChoice = choice;
    changed();
    applyTargetToCanvas();
}
