// The desktop's light or dark preference read from a settings portal of the test's own on
// the private session bus, served from a thread of its own as a separate process would.
#include "platform/gui/DesktopColorScheme.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class FakeSettingsPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::atomic<uint> scheme = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        if (nameSpace != QStringLiteral("org.freedesktop.appearance") || key != QStringLiteral("color-scheme"))
            return QDBusVariant(QVariant());
        // Portals wrap the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme.load()))));
    }
};

TEST(DesktopColorScheme, ThePortalsAnswerAndNoPortalIsNoPreference)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (the test command runs the suite under dbus-run-session)";
    // A name of this process's own, so test programs running beside it see no portal.
    const QString service = QStringLiteral("org.glimmet.test.portal.p%1").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(readDesktopColorScheme(service), DesktopColorScheme::noPreference);

    QThread thread;
    auto *portal = new FakeSettingsPortal;
    portal->moveToThread(&thread);
    thread.start();
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
    ASSERT_TRUE(connection.registerObject(
        QStringLiteral("/org/freedesktop/portal/desktop"), portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(connection.registerService(service));

    struct Row {
        uint scheme;
        DesktopColorScheme read;
    };
    for (const Row &row : { Row { 1, DesktopColorScheme::dark }, Row { 2, DesktopColorScheme::light },
             Row { 0, DesktopColorScheme::noPreference }, Row { 7, DesktopColorScheme::noPreference } }) {
        portal->scheme = row.scheme;
        EXPECT_EQ(readDesktopColorScheme(service), row.read) << row.scheme;
    }

    connection.unregisterService(service);
    connection.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    thread.quit();
    thread.wait();
    delete portal;
}

} // namespace

#include "DesktopColorSchemeTests.moc"
