// Whether the desktop plays its animations, read from a settings portal of the test's own
// on the private session bus, served from a thread of its own as a separate process would.
#include "platform/gui/DesktopMotion.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Answers Read with the values last handed to answer(). The test thread stores them while the
// portal's thread reads them, so both sides take m_mutex. QDBusContext supplies sendErrorReply to
// the slot.
class FakeMotionPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    void answer(QVariant gnome, QVariant kde)
    {
        const QMutexLocker lock(&m_mutex);
        m_gnome = std::move(gnome);
        m_kde = std::move(kde);
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        const QMutexLocker lock(&m_mutex);
        QVariant value;
        if (nameSpace == QStringLiteral("org.gnome.desktop.interface") && key == QStringLiteral("enable-animations"))
            value = m_gnome;
        else if (nameSpace == QStringLiteral("org.kde.kdeglobals.KDE")
            && key == QStringLiteral("AnimationDurationFactor"))
            value = m_kde;
        // A key the desktop lacks is an error, as the portal answers it.
        if (!value.isValid()) {
            // Once an error reply is sent Qt ignores the slot's return value, so the 0 below never
            // reaches the caller.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such key"));
            return QDBusVariant(QVariant(0));
        }
        // Portals wrap the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }

private:
    QMutex m_mutex;
    // An invalid QVariant means that the desktop lacks the key.
    QVariant m_gnome;
    QVariant m_kde;
};

TEST(DesktopMotion, ThePortalsAnimationSettingAndNoneWithoutAPortal)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (the test command runs the suite under dbus-run-session)";
    const QString service = QStringLiteral("org.glimmet.test.motion.p%1").arg(QCoreApplication::applicationPid());
    // Nobody owns the name yet, so the answer must be empty, which is different from false.
    EXPECT_EQ(readDesktopAnimationsEnabled(service), std::nullopt);

    QThread thread;
    auto *portal = new FakeMotionPortal;
    // Slots run in the thread their object lives in, so the portal can answer while the test
    // thread waits for the read.
    portal->moveToThread(&thread);
    thread.start();
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("motion"));
    ASSERT_TRUE(connection.registerObject(
        QStringLiteral("/org/freedesktop/portal/desktop"), portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(connection.registerService(service));

    // GNOME's flag is taken as it is, while KDE's factor means on when it is above zero: 0.0
    // expects false and 0.5 expects true. With both present, GNOME's false holds despite KDE's
    // 1.0.
    const struct {
        QVariant gnome;
        QVariant kde;
        std::optional<bool> enabled;
    } rows[] = {
        { true, {}, true },
        { false, {}, false },
        { {}, 0.0, false },
        { {}, 0.5, true },
        { false, 1.0, false },
        { {}, {}, std::nullopt },
        // A value of another type says nothing.
        { QStringLiteral("false"), {}, std::nullopt },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(qPrintable(row.gnome.toString() + QLatin1Char('/') + row.kde.toString()));
        portal->answer(row.gnome, row.kde);
        EXPECT_EQ(readDesktopAnimationsEnabled(service, 20000), row.enabled);
    }

    connection.unregisterService(service);
    connection.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("motion"));
    // The portal belongs to this thread, so the thread has to be finished before the portal can be
    // deleted from here.
    thread.quit();
    thread.wait();
    delete portal;
}

} // namespace

#include "DesktopMotionTests.moc"
