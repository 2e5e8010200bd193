/*
 * Runs the selection rectangle through begin, drag, then release or cancel. Its progress is held
 * in the shared view state, where a set marqueeStart means a marquee is running. Each drag past
 * the click distance writes a fresh selection, while release and cancel only clear the progress.
 */
#include "canvas/ui/CanvasMarqueeSelection.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/CanvasMarquee.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasViewState.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/VXArtboard.h"

CanvasMarqueeSelection::CanvasMarqueeSelection(
    std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state, std::function<void()> update)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_update(std::move(update))
{
}

bool CanvasMarqueeSelection::isRunning() const
{
    return m_state.marqueeStart.has_value();
}

void CanvasMarqueeSelection::begin(QPointF at, bool additive)
{
    m_state.marqueeStart = at;
    m_state.marqueeCurrent = at;
    m_state.marqueeAdditive = additive;
    // The starting selection is kept apart, so every drag step can rebuild from it.
    m_state.marqueeBaseSelection = additive ? m_viewModel->selection() : QSet<VXSelection> {};
    m_state.didDragMarquee = false;
    m_viewModel->setActiveTextBlockID(std::nullopt);
    m_viewModel->setActiveImageBlockID(std::nullopt);
}

void CanvasMarqueeSelection::drag(QPointF to)
{
    m_state.marqueeCurrent = to;
    // The distance counts only until it is first passed; moving back near the start afterwards
    // still updates the selection.
    if (!m_state.didDragMarquee && !CanvasMarquee::hasLeftClickDistance(*m_state.marqueeStart, to))
        return;
    m_state.didDragMarquee = true;
    const QRectF rect = QRectF(*m_state.marqueeStart, to).normalized();
    const CanvasGeometry geometry(m_state, m_viewModel->artboards());
    // Starting from the base rather than the current selection lets an artboard drop out again
    // when the rectangle shrinks away from it.
    QSet<VXSelection> selection = m_state.marqueeBaseSelection;
    for (const auto &artboard : geometry.artboardsIntersecting(rect))
        selection.insert(VXSelection::artboard(artboard->id()));
    SelectionWrites(*m_viewModel).setSelection(selection);
    m_update();
}

void CanvasMarqueeSelection::release()
{
    // Without a marquee marqueeStart is empty, so a release that ended something else leaves the
    // selection alone.
    if (m_state.marqueeStart && !m_state.didDragMarquee && !m_state.marqueeAdditive) {
        // A plain click on the empty canvas.
        SelectionWrites(*m_viewModel).setSelection({});
        m_viewModel->setActiveTextBlockID(std::nullopt);
        m_viewModel->setActiveImageBlockID(std::nullopt);
    }
    m_state.marqueeStart.reset();
    m_state.marqueeCurrent.reset();
    m_state.didDragMarquee = false;
}

bool CanvasMarqueeSelection::cancel()
{
    if (!m_state.marqueeStart)
        return false;
    m_state.marqueeStart.reset();
    m_state.marqueeCurrent.reset();
    m_state.didDragMarquee = false;
    m_update();
    return true;
}
