/*
 * Runs a task's steps one after another on the scheduler. sleep stores the next step, cancel
 * brings a waiting step forward with no delay instead of dropping it, and finish drops it and runs
 * the waiters once.
 */
#include "canvas/CanvasTask.h"

CanvasTask::CanvasTask(std::shared_ptr<CanvasScheduler> scheduler) : m_scheduler(std::move(scheduler)) {}

void CanvasTask::sleep(CanvasScheduler::Duration delay, std::function<void()> continuation)
{
    m_continuation = std::move(continuation);
    // A task cancelled before it sleeps does not sleep at all.
    const auto wait = m_cancelled ? CanvasScheduler::Duration::zero() : delay;
    m_pendingSleep = m_scheduler->schedule(wait, [this] {
        // Both members are cleared before the call, as the step may sleep again and set them anew.
        m_pendingSleep = Cancellable();
        if (auto next = std::exchange(m_continuation, {}))
            next();
    });
}

void CanvasTask::cancel()
{
    if (m_cancelled || m_finished)
        return;
    m_cancelled = true;
    if (m_continuation && m_pendingSleep.isActive()) {
        m_pendingSleep.cancel();
        m_pendingSleep = m_scheduler->schedule(CanvasScheduler::Duration::zero(), [this] {
            m_pendingSleep = Cancellable();
            if (auto next = std::exchange(m_continuation, {}))
                next();
        });
    }
}

void CanvasTask::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_pendingSleep.cancel();
    m_continuation = {};
    // Taken out with m_finished already set, so a waiter that registers another has it run at
    // once.
    auto waiters = std::exchange(m_waiters, {});
    for (auto &waiter : waiters)
        waiter();
}

void CanvasTask::whenFinished(std::function<void()> waiter)
{
    if (m_finished)
        waiter();
    else
        m_waiters.push_back(std::move(waiter));
}
