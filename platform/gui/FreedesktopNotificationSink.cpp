#include "platform/gui/FreedesktopNotificationSink.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

namespace {
// Let the server pick how long the notification stays.
constexpr int serverDefaultTimeout = -1;
} // namespace

FreedesktopNotificationSink::FreedesktopNotificationSink(QString applicationName, QString desktopEntry)
    : m_applicationName(std::move(applicationName))
    , m_desktopEntry(std::move(desktopEntry))
{
}

void FreedesktopNotificationSink::add(const UserNotification &notification)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints {
        { QStringLiteral("desktop-entry"), m_desktopEntry },
        // The sound theme's name for an incoming notice: the desktop's default sound.
        { QStringLiteral("sound-name"), QStringLiteral("message-new-instant") },
    };
    // Each notification is new (replaces id 0) and has no actions: a click does nothing
    // beyond what the desktop does by itself.
    call << m_applicationName << uint(0) << QString() << notification.title << notification.body << QStringList()
         << hints << serverDefaultTimeout;
    bus.asyncCall(call);
}
