/*
 * Hands wheel and pinch events from a field to optional callbacks and consumes them even where no
 * callback is set, so that they don't act on the field itself.
 */
#include "canvas/ui/editing/CanvasGestureForwarding.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>

void CanvasGestureForwarding::forwardWheel(QWheelEvent *event) const
{
    if (onScroll)
        onScroll(event);
    event->accept();
}

bool CanvasGestureForwarding::forwardGesture(QEvent *event) const
{
    if (event->type() != QEvent::NativeGesture)
        return false;
    auto *gesture = static_cast<QNativeGestureEvent *>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
        if (onMagnify)
            onMagnify(gesture->value());
        return true;
    }
    if (gesture->gestureType() == Qt::EndNativeGesture) {
        if (onMagnifyEnd)
            onMagnifyEnd();
        return true;
    }
    // Other native gestures, such as a rotation, are left to the caller's own handling.
    return false;
}
