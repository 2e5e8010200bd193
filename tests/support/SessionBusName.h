#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <functional>

namespace TestSupport {

// Runs the event loop until `condition` holds; false once `milliseconds` passed.
inline bool spinUntil(const std::function<bool()> &condition, int milliseconds = 10'000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Test programs run side by side on one session bus, so another may own a well-known
// name for a moment: waits in the queue for it. False when it never comes.
inline bool ownBusName(QDBusConnection &bus, const QString &name)
{
    QDBusConnectionInterface *names = bus.interface();
    names->registerService(
        name, QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
    return spinUntil([&] { return names->serviceOwner(name).value() == bus.baseService(); });
}

} // namespace TestSupport
