#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <functional>

namespace TestSupport {

// How long a test waits for work it expects to end. Rendering, compositing, decoding and
// export writing run on threads that yield to everything else, so a busy machine can keep
// them waiting for many seconds; only a hang takes this long, and ctest's own timeout
// stands behind it.
inline constexpr std::chrono::milliseconds hangBound = std::chrono::minutes(4);

// Runs the event loop until `condition` holds; false once `milliseconds` passed. What a
// test waits for (servers, sockets, workers' results) arrives through that loop. A wait
// for something that must not happen passes a short time of its own.
inline bool spinUntil(const std::function<bool()> &condition, int milliseconds = int(hangBound.count()))
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace TestSupport
