#pragma once

#include "canvas/input/CanvasDeviceRotationKind.h"

#include <QList>
#include <QPointF>
#include <QUrl>
#include <Qt>
#include <functional>

// Where the canvas's pointer, keyboard, pinch and file-drop events go: the canvas binds
// each to one of its handlers. Every callback may be unset; an unset one swallows what
// its rule would have sent it. Locations are canvas view points, y growing downwards.
struct CanvasInputCallbacks {
    enum class ArrowDirection { left, right };

    // Escape; true when something was cancelled.
    std::function<bool()> onCancelInteraction;
    std::function<void(CanvasDeviceRotationKind, double horizontal, double vertical)> onNudgeDeviceRotation;
    std::function<void(double scale)> onMagnify;
    std::function<void()> onMagnifyEnd;
    std::function<void(QPointF, Qt::KeyboardModifiers)> onMouseDown;
    std::function<void(QPointF, double dx, double dy, Qt::KeyboardModifiers)> onMouseDragged;
    std::function<void()> onMouseUp;
    std::function<void(double dx, double dy)> onPan;
    std::function<void()> onPanBegan;
    std::function<void()> onPanEnded;
    std::function<void(QPointF)> onDoubleClick;
    std::function<void(ArrowDirection)> onArrowKey;
    // Offered every arrow first (without a rotation handle focused); true when the device moved.
    std::function<bool(double dx, double dy)> onDeviceArrowKey;
    // Delete or Backspace; true when something was deleted.
    std::function<bool()> onDeleteKey;
    std::function<void(QPointF)> onDragEntered;
    std::function<void(QPointF)> onDragUpdated;
    std::function<void()> onDragExited;
    std::function<void(const QList<QUrl> &, QPointF)> onPerformDrop;
};
