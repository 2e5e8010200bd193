#include "platform/gui/FreedesktopNotificationSink.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

// Let the server pick how long the notification stays.
constexpr int serverDefaultTimeout = -1;

// The three characters that markup servers read as markup.
QString escapedForMarkup(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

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
    // The body is shown as markup by servers that offer it, so it is escaped for those
    // alone; the others show it as it stands. A server that does not answer is taken to
    // show plain text. Each body waits for its own answer, so notifications keep their order.
    const QDBusMessage ask
        = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
        [watcher, applicationName = m_applicationName, desktopEntry = m_desktopEntry, notification] {
            watcher->deleteLater();
            const QDBusPendingReply<QStringList> capabilities = *watcher;
            const bool markup = capabilities.isValid() && capabilities.value().contains(QStringLiteral("body-markup"));
            QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
            const QVariantMap hints {
                { QStringLiteral("desktop-entry"), desktopEntry },
                // The sound theme's name for an incoming notice: the desktop's default sound.
                { QStringLiteral("sound-name"), QStringLiteral("message-new-instant") },
            };
            // Each notification is new (replaces id 0) and has no actions: a click does
            // nothing beyond what the desktop does by itself.
            call << applicationName << uint(0) << QString() << notification.title
                 << (markup ? escapedForMarkup(notification.body) : notification.body) << QStringList() << hints
                 << serverDefaultTimeout;
            QDBusConnection::sessionBus().asyncCall(call);
        });
}
