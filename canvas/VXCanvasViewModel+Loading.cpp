/*
 * Brings artboards into the view model in timed batches, then follows their first render until it
 * is done. Each load step schedules the next, and the closing step selects the first artboard,
 * settles the layout and starts render tracking. Tracking ends through completed renders, dropped
 * artboards or a timeout, all of which meet in finishInitialRender. The thumbnail queue is held
 * from the start of a load until that point.
 */
#include "canvas/VXCanvasViewModel.h"

#include "canvas/ThumbnailQueuePausing.h"
#include "model/core/VXArtboard.h"
#include "platform/SteppedTask.h"
#include "render/ArtboardImageStore.h"
#include "render/RenderEngineAPI.h"

namespace {
QString countLine(const char *verb, qsizetype done, qsizetype total)
{
    return QStringLiteral("%1 %2 of %3 artboards").arg(QLatin1String(verb)).arg(done).arg(total);
}

const QString renderingStatus = QStringLiteral("Rendering artboards…");
} // namespace

void VXCanvasViewModel::loadArtboardsProgressively(ArtboardList artboards)
{
    setIsLoading(true);
    setLoadingProgress(0);
    setLoadingStatus(QStringLiteral("Loading artboards..."));
    holdThumbnailQueue();

    // Even the first batch goes through the task, with a zero delay, instead of being installed
    // within this call.
    auto task = SteppedTask::make(m_services.scheduler);
    m_loadingTask = task;
    // The load keeps the view model and itself alive until its closing steps have run.
    task->sleep(std::chrono::milliseconds::zero(),
                [self = shared_from_this(), task, all = std::move(artboards)] { self->runLoadStep(task, all, 0); });
}

// The index next marks the first artboard not yet installed. With 10 artboards and a batch size of
// 4, say, the steps start at 0, 4 and 8, and a last one at 10 closes the load.
void VXCanvasViewModel::runLoadStep(const std::shared_ptr<SteppedTask> &task, const ArtboardList &all, qsizetype next)
{
    const auto total = qsizetype(all.size());
    // A cancelled load takes the same exit, so the loading flag is cleared and the task is marked
    // finished either way.
    if (task->isCancelled() || next >= total) {
        finishLoad(task, all);
        return;
    }
    const auto end = std::min(total, next + loadBatchSize);
    const ArtboardList batch(all.begin() + next, all.begin() + end);
    installBatch(batch, total);
    task->sleep(loadBatchPause, [self = shared_from_this(), task, all, end] { self->runLoadStep(task, all, end); });
}

void VXCanvasViewModel::installBatch(const ArtboardList &batch, qsizetype total)
{
    // Appending must come first because the progress below is read from the size of m_artboards.
    // If that list began empty, the second batch of 4 out of 10 gives 8 / 10 = 0.8.
    appendArtboards(batch);
    fixGenericDevices(batch);
    const auto loaded = qsizetype(m_artboards.size());
    setLoadingProgress(double(loaded) / double(total));
    setLoadingStatus(countLine("Loaded", loaded, total));
    for (const auto &artboard : batch) {
        // Each board is synced before it is marked dirty. The change signal goes out with or
        // without an engine.
        if (m_engine) {
            m_engine->syncBoard(*artboard);
            m_engine->markDirty(artboard->id());
        }
        m_artboardChangeSubject.send(artboard->id());
    }
}

void VXCanvasViewModel::finishLoad(const std::shared_ptr<SteppedTask> &task, const ArtboardList &all)
{
    // The selection has to be set before tracking begins, because currentScreenshotGroupID may
    // fall back on it to choose the group to track.
    if (!all.empty())
        assignSelection({VXSelection::artboard(all.front()->id())});
    normalizeArtboardLayout();
    if (m_layoutOnOpen)
        layoutArtboardRows();
    // The overlay is raised while isLoading is still true, leaving no gap between the two phases.
    beginInitialRenderTracking(all, true);
    setIsLoading(false);
    startVariantPropagation();
    // Finishing comes last so that a folder refresh waiting on this task finds the load complete.
    task->finish();
}

// Tracks only artboards of the current group that have no variation, replacing any earlier pending
// set. An empty set finishes at once.
void VXCanvasViewModel::beginInitialRenderTracking(const ArtboardList &artboards, bool showOverlay)
{
    const auto group = currentScreenshotGroupID();
    QSet<QUuid> pending;
    if (group) {
        for (const auto &artboard : artboards) {
            if (!artboard->variation() && groupKey(*artboard) == *group)
                pending.insert(artboard->id());
        }
    }
    m_pendingInitialRenderIDs = pending;
    m_initialRenderTotalCount = int(pending.size());
    if (pending.isEmpty()) {
        finishInitialRender();
        return;
    }
    holdThumbnailQueue();
    if (showOverlay)
        showRenderOverlayNow();
    else
        scheduleRenderOverlay();
    scheduleRenderSafetyTimeout();
}

void VXCanvasViewModel::showRenderOverlayNow()
{
    const int total = m_initialRenderTotalCount;
    setShowRenderPhaseOverlay(true);
    // The delayed overlay may open after some renders are done: with 5 tracked and 3 pending it
    // starts at 2 / 5 = 0.4. The max keeps the divisor above zero.
    setLoadingProgress(double(total - m_pendingInitialRenderIDs.size()) / double(std::max(total, 1)));
    setLoadingStatus(renderingStatus);
}

// IDs that are not pending, such as a repeated report or an artboard of another group, are
// ignored.
void VXCanvasViewModel::markInitialRenderComplete(const QUuid &artboardID)
{
    if (!m_pendingInitialRenderIDs.remove(artboardID))
        return;
    if (m_pendingInitialRenderIDs.isEmpty()) {
        finishInitialRender();
        return;
    }
    if (showRenderPhaseOverlay()) {
        const int total = m_initialRenderTotalCount;
        const auto done = total - m_pendingInitialRenderIDs.size();
        setLoadingProgress(double(done) / double(std::max(total, 1)));
        setLoadingStatus(countLine("Rendering", done, total));
    }
}

// For an artboard that should no longer be waited for. The total stays as it was, so a dropped
// artboard counts as done in later progress.
void VXCanvasViewModel::dropPendingInitialRender(const QUuid &artboardID)
{
    if (m_pendingInitialRenderIDs.remove(artboardID) && m_pendingInitialRenderIDs.isEmpty())
        finishInitialRender();
}

void VXCanvasViewModel::forgetArtboard(const QUuid &artboardID)
{
    dropPendingInitialRender(artboardID);
    if (m_engine) {
        m_engine->unregisterBoard(artboardID);
        m_engine->artboardImageStore().removeImage(artboardID);
    }
    cancelPropagation(artboardID);
}

void VXCanvasViewModel::scheduleRenderOverlay()
{
    if (m_renderOverlayDebounceTask)
        m_renderOverlayDebounceTask->cancel();
    auto task = SteppedTask::make(m_services.scheduler);
    m_renderOverlayDebounceTask = task;
    // The callback holds its own task weakly, since the view model owns the task. A render phase
    // that finishes before the delay cancels it, and the overlay never appears.
    task->sleep(renderOverlayDelay, [weakSelf = weak_from_this(), weakTask = std::weak_ptr(task)] {
        const auto self = weakSelf.lock();
        const auto task = weakTask.lock();
        if (!self || !task || task->isCancelled() || self->m_pendingInitialRenderIDs.isEmpty())
            return;
        self->showRenderOverlayNow();
    });
}

// Bounds the wait: if some artboard never reports, the overlay would stay up and the thumbnail
// queue would stay held.
void VXCanvasViewModel::scheduleRenderSafetyTimeout()
{
    if (m_renderSafetyTimeoutTask)
        m_renderSafetyTimeoutTask->cancel();
    auto task = SteppedTask::make(m_services.scheduler);
    m_renderSafetyTimeoutTask = task;
    task->sleep(renderSafetyTimeout, [weakSelf = weak_from_this(), weakTask = std::weak_ptr(task)] {
        const auto self = weakSelf.lock();
        const auto task = weakTask.lock();
        if (!self || !task || task->isCancelled() || self->m_pendingInitialRenderIDs.isEmpty())
            return;
        self->m_pendingInitialRenderIDs.clear();
        self->finishInitialRender();
    });
}

void VXCanvasViewModel::finishInitialRender()
{
    // When the timeout callback leads here, its locked local pointer keeps the task alive while
    // the member is reset.
    for (auto *task : {&m_renderOverlayDebounceTask, &m_renderSafetyTimeoutTask}) {
        if (*task)
            (*task)->cancel();
        task->reset();
    }
    setShowRenderPhaseOverlay(false);
    releaseThumbnailQueue();
    // finishLoad starts tracking before it clears the loading flag, so when nothing is pending the
    // progress and status of the last batch remain.
    if (!isLoading()) {
        setLoadingProgress(1);
        setLoadingStatus(QStringLiteral("Ready"));
    }
}

// The flag pairs one pause with one resume. A load holds the queue and tracking asks again, yet a
// single release is enough.
void VXCanvasViewModel::holdThumbnailQueue()
{
    if (m_isHoldingThumbnailQueue)
        return;
    m_isHoldingThumbnailQueue = true;
    if (m_services.thumbnailQueue)
        m_services.thumbnailQueue->pause();
}

void VXCanvasViewModel::releaseThumbnailQueue()
{
    if (!m_isHoldingThumbnailQueue)
        return;
    m_isHoldingThumbnailQueue = false;
    if (m_services.thumbnailQueue)
        m_services.thumbnailQueue->resume();
}
