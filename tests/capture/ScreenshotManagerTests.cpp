/*
 * Drives ScreenshotManager over a real temporary folder but with a manual clock. Background work
 * runs inline and results are delivered through the scheduler, so a load is finished only after
 * runPending() or advance(). Notifications go to a recording sink, where the tests count them and
 * read their texts.
 */
#include "capture/ScreenshotManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserNotificationSink.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RecordingSink : public UserNotificationSink
{
public:
    void add(const UserNotification &n) override { added.push_back(n); }
    std::vector<UserNotification> added;
};

class ScreenshotManagerTest : public ::testing::Test
{
protected:
    std::shared_ptr<ScreenshotManager> make()
    {
        // The folder is looked up through a closure over the fixture, so the manager must not use
        // it after the test. The last argument runs work at once on the calling thread, which
        // leaves the scheduler as the one source of delay.
        return ScreenshotManager::make({ scheduler, sink, [this] { return std::optional(dir.path()); },
            [](std::function<void()> work) { work(); } });
    }
    void touch(const QString &name)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList names(const ScreenshotManager &m)
    {
        QStringList out;
        for (const QString &p : m.screenshotURLs())
            out << QFileInfo(p).fileName();
        return out;
    }

    QTemporaryDir dir;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

} // namespace

TEST_F(ScreenshotManagerTest, ListsPngFilesAndAnnouncesNewOnes)
{
    for (const char *n : { "a.png", "b.PNG", ".hidden.png", "c.jpg" })
        touch(n);
    auto manager = make();
    manager->loadScreenshots();
    EXPECT_TRUE(manager->isLoading());
    scheduler->runPending();
    EXPECT_FALSE(manager->isLoading());
    // The listing order is not what is tested here, so the names are sorted before they are
    // compared.
    QStringList listed = names(*manager);
    listed.sort();
    EXPECT_EQ(listed, (QStringList { "a.png", "b.PNG" }));
    // The first load sets the baseline: files that were there before it are not announced as new.
    EXPECT_TRUE(sink->added.empty());

    for (const char *n : { "d.png", "e.png", "f.png" })
        touch(n);
    manager->loadScreenshots();
    scheduler->runPending();
    // Three new files give one notification with a count, not three notifications.
    ASSERT_EQ(sink->added.size(), 1u);
    EXPECT_EQ(sink->added[0].title, "Screenshot Added");
    EXPECT_EQ(sink->added[0].body, "3 new screenshots saved");
    EXPECT_TRUE(sink->added[0].identifier.startsWith("screenshot-"));

    manager->deleteScreenshot(dir.filePath("d.png"));
    // Five files were listed (a, b, d, e, f), and the deleted one leaves the list at once, without
    // a reload.
    EXPECT_EQ(manager->screenshotURLs().size(), 4);
    touch("g.png");
    manager->loadScreenshots();
    scheduler->runPending();
    ASSERT_EQ(sink->added.size(), 2u);
    // Only g.png is new compared with the four still listed. The text for a single file has no
    // number.
    EXPECT_EQ(sink->added[1].body, "New screenshot saved");

    manager->deleteScreenshot(dir.filePath("missing.png"));
    EXPECT_TRUE(manager->errorMessage()->startsWith("Error deleting screenshot: "));
}

TEST_F(ScreenshotManagerTest, ABurstOfChangesReloadsOnceHalfASecondAfterTheLast)
{
    auto manager = make();
    touch("a.png");
    for (int i = 0; i < 3; ++i) {
        manager->folderDidChange();
        scheduler->advance(Clock::fromSeconds(0.1));
    }
    // Changes come at 0, 0.1 and 0.2 s and the clock now stands at 0.3 s, so the reload is due at
    // 0.7 s. The next steps reach 0.69 s, just before it, and 0.71 s, just after.
    EXPECT_TRUE(manager->screenshotURLs().isEmpty());
    scheduler->advance(Clock::fromSeconds(0.39));
    EXPECT_TRUE(manager->screenshotURLs().isEmpty());
    scheduler->advance(Clock::fromSeconds(0.02));
    EXPECT_EQ(manager->screenshotURLs().size(), 1);

    // A manager destroyed with a reload pending never loads.
    manager->folderDidChange();
    std::weak_ptr<ScreenshotManager> weak = manager;
    manager.reset();
    // Expiry here proves that the pending reload does not keep the manager alive through a shared
    // pointer of its own.
    EXPECT_TRUE(weak.expired());
    scheduler->advance(Clock::fromSeconds(1));
}

TEST_F(ScreenshotManagerTest, TheWatchSeesTheFolderChange)
{
    auto manager = make();
    manager->startMonitoring();
    ASSERT_TRUE(manager->isMonitoring());
    touch("new.png");
    // The desktop's file notification arrives on the event loop.
    TestSupport::spinUntil([&] { return scheduler->pendingCount() > 0; });
    // The file notification is waited for in real time, but the delay after it is on the manual
    // clock, so it passes at once.
    scheduler->advance(Clock::fromSeconds(0.5));
    EXPECT_EQ(names(*manager), QStringList { "new.png" });
}

TEST(ScreenshotManagerFolder, MissingFolder)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    auto manager = ScreenshotManager::make({ scheduler, nullptr, [] { return std::optional<QString>(); } });
    manager->loadScreenshots();
    // The error is set during the call itself, so the scheduler need not run. No sink is given
    // either.
    EXPECT_EQ(manager->errorMessage(), "Screenshots directory not found.");
    EXPECT_FALSE(manager->isLoading());
}
