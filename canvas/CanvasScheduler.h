#pragma once

#include "platform/Cancellable.h"

#include <chrono>
#include <functional>
#include <memory>

// Runs work on the main thread after a delay. The view model's pauses and time-outs go
// through it so that tests can move time by hand.
class CanvasScheduler
{
public:
    using Duration = std::chrono::milliseconds;

    virtual ~CanvasScheduler() = default;
    // The work runs once, on a later turn of the event loop (also for a zero delay),
    // unless the returned token is cancelled or destroyed first.
    [[nodiscard]] virtual Cancellable schedule(Duration delay, std::function<void()> work) = 0;

    // Qt timers on the main thread.
    [[nodiscard]] static std::shared_ptr<CanvasScheduler> mainThread();
};
