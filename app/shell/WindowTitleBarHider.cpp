/*
 * Runs a process-wide list of adjustments on a window at once and again 1500 ms later through a
 * scheduler.
 */
#include "app/shell/WindowTitleBarHider.h"

#include "platform/Scheduler.h"

std::vector<WindowTitleBarHider::Adjustment> &WindowTitleBarHider::adjustments()
{
    static std::vector<Adjustment> list;
    return list;
}

WindowTitleBarHider::WindowTitleBarHider(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
{
}

void WindowTitleBarHider::configure(QWidget &window)
{
    adjust(window);
    const QPointer<QWidget> weak(&window);
    m_secondPass = m_scheduler->schedule(secondPassDelay, [weak] {
        if (weak)
            adjust(*weak);
    });
}

void WindowTitleBarHider::adjust(QWidget &window)
{
    // The list is read at each pass, and an adjustment can meet the same window twice, so it must
    // bear repeating.
    for (const auto &adjustment : adjustments())
        adjustment(window);
}
