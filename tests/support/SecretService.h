#pragma once

#include "tests/support/SpinUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

namespace TestSupport {

// Makes sure a Secret Service with an unlocked default collection answers on the session
// bus: starts gnome-keyring-daemon, unlocked with a throwaway password, unless another
// test program already did. Its keyrings live in this program's private data folder.
// False when none comes up (no session bus, no daemon).
inline bool ensureSecretService()
{
    static const bool running = [] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        const QString name = QStringLiteral("org.freedesktop.secrets");
        if (bus.interface()->isServiceRegistered(name).value())
            return true;
        QProcess daemon;
        daemon.start(QStringLiteral("gnome-keyring-daemon"),
            { QStringLiteral("--unlock"), QStringLiteral("--components=secrets"), QStringLiteral("--daemonize") });
        if (!daemon.waitForStarted())
            return false;
        daemon.write("glimmet-tests");
        daemon.closeWriteChannel();
        daemon.waitForFinished();
        return spinUntil([&] { return bus.interface()->isServiceRegistered(name).value(); });
    }();
    return running;
}

} // namespace TestSupport
