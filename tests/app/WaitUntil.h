#pragma once

#include "tests/support/SpinUntil.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

// Runs the event loop until `done` holds or the time is up, for what comes from outside
// the test's control (the session bus, the window system, work on other threads).
// Answers `done()`.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = int(TestSupport::hangBound.count()))
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}
