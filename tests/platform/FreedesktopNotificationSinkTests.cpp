/*
 * Sends notifications through the sink and checks what a fake service receives on the session bus.
 * The fixture puts the service up before each test and takes it down afterwards. The service lives
 * in the test's own thread, so its slots run only while that thread turns the event loop: a test
 * adds notifications, calls waitFor, and only then looks at what was received.
 */
#include "platform/gui/FreedesktopNotificationSink.h"
#include "tests/support/SessionBusName.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The arguments of one Notify call, without the icon.
struct ReceivedNotification {
    QString applicationName;
    uint replacesID = 0;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

// The desktop's notification service, on a connection of its own to the test's private
// session bus, so calls travel through the bus like the real ones. It keeps only what
// this test process sent: other test programs post on the same bus meanwhile.
class FakeNotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Filled by Notify and read by the tests in the same thread, so it needs no lock.
    std::vector<ReceivedNotification> received;
    // What the server says it can do; servers that read markup in bodies list "body-markup".
    QStringList capabilities { QStringLiteral("body"), QStringLiteral("sound") };

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }

    uint Notify(const QString &applicationName, uint replacesID, const QString &icon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(icon);
        // For an incoming call, service() is the caller's unique bus name. Calls from other
        // connections are answered but not kept.
        if (message().service() == QDBusConnection::sessionBus().baseService())
            received.push_back({ applicationName, replacesID, summary, body, actions, hints, timeout });
        // The id is the number of notifications kept so far, so the first one gets 1 and the
        // second 2.
        return uint(received.size());
    }
};

class FreedesktopNotificationSinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip returns with m_connection still null, and TearDown runs all the same.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (the test command runs the suite under dbus-run-session)";
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notifications")));
        ASSERT_TRUE(m_connection->isConnected());
        // The object comes before the name: calls can arrive as soon as the name is owned, and by
        // then something has to answer them.
        ASSERT_TRUE(
            m_connection->registerObject(FreedesktopNotificationSink::path, &service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(TestSupport::ownBusName(*m_connection, FreedesktopNotificationSink::service));
    }
    void TearDown() override
    {
        // Null after a skipped SetUp, and also when a test has already called TearDown itself, so
        // a second call does nothing.
        if (!m_connection)
            return;
        m_connection->unregisterService(FreedesktopNotificationSink::service);
        m_connection->unregisterObject(FreedesktopNotificationSink::path);
        // Our handle goes first, since a QDBusConnection that is still held would keep the
        // connection open past the disconnect.
        m_connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    }

    // Runs the event loop until `count` notifications arrived or a generous deadline passed.
    bool waitFor(std::size_t count)
    {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.start(10'000);
        // WaitForMoreEvents sleeps until something happens. The timer is sure to wake it, so the
        // loop ends after ten seconds even if nothing arrives.
        while (service.received.size() < count && deadline.isActive())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        return service.received.size() >= count;
    }

    FakeNotificationService service;

private:
    std::unique_ptr<QDBusConnection> m_connection;
};

TEST_F(FreedesktopNotificationSinkTest, EachNotificationIsANewOneWithTitleBodyAndSound)
{
    FreedesktopNotificationSink sink;
    sink.add({ QStringLiteral("export-complete-1"), QStringLiteral("Wahoo! Export Complete"),
        QStringLiteral("Exported 3 artboard(s) to Shots") });
    sink.add({ QStringLiteral("export-complete-2"), QStringLiteral("Wahoo! Export Complete"),
        QStringLiteral("Exported 1 artboard(s) to Shots") });

    ASSERT_TRUE(waitFor(2));
    const ReceivedNotification &first = service.received[0];
    EXPECT_EQ(first.applicationName, QStringLiteral("Glimmet"));
    // In this protocol 0 asks for a new notification, so the second one does not replace the
    // first.
    EXPECT_EQ(first.replacesID, 0U);
    EXPECT_EQ(first.summary, QStringLiteral("Wahoo! Export Complete"));
    EXPECT_EQ(first.body, QStringLiteral("Exported 3 artboard(s) to Shots"));
    EXPECT_TRUE(first.actions.isEmpty());
    EXPECT_EQ(first.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("glimmet"));
    EXPECT_FALSE(first.hints.value(QStringLiteral("sound-name")).toString().isEmpty());
    // With -1 the server chooses how long the notification stays.
    EXPECT_EQ(first.timeout, -1);
    EXPECT_EQ(service.received[1].replacesID, 0U);
    EXPECT_EQ(service.received[1].body, QStringLiteral("Exported 1 artboard(s) to Shots"));
}

TEST_F(FreedesktopNotificationSinkTest, BodiesAreEscapedForServersThatReadMarkup)
{
    const QString body = QStringLiteral("Exported 1 artboard(s) to <b>Q&A</b> <img src=\"file:///etc/x\"/>");
    // The same body is sent in both cases. For markup the angle brackets and the ampersand are
    // escaped, while the double quotes stay as they are.
    const struct {
        const char *what;
        QStringList capabilities;
        QString shown;
    } cases[] = {
        { "plain text", { QStringLiteral("body") }, body },
        { "markup", { QStringLiteral("body"), QStringLiteral("body-markup") },
            QStringLiteral("Exported 1 artboard(s) to &lt;b&gt;Q&amp;A&lt;/b&gt; &lt;img src=\"file:///etc/x\"/&gt;") },
    };
    // One sink serves both cases while the capabilities change between them, so it must not hold
    // on to the first answer, which listed no markup.
    FreedesktopNotificationSink sink;
    std::size_t count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        service.capabilities = c.capabilities;
        sink.add({ QStringLiteral("export-complete-1"), QStringLiteral("A & <B>"), body });
        // The received list is not cleared between cases, so the count to wait for grows by one
        // each time and back() is the current case's notification.
        ASSERT_TRUE(waitFor(++count));
        EXPECT_EQ(service.received.back().body, c.shown);
        // The summary is plain text by definition.
        EXPECT_EQ(service.received.back().summary, QStringLiteral("A & <B>"));
    }
}

TEST_F(FreedesktopNotificationSinkTest, WithoutAServiceTheNotificationIsDropped)
{
    // Takes down the service that SetUp has just put up, leaving its name without an owner. The
    // later call by the test framework finds m_connection null and returns.
    TearDown();
    FreedesktopNotificationSink sink;
    sink.add({ QStringLiteral("mcp-edit-1"), QStringLiteral("MCP Edit Complete"), QStringLiteral("x") });
    // Nothing to wait for and nothing to crash: the call fails on the bus and is ignored.
    QCoreApplication::processEvents();
    EXPECT_TRUE(service.received.empty());
}

} // namespace

#include "FreedesktopNotificationSinkTests.moc"
