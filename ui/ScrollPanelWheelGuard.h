#pragma once

#include <QObject>

class QAbstractScrollArea;

// Keeps the mouse wheel for scrolling a panel: a slider, menu or number field inside it
// takes the wheel only while it has the keyboard focus, and is never focused by the wheel.
class ScrollPanelWheelGuard final : public QObject
{
    Q_OBJECT

public:
    // The guard lives as a child of the area.
    static void install(QAbstractScrollArea *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ScrollPanelWheelGuard(QAbstractScrollArea *area);

    QAbstractScrollArea *m_area;
};
