/*
 * Drives an AppDelegate through launch, activation, memory pressure and the clean-up of the
 * staging folder, with callbacks standing in for the real windows and documents. Work the delegate
 * puts off lands in a ManualScheduler and runs when a test calls runPending or advance, so a test
 * can look at the state before and after a turn. The callbacks read and write members of the
 * fixture, which a test sets before it calls the delegate. Some tests also change state of the
 * whole process, such as the palette, the update reporter or the desktop scheme source, and have
 * to put it back before they end.
 */
#include "agent/MCPAgentFiles.h"
#include "app/settings/AppearanceCoordinator.h"
#include "app/settings/UserPreferences.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/UpdateController.h"
#include "inspector/templates/TemplateThumbnailLookup.h"
#include "platform/FileLocations.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "render/overlay/OverlayTextureFactory.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

// Collects the lines of one logging category while it lives.
class LogRecorder
{
public:
    // Qt takes a plain function pointer as handler, so the lambda can't capture and reaches the
    // list through the static pointer. The pointer is set first, or a message arriving right after
    // the installation would meet null. One recorder may live at a time, since a second would take
    // over the pointer.
    LogRecorder()
    {
        s_lines = &lines;
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            // Other messages are dropped while the recorder lives; they are not passed on to the
            // previous handler.
            if (type == QtInfoMsg && qstrcmp(context.category, "glimmet.app.memory") == 0)
                s_lines->push_back(text);
        });
    }
    ~LogRecorder()
    {
        // The old handler comes back before the pointer is cleared, so the lambda can't run with a
        // null list.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines;

private:
    static inline QStringList *s_lines = nullptr;
    QtMessageHandler m_previous;
};

// Gives each test a fresh delegate on top of its own settings suite and a scheduler turned by
// hand. Its members are the knobs a test sets (windows, openDocuments) and the counters it reads.
class AppDelegateTest : public ::testing::Test
{
protected:
    AppDelegateTest()
    {
        // A settings file left by a run that broke off would carry its values into this test, so
        // it goes before the suite is opened.
        QFile::remove(UserDefaults::filePathForSuite(suite));
        defaults = std::make_unique<UserDefaults>(suite);
        preferences = std::make_unique<UserPreferences>(*defaults);
        delegate = std::make_unique<AppDelegate>(*preferences, scheduler);
        delegate->reloadFontCatalog = [this] { ++fontReloads; };
        // With no file at this path the pressure source stays inactive, so the load of the machine
        // can't trigger a purge; tests call handleMemoryPressure themselves.
        delegate->setMemoryPressurePath(QStringLiteral("/nonexistent/pressure"));
        // The callbacks capture the fixture and read its members when called, so a test may change
        // windows or openDocuments after construction.
        delegate->documentWindows = [this] { return windows; };
        delegate->openDocumentCount = [this] { return openDocuments; };
        delegate->showDocuments = [this] {
            ++showDocumentsCalls;
            for (QWidget *window : windows)
                window->show();
        };
    }
    ~AppDelegateTest() override
    {
        QApplication::setActiveWindow(nullptr);
        // Tear-down runs against the order of construction: the delegate was built on the
        // preferences, and those on the defaults.
        delegate.reset();
        // A launch sets the palette of the whole application, so a dark theme from one test would
        // otherwise show in the next.
        AppearanceCoordinator::apply(UserPreferences::Theme::system);
        preferences.reset();
        defaults.reset();
        QFile::remove(UserDefaults::filePathForSuite(suite));
    }

    const QString suite = QStringLiteral("delegate-test");
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<UserPreferences> preferences;
    // Shared with the delegate, so turning this scheduler runs the tasks the delegate queued.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::unique_ptr<AppDelegate> delegate;
    // Not owned: the entries point at widgets local to the test body.
    QList<QWidget *> windows;
    int openDocuments = 0;
    int showDocumentsCalls = 0;
    int fontReloads = 0;
};

// The warning and critical levels each queue a purge and differ in the reason that is logged.
TEST_F(AppDelegateTest, MemoryPressurePurgesOnTheNextTurnWithItsReason)
{
    LogRecorder log;
    std::vector<QString> purged;
    delegate->transientCachePurges = { [&] { purged.push_back(QStringLiteral("backgrounds")); },
        [&] { purged.push_back(QStringLiteral("thumbnails")); } };
    OverlayTextureFactory::imageCache().setObject(QStringLiteral("probe"), QImage(4, 4, QImage::Format_ARGB32), 64);

    delegate->handleMemoryPressure(MemoryPressureSource::Level::warning);
    EXPECT_TRUE(purged.empty());
    scheduler->runPending();
    EXPECT_EQ(purged, (std::vector<QString> { QStringLiteral("backgrounds"), QStringLiteral("thumbnails") }));
    // The overlay pictures go one turn after the purge returned.
    scheduler->runPending();
    EXPECT_FALSE(OverlayTextureFactory::imageCache().object(QStringLiteral("probe")));

    delegate->handleMemoryPressure(MemoryPressureSource::Level::critical);
    scheduler->runPending();
    // This call purges at once, without a scheduler turn, so its line is already there when the
    // log is compared. Three lines for three purges also show that the later overlay step logs
    // nothing under this category.
    delegate->purgeTransientCaches(AppDelegate::lastWindowClosedReason);
    EXPECT_EQ(log.lines,
        (QStringList { QStringLiteral("Purged transient caches (memory pressure)"),
            QStringLiteral("Purged transient caches (critical memory pressure)"),
            QStringLiteral("Purged transient caches (last document window closed)") }));
}

// The template library's tiles keep the pictures they showed; a purge lets them go too.
TEST_F(AppDelegateTest, ThePurgeEmptiesTheTemplateTilesPictures)
{
    TemplateThumbnailLookup::Services services;
    services.find = [](const QString &) { return std::optional(QImage(8, 8, QImage::Format_ARGB32)); };
    (void)TemplateThumbnailLookup::load(QStringLiteral("purge-probe"), services);
    ASSERT_TRUE(TemplateThumbnailLookup::memoised(QStringLiteral("purge-probe")));

    // The standard list is what is under test here: it must contain the step that empties the
    // thumbnail lookup.
    delegate->transientCachePurges = AppDelegate::standardCachePurges();
    delegate->purgeTransientCaches(AppDelegate::memoryPressureReason);
    EXPECT_FALSE(TemplateThumbnailLookup::memoised(QStringLiteral("purge-probe")));
}

TEST_F(AppDelegateTest, ActivationBringsHiddenDocumentWindowsForwardOnlyWhenNeeded)
{
    QWidget welcome;
    QWidget first;
    QWidget second;
    struct Row {
        const char *situation;
        int documents;
        bool welcomeIsKey;
        bool windowsVisible;
        bool shows;
    };
    // The first two rows both have open documents and hidden windows; they differ in the welcome
    // window, which holds the documents back while it is key. In the third row one visible
    // document window is enough to leave the other hidden.
    const Row rows[] = {
        { "welcome window is key", 1, true, false, false },
        { "documents open, every window ordered out", 2, false, false, true },
        { "a document window is already in view", 2, false, true, false },
        { "no document and no window", 0, false, false, false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.situation);
        openDocuments = row.documents;
        windows = row.documents ? QList<QWidget *> { &first, &second } : QList<QWidget *> {};
        // The widgets are reused, and the second row leaves both document windows shown, so each
        // row starts from all hidden.
        for (QWidget *window : { &welcome, &first, &second })
            window->hide();
        if (row.windowsVisible)
            first.show();
        if (row.welcomeIsKey) {
            welcome.show();
            QApplication::setActiveWindow(&welcome);
        } else {
            QApplication::setActiveWindow(nullptr);
        }
        // Reset before the activation, so that the expected 0 or 1 counts this row alone.
        showDocumentsCalls = 0;

        delegate->applicationDidBecomeActive();
        EXPECT_EQ(showDocumentsCalls, 0) << "waits one turn";
        scheduler->runPending();

        EXPECT_EQ(showDocumentsCalls, row.shows ? 1 : 0);
        if (row.shows) {
            EXPECT_TRUE(first.isVisible());
            EXPECT_TRUE(second.isVisible());
        }
    }
}

TEST_F(AppDelegateTest, LaunchRunsOnceOpensDocumentsOrShowsWelcome)
{
    preferences->setTheme(UserPreferences::Theme::dark);
    QStringList opened;
    int welcomes = 0;
    delegate->openDocuments = [&](const QStringList &paths) {
        opened += paths;
        // Two paths give a count of 1. The delegate asks for this count after opening, and one
        // open document is enough to keep the welcome window away.
        openDocuments = int(paths.size()) - 1; // the last path is not a package
    };
    delegate->showWelcome = [&] { ++welcomes; };
    int reports = 0;
    UpdateController::shared().setReporter([&](const QString &, const QString &) { ++reports; });

    delegate->applicationDidFinishLaunching({ QStringLiteral("/a/One.glimmet"), QStringLiteral("/a/notes.txt") });
    // The second launch brings another path, so a repeated run would show up both in the opened
    // list and as a second font reload.
    delegate->applicationDidFinishLaunching({ QStringLiteral("/a/Two.glimmet") });

    EXPECT_EQ(opened, (QStringList { QStringLiteral("/a/One.glimmet"), QStringLiteral("/a/notes.txt") }));
    EXPECT_EQ(welcomes, 0);
    EXPECT_EQ(fontReloads, 1);
    EXPECT_EQ(
        QApplication::palette().color(QPalette::Window), AppearanceCoordinator::darkPalette().color(QPalette::Window));
    EXPECT_FALSE(delegate->memoryPressureSource()->isActive());
    // The quiet update check comes due after ten seconds and, with nothing to ask, says nothing.
    EXPECT_EQ(scheduler->pendingCount(), 1U);
    // Advancing by exactly the delay makes the check due; the empty queue afterwards shows that it
    // does not queue another.
    scheduler->advance(AppDelegate::updateCheckDelay);
    EXPECT_EQ(scheduler->pendingCount(), 0U);
    EXPECT_EQ(reports, 0);
    // The shared controller outlives this test and the reporter refers to a local counter, so it
    // is taken away before the counter goes.
    UpdateController::shared().setReporter({});
}

// With the system theme, the windows follow the desktop when it turns light or dark while
// the program runs; a chosen theme stays, and a stranger on the bus switches nothing.
TEST_F(AppDelegateTest, TheSystemThemeFollowsTheDesktopWhileRunning)
{
    const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
    // Two named connections are two separate clients to the bus. One owns the portal's name and
    // the other does not, which is the only difference between their signals.
    QDBusConnection portal = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    QDBusConnection stranger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stranger"));
    // Registration also fails when a real portal already owns the name, as in a normal desktop
    // session, and the test is then skipped.
    if (!portal.isConnected() || !portal.registerService(portalName))
        GTEST_SKIP() << "no session bus of our own here (run under dbus-run-session)";
    DesktopColorScheme desktop = DesktopColorScheme::light;
    // The source reads the local variable by reference, so assigning to it is how the test turns
    // the desktop dark or light.
    AppearanceCoordinator::setDesktopSchemeSource([&desktop] { return desktop; });
    const auto announce = [](QDBusConnection &bus) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant(1u)));
        bus.send(signal);
        // A round trip on the sender's connection, then one on the program's: the bus has
        // passed the signal on before the second answer, so it waits in the event queue.
        const QString daemon = QStringLiteral("org.freedesktop.DBus");
        EXPECT_TRUE(bus.interface()->isServiceRegistered(daemon).value());
        EXPECT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(daemon).value());
        // Several rounds leave room for events that handling the signal itself posts, such as
        // palette changes.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    const QColor dark = AppearanceCoordinator::darkPalette().color(QPalette::Window);
    const QColor light = AppearanceCoordinator::lightPalette().color(QPalette::Window);

    preferences->setTheme(UserPreferences::Theme::system);
    delegate->applicationDidFinishLaunching();
    // A round trip on the program's connection: its subscription is in place.
    ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(portalName).value());
    QWidget window;
    EXPECT_EQ(window.palette().color(QPalette::Window), light);
    // The desktop turns dark before the stranger speaks, so a delegate that listened to any sender
    // would switch the palette at the next check.
    desktop = DesktopColorScheme::dark;
    announce(stranger);
    EXPECT_EQ(window.palette().color(QPalette::Window), light) << "only the portal speaks for the desktop";
    announce(portal);
    EXPECT_EQ(window.palette().color(QPalette::Window), dark);

    // The desktop stays dark from here on, so if the portal's signal were followed in spite of the
    // chosen theme, the window would turn dark again.
    preferences->setTheme(UserPreferences::Theme::light);
    AppearanceCoordinator::apply(UserPreferences::Theme::light);
    announce(portal);
    EXPECT_EQ(window.palette().color(QPalette::Window), light) << "a chosen theme stays";

    portal.unregisterService(portalName);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
    // The source refers to a local variable and has to go before the test returns. The fixture's
    // destructor applies the system theme after that.
    AppearanceCoordinator::setDesktopSchemeSource({});
}

TEST_F(AppDelegateTest, LaunchWithNothingOpenShowsWelcome)
{
    int welcomes = 0;
    // Fails even on a call with an empty list: the delegate must not ask to open anything when it
    // got no paths.
    delegate->openDocuments = [&](const QStringList &) { FAIL() << "no paths, nothing to open"; };
    delegate->showWelcome = [&] { ++welcomes; };
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(welcomes, 1);
}

// The launch's clean-up and the agent tools' use of the staging folder leave a folder
// alone that is a link or someone else's: nothing in it goes and its mode stays.
TEST_F(AppDelegateTest, LaunchLeavesALinkedOrForeignStagingFolderAlone)
{
    // This is the folder the program itself uses, not one inside a temporary directory, so it is
    // emptied before each case and after the loop.
    const QString staging = FileLocations::agentStaging();
    QTemporaryDir elsewhere;
    const auto makeOld = [](const QString &path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // Far past the age limit, so only the check on the folder itself can keep these files. The
        // two entries are access and modification time.
        const timeval longAgo[2] = { { 1'500'000'000, 0 }, { 1'500'000'000, 0 } };
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), longAgo), 0);
    };
    const struct {
        const char *name;
        bool linked;
        std::optional<uid_t> owner;
    } cases[] = { { "linked", true, std::nullopt }, { "someone else's", false, uid_t(4242) } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner && ::geteuid() != 0)
            continue; // only root can give a folder away
        QDir(staging).removeRecursively();
        // When the path is a link, removing it as a directory leaves the link in place, so it is
        // removed as a file as well.
        QFile::remove(staging);
        QDir().mkpath(QFileInfo(staging).path());
        // In the linked case the real folder lies elsewhere and staging becomes a link to it;
        // otherwise the folder is staging itself.
        const QString folder = c.linked ? elsewhere.filePath(QStringLiteral("target")) : staging;
        ASSERT_TRUE(QDir().mkpath(folder));
        makeOld(folder + QStringLiteral("/old.png"));
        makeOld(folder + QStringLiteral("/.old-hidden"));
        // Starts out readable by others, so that a launch which tightened the mode to 0700 would
        // be caught by the last check.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        if (c.linked) {
            ASSERT_TRUE(QFile::link(folder, staging));
        }
        if (c.owner) {
            // A group of -1 leaves the group as it is; only the owner changes.
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), *c.owner, gid_t(-1)), 0);
        }

        // A launch of its own for each case: a delegate launches once.
        delegate = std::make_unique<AppDelegate>(*preferences, scheduler);
        // The new delegate has none of the fixture's callbacks, so the ones this launch needs are
        // set again.
        delegate->reloadFontCatalog = [this] { ++fontReloads; };
        delegate->setMemoryPressurePath(QStringLiteral("/nonexistent/pressure"));
        delegate->applicationDidFinishLaunching({});
        // The agent tools get no folder at all rather than one they must not use, and asking for
        // it must not change the folder either.
        EXPECT_FALSE(MCPAgentFiles::stagingFolder());

        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/old.png")));
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/.old-hidden")));
        struct stat info {
        };
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0755u);
    }
    QDir(staging).removeRecursively();
    QFile::remove(staging);
}

// Needs no delegate: the clean-up gets its folder and its cut-off time as arguments.
TEST(AppDelegateStaging, OldRegularFilesGoLinksAndFoldersStay)
{
    QTemporaryDir root;
    const QString staging = root.filePath(QStringLiteral("MCPAssets"));
    const QString outside = root.filePath(QStringLiteral("outside.png"));
    QDir().mkpath(staging + QStringLiteral("/sub"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto make = [](const QString &path, const QDateTime &modified) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        const timeval times[2] = { { modified.toSecsSinceEpoch(), 0 }, { modified.toSecsSinceEpoch(), 0 } };
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
    };
    // The ages of four and two days stand on either side of the limit. They have to be moved if
    // agentStagingMaxAgeSeconds ever leaves that range.
    make(staging + QStringLiteral("/old.png"), now.addDays(-4));
    make(staging + QStringLiteral("/.old-hidden"), now.addDays(-4));
    make(staging + QStringLiteral("/new.png"), now.addDays(-2));
    // As old as the files that go, so its survival shows that the clean-up does not descend into
    // folders.
    make(staging + QStringLiteral("/sub/old.png"), now.addDays(-4));
    make(outside, now.addDays(-4));
    // The target is four days old and lies outside the folder; neither the link nor what it points
    // to may go.
    ASSERT_TRUE(QFile::link(outside, staging + QStringLiteral("/link.png")));

    // Opened up first, so the 0700 found later can only come from the clean-up.
    ASSERT_EQ(::chmod(QFile::encodeName(staging).constData(), 0755), 0);
    AppDelegate::pruneAgentStaging(staging, now.addSecs(-AppDelegate::agentStagingMaxAgeSeconds));

    EXPECT_FALSE(QFileInfo::exists(staging + QStringLiteral("/old.png")));
    EXPECT_FALSE(QFileInfo::exists(staging + QStringLiteral("/.old-hidden")));
    EXPECT_TRUE(QFileInfo::exists(staging + QStringLiteral("/new.png")));
    EXPECT_TRUE(QFileInfo::exists(staging + QStringLiteral("/sub/old.png")));
    EXPECT_TRUE(QFileInfo(staging + QStringLiteral("/link.png")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside));
    struct stat folder {
    };
    ASSERT_EQ(::stat(QFile::encodeName(staging).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "the folder is closed to others";

    // A staging folder that is itself a link is not entered.
    const QString linkedFolder = root.filePath(QStringLiteral("linked"));
    // The link leads to the root, which holds the old outside.png. With now as the cut-off that
    // file is old enough to go, so it survives only if the link is not followed.
    ASSERT_TRUE(QFile::link(root.path(), linkedFolder));
    AppDelegate::pruneAgentStaging(linkedFolder, now);
    EXPECT_TRUE(QFileInfo::exists(outside));
    // A folder that does not exist is no error; the call just has to return.
    AppDelegate::pruneAgentStaging(root.filePath(QStringLiteral("missing")), now);
}

} // namespace
