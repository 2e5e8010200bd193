#include "canvas/ui/CanvasKeyboardFocus.h"

#include "canvas/input/CanvasInputRouter.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <utility>

namespace {

// Where typing belongs: text fields keep the keyboard; lists keep it except for Space.
bool isTextInput(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

} // namespace

CanvasKeyboardFocus::CanvasKeyboardFocus(CanvasInputRouter &input, QWidget &view)
    : m_input(input)
    , m_view(view)
{
}

void CanvasKeyboardFocus::pointerEntered()
{
    if (m_view.isEnabled()) {
        const QWidget *focused = QApplication::focusWidget();
        if (!focused || (!isTextInput(focused) && !qobject_cast<const QAbstractItemView *>(focused)))
            m_view.setFocus(Qt::MouseFocusReason);
    }
}

bool CanvasKeyboardFocus::filterKeyPress(QObject *watched, const QKeyEvent &key)
{
    // Space over the canvas while a sidebar list has the keyboard arms the hand tool.
    auto *list = qobject_cast<QAbstractItemView *>(watched);
    if (list && list->window() == m_view.window() && list->hasFocus() && m_input.isPointerInside()
        && m_input.takesSpaceFromList(key.key(), key.modifiers(), key.isAutoRepeat())) {
        m_view.setFocus(Qt::OtherFocusReason);
        m_input.keyDown(key.key(), key.modifiers(), key.isAutoRepeat());
        return true;
    }
    return false;
}

bool CanvasKeyboardFocus::overrideShortcut(const QKeyEvent &key)
{
    // Delete and Backspace go to the canvas first, before the menu's "Delete Selection";
    // what the canvas declines (no block or device to delete) the menu still gets.
    if ((key.key() == Qt::Key_Delete || key.key() == Qt::Key_Backspace)
        && m_input.keyDown(key.key(), key.modifiers(), key.isAutoRepeat())) {
        m_deleteTakenBeforeShortcuts = true;
        return true;
    }
    return false;
}

bool CanvasKeyboardFocus::takeFollowingPress(const QKeyEvent &key)
{
    return std::exchange(m_deleteTakenBeforeShortcuts, false)
        && (key.key() == Qt::Key_Delete || key.key() == Qt::Key_Backspace);
}
