#pragma once

#include "platform/UserNotificationSink.h"

#include <QString>

// Shows notifications through the desktop's org.freedesktop.Notifications service on
// the session bus. The call is not waited for: without a service, or when it fails,
// the notification is dropped. The body is plain text: servers that read markup get it
// escaped.
class FreedesktopNotificationSink final : public UserNotificationSink
{
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interface = QStringLiteral("org.freedesktop.Notifications");

    // `applicationName` is what the desktop shows as the sender; `desktopEntry` names
    // the application's .desktop file (without the suffix).
    explicit FreedesktopNotificationSink(
        QString applicationName = QStringLiteral("Glimmet"), QString desktopEntry = QStringLiteral("glimmet"));

    void add(const UserNotification &notification) override;

private:
    QString m_applicationName;
    QString m_desktopEntry;
};
