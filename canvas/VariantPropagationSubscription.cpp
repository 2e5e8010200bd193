/*
 * Watches a base artboard and calls back when its edits should reach the variants. Two paths run
 * side by side: a change of the artboard schedules a debounced propagation without block ids,
 * while source text changes gather their block ids until a window closes. Each path's state is
 * kept alive by a handle returned to the caller, and the callbacks refer to it weakly.
 */
#include "canvas/VariantPropagationSubscription.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/writes/VariantWrites.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"

namespace {

// The path owns the subscription and the timer whose callbacks lead back to it. Those callbacks
// must hold it weakly, or the cycle would keep it alive after its handle is cancelled.
struct ChangePath {
    std::weak_ptr<VXCanvasViewModel> viewModel;
    std::shared_ptr<Scheduler> scheduler;
    QUuid baseID;
    VariantPropagationSubscription::Propagate propagate;
    Cancellable subscription;
    Cancellable debounce;
};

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
    // Window and ids are cleared before the callbacks run, so a text change arriving during
    // propagate opens a new window with its own set.
    path.window = Cancellable();
    const QSet<QUuid> ids = std::exchange(path.ids, {});
    const auto viewModel = path.viewModel.lock();
    if (ids.isEmpty() || !viewModel)
        return;
    const auto pending = viewModel->translationEnqueueTask(path.baseID);
    path.propagate(*viewModel, path.baseID, ids);
    const auto scheduled = viewModel->translationEnqueueTask(path.baseID);
    // Refresh runs only if propagate left no new translation task: with task A before and B after
    // it is skipped, with A both times or none after it runs.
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
    // Copied, because the text path below moves from the same parameter.
    changes->propagate = propagate;
    std::weak_ptr<ChangePath> weakChanges = changes;
    changes->subscription = viewModel.artboardChangeSubject().subscribe([weakChanges](const QUuid &id) {
        const auto path = weakChanges.lock();
        if (!path || id != path->baseID)
            return;
        const auto viewModel = path->viewModel.lock();
        // Changes reported while the base is marked as propagating start no further round.
        if (!viewModel || viewModel->isPropagating(id))
            return;
        path->debounce = path->scheduler->schedule(VariantWrites::propagationDebounce, [weakChanges] {
            const auto current = weakChanges.lock();
            if (!current)
                return;
            current->debounce = Cancellable();
            // This path knows only that the artboard changed, not which text blocks, hence no ids.
            if (const auto viewModel = current->viewModel.lock())
                current->propagate(*viewModel, current->baseID, std::nullopt);
        });
    });

    auto texts = std::make_shared<TextPath>();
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
        // The first change sets the closing time and later ones only add ids. Blocks A, B and A
        // again within one window give a single call with A and B.
        if (path->window.isActive())
            return;
        path->window = path->scheduler->schedule(VariantWrites::sourceTextWindow, [weakTexts] {
            if (const auto current = weakTexts.lock())
                closeWindow(*current);
        });
    });

    // Dropping a path ends its subscription and cancels its timer.
    std::vector<Cancellable> handles;
    // Once subscribe returns, the captured pointer is what keeps the path alive. The lambda is
    // mutable because reset changes that captured copy.
    handles.emplace_back([changes]() mutable { changes.reset(); });
    handles.emplace_back([texts]() mutable { texts.reset(); });
    return handles;
}
