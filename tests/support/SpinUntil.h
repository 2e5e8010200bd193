#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace TestSupport {

// Runs the event loop until `condition` holds; false once `milliseconds` passed. What a
// test waits for (servers, sockets, workers' results) arrives through that loop.
inline bool spinUntil(const std::function<bool()> &condition, int milliseconds = 20'000)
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
