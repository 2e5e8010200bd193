/*
 * Tracks a file drag across the canvas, keeping the highlighted artboard in the shared view state
 * and the engine hold in step with it. enter() takes the hold, and leave() or a drop beside the
 * artboards ends it at once. After a drop on an artboard a scheduled task ends it later.
 */
#include "canvas/input/CanvasFileDrops.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/DroppedFileOperations.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"

CanvasFileDrops::CanvasFileDrops(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state,
    std::shared_ptr<Scheduler> scheduler, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_scheduler(std::move(scheduler))
    , m_host(std::move(host))
{
}

CanvasFileDrops::~CanvasFileDrops()
{
    // Cancelled first because the scheduled task captures this.
    m_holdEnd.cancel();
    m_hold.end(m_host.engine());
}

void CanvasFileDrops::enter(QPointF at)
{
    m_hold.begin(m_host.engine());
    move(at);
}

void CanvasFileDrops::move(QPointF at)
{
    // A new drag may start before the delay of an earlier drop is over; its pending task would
    // otherwise end the hold in the middle of this drag.
    m_holdEnd.cancel();
    const CanvasGeometry geometry(m_state, m_viewModel->artboards());
    const auto artboard = geometry.artboardAt(at);
    const std::optional<QUuid> target = artboard ? std::optional(artboard->id()) : std::nullopt;
    // Redraws on a change of target, not on every pointer move.
    if (target != m_state.dropTargetArtboardID) {
        m_state.dropTargetArtboardID = target;
        m_host.update();
    }
}

void CanvasFileDrops::leave()
{
    m_hold.end(m_host.engine());
    m_holdEnd.cancel();
    m_state.dropTargetArtboardID.reset();
    m_host.update();
}

void CanvasFileDrops::drop(const QList<QUrl> &urls, QPointF at)
{
    const CanvasGeometry geometry(m_state, m_viewModel->artboards());
    const auto artboard = geometry.artboardAt(at);
    if (!artboard) {
        leave();
        return;
    }
    DroppedFileOperations(*m_viewModel).addDeviceForDroppedImage(urls, artboard->id());
    // The highlight goes immediately, while the hold stays until the task below runs.
    m_state.dropTargetArtboardID.reset();
    m_host.update();
    // The engine keeps rendering a moment longer while the image is placed.
    m_holdEnd = m_scheduler->schedule(holdAfterDrop, [this] { m_hold.end(m_host.engine()); });
}
