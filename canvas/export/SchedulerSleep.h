#pragma once

#include "platform/CancellationToken.h"
#include "platform/Scheduler.h"

#include <coroutine>
#include <memory>

// co_await SchedulerSleep { scheduler, delay, token }: resumes on the scheduler's thread
// after `delay`, or soon after the token is cancelled; answers whether the time elapsed.
struct SchedulerSleep {
    std::shared_ptr<Scheduler> scheduler;
    Scheduler::Duration delay;
    CancellationToken token;
    bool elapsed = false;

    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        scheduler->sleepUntil(scheduler->now() + delay, token, [this, handle](bool done) {
            elapsed = done;
            handle.resume();
        });
    }
    bool await_resume() const noexcept { return elapsed; }
};
