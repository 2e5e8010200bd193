#include "platform/gui/DesktopMotion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

std::optional<QVariant> readSetting(
    QDBusConnection &bus, const QString &service, const QString &nameSpace, const QString &key, int timeoutMs)
{
    QDBusMessage read = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    read << nameSpace << key;
    // A desktop without a portal answers at once that nobody owns the name; none is started.
    read.setAutoStartService(false);
    const QDBusMessage reply = bus.call(read, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The value comes wrapped in one or two variants, depending on the portal's version.
    QVariant value = reply.arguments().front();
    for (int unwrap = 0; unwrap < 2 && value.canConvert<QDBusVariant>(); ++unwrap)
        value = value.value<QDBusVariant>().variant();
    if (!value.isValid())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<bool> readDesktopAnimationsEnabled(const QString &service, int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    if (const auto gnome = readSetting(bus, service, QStringLiteral("org.gnome.desktop.interface"),
            QStringLiteral("enable-animations"), timeoutMs);
        gnome && gnome->typeId() == QMetaType::Bool)
        return gnome->toBool();
    // KDE slows its animations by this factor, and a factor of 0 turns them off.
    if (const auto kde = readSetting(bus, service, QStringLiteral("org.kde.kdeglobals.KDE"),
            QStringLiteral("AnimationDurationFactor"), timeoutMs);
        kde && kde->canConvert<double>())
        return kde->toDouble() > 0;
    return std::nullopt;
}
