/*
 * Delays the work that follows an edit of a base artboard, on two paths. Change ids of the view
 * model go through one shared ChangeDispatch to the ChangePath of that base, whose debounce ends
 * in a propagate call without block ids. Source-text changes reach a TextPath directly; its first
 * id opens a window, and closeWindow() passes on what was gathered. The returned handles own the
 * paths and the paths own the dispatch, which refers back weakly. runPending() does the waiting
 * work early.
 */
#include "canvas/writes/VariantPropagationSubscription.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/writes/VariantWrites.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <unordered_map>

namespace {

struct ChangeDispatch;
struct TextPath;

struct ChangePath {
    ~ChangePath();

    std::weak_ptr<VXCanvasViewModel> viewModel;
    std::shared_ptr<Scheduler> scheduler;
    QUuid baseID;
    VariantPropagationSubscription::Propagate propagate;
    // Owning: the last path to go takes the dispatch and its subscription with it.
    std::shared_ptr<ChangeDispatch> dispatch;
    Cancellable debounce;
};

// One subscription per view model hands each change id to the paths of that base alone,
// instead of every base's path looking at every change. Lives while a path holds it.
struct ChangeDispatch {
    std::weak_ptr<VXCanvasViewModel> viewModel;
    // Weak, because the paths own the dispatch: strong pointers here would form a cycle.
    QHash<QUuid, std::vector<std::weak_ptr<ChangePath>>> paths;
    // The text paths of the same view model, for a save that runs what they hold.
    std::vector<std::weak_ptr<TextPath>> texts;
    Cancellable subscription;
};

// Each accepted change replaces the path's timer, so a burst ends in one propagate call, timed
// from its last change. Changes of an id marked as propagating are dropped.
void noteChange(const std::shared_ptr<ChangePath> &path, const QUuid &id)
{
    const auto viewModel = path->viewModel.lock();
    if (!viewModel || viewModel->isPropagating(id))
        return;
    std::weak_ptr<ChangePath> weakPath = path;
    path->debounce = path->scheduler->schedule(VariantWrites::propagationDebounce, [weakPath] {
        const auto current = weakPath.lock();
        if (!current)
            return;
        // Cleared before the call: the path no longer counts as waiting, and a timer set during
        // propagate is not wiped afterwards.
        current->debounce = Cancellable();
        if (const auto viewModel = current->viewModel.lock())
            current->propagate(*viewModel, current->baseID, std::nullopt);
    });
}

// Main thread only, as the paths are.
std::unordered_map<const VXCanvasViewModel *, std::weak_ptr<ChangeDispatch>> &dispatches()
{
    static std::unordered_map<const VXCanvasViewModel *, std::weak_ptr<ChangeDispatch>> all;
    return all;
}

std::shared_ptr<ChangeDispatch> existingDispatch(const VXCanvasViewModel &viewModel)
{
    const auto found = dispatches().find(&viewModel);
    if (found == dispatches().end())
        return nullptr;
    // A view model made where a gone one was is another.
    const auto dispatch = found->second.lock();
    // The dispatch can outlive its view model while a path still holds it. lock() then gives null,
    // which differs from the address asked for, so a reused address finds nothing.
    return dispatch && dispatch->viewModel.lock().get() == &viewModel ? dispatch : nullptr;
}

std::shared_ptr<ChangeDispatch> dispatchFor(VXCanvasViewModel &viewModel)
{
    // A dispatch that goes does not remove its own entry, so expired ones are swept here.
    std::erase_if(dispatches(), [](const auto &entry) { return entry.second.expired(); });
    if (auto dispatch = existingDispatch(viewModel))
        return dispatch;
    auto dispatch = std::make_shared<ChangeDispatch>();
    dispatch->viewModel = viewModel.weak_from_this();
    std::weak_ptr<ChangeDispatch> weakDispatch = dispatch;
    dispatch->subscription = viewModel.artboardChangeSubject().subscribe([weakDispatch](const QUuid &id) {
        const auto current = weakDispatch.lock();
        if (!current)
            return;
        const auto found = current->paths.constFind(id);
        if (found == current->paths.cend())
            return;
        // A copy: a path that goes meanwhile leaves the list.
        const auto paths = found.value();
        for (const auto &weakPath : paths) {
            if (const auto path = weakPath.lock())
                noteChange(path, id);
        }
    });
    dispatches()[&viewModel] = dispatch;
    return dispatch;
}

// Takes the path off the dispatch's list. Weak pointers to an object already count as expired
// while its destructor runs, so the test finds this path without comparing addresses.
ChangePath::~ChangePath()
{
    if (!dispatch)
        return;
    const auto found = dispatch->paths.find(baseID);
    if (found == dispatch->paths.end())
        return;
    std::erase_if(found.value(), [](const auto &path) { return path.expired(); });
    if (found.value().empty())
        dispatch->paths.erase(found);
}

// Ids gathered from the first one on until the window closes.
struct TextPath {
    std::weak_ptr<VXCanvasViewModel> viewModel;
    std::shared_ptr<Scheduler> scheduler;
    QUuid baseID;
    VariantPropagationSubscription::Propagate propagate;
    VariantPropagationSubscription::Refresh refresh;
    Cancellable subscription;
    Cancellable window;
    QSet<QUuid> ids;
};

void closeWindow(TextPath &path)
{
    // Timer and ids are emptied before the callbacks, so a text change made during propagate opens
    // a new window instead of joining this set.
    path.window = Cancellable();
    const QSet<QUuid> ids = std::exchange(path.ids, {});
    const auto viewModel = path.viewModel.lock();
    if (ids.isEmpty() || !viewModel)
        return;
    // Comparing the task before and after tells whether propagate scheduled a refresh itself. If A
    // was registered and B is there afterwards, refresh is skipped; if A is still there, or
    // nothing is, refresh runs.
    const auto pending = viewModel->translationEnqueueTask(path.baseID);
    path.propagate(*viewModel, path.baseID, ids);
    const auto scheduled = viewModel->translationEnqueueTask(path.baseID);
    if (!scheduled || scheduled == pending)
        path.refresh(*viewModel, path.baseID, ids);
}

} // namespace

std::vector<Cancellable> VariantPropagationSubscription::subscribe(
    VXCanvasViewModel &viewModel, const std::shared_ptr<VXArtboard> &base, Propagate propagate, Refresh refresh)
{
    const auto scheduler = viewModel.services().scheduler;

    auto changes = std::make_shared<ChangePath>();
    changes->viewModel = viewModel.weak_from_this();
    changes->scheduler = scheduler;
    changes->baseID = base->id();
    // Copied, as the text path takes the original by move further down.
    changes->propagate = propagate;
    changes->dispatch = dispatchFor(viewModel);
    changes->dispatch->paths[changes->baseID].push_back(changes);

    auto texts = std::make_shared<TextPath>();
    // A text path does not unlist itself when it goes, so expired entries are removed as a new one
    // joins.
    std::erase_if(changes->dispatch->texts, [](const auto &path) { return path.expired(); });
    changes->dispatch->texts.push_back(texts);
    texts->viewModel = viewModel.weak_from_this();
    texts->scheduler = scheduler;
    texts->baseID = base->id();
    texts->propagate = std::move(propagate);
    texts->refresh = std::move(refresh);
    std::weak_ptr<TextPath> weakTexts = texts;
    texts->subscription = base->sourceTextChangeSubject().subscribe([weakTexts](const QUuid &blockID) {
        const auto path = weakTexts.lock();
        if (!path)
            return;
        path->ids.insert(blockID);
        // An open window is not restarted: ids that come at its start and halfway through leave
        // together when the first timer ends, so steady typing cannot put the work off without
        // end.
        if (path->window.isActive())
            return;
        path->window = path->scheduler->schedule(VariantWrites::sourceTextWindow, [weakTexts] {
            if (const auto current = weakTexts.lock())
                closeWindow(*current);
        });
    });

    // Dropping a path ends its subscription and cancels its timer.
    std::vector<Cancellable> handles;
    // Once this function returns, the two closures are the sole lasting owners of the paths;
    // `mutable` lets them reset the captured pointer.
    handles.emplace_back([changes]() mutable { changes.reset(); });
    handles.emplace_back([texts]() mutable { texts.reset(); });
    return handles;
}

void VariantPropagationSubscription::runPending(const VXCanvasViewModel &viewModel)
{
    const auto dispatch = existingDispatch(viewModel);
    if (!dispatch)
        return;
    // In the order their timers would have fired: the change bursts, then the text windows.
    std::vector<std::shared_ptr<ChangePath>> changes;
    // The waiting paths are gathered as strong pointers first, because propagate can add or drop
    // paths and so change the hash being walked.
    for (const auto &paths : std::as_const(dispatch->paths)) {
        for (const auto &weakPath : paths) {
            const auto path = weakPath.lock();
            if (path && path->debounce.isActive())
                changes.push_back(path);
        }
    }
    for (const auto &path : changes) {
        // Cancelled first, so that the timer does not run the same propagation again later.
        path->debounce.cancel();
        if (const auto target = path->viewModel.lock())
            path->propagate(*target, path->baseID, std::nullopt);
    }
    // A copy taken after the change paths have run, for the same reason: closeWindow() calls out
    // while the list is walked.
    const auto texts = dispatch->texts;
    for (const auto &weakPath : texts) {
        const auto path = weakPath.lock();
        if (path && path->window.isActive()) {
            path->window.cancel();
            closeWindow(*path);
        }
    }
}
