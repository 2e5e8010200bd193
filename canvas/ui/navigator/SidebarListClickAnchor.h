#pragma once

#include <QObject>
#include <functional>

class QAbstractItemView;

// Installed on a sidebar list's viewport: a left press gives the list keyboard focus
// unless a field inside the list (a rename field) is being edited, and a press into empty
// space of the active window calls the callback, which may be empty.
class SidebarListClickAnchor : public QObject
{
    Q_OBJECT
public:
    SidebarListClickAnchor(QAbstractItemView *list, std::function<void()> onEmptySpaceClick);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *m_list;
    // Kept apart: the viewport still sends events while the list is being destroyed, when
    // the list can no longer be asked for it.
    QObject *m_viewport;
    std::function<void()> m_onEmptySpaceClick;
};
