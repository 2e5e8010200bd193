/*
 * Connects the pan hint to its overlay and to the two things that can retire it. Pans arrive
 * through notePan, which adds them up in the camera's state, while setSource watches a preference
 * and passes its changes to the hint. Both paths end in hasPannedCanvasChanged. The hint is also
 * given a condition that holds only once loading and the render overlay are over and there is an
 * artboard.
 */
#include "canvas/ui/CanvasFirstPan.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/CanvasPanHintOverlay.h"
#include "canvas/view/CanvasViewState.h"
#include "platform/Observation.h"
#include "platform/Scheduler.h"

#include <QWidget>
#include <cmath>

CanvasFirstPan::CanvasFirstPan(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state,
    std::shared_ptr<Scheduler> scheduler, QWidget &view)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_view(view)
{
    m_hint = std::make_unique<CanvasPanHint>(std::move(scheduler),
        CanvasPanHint::Sources { [this] { return m_hasPannedCanvas ? m_hasPannedCanvas() : m_reportedFirstPan; },
            [this] {
                m_reportedFirstPan = true;
                if (m_onFirstPan)
                    m_onFirstPan();
            },
            [this] {
                return !m_viewModel->isLoading() && !m_viewModel->showRenderPhaseOverlay()
                    && !m_viewModel->artboards().empty();
            } });
    m_overlay = new CanvasPanHintOverlay(*m_hint, &m_view);
    // Set after the overlay exists, because the callback uses m_overlay.
    m_hint->onPhaseChange = [this](CanvasPanHint::Phase) { m_overlay->sync(); };
}

void CanvasFirstPan::notePan(double dx, double dy)
{
    if (m_reportedFirstPan)
        return;
    // Absolute distances are summed, so panning back does not undo the count: 30 to the right and
    // then 20 to the left make 50 and retire the hint.
    m_state.camera.userPanAccumulation += std::abs(dx) + std::abs(dy);
    if (m_state.camera.userPanAccumulation >= 50) {
        m_reportedFirstPan = true;
        if (m_onFirstPan)
            m_onFirstPan();
        m_hint->hasPannedCanvasChanged(true);
    }
}

void CanvasFirstPan::setSource(std::function<bool()> hasPannedCanvas)
{
    m_hasPannedCanvas = std::move(hasPannedCanvas);
    m_hasPannedWatch.cancel();
    if (!m_hasPannedCanvas)
        return;
    // Follows the preference while it is observable: a reset brings the hint back.
    m_hasPannedWatch = ObservationTracking::track([this] { (void)m_hasPannedCanvas(); },
        [this] {
            // Queued on the view, so the preference is read from the event loop after the change,
            // and the call is dropped if the view is gone. Calling setSource again renews the
            // watch.
            QMetaObject::invokeMethod(
                &m_view,
                [this] {
                    const bool panned = m_hasPannedCanvas();
                    setSource(std::move(m_hasPannedCanvas));
                    m_hint->hasPannedCanvasChanged(panned);
                },
                Qt::QueuedConnection);
        },
        ObservationRegistrar::Phase::DidSet);
}
