#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

// The desktop's notification service on the session bus, under a connection of its own.
// It keeps only what this test process sent: programs run side by side on one bus, and
// an application another test started may post meanwhile.
class FakeNotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        QString applicationName;
        QString summary;
        QString body;
    };

    explicit FakeNotificationService(QString connectionName);
    ~FakeNotificationService() override;

    // Serves the well-known name once it is free; false when there is no bus or it never is.
    [[nodiscard]] bool start();

    std::vector<Shown> shown;

public Q_SLOTS:
    uint Notify(const QString &applicationName, uint replacesID, const QString &icon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);

private:
    QString m_connectionName;
    std::unique_ptr<QDBusConnection> m_bus;
};
