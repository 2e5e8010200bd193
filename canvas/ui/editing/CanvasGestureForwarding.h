#pragma once

#include <functional>

class QEvent;
class QWheelEvent;

// The canvas keeps its gestures over the fields it places on itself: scrolling and
// pinching there pan and zoom the canvas, never the field's text.
struct CanvasGestureForwarding {
    // Without it a scroll is dropped.
    std::function<void(QWheelEvent *)> onScroll;
    // The pinch's magnification step, and its explicit end.
    std::function<void(double)> onMagnify;
    std::function<void()> onMagnifyEnd;

    void forwardWheel(QWheelEvent *event) const;
    // Whether the event was a pinch, now handled.
    bool forwardGesture(QEvent *event) const;
};
