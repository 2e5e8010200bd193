/*
 * Checks both outcomes of a reveal request over D-Bus: a file manager that owns the well-known
 * name receives the item's URI, and without an owner the callback receives the folder's URL. The
 * two phases run in this order within one test, the first releasing the name before the second
 * starts.
 */
#include "WaitUntil.h"
#include "app/shell/FileManagerReveal.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A file manager on its own connection to the test's private session bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

} // namespace

// One test, as every test program of the suite shares the session bus and the file
// manager's name can have only one owner.
TEST(FileManagerReveal, AsksTheFileManagerAndOpensTheFolderWhenNoneAnswers)
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus";
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    // With the name already owned, the fake could not stand in for the file manager, and the
    // second phase would not find the name free.
    if (bus.interface()->isServiceRegistered(service))
        GTEST_SKIP() << "a file manager runs on this bus";

    bool fellBack = false;
    {
        // A named connection of its own makes the fake a separate peer on the bus from the default
        // session connection.
        auto connection
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager"));
        FakeFileManager manager;
        ASSERT_TRUE(connection.registerObject(
            QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(connection.registerService(service));
        FileManagerReveal::reveal(QStringLiteral("/data/Shots/App.glimmet"), [&](const QUrl &) { fellBack = true; });
        waitUntil([&] { return !manager.shown.isEmpty(); });
        EXPECT_EQ(manager.shown, QStringList { QStringLiteral("file:///data/Shots/App.glimmet") });
        // Giving up the name sets up the second phase, which needs it to have no owner.
        connection.unregisterService(service);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    }
    // Lets events still queued run before the flag is read, so a late fallback call is caught too.
    QApplication::processEvents();
    EXPECT_FALSE(fellBack);

    std::optional<QUrl> folder;
    FileManagerReveal::reveal(QStringLiteral("/data/Shots/App.glimmet"), [&](const QUrl &url) { folder = url; });
    waitUntil([&] { return folder.has_value(); });
    ASSERT_TRUE(folder);
    // The fallback gets the parent folder, /data/Shots, where the file manager got the URI of
    // App.glimmet itself.
    EXPECT_EQ(*folder, QUrl::fromLocalFile(QStringLiteral("/data/Shots")));
}

#include "FileManagerRevealTests.moc"
