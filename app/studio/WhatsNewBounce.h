#pragma once

#include "app/studio/ScheduledAnimation.h"

#include <functional>
#include <memory>

class Scheduler;

// The What's New symbol's one bounce when its button first comes on screen in a window:
// up and back, then a smaller rebound.
class WhatsNewBounce
{
public:
    static constexpr double duration = 0.5;

    // `onFrame` runs after every change of the offset.
    WhatsNewBounce(std::shared_ptr<Scheduler> scheduler, std::function<void()> onFrame);

    // The vertical offset of the symbol in points `elapsed` seconds into the bounce
    // (negative is up); 0 before it and once it has settled.
    [[nodiscard]] static double offsetAt(double elapsed);

    // The trigger only ever goes from false to true: later calls do nothing.
    void start();
    [[nodiscard]] bool hasStarted() const { return m_started; }
    [[nodiscard]] double offset() const { return m_offset; }

private:
    bool m_started = false;
    double m_offset = 0;
    std::function<void()> m_onFrame;
    ScheduledAnimation m_animation;
};
