#pragma once

#include <QObject>

class QWidget;

// A popover over a window (a popup other than a menu or a list) carries the keyed commands
// of that window's menu bar, so that Ctrl+S, Ctrl+Z and the others act on the window while
// the popover has the keyboard, as they do with it closed. Keys without Ctrl, Alt or Meta
// stay the popover's. The window's popovers close before the window does (Ctrl+W typed in
// one), while what they edit is still there. Watches the application's popups while it lives.
class PopoverShortcuts : public QObject
{
    Q_OBJECT

public:
    // `menuBar` belongs to the window; its actions are read each time a popover shows.
    explicit PopoverShortcuts(QWidget &menuBar);
    ~PopoverShortcuts() override;

    // A popup window that is neither a menu, a combo box's list nor a completer's list.
    [[nodiscard]] static bool isPopover(const QWidget &widget);
    // The window a popup belongs to, through popups opened from popups; none for a
    // popup without a parent.
    [[nodiscard]] static QWidget *ownerWindow(const QWidget &popup);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closePopovers() const;

    QWidget &m_menuBar;
};
