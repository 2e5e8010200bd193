#pragma once

#include <chrono>

// The bridge's waits and deadlines. The debug variable
// "GLIMMET_MCP_DEBUG_TIME_SCALE" (a factor above 0 and at most 1) shortens all of
// them alike, so that tests of launching and health checks run in seconds.
struct BridgeTiming {
    using Duration = std::chrono::nanoseconds;

    Duration setupTimeout = std::chrono::seconds(10);
    Duration healthTimeout = std::chrono::seconds(10);
    Duration healthInterval = std::chrono::seconds(20);
    Duration firstReconnectPause = std::chrono::seconds(2);
    Duration connectedPause = std::chrono::seconds(2);
    Duration longestReconnectPause = std::chrono::seconds(30);
    Duration sessionWaitStep = std::chrono::milliseconds(50);
    Duration relaunchGuard = std::chrono::seconds(60);
    Duration launchWait = std::chrono::seconds(20);
    Duration pollInterval = std::chrono::milliseconds(500);

    [[nodiscard]] BridgeTiming scaled(double factor) const;
    static BridgeTiming fromEnvironment();
};
