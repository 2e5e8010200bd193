#pragma once

class CanvasInputRouter;
class QKeyEvent;
class QObject;
class QWidget;

// Where the keyboard goes around the canvas: the pointer coming in takes it unless a text
// field or a list holds it, Space over the canvas takes it from a sidebar list to arm the
// hand tool, and Delete and Backspace reach the canvas before the menu's shortcut. The
// canvas view owns one and hands it these events. Main thread only.
class CanvasKeyboardFocus
{
public:
    CanvasKeyboardFocus(CanvasInputRouter &input, QWidget &view);

    void pointerEntered();
    // A key press anywhere in the application; true when the canvas took it.
    bool filterKeyPress(QObject *watched, const QKeyEvent &key);
    // True when the canvas takes the key before the shortcuts see it.
    bool overrideShortcut(const QKeyEvent &key);
    // The key press that follows a key the canvas took before the shortcuts; true for it.
    bool takeFollowingPress(const QKeyEvent &key);

private:
    CanvasInputRouter &m_input;
    QWidget &m_view;
    // The Delete key the canvas took before the shortcuts saw it; its key press follows.
    bool m_deleteTakenBeforeShortcuts = false;
};
