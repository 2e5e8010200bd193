/*
 * Filters the viewport's left presses before the list handles them: it first settles keyboard
 * focus, then looks for a row under the pointer. A press is swallowed only when it hit no row, the
 * window was active and there was a callback to run; other presses go on to the list.
 */
#include "canvas/ui/navigator/SidebarListClickAnchor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>

SidebarListClickAnchor::SidebarListClickAnchor(QAbstractItemView *list, std::function<void()> onEmptySpaceClick)
    : QObject(list)
    , m_list(list)
    , m_viewport(list->viewport())
    , m_onEmptySpaceClick(std::move(onEmptySpaceClick))
{
    m_viewport->installEventFilter(this);
}

bool SidebarListClickAnchor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || watched != m_viewport)
        return QObject::eventFilter(watched, event);
    auto *press = static_cast<QMouseEvent *>(event);
    if (press->button() != Qt::LeftButton)
        return false;
    QWidget *focused = QApplication::focusWidget();
    // A field inside the list keeps its focus, so the press does not end the edit from here.
    const bool editingInside = focused && focused != m_list && m_list->isAncestorOf(focused);
    if (!editingInside && focused != m_list)
        m_list->setFocus(Qt::MouseFocusReason);
    const bool empty = !m_list->indexAt(press->position().toPoint()).isValid();
    if (empty && m_onEmptySpaceClick && m_list->window()->isActiveWindow()) {
        m_onEmptySpaceClick();
        return true;
    }
    return false;
}
