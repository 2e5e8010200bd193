#include "canvas/input/CanvasHoverCursor.h"

#include <utility>

std::optional<Qt::CursorShape> CanvasHoverCursor::hover(const Probe &probe)
{
    // A cursor set here replaces the rail's, so coming back to the rail shows it again.
    if (probe.canDrawShape) {
        m_draw = true;
        m_rail = false;
        return Qt::CrossCursor;
    }
    if (probe.resizeHandle) {
        m_resize = true;
        m_rail = false;
        return probe.resizeHandle;
    }
    if (std::exchange(m_resize, false))
        return Qt::ArrowCursor;
    if (std::exchange(m_draw, false))
        return Qt::ArrowCursor;
    if (probe.hand) {
        m_hand = true;
        m_rail = false;
        return probe.hand;
    }
    std::optional<Qt::CursorShape> shape;
    if (std::exchange(m_hand, false))
        shape = Qt::ArrowCursor;
    // A rail drag keeps its cursor wherever the pointer goes.
    if (!probe.isMarginDragRunning && probe.isOverMarginRail != m_rail) {
        m_rail = probe.isOverMarginRail;
        shape = m_rail ? Qt::SizeHorCursor : Qt::ArrowCursor;
    }
    return shape;
}

std::optional<Qt::CursorShape> CanvasHoverCursor::pointerLeft()
{
    if (!m_rail && !m_resize && !m_draw)
        return std::nullopt;
    m_rail = m_resize = m_draw = false;
    return Qt::ArrowCursor;
}

std::optional<Qt::CursorShape> CanvasHoverCursor::endDrawCursor()
{
    if (!std::exchange(m_draw, false))
        return std::nullopt;
    return Qt::ArrowCursor;
}
