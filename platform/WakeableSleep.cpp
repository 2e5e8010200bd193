/*
 * Two flags under one mutex end a timed wait: the wait uses up a wake, but a cancel stands until
 * the reset.
 */
#include "platform/WakeableSleep.h"

bool WakeableSleep::sleepFor(Clock::Duration duration)
{
    std::unique_lock lock(m_lock);
    // The condition is tested before waiting, so a flag raised earlier returns true at once, and a
    // spurious wakeup goes on waiting.
    const bool cutShort = m_changed.wait_for(lock, duration, [this] { return m_woken || m_cancelled; });
    m_woken = false;
    return cutShort;
}

void WakeableSleep::wake()
{
    raise(m_woken);
}

void WakeableSleep::forgetWake()
{
    const std::lock_guard guard(m_lock);
    m_woken = false;
}

void WakeableSleep::cancel()
{
    raise(m_cancelled);
}

void WakeableSleep::raise(bool &flag)
{
    {
        const std::lock_guard guard(m_lock);
        flag = true;
    }
    m_changed.notify_all();
}

void WakeableSleep::reset()
{
    const std::lock_guard guard(m_lock);
    m_cancelled = false;
    m_woken = false;
}

bool WakeableSleep::isCancelled() const
{
    const std::lock_guard guard(m_lock);
    return m_cancelled;
}
