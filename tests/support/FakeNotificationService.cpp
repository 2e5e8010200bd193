/*
 * Stands in for the desktop's notification service: start() claims the name on a private
 * connection, Notify() records posts in `shown`, and the destructor gives the name back.
 */
#include "tests/support/FakeNotificationService.h"

#include "tests/support/SessionBusName.h"

namespace {
const QString notificationService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

FakeNotificationService::FakeNotificationService(QString connectionName)
    : m_connectionName(std::move(connectionName))
{
}

FakeNotificationService::~FakeNotificationService()
{
    // Null when start() was never called, so there is nothing to give back.
    if (!m_bus)
        return;
    m_bus->unregisterService(notificationService);
    m_bus->unregisterObject(notificationPath);
    // Our handle goes first: Qt closes a named connection only once no QDBusConnection object
    // refers to it.
    m_bus.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FakeNotificationService::start()
{
    m_bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName));
    // The object is registered before the name is claimed, so a caller that finds the name also
    // finds the object.
    return m_bus->isConnected() && m_bus->registerObject(notificationPath, this, QDBusConnection::ExportAllSlots)
        && TestSupport::ownBusName(*m_bus, notificationService);
}

uint FakeNotificationService::Notify(const QString &applicationName, uint replacesID, const QString &icon,
    const QString &summary, const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
{
    Q_UNUSED(replacesID);
    Q_UNUSED(icon);
    Q_UNUSED(actions);
    Q_UNUSED(hints);
    Q_UNUSED(timeout);
    // The sender's unique bus name is compared with that of this process's default session
    // connection.
    if (message().service() == QDBusConnection::sessionBus().baseService())
        shown.push_back({ applicationName, summary, body });
    // The id is the count kept so far: 1 after the first kept message.
    return uint(shown.size());
}
