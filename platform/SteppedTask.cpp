/*
 * Runs a task's steps one pause at a time: each pause keeps its continuation until the scheduler
 * wakes it, and a cancel during the pause replaces the wait with a zero delay.
 */
#include "platform/SteppedTask.h"

SteppedTask::SteppedTask(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
{
}

void SteppedTask::sleep(Scheduler::Duration delay, std::function<void()> continuation)
{
    m_continuation = std::move(continuation);
    // A task cancelled before it sleeps does not sleep at all.
    wake(m_cancelled ? Scheduler::Duration::zero() : delay);
}

void SteppedTask::wake(Scheduler::Duration delay)
{
    m_pendingSleep = m_scheduler->schedule(delay, [this] {
        m_pendingSleep = Cancellable();
        // Emptied before it runs, so that the continuation can call sleep() again and store the
        // next step.
        if (auto next = std::exchange(m_continuation, {}))
            next();
    });
}

void SteppedTask::cancel()
{
    if (m_cancelled || m_finished)
        return;
    m_cancelled = true;
    if (m_continuation && m_pendingSleep.isActive()) {
        m_pendingSleep.cancel();
        wake(Scheduler::Duration::zero());
    }
}

void SteppedTask::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_pendingSleep.cancel();
    m_continuation = {};
    // Taken out with m_finished already set, so a whenFinished() made by a waiter runs at once
    // instead of growing the list being walked.
    auto waiters = std::exchange(m_waiters, {});
    for (auto &waiter : waiters)
        waiter();
}

void SteppedTask::whenFinished(std::function<void()> waiter)
{
    if (m_finished)
        waiter();
    else
        m_waiters.push_back(std::move(waiter));
}
