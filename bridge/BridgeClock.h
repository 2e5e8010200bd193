#pragma once

#include <chrono>
#include <functional>

class MCPCancellation;

// The bridge's clock: monotonic and counting on while the computer sleeps
// (CLOCK_BOOTTIME). Sleeps end at an instant of this clock, without tolerance.
class BridgeClock
{
public:
    using Instant = std::chrono::nanoseconds; // since boot

    static Instant now();
    // Calls done(true) at `instant`, or done(false) soon after `cancellation` is cancelled.
    static void sleepUntil(Instant instant, const MCPCancellation &cancellation, std::function<void(bool elapsed)> done);
    // Runs `work` on a later turn of the event loop.
    static void runSoon(std::function<void()> work);
};
