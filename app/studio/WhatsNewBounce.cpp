/*
 * Plays a two-hop bounce once: each animation step turns the elapsed fraction into an offset,
 * stores it and then calls the owner back, so the callback reads the new value.
 */
#include "app/studio/WhatsNewBounce.h"

#include <cmath>
#include <numbers>

namespace {

struct Hop {
    double start;
    double end;
    double height;
};

// The jump and its rebound, in seconds and points.
constexpr Hop hops[] = { { 0, 0.3, 5 }, { 0.3, 0.5, 1.5 } };

} // namespace

WhatsNewBounce::WhatsNewBounce(std::shared_ptr<Scheduler> scheduler, std::function<void()> onFrame)
    : m_onFrame(std::move(onFrame))
    , m_animation(std::move(scheduler), [this](double fraction) {
        m_offset = offsetAt(fraction * duration);
        if (m_onFrame)
            m_onFrame();
    })
{
}

double WhatsNewBounce::offsetAt(double elapsed)
{
    for (const Hop &hop : hops) {
        // Both bounds are exclusive, so 0, 0.3 and 0.5 give 0; 0.15 gives the first peak, -5.
        if (elapsed > hop.start && elapsed < hop.end)
            return -hop.height * std::sin(std::numbers::pi * (elapsed - hop.start) / (hop.end - hop.start));
    }
    return 0;
}

void WhatsNewBounce::start()
{
    if (m_started)
        return;
    m_started = true;
    m_animation.start(duration);
}
