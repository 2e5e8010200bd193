#pragma once

#include "app/studio/ScheduledAnimation.h"

#include <QToolButton>
#include <memory>

class Scheduler;

// The round add button of a sidebar section header: a plus that turns into a cross
// while the panel it opens is showing. The owner keeps whether the panel shows; every
// press runs the same action.
class StudioSidebarAddButton : public QToolButton
{
    Q_OBJECT

public:
    static constexpr double turnDuration = 0.3;
    static constexpr double openAngle = 45;

    StudioSidebarAddButton(QString title, std::shared_ptr<Scheduler> scheduler, QWidget *parent = nullptr);

    // Turns the plus to a cross (or back) over 0.3 s, at once when motion is reduced.
    void setOpen(bool open);
    [[nodiscard]] bool isOpen() const { return m_open; }
    // The plus's rotation in degrees.
    [[nodiscard]] double angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    bool m_open = false;
    double m_angle = 0;
    double m_fromAngle = 0;
    ScheduledAnimation m_turn;
};
