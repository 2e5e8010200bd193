#pragma once

#include "platform/Cancellable.h"

#include <functional>
#include <memory>

class Scheduler;

// The frames of one short animation on a scheduler, about 60 a second: each frame is
// told the fraction of the duration that has passed, the last one exactly 1. Tests move
// the scheduler's clock instead of waiting.
class ScheduledAnimation
{
public:
    static constexpr double frameInterval = 1.0 / 60;

    ScheduledAnimation(std::shared_ptr<Scheduler> scheduler, std::function<void(double fraction)> onFrame);

    // Starts over from the beginning; a running animation stops first.
    void start(double durationSeconds);
    void stop();
    [[nodiscard]] bool isRunning() const { return m_running; }

private:
    void frame();

    std::shared_ptr<Scheduler> m_scheduler;
    std::function<void(double)> m_onFrame;
    double m_startSeconds = 0;
    double m_duration = 0;
    bool m_running = false;
    Cancellable m_nextFrame;
};
