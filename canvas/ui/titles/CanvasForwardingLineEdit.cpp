/*
 * Turns the field's key presses and loss of focus into commit and cancel callbacks, and offers
 * wheel and gesture events to the canvas before the text field can act on them.
 */
#include "canvas/ui/titles/CanvasForwardingLineEdit.h"

#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

CanvasForwardingLineEdit::CanvasForwardingLineEdit(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void CanvasForwardingLineEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onCommit)
            onCommit();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (onCancel)
            onCancel();
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

// Hiding the focused field also ends up here, so an owner that is closing the editor has to clear
// its commit handler first.
void CanvasForwardingLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (onCommit)
        onCommit();
}

void CanvasForwardingLineEdit::wheelEvent(QWheelEvent *event)
{
    forwardWheel(event);
}

bool CanvasForwardingLineEdit::event(QEvent *event)
{
    if (forwardGesture(event))
        return true;
    return QLineEdit::event(event);
}
