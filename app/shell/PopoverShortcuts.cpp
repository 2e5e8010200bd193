/*
 * Filters the whole application's events and acts on two of them: a popover of the menu bar's
 * window being shown, and that window being asked to close. The first lends the popover the menu
 * bar's keyed actions, the second closes the popovers. The filter always returns false, so every
 * event still reaches its receiver.
 */
#include "app/shell/PopoverShortcuts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMenu>

PopoverShortcuts::PopoverShortcuts(QWidget &menuBar)
    : QObject(&menuBar)
    , m_menuBar(menuBar)
{
    qApp->installEventFilter(this);
}

PopoverShortcuts::~PopoverShortcuts()
{
    // qApp is null once the application object is gone.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool PopoverShortcuts::isPopover(const QWidget &widget)
{
    return widget.isWindow() && widget.windowType() == Qt::Popup && !qobject_cast<const QMenu *>(&widget)
        && !qobject_cast<const QAbstractItemView *>(&widget) && !qobject_cast<const QComboBox *>(widget.parentWidget());
}

QWidget *PopoverShortcuts::ownerWindow(const QWidget &popup)
{
    QWidget *owner = popup.parentWidget();
    // Climbs one popup per step: for a popover opened from another popover, the first step reaches
    // the outer one's parent, which lies in the real window.
    while (owner && owner->window()->windowType() == Qt::Popup)
        owner = owner->window()->parentWidget();
    return owner ? owner->window() : nullptr;
}

bool PopoverShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == m_menuBar.window()) {
        closePopovers();
        return false;
    }
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *popup = static_cast<QWidget *>(watched);
    if (!isPopover(*popup) || ownerWindow(*popup) != m_menuBar.window())
        return false;
    // Window shortcuts match in the active window alone, and an open popup is that window:
    // the popover holding the actions makes them its own too.
    for (QAction *action : m_menuBar.findChildren<QAction *>()) {
        // Only the first chord is tested: Ctrl+S qualifies, a bare F1 does not. Showing a popover
        // again adds no duplicates, because a widget holds an action once.
        const QKeySequence keys = action->shortcut();
        if (!keys.isEmpty()
            && (keys[0].keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            popup->addAction(action);
    }
    return false;
}

void PopoverShortcuts::closePopovers() const
{
    for (QWidget *popup : QApplication::topLevelWidgets()) {
        if (popup->isVisible() && isPopover(*popup) && ownerWindow(*popup) == m_menuBar.window())
            popup->close();
    }
}
