#pragma once

#include "platform/Clock.h"

#include <condition_variable>
#include <mutex>

// A sleep that other threads can end early. A wake ends the sleep under way, or the next
// one at once when nobody sleeps; a cancel ends the sleep under way and every later one
// until it is reset.
class WakeableSleep
{
public:
    // Returns whether the sleep was cut short by a wake or a cancel.
    bool sleepFor(Clock::Duration duration);
    void wake();
    // Forgets a wake that the caller has seen another way, so that it ends no later sleep.
    void forgetWake();
    void cancel();
    void reset();
    [[nodiscard]] bool isCancelled() const;

private:
    // Sets one of the flags a sleep ends on, and ends the sleep under way.
    void raise(bool &flag);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_woken = false;
    bool m_cancelled = false;
};
