/*
 * Keeps the input state between raw events and passes what each event means to the optional
 * functions in `callbacks`. A press picks the mode: with Space held it starts a pan, which then
 * takes the drags and the release; otherwise it sets the keyboard focus from the stored targets
 * and goes on as a press or a double click. That focus later decides where the arrow keys go.
 * Space, panning and reordering also choose the cursor, which is reported through onCursorChange.
 */
#include "canvas/input/CanvasInputRouter.h"

#include "platform/Scheduler.h"

#include <QMimeData>
#include <algorithm>
#include <chrono>

namespace {

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Left (−s, 0), Right (s, 0), Down (0, s), Up (0, −s): y grows downwards.
std::pair<double, double> arrowStep(int key, double step)
{
    switch (key) {
    case Qt::Key_Left:
        return { -step, 0 };
    case Qt::Key_Right:
        return { step, 0 };
    case Qt::Key_Down:
        return { 0, step };
    // Takes Up and also any key that is no arrow, so callers check isArrow() first.
    default:
        return { 0, -step };
    }
}

} // namespace

CanvasInputRouter::CanvasInputRouter(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
{
}

void CanvasInputRouter::setDeviceMoveTarget(const std::optional<CanvasDeviceMoveTarget> &target)
{
    // Both targets must be present to match. When only the rectangle of the same device moves, the
    // focus stays.
    const bool sameDevice = target && m_deviceMoveTarget && target->artboardID == m_deviceMoveTarget->artboardID
        && target->modelID == m_deviceMoveTarget->modelID;
    if (!sameDevice) {
        m_isDeviceFocused = false;
        m_rotationFocus.reset();
    }
    m_deviceMoveTarget = target;
}

void CanvasInputRouter::setRotationTargets(std::vector<CanvasDeviceRotationTarget> targets)
{
    m_rotationTargets = std::move(targets);
    // Without this the arrow keys would keep nudging a handle that is gone.
    if (m_rotationFocus
        && std::none_of(m_rotationTargets.begin(), m_rotationTargets.end(),
            [&](const CanvasDeviceRotationTarget &t) { return t.kind == *m_rotationFocus; }))
        m_rotationFocus.reset();
}

void CanvasInputRouter::setReordering(bool reordering)
{
    if (m_isReordering == reordering)
        return;
    m_isReordering = reordering;
    updateCursor();
}

void CanvasInputRouter::focusDevice()
{
    m_isDeviceFocused = true;
    // A rotation focus left in place would still take the arrows in keyDown().
    m_rotationFocus.reset();
}

void CanvasInputRouter::focusRotation(CanvasDeviceRotationKind kind)
{
    m_rotationFocus = kind;
    m_isDeviceFocused = false;
}

void CanvasInputRouter::mouseDown(QPointF at, int clickCount, Qt::KeyboardModifiers modifiers)
{
    // Space wins over whatever lies under the pointer: the press neither changes the focus nor
    // reaches onMouseDown.
    if (m_isSpaceHeld) {
        m_isSpacePanning = true;
        if (callbacks.onPanBegan)
            callbacks.onPanBegan();
        updateCursor();
        return;
    }
    m_isDeviceFocused = m_deviceMoveTarget && m_deviceMoveTarget->screenRect.contains(at);
    m_rotationFocus.reset();
    // Where handles overlap, the first in the list takes the focus.
    for (const auto &target : m_rotationTargets) {
        if (target.screenRect.contains(at)) {
            m_rotationFocus = target.kind;
            break;
        }
    }
    // A second click on a handle is one more press of it; only elsewhere does it edit.
    if (clickCount == 2 && !m_isDeviceFocused && !m_rotationFocus) {
        if (callbacks.onDoubleClick)
            callbacks.onDoubleClick(at);
        // The double click replaces the press, so onMouseDown is not called for it; mouseUp()
        // makes no such exception.
        return;
    }
    if (callbacks.onMouseDown)
        callbacks.onMouseDown(at, modifiers);
}

void CanvasInputRouter::mouseDragged(QPointF at, double dx, double dy, Qt::KeyboardModifiers modifiers)
{
    // Asks for the pan, not for Space, so the drag keeps panning after the key is released.
    if (m_isSpacePanning) {
        if (callbacks.onPan)
            callbacks.onPan(dx, dy);
        return;
    }
    if (callbacks.onMouseDragged)
        callbacks.onMouseDragged(at, dx, dy, modifiers);
}

void CanvasInputRouter::mouseUp()
{
    if (m_isSpacePanning) {
        // Cleared before the callback, so a handler that asks isSpacePanning() already gets false.
        m_isSpacePanning = false;
        if (callbacks.onPanEnded)
            callbacks.onPanEnded();
        updateCursor();
        return;
    }
    if (callbacks.onMouseUp)
        callbacks.onMouseUp();
}

bool CanvasInputRouter::keyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    if (isArrow(key)) {
        if (m_rotationFocus) {
            // Shift with Left gives (−15, 0). The key counts as handled even with no callback set.
            const auto [h, v] = arrowStep(key, shift ? rotationShiftStep : rotationStep);
            if (callbacks.onNudgeDeviceRotation)
                callbacks.onNudgeDeviceRotation(*m_rotationFocus, h, v);
            return true;
        }
        // Shift with Down offers the device (0, 10). If it declines, Left and Right go on to
        // onArrowKey, while Up and Down end in the default case and return false.
        const auto [dx, dy] = arrowStep(key, shift ? nudgeShiftStep : nudgeStep);
        if (callbacks.onDeviceArrowKey && callbacks.onDeviceArrowKey(dx, dy))
            return true;
    }
    switch (key) {
    case Qt::Key_Space:
        // Repeats of a held Space are taken too, so they don't reach the standard handling.
        if (m_isSpaceHeld || autoRepeat)
            return true;
        // Space during a reorder is swallowed.
        if (!m_isReordering) {
            m_isSpaceHeld = true;
            updateCursor();
        }
        return true;
    case Qt::Key_Escape:
        if (callbacks.onCancelInteraction)
            callbacks.onCancelInteraction();
        // Handled whether or not something was cancelled.
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (callbacks.onArrowKey)
            callbacks.onArrowKey(key == Qt::Key_Left ? CanvasInputCallbacks::ArrowDirection::left
                                                     : CanvasInputCallbacks::ArrowDirection::right);
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Unlike Escape, the key is left to the standard handling when nothing was deleted.
        return callbacks.onDeleteKey && callbacks.onDeleteKey();
    default:
        return false;
    }
}

bool CanvasInputRouter::keyUp(int key, bool autoRepeat)
{
    if (key != Qt::Key_Space)
        return false;
    // Qt sends releases for auto-repeat as well; the key is still down, so the hand tool stays
    // armed.
    if (autoRepeat)
        return true;
    m_isSpaceHeld = false;
    // A running pan goes on until the button is released.
    if (!m_isSpacePanning)
        updateCursor();
    return true;
}

bool CanvasInputRouter::takesSpaceFromList(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) const
{
    // The keypad flag tells where the key sits and is no held modifier, so it is masked out.
    return key == Qt::Key_Space && !autoRepeat && m_isPointerInside && m_isInteractionEnabled
        && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void CanvasInputRouter::magnify(double magnification)
{
    // Turns the step into a factor: 0.1 becomes 1.1, −0.1 becomes 0.9.
    if (callbacks.onMagnify)
        callbacks.onMagnify(1.0 + magnification);
    // Each step restarts the wait, so the end is not reported between two steps of a pinch that
    // goes on.
    m_magnifyEnd.cancel();
    // The callbacks are read when the time comes, so a replaced handler is the one told.
    m_magnifyEnd = m_scheduler->schedule(std::chrono::milliseconds(magnifyEndDelayMs), [this] {
        if (callbacks.onMagnifyEnd)
            callbacks.onMagnifyEnd();
    });
}

void CanvasInputRouter::magnifyEnded()
{
    // The pending timer would otherwise report the end a second time.
    m_magnifyEnd.cancel();
    if (callbacks.onMagnifyEnd)
        callbacks.onMagnifyEnd();
}

void CanvasInputRouter::pointerEntered()
{
    m_isPointerInside = true;
    updateCursor();
}

void CanvasInputRouter::pointerExited()
{
    m_isPointerInside = false;
    // A running pan survives leaving the canvas. Without one the hand tool is disarmed, and a
    // Space still held down needs a fresh press, since keyDown() ignores repeats.
    if (!m_isSpacePanning) {
        m_isSpaceHeld = false;
        updateCursor();
    }
}

Qt::CursorShape CanvasInputRouter::cursor() const
{
    // Comes before the Space check because Space is usually still held during a pan.
    if (m_isReordering || m_isSpacePanning)
        return Qt::ClosedHandCursor;
    if (m_isSpaceHeld)
        return Qt::OpenHandCursor;
    return Qt::ArrowCursor;
}

std::optional<Qt::CursorShape> CanvasInputRouter::hoverCursor(QPointF at) const
{
    // These modes override what lies under the pointer.
    if (m_isSpaceHeld || m_isReordering || m_isSpacePanning)
        return cursor();
    if (m_deviceMoveTarget && m_deviceMoveTarget->screenRect.contains(at))
        return Qt::OpenHandCursor;
    for (const auto &target : m_rotationTargets) {
        if (target.screenRect.contains(at))
            return Qt::OpenHandCursor;
    }
    for (const auto &target : m_titleTargets) {
        if (target.canReorder && target.screenRect.contains(at))
            return Qt::OpenHandCursor;
    }
    return std::nullopt;
}

void CanvasInputRouter::dragEntered(QPointF at)
{
    if (callbacks.onDragEntered)
        callbacks.onDragEntered(at);
}

void CanvasInputRouter::dragUpdated(QPointF at)
{
    if (callbacks.onDragUpdated)
        callbacks.onDragUpdated(at);
}

void CanvasInputRouter::dragExited()
{
    if (callbacks.onDragExited)
        callbacks.onDragExited();
}

bool CanvasInputRouter::performDrop(const QList<QUrl> &fileURLs, QPointF at)
{
    if (fileURLs.isEmpty()) {
        // Handlers still learn that the drag is over when the drop is refused.
        dragExited();
        return false;
    }
    if (callbacks.onPerformDrop)
        callbacks.onPerformDrop(fileURLs, at);
    return true;
}

QList<QUrl> CanvasInputRouter::fileURLs(const QMimeData &data)
{
    QList<QUrl> files;
    if (!data.hasUrls())
        return files;
    for (const QUrl &url : data.urls()) {
        // Checked one by one, so a mixed drop keeps its local files in their order.
        if (url.isLocalFile())
            files << url;
    }
    return files;
}

// Does not compare with the last shape, so the same one may be reported twice.
void CanvasInputRouter::updateCursor()
{
    if (onCursorChange)
        onCursorChange(cursor());
}
