/*
 * Moves each new artboard's id through four stages: pending, animating, awaiting commit and
 * awaiting its first bake. start() enters an id, and applyFrame() then advances it from what a
 * painted frame reports. commit() is the step that registers the artboard with the engine, or
 * forgets it if it can no longer be shown. When no id is left in any stage, a queued call clears
 * the active flag and lets the frame timer be reconsidered.
 */
#include "canvas/ui/titles/CanvasEntrances.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/boards/CanvasBoardPainter.h"
#include "canvas/view/CanvasViewState.h"
#include "canvas/view/CanvasVisibleArtboards.h"
#include "model/core/VXArtboard.h"
#include "render/board/ArtboardImageStore.h"
#include "render/engine/RenderEngineAPI.h"

#include <QMetaObject>

CanvasEntrances::CanvasEntrances(
    std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state, QObject &context, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_context(context)
    , m_host(std::move(host))
{
}

void CanvasEntrances::start(const QUuid &id)
{
    m_state.entrance.pending.insert(id, m_state.camera.now());
    m_state.isEntranceActive = true;
    m_host.updateFrameTimer();
}

void CanvasEntrances::forget(const QUuid &id)
{
    m_state.entrance.remove(id);
    m_state.entranceClock.remove(id);
}

void CanvasEntrances::commit(const QUuid &id)
{
    auto *e = m_host.engine();
    const auto artboard = m_viewModel->artboard(id);
    if (!e || !artboard
        || !CanvasVisibleArtboards(*m_viewModel).isVisibleOnCanvas(*artboard, m_host.activeLanguage())) {
        forget(id);
        return;
    }
    // Entered before the engine is told, and kept until a frame lists the id as arrived.
    m_state.entrance.awaitingFirstBake.insert(id);
    e->registerBoard(artboard, std::nullopt);
    e->syncBoard(*artboard);
    e->markDirty(id);
    m_host.prefetchBackground(artboard);
    m_host.updateSpanPlan();
    // An image at hand already replaces the card in the next frame, which no arrival asks for.
    if (e->artboardImageStore().images().contains(id))
        m_host.repaint();
}

void CanvasEntrances::applyFrame(const EntranceFrame &frame, double now)
{
    EntranceAnimationState &entrance = m_state.entrance;
    // Picked before the stages change below; an id this frame drew is still alive and is left out.
    QList<QUuid> stale;
    for (const QUuid &id : entrance.staleIDs(now)) {
        if (!frame.drawn.contains(id))
            stale << id;
    }
    for (const QUuid &id : frame.started) {
        entrance.pending.remove(id);
        entrance.animating.insert(id, m_state.camera.now());
    }
    for (const QUuid &id : frame.finished) {
        // An id that is not animating is skipped, so a finish reported twice does not queue a
        // second commit.
        if (!entrance.animating.remove(id))
            continue;
        entrance.awaitingCommit.insert(id, m_state.camera.now());
        m_state.entranceClock.remove(id);
    }
    // Runs after the finished loop, so an id listed in both is committed within the same frame.
    for (const QUuid &id : frame.commit) {
        if (entrance.awaitingCommit.remove(id))
            commit(id);
    }
    for (const QUuid &id : stale) {
        // The commits above may already have handed the id over or forgotten it, and it must not
        // be registered twice.
        if (!entrance.contains(id) || entrance.awaitingFirstBake.contains(id))
            continue;
        entrance.pending.remove(id);
        entrance.animating.remove(id);
        entrance.awaitingCommit.remove(id);
        m_state.entranceClock.remove(id);
        commit(id);
    }
    for (const QUuid &id : frame.arrived)
        entrance.awaitingFirstBake.remove(id);
    if (m_state.isEntranceActive && entrance.isEmpty()) {
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                // Checked again because start() may have added an entrance between the queueing
                // and this call.
                if (m_state.entrance.isEmpty())
                    m_state.isEntranceActive = false;
                m_host.updateFrameTimer();
            },
            Qt::QueuedConnection);
    }
}
