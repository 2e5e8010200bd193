/*
 * Shortens the bridge's waits by one common factor, taken from the environment, so that their
 * proportions stay the same.
 */
#include "bridge/BridgeTiming.h"

#include <QByteArray>
#include <QtGlobal>

BridgeTiming BridgeTiming::scaled(double factor) const
{
    const auto scale = [factor](Duration d) {
        return std::chrono::duration_cast<Duration>(
            std::chrono::duration<double, std::nano>(double(d.count()) * factor));
    };
    BridgeTiming t;
    // A duration missing from this list would keep its full default in the scaled copy. With
    // factor 0.1, launchWait goes from 20 s to 2 s and sessionWaitStep from 50 ms to 5 ms.
    for (auto [out, in] : { std::pair { &t.setupTimeout, setupTimeout }, { &t.healthTimeout, healthTimeout },
             { &t.healthInterval, healthInterval }, { &t.firstReconnectPause, firstReconnectPause },
             { &t.connectedPause, connectedPause }, { &t.longestReconnectPause, longestReconnectPause },
             { &t.sessionWaitStep, sessionWaitStep }, { &t.relaunchGuard, relaunchGuard },
             { &t.launchWait, launchWait }, { &t.pollInterval, pollInterval } })
        *out = scale(in);
    return t;
}

BridgeTiming BridgeTiming::fromEnvironment()
{
    bool ok = false;
    const double factor = qEnvironmentVariable("GLIMMET_MCP_DEBUG_TIME_SCALE").toDouble(&ok);
    // Unset or unreadable text leaves the defaults; the negated comparison also catches NaN.
    if (!ok || !(factor > 0.0) || factor >= 1.0)
        return {};
    return BridgeTiming().scaled(factor);
}
