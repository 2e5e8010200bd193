#pragma once

#include <Qt>
#include <optional>

// The cursor over the canvas while no button is down, in a fixed order: the crosshair where
// the armed shape tool can draw, the resize cursor over a handle of the active block, the
// hands of a reorder, a title or a device handle, and the left-right cursor over a padding
// rail. It remembers which of these it set, so that leaving one restores the arrow once.
class CanvasHoverCursor
{
public:
    // What lies under the pointer.
    struct Probe {
        // A shape tool is armed, no reorder runs and an artboard is under the pointer.
        bool canDrawShape = false;
        std::optional<Qt::CursorShape> resizeHandle;
        std::optional<Qt::CursorShape> hand;
        bool isMarginDragRunning = false;
        bool isOverMarginRail = false;
    };

    // The cursor to set now; none keeps the current one.
    [[nodiscard]] std::optional<Qt::CursorShape> hover(const Probe &probe);
    // The pointer left the canvas.
    [[nodiscard]] std::optional<Qt::CursorShape> pointerLeft();
    // A shape drawing ended or the tool was disarmed: the arrow when the crosshair showed.
    [[nodiscard]] std::optional<Qt::CursorShape> endDrawCursor();

    [[nodiscard]] bool isShowingDrawCursor() const { return m_draw; }
    [[nodiscard]] bool isHoveringMarginRail() const { return m_rail; }

private:
    bool m_draw = false;
    bool m_resize = false;
    bool m_rail = false;
    bool m_hand = false;
};
