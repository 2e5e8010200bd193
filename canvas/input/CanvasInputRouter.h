#pragma once

#include "canvas/context/CanvasArtboardTitleTarget.h"
#include "canvas/input/CanvasDeviceMoveTarget.h"
#include "canvas/input/CanvasDeviceRotationTarget.h"
#include "canvas/input/CanvasInputCallbacks.h"
#include "platform/Cancellable.h"

#include <QList>
#include <QPointF>
#include <QUrl>
#include <Qt>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;
class Scheduler;

// The rules that turn the canvas widget's raw events into calls of its handlers: the
// Space hand tool, keyboard focus on the device handles, arrow and Delete keys, double
// clicks, the end of a pinch that stops without an end phase, cursors and file drops.
// Holds no widget, so the rules run and are tested without one. Main thread only.
class CanvasInputRouter
{
public:
    // A pinch without an end phase ends this long after its last step.
    static constexpr int magnifyEndDelayMs = 150;
    // Arrow steps: degrees for a focused rotation handle, points for the device.
    static constexpr double rotationStep = 1;
    static constexpr double rotationShiftStep = 15;
    static constexpr double nudgeStep = 1;
    static constexpr double nudgeShiftStep = 10;

    explicit CanvasInputRouter(std::shared_ptr<Scheduler> scheduler);

    CanvasInputCallbacks callbacks;
    // Told whenever the cursor the state asks for may have changed.
    std::function<void(Qt::CursorShape)> onCursorChange;

    // Targets as the canvas computes them on every update. A new device clears the
    // keyboard focus on its handles; a focused rotation kind that is gone is cleared.
    void setDeviceMoveTarget(const std::optional<CanvasDeviceMoveTarget> &target);
    void setRotationTargets(std::vector<CanvasDeviceRotationTarget> targets);
    void setTitleTargets(std::vector<CanvasArtboardTitleTarget> targets) { m_titleTargets = std::move(targets); }
    void setReordering(bool reordering);
    void setInteractionEnabled(bool enabled) { m_isInteractionEnabled = enabled; }

    // Primary button. clickCount 2 outside the device handles is a double click.
    void mouseDown(QPointF at, int clickCount, Qt::KeyboardModifiers modifiers);
    void mouseDragged(QPointF at, double dx, double dy, Qt::KeyboardModifiers modifiers);
    void mouseUp();
    // Qt key codes; false leaves the key to the standard handling.
    bool keyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    bool keyUp(int key, bool autoRepeat);
    // Space typed while a list elsewhere in the window has focus and the pointer is over
    // the canvas: the canvas takes focus and arms the hand tool, but never with a modifier.
    [[nodiscard]] bool takesSpaceFromList(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) const;
    // One pinch step (the gesture's magnification) and its explicit end or cancellation.
    void magnify(double magnification);
    void magnifyEnded();
    void pointerEntered();
    void pointerExited();

    // The arrow cursor for the current state (hand while Space or a reorder runs).
    [[nodiscard]] Qt::CursorShape cursor() const;
    // Over a handle or a reorderable title: the open hand; elsewhere none (keep the cursor).
    [[nodiscard]] std::optional<Qt::CursorShape> hoverCursor(QPointF at) const;

    void dragEntered(QPointF at);
    void dragUpdated(QPointF at);
    void dragExited();
    // The drop's file URLs with the drop's own point; false (and a drag exit) when there is none.
    bool performDrop(const QList<QUrl> &fileURLs, QPointF at);
    // Only local files: web links and raw image data carry no file to import.
    [[nodiscard]] static QList<QUrl> fileURLs(const QMimeData &data);

    [[nodiscard]] bool isSpaceHeld() const { return m_isSpaceHeld; }
    [[nodiscard]] bool isSpacePanning() const { return m_isSpacePanning; }
    [[nodiscard]] bool isDeviceFocused() const { return m_isDeviceFocused; }
    [[nodiscard]] std::optional<CanvasDeviceRotationKind> rotationFocus() const { return m_rotationFocus; }
    [[nodiscard]] bool isReordering() const { return m_isReordering; }
    [[nodiscard]] bool isPointerInside() const { return m_isPointerInside; }
    // Keyboard focus set by assistive technologies pressing a handle.
    void focusDevice();
    void focusRotation(CanvasDeviceRotationKind kind);

private:
    void updateCursor();

    std::shared_ptr<Scheduler> m_scheduler;
    std::optional<CanvasDeviceMoveTarget> m_deviceMoveTarget;
    std::vector<CanvasDeviceRotationTarget> m_rotationTargets;
    std::vector<CanvasArtboardTitleTarget> m_titleTargets;
    Cancellable m_magnifyEnd;
    bool m_isDeviceFocused = false;
    std::optional<CanvasDeviceRotationKind> m_rotationFocus;
    bool m_isReordering = false;
    bool m_isSpaceHeld = false;
    bool m_isSpacePanning = false;
    bool m_isInteractionEnabled = true;
    bool m_isPointerInside = false;
};
