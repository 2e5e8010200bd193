#pragma once

#include <QPointF>
#include <functional>
#include <memory>

class VXCanvasViewModel;
struct CanvasViewState;

// A drag from the empty canvas that selects the artboards its rectangle touches; with
// Shift or Ctrl it adds to the selection, and a plain click without a drag clears it.
// The rectangle lives in the view state, where the board painter draws it. The canvas
// view owns one. Main thread only.
class CanvasMarqueeSelection
{
public:
    CanvasMarqueeSelection(
        std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state, std::function<void()> update);

    [[nodiscard]] bool isRunning() const;
    void begin(QPointF at, bool additive);
    void drag(QPointF to);
    // The button went up.
    void release();
    // Escape: the selection stays as the marquee left it. False without a marquee.
    bool cancel();

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    CanvasViewState &m_state;
    std::function<void()> m_update;
};
