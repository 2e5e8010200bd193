/*
 * Turns progress values into launcher signals on the session bus. update() drops repeats, asks
 * once per run whether a launcher listens, and sends what message() builds. The value 0 ends a run
 * and clears that answer, so the next export asks again.
 */
#include "app/shell/LauncherEntryProgress.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

const QStringList &LauncherEntryProgress::listenerNames()
{
    // Unity, Plasma's task manager, and the docks that run inside GNOME Shell.
    static const QStringList names { QStringLiteral("com.canonical.Unity"), QStringLiteral("org.kde.plasmashell"),
        QStringLiteral("org.gnome.Shell") };
    // The same list object has to come back from each call: the search in sessionBus() takes its
    // begin and its end from two separate calls.
    return names;
}

LauncherEntryProgress::Bus LauncherEntryProgress::sessionBus()
{
    Bus bus;
    bus.hasListener = [] {
        const QDBusConnection connection = QDBusConnection::sessionBus();
        if (!connection.isConnected() || !connection.interface())
            return false;
        const auto *names = connection.interface();
        return std::any_of(listenerNames().begin(), listenerNames().end(),
            [names](const QString &name) { return names->isServiceRegistered(name).value(); });
    };
    bus.send = [](const QDBusMessage &message) {
        QDBusConnection connection = QDBusConnection::sessionBus();
        if (connection.isConnected())
            connection.send(message);
    };
    return bus;
}

QString LauncherEntryProgress::applicationURI()
{
    QString desktopFile = QGuiApplication::desktopFileName();
    if (desktopFile.isEmpty())
        desktopFile = QStringLiteral("glimmet");
    if (!desktopFile.endsWith(QLatin1String(".desktop")))
        desktopFile += QLatin1String(".desktop");
    return QStringLiteral("application://") + desktopFile;
}

LauncherEntryProgress::LauncherEntryProgress(Bus bus, QString applicationURI)
    : m_bus(std::move(bus))
    , m_applicationURI(std::move(applicationURI))
{
}

QDBusMessage LauncherEntryProgress::message(const QString &applicationURI, double progress)
{
    // Out of range values are held to the ends: 1.4 is sent as 1 and -0.2 as 0. NaN and infinity
    // become 0, which also hides the bar.
    const double clamped = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/glimmet"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    const QVariantMap properties { { QStringLiteral("progress"), clamped },
        { QStringLiteral("progress-visible"), clamped > 0 } };
    signal << applicationURI << properties;
    return signal;
}

void LauncherEntryProgress::update(double progress)
{
    // m_last starts at 0, so a 0 before any export sends nothing. The sequence 0.4, 0.4, 0 sends
    // two signals: the bar at 0.4, then the bar hidden.
    if (progress == m_last)
        return;
    m_last = progress;
    // Asked once per export: the shell does not come and go while one runs.
    if (!m_listening)
        m_listening = m_bus.hasListener && m_bus.hasListener();
    if (*m_listening && m_bus.send)
        m_bus.send(message(m_applicationURI, progress));
    // Cleared only after the send above, which still needs the answer to deliver the final 0 that
    // hides the bar.
    if (progress == 0)
        m_listening.reset();
}
