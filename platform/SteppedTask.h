#pragma once

#include "platform/Scheduler.h"

#include <functional>
#include <memory>
#include <vector>

// A unit of work on a scheduler's thread that runs in steps with pauses between them,
// which can be cancelled and awaited. Cancelling cuts a running pause short: its
// continuation runs on the next turn of the event loop and finds the task cancelled.
class SteppedTask
{
public:
    explicit SteppedTask(std::shared_ptr<Scheduler> scheduler);
    SteppedTask(const SteppedTask &) = delete;
    SteppedTask &operator=(const SteppedTask &) = delete;

    [[nodiscard]] static std::shared_ptr<SteppedTask> make(std::shared_ptr<Scheduler> scheduler)
    {
        return std::make_shared<SteppedTask>(std::move(scheduler));
    }

    // Runs the continuation after the delay, or soon after a cancellation.
    void sleep(Scheduler::Duration delay, std::function<void()> continuation);
    void cancel();
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }

    // Marks the task done and runs the waiters in the order they came.
    void finish();
    [[nodiscard]] bool isFinished() const { return m_finished; }
    // Runs the waiter once the task has finished: at once when it already has.
    void whenFinished(std::function<void()> waiter);

private:
    void wake(Scheduler::Duration delay);

    std::shared_ptr<Scheduler> m_scheduler;
    Cancellable m_pendingSleep;
    std::function<void()> m_continuation;
    std::vector<std::function<void()>> m_waiters;
    bool m_cancelled = false;
    bool m_finished = false;
};
