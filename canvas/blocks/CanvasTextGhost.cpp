/*
 * One overlay lives through a single scheduled task: show() waits out the hold, then fadeStep()
 * re-arms itself until the fade time has passed and clear() drops the overlay. Opacity is computed
 * from the clock at each read, so a late step skips ahead instead of stretching the fade.
 */
#include "canvas/blocks/CanvasTextGhost.h"

#include "platform/Scheduler.h"

#include <algorithm>

namespace {
// One display frame between fade steps.
constexpr std::chrono::milliseconds fadeStepInterval { 16 };
} // namespace

CanvasTextGhost::CanvasTextGhost(std::shared_ptr<Scheduler> scheduler, std::function<void()> changed)
    : m_scheduler(std::move(scheduler))
    , m_changed(std::move(changed))
{
}

void CanvasTextGhost::show(Overlay overlay)
{
    m_task.cancel();
    m_fadeStart.reset();
    m_overlay = std::move(overlay);
    m_task = m_scheduler->schedule(holdTime, [this] {
        m_fadeStart = m_scheduler->now();
        fadeStep();
    });
    if (m_changed)
        m_changed();
}

void CanvasTextGhost::clear()
{
    // The pending step goes first: fadeStep() dereferences m_fadeStart, which is emptied next.
    m_task.cancel();
    m_fadeStart.reset();
    if (!m_overlay)
        return;
    m_overlay.reset();
    if (m_changed)
        m_changed();
}

double CanvasTextGhost::opacity() const
{
    if (!m_overlay)
        return 0;
    if (!m_fadeStart)
        return 1;
    // 100 ms into the fade, t is 0.5 and the opacity 0.25.
    const double t = std::clamp(Clock::seconds(m_scheduler->now() - *m_fadeStart) / Clock::seconds(fadeTime), 0.0, 1.0);
    // Ease-out: fast at first, gentle at the end.
    return (1 - t) * (1 - t);
}

void CanvasTextGhost::fadeStep()
{
    if (m_scheduler->now() - *m_fadeStart >= fadeTime) {
        clear();
        return;
    }
    m_task = m_scheduler->schedule(fadeStepInterval, [this] { fadeStep(); });
    if (m_changed)
        m_changed();
}
