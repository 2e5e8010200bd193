#pragma once

#include "canvas/view/CanvasPanHint.h"
#include "platform/Cancellable.h"

#include <functional>
#include <memory>

class CanvasPanHintOverlay;
class QWidget;
class Scheduler;
class VXCanvasViewModel;
struct CanvasViewState;

// The first-use pan hint and what retires it: the user's own panning, once it adds up to
// 50 points, or the remembered preference, followed while it is observable so that a
// reset brings the hint back. The canvas view owns one and puts the hint's overlay on
// itself. Main thread only.
class CanvasFirstPan
{
public:
    CanvasFirstPan(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state,
        std::shared_ptr<Scheduler> scheduler, QWidget &view);

    // Told once the user has panned far enough to retire the hint.
    void setOnFirstPan(std::function<void()> onFirstPan) { m_onFirstPan = std::move(onFirstPan); }
    // The remembered preference; without one, the panning this canvas saw.
    void setSource(std::function<bool()> hasPannedCanvas);
    void notePan(double dx, double dy);

    [[nodiscard]] CanvasPanHint &hint() { return *m_hint; }
    [[nodiscard]] CanvasPanHintOverlay *overlay() const { return m_overlay; }

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    CanvasViewState &m_state;
    QWidget &m_view;
    std::function<void()> m_onFirstPan;
    bool m_reportedFirstPan = false;
    std::unique_ptr<CanvasPanHint> m_hint;
    CanvasPanHintOverlay *m_overlay = nullptr;
    std::function<bool()> m_hasPannedCanvas;
    Cancellable m_hasPannedWatch;
};
