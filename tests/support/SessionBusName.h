#pragma once

#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace TestSupport {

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
