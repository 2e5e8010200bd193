#pragma once

#include <QObject>

class QAbstractScrollArea;

// Holds a panel's vertical scroll position while its content is rebuilt: a rebuild that
// shrinks the content for a moment clamps the position, and the keeper brings it back once
// the content has grown again, so the control under the pointer stays there. A focused
// control that a rebuild hides leaves the focus with the area, which so has nothing new to
// scroll into view.
class ScrollPositionKeeper final : public QObject
{
    Q_OBJECT

public:
    // The keeper lives as a child of the area.
    static ScrollPositionKeeper *install(QAbstractScrollArea *area);

    // Forgets the kept position: the panel shows something else and starts at its top.
    void reset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ScrollPositionKeeper(QAbstractScrollArea *area);

    QAbstractScrollArea *m_area;
    int m_wanted = 0;
    bool m_restoring = false;
};
