#pragma once

#include "WaitUntil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

// What a typed key meets first: the shortcuts of the active window (Qt's own entry point,
// the one its test library uses).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
    const QString &text = QString(), bool autorep = false, ushort count = 1);

// Mouse and key events sent straight to a widget, as a person would make them.
namespace WidgetEvents {

inline void click(QWidget *widget, QPoint position)
{
    const QPointF local(position);
    const QPointF global(widget->mapToGlobal(position));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, {}, {});
    QApplication::sendEvent(widget, &release);
}

// Through the window, so that shortcuts see the key.
inline void keyClick(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *handle = window->windowHandle();
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(handle ? static_cast<QObject *>(handle) : window, &press);
    QApplication::sendEvent(handle ? static_cast<QObject *>(handle) : window, &release);
}

// A key as typed on the keyboard into `to` (the widget with the keyboard focus): a shortcut
// of the active window takes it unless the widget claims it first.
inline void type(QWidget *to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    if (qt_sendShortcutOverrideEvent(to, 0, key, modifiers, text))
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &release);
}

// Typed while `window` is active: to the widget with the keyboard focus, or to the window
// when none has it.
inline void typeIn(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    type(focus ? focus : window, key, modifiers);
}

// A key pressed and let go straight at the widget, with the text it types.
inline void keyTo(QWidget *widget, int key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// The text typed into the widget a character at a time.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        keyTo(widget, c.unicode() < 128 ? QChar(c).toUpper().unicode() : 0, QString(c));
    QApplication::processEvents();
}

// Shows the window and lets the platform put it on screen.
inline bool showExposed(QWidget *window)
{
    window->show();
    return waitUntil([window] { return window->windowHandle() && window->windowHandle()->isExposed(); });
}

} // namespace WidgetEvents
