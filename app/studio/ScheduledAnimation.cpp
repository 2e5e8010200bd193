/*
 * Runs an animation as a chain of one-shot scheduler calls, each frame() arming the next until the
 * duration has passed. Fractions come from the clock, not from counting frames, so late frames
 * skip ahead rather than stretch the animation.
 */
#include "app/studio/ScheduledAnimation.h"

#include "platform/Scheduler.h"

#include <algorithm>

namespace {

double seconds(const Scheduler &scheduler)
{
    return Clock::seconds(scheduler.now().time_since_epoch());
}

} // namespace

ScheduledAnimation::ScheduledAnimation(std::shared_ptr<Scheduler> scheduler, std::function<void(double)> onFrame)
    : m_scheduler(std::move(scheduler))
    , m_onFrame(std::move(onFrame))
{
}

void ScheduledAnimation::start(double durationSeconds)
{
    stop();
    m_startSeconds = seconds(*m_scheduler);
    m_duration = std::max(durationSeconds, 0.0);
    m_running = true;
    m_nextFrame = m_scheduler->schedule(Clock::fromSeconds(frameInterval), [this] { frame(); });
}

void ScheduledAnimation::stop()
{
    m_running = false;
    m_nextFrame.cancel();
}

void ScheduledAnimation::frame()
{
    const double elapsed = seconds(*m_scheduler) - m_startSeconds;
    // A zero duration finishes on its first frame.
    const double fraction = m_duration > 0 ? std::min(elapsed / m_duration, 1.0) : 1.0;
    if (fraction < 1)
        m_nextFrame = m_scheduler->schedule(Clock::fromSeconds(frameInterval), [this] { frame(); });
    else
        m_running = false;
    // Called last, with the next frame or the stopped state already set, so the callback may
    // itself call stop() or start().
    m_onFrame(fraction);
}
