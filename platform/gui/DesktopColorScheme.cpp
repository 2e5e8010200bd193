/*
 * Reads the desktop's colour preference with a blocking D-Bus call, and separately watches for
 * changes to it. Each step of the read that fails gives no preference. The watcher's signal
 * carries no value, so its receiver has to read again.
 */
#include "platform/gui/DesktopColorScheme.h"

#include "platform/gui/PortalSettingsReceiver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

DesktopColorScheme readDesktopColorScheme(const QString &service)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asked before the call, because a call to a name nobody owns could make the bus start the
    // service.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value())
        return DesktopColorScheme::noPreference;
    QDBusMessage read = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Blocks the calling thread for at most 300 ms; a timeout comes back as an error message, not
    // as a reply.
    const QDBusMessage reply = bus.call(read, QDBus::Block, 300);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return DesktopColorScheme::noPreference;
    // The value comes wrapped in one or two variants, depending on the portal's version.
    QVariant value = reply.arguments().front();
    // The loop stops at the first plain value: a 1 in two variants takes two rounds, in one
    // variant a single round.
    for (int unwrap = 0; unwrap < 2 && value.canConvert<QDBusVariant>(); ++unwrap)
        value = value.value<QDBusVariant>().variant();
    // A value that is no number converts to 0 and so ends in the default, like any number but 1
    // and 2.
    switch (value.toUInt()) {
    case 1:
        return DesktopColorScheme::dark;
    case 2:
        return DesktopColorScheme::light;
    default:
        return DesktopColorScheme::noPreference;
    }
}

DesktopColorSchemeWatcher::DesktopColorSchemeWatcher(QObject *parent, const QString &service)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Bound to the portal's name, so no other peer on the bus can switch the theme.
    auto *receiver = new PortalSettingsReceiver(
        [this](const QString &group, const QString &key) {
            // The portal announces its other settings with the same signal; those are dropped
            // here.
            if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
                Q_EMIT changed();
        },
        this);
    bus.connect(service, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"), receiver,
        SLOT(settingChanged(QDBusMessage)));
}
