/*
 * Installs a document's artboards in the view model and follows them until their first pictures
 * are drawn. Short documents go in at once, long ones in batches with pauses between them, and
 * both end in beginInitialRenderTracking(). From there markInitialRenderComplete() empties the set
 * of awaited artboards, and the phase ends when it is empty or the safety timeout runs out.
 * Progress, tasks and the awaited set live in the view model, so short-lived objects of this class
 * can carry on each other's work.
 */
#include "canvas/undo/LoadingOperations.h"

#include "canvas/reads/SelectionReads.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/DeviceWrites.h"
#include "canvas/writes/InitialRenderWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/SteppedTask.h"
#include "render/board/ArtboardImageStore.h"
#include "render/engine/RenderEngineAPI.h"

namespace {
QString countLine(const char *verb, qsizetype done, qsizetype total)
{
    return QStringLiteral("%1 %2 of %3 artboards").arg(QLatin1String(verb)).arg(done).arg(total);
}

const QString renderingStatus = QStringLiteral("Rendering artboards…");
} // namespace

void LoadingOperations::installOpenedArtboards(ArtboardList artboards)
{
    // The long path returns here at once and does the remaining steps later, in finishLoad().
    if (qsizetype(artboards.size()) >= progressiveLoadThreshold) {
        loadArtboardsProgressively(std::move(artboards));
        return;
    }
    m_viewModel.setArtboards(artboards);
    if (!artboards.empty())
        m_viewModel.assignSelection({ VXSelection::artboard(artboards.front()->id()) });
    // The artboards have to be installed already, because the device fix names them by id.
    fixGenericDevices(artboards);
    VariantWrites(m_viewModel).startVariantPropagation();
    ArtboardRowWrites rows(m_viewModel);
    rows.normalizeArtboardLayout();
    if (m_viewModel.layoutOnOpen())
        rows.layoutArtboardRows();
    beginInitialRenderTracking(artboards, false);
}

void LoadingOperations::fixGenericDevices(const ArtboardList &artboards)
{
    DeviceWrites devices(m_viewModel);
    for (const auto &artboard : artboards) {
        for (const auto &model : artboard->models()) {
            if (model->assetName() != QLatin1String("Generic"))
                continue;
            // A generic device without a screen picture stays as it is, since the fix works from
            // the picture.
            if (const auto url = model->screenImageURL())
                devices.fixDeviceForScreenImage(model->id(), artboard->id(), *url);
        }
    }
}

void LoadingOperations::loadArtboardsProgressively(ArtboardList artboards)
{
    m_viewModel.setIsLoading(true);
    m_viewModel.setLoadingProgress(0);
    m_viewModel.setInstalledLoadCount(0);
    m_viewModel.setLoadingStatus(QStringLiteral("Loading artboards..."));
    m_viewModel.holdThumbnailQueue();
    // Drawing the boards off screen meanwhile would slow the load by as much.
    if (const auto &engine = m_viewModel.engine())
        engine->holdOffScreenBoards(true);

    // The task is kept in the view model, and each later step checks it for cancellation.
    auto task = SteppedTask::make(m_viewModel.services().scheduler);
    m_viewModel.setLoadingTask(task);
    // The load keeps the view model and itself alive until its closing steps have run.
    task->sleep(std::chrono::milliseconds::zero(),
        [self = m_viewModel.shared_from_this(), task,
            all = std::make_shared<const ArtboardList>(std::move(artboards))] {
            LoadingOperations(*self).runLoadStep(task, all, 0);
        });
}

// Each step installs one batch and schedules the next. With 50 artboards and batches of 20, the
// steps cover 0 to 20, 20 to 40 and 40 to 50, and a last one starting at 50 only finishes.
void LoadingOperations::runLoadStep(
    const std::shared_ptr<SteppedTask> &task, const std::shared_ptr<const ArtboardList> &all, qsizetype next)
{
    const auto total = qsizetype(all->size());
    // A step that finds the task cancelled closes through finishLoad() too, so the loading flag
    // and the hold on off-screen drawing do not stay set.
    if (task->isCancelled() || next >= total) {
        finishLoad(task, *all);
        return;
    }
    const auto end = std::min(total, next + loadBatchSize);
    const ArtboardList batch(all->begin() + next, all->begin() + end);
    installBatch(batch, total);
    m_viewModel.setInstalledLoadCount(end);
    task->sleep(loadBatchPause, [self = m_viewModel.shared_from_this(), task, all, end] {
        LoadingOperations(*self).runLoadStep(task, all, end);
    });
}

void LoadingOperations::installBatch(const ArtboardList &batch, qsizetype total)
{
    m_viewModel.appendArtboards(batch);
    fixGenericDevices(batch);
    const auto loaded = qsizetype(m_viewModel.artboards().size());
    m_viewModel.setLoadingProgress(double(loaded) / double(total));
    m_viewModel.setLoadingStatus(countLine("Loaded", loaded, total));
    const auto &engine = m_viewModel.engine();
    // The engine gets the board's content before it is marked for drawing, and listeners hear of
    // the artboard after both. Without an engine the notice is still sent.
    for (const auto &artboard : batch) {
        if (engine) {
            engine->syncBoard(*artboard);
            engine->markDirty(artboard->id());
        }
        m_viewModel.artboardChangeSubject().send(artboard->id());
    }
}

// The layout and numbering are settled before rendering is tracked, and tracking begins before the
// loading flag drops, so a needed render overlay is already up by then.
void LoadingOperations::finishLoad(const std::shared_ptr<SteppedTask> &task, const ArtboardList &all)
{
    if (!all.empty())
        m_viewModel.assignSelection({ VXSelection::artboard(all.front()->id()) });
    ArtboardRowWrites rows(m_viewModel);
    // A group renumbered meanwhile counted only what was installed then: an artboard
    // added during the load would share its number with one installed after it.
    if (const QSet<QString> groups = m_viewModel.takeGroupsRenumberedWhileLoading(); !groups.isEmpty()) {
        // These ids tell the artboards of this load from those added while it ran.
        QSet<QUuid> loaded;
        for (const auto &artboard : all)
            loaded.insert(artboard->id());
        for (const QString &group : groups)
            rows.renumberLoadedGroup(group, loaded);
    }
    rows.normalizeArtboardLayout();
    if (m_viewModel.layoutOnOpen())
        rows.layoutArtboardRows();
    if (const auto &engine = m_viewModel.engine())
        engine->holdOffScreenBoards(false);
    beginInitialRenderTracking(all, true);
    m_viewModel.setIsLoading(false);
    VariantWrites variants(m_viewModel);
    variants.startVariantPropagation();
    // The window came up while the load ran and queued only what was in by then.
    variants.enqueueEveryOutOfDateTranslation();
    task->finish();
}

// Awaits only base artboards of the current screenshot group; variants and other groups do not
// hold up the phase. Without a current group the set is empty and the phase ends at once.
void LoadingOperations::beginInitialRenderTracking(const ArtboardList &artboards, bool showOverlay)
{
    const auto group = SelectionReads(m_viewModel).currentScreenshotGroupID();
    QSet<QUuid> pending;
    if (group) {
        for (const auto &artboard : artboards) {
            if (!artboard->variation() && SelectionReads::groupKey(*artboard) == *group)
                pending.insert(artboard->id());
        }
    }
    m_viewModel.setPendingInitialRenders(pending);
    // The boards in view draw while a long document loads, and their passes were told
    // before this phase began: they are drawn, not awaited until they draw again.
    if (const auto &engine = m_viewModel.engine()) {
        const ArtboardImageStore &store = engine->artboardImageStore();
        // Loops over the local set, so removing ids from the view model's own set does not disturb
        // the iteration.
        for (const QUuid &id : std::as_const(pending))
            if (!store.image(id).isNull())
                m_viewModel.removePendingInitialRender(id);
    }
    if (m_viewModel.pendingInitialRenderIDs().isEmpty()) {
        InitialRenderWrites(m_viewModel).finishInitialRender();
        return;
    }
    m_viewModel.holdThumbnailQueue();
    if (showOverlay)
        showRenderOverlayNow();
    else
        scheduleRenderOverlay();
    // Set on both overlay paths, so the phase can end even if an awaited artboard is never
    // reported as drawn.
    scheduleRenderSafetyTimeout();
}

void LoadingOperations::showRenderOverlayNow()
{
    const int total = m_viewModel.initialRenderTotalCount();
    m_viewModel.setShowRenderPhaseOverlay(true);
    // With 10 artboards in total and 7 awaited the bar starts at 0.3. The lower bound of 1 avoids
    // dividing by zero.
    m_viewModel.setLoadingProgress(
        double(total - m_viewModel.pendingInitialRenderIDs().size()) / double(std::max(total, 1)));
    m_viewModel.setLoadingStatus(renderingStatus);
}

void LoadingOperations::markInitialRenderComplete(const QUuid &artboardID)
{
    // Artboards not awaited, and repeated passes of one already counted, stop here, so no drawing
    // counts twice.
    if (!m_viewModel.removePendingInitialRender(artboardID))
        return;
    const auto &pending = m_viewModel.pendingInitialRenderIDs();
    if (pending.isEmpty()) {
        InitialRenderWrites(m_viewModel).finishInitialRender();
        return;
    }
    // Until the overlay is up no progress is written; showRenderOverlayNow() works it out when it
    // appears. With 8 in total and 3 left it reads "Rendering 5 of 8 artboards" at 0.625.
    if (m_viewModel.showRenderPhaseOverlay()) {
        const int total = m_viewModel.initialRenderTotalCount();
        const auto done = total - pending.size();
        m_viewModel.setLoadingProgress(double(done) / double(std::max(total, 1)));
        m_viewModel.setLoadingStatus(countLine("Rendering", done, total));
    }
}

void LoadingOperations::scheduleRenderOverlay()
{
    auto task = SteppedTask::make(m_viewModel.services().scheduler);
    m_viewModel.setRenderOverlayTask(task);
    // Weak references, unlike in the load: a waiting timer must not keep a closed document alive,
    // and a task holding itself through its own callback would not be freed.
    task->sleep(renderOverlayDelay, [weakSelf = m_viewModel.weak_from_this(), weakTask = std::weak_ptr(task)] {
        const auto self = weakSelf.lock();
        const auto task = weakTask.lock();
        // The artboards may all have been drawn during the delay, in which case the overlay does
        // not appear at all.
        if (!self || !task || task->isCancelled() || self->pendingInitialRenderIDs().isEmpty())
            return;
        LoadingOperations(*self).showRenderOverlayNow();
    });
}

void LoadingOperations::scheduleRenderSafetyTimeout()
{
    auto task = SteppedTask::make(m_viewModel.services().scheduler);
    m_viewModel.setRenderSafetyTimeoutTask(task);
    task->sleep(renderSafetyTimeout, [weakSelf = m_viewModel.weak_from_this(), weakTask = std::weak_ptr(task)] {
        const auto self = weakSelf.lock();
        const auto task = weakTask.lock();
        if (!self || !task || task->isCancelled() || self->pendingInitialRenderIDs().isEmpty())
            return;
        // Gives up on the artboards still awaited, so a late report finds nothing to remove and
        // cannot finish the phase a second time.
        self->clearPendingInitialRenders();
        InitialRenderWrites(*self).finishInitialRender();
    });
}
