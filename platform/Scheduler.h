#pragma once

#include "platform/Cancellable.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"

#include <functional>
#include <memory>

// Runs work later on one thread's event loop, at instants of its clock. Every pause,
// debounce, poll and deadline goes through one, so that tests move time by hand
// (ManualScheduler) instead of sleeping. Hold it in a shared_ptr.
class Scheduler : public std::enable_shared_from_this<Scheduler>
{
public:
    using Duration = Clock::Duration;
    using TimePoint = Clock::TimePoint;

    explicit Scheduler(std::shared_ptr<Clock> clock);
    virtual ~Scheduler() = default;
    Scheduler(const Scheduler &) = delete;
    Scheduler &operator=(const Scheduler &) = delete;

    [[nodiscard]] const std::shared_ptr<Clock> &clock() const { return m_clock; }
    [[nodiscard]] TimePoint now() const { return m_clock->now(); }

    // The work runs once, at `when` or on a later turn of the event loop when that has
    // passed (never at once), unless the returned handle is cancelled or dropped first.
    // Work due at one instant runs in the order it was scheduled. The scheduler's thread only.
    [[nodiscard]] virtual Cancellable scheduleAt(TimePoint when, std::function<void()> work) = 0;
    [[nodiscard]] Cancellable schedule(Duration delay, std::function<void()> work)
    {
        return scheduleAt(now() + delay, std::move(work));
    }
    // Runs the work on a later turn of the scheduler's event loop; from any thread.
    virtual void runSoon(std::function<void()> work) = 0;

    // Calls done(true) at `when`, or done(false) soon after the token is cancelled, also
    // when it already is (never at once). Once the token is cancelled, done(true) is never
    // called. The sleep keeps itself alive until it ends; the token may be cancelled on any
    // thread.
    void sleepUntil(TimePoint when, const CancellationToken &token, std::function<void(bool elapsed)> done);

    // The main thread's event loop on the system clock, without tolerance: a timer ends
    // at its instant even when the computer slept meanwhile.
    [[nodiscard]] static std::shared_ptr<Scheduler> mainThread();

private:
    std::shared_ptr<Clock> m_clock;
};
