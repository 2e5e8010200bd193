#pragma once

#include "canvas/ui/editing/CanvasGestureForwarding.h"

#include <QLineEdit>
#include <functional>

class QWheelEvent;

// The artboard title's text field: frameless, one line, and the canvas keeps its
// gestures: scrolling and pinching over it pan and zoom the canvas, never the text.
// Return commits, Escape cancels, and losing the keyboard commits.
class CanvasForwardingLineEdit : public QLineEdit, public CanvasGestureForwarding
{
    Q_OBJECT

public:
    explicit CanvasForwardingLineEdit(const QString &text, QWidget *parent = nullptr);

    std::function<void()> onCommit;
    std::function<void()> onCancel;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
};
