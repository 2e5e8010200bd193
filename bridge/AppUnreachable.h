#pragma once

#include <string>

// The application cannot be reached for a tool call; `advice` is the whole text
// the agent receives.
struct AppUnreachable {
    std::string advice;

    // A1 to A5: the situations an agent has to act on.
    static AppUnreachable launchDisabled();
    static AppUnreachable launchedRecently();
    static AppUnreachable launchTimedOut(long long waitSeconds);
    static AppUnreachable notReachable();
    static AppUnreachable connectionLost(const std::string &toolName);
};
