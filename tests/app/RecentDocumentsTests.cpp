/*
 * Checks the recent-documents list over a named UserDefaults store: its order, cap, removal and
 * handling of bad stored values. The tests share that store by name, so the fixture clears it
 * before each one.
 */
#include "app/shell/RecentDocuments.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct RecentDocumentsTest : ::testing::Test {
    UserDefaults defaults { QStringLiteral("recent-documents-test") };
    // Works on `defaults`, which therefore has to be declared first.
    RecentDocuments recents { defaults };

    void SetUp() override { recents.clear(); }
};

} // namespace

TEST_F(RecentDocumentsTest, NewestFirstWithoutDuplicatesAndCapped)
{
    recents.note(QStringLiteral("/p/A.glimmet"));
    recents.note(QStringLiteral("/p/B.glimmet"));
    // Cleans up to "/p/A.glimmet", which is already listed, so A moves to the front instead of
    // appearing twice.
    recents.note(QStringLiteral("/p/x/../A.glimmet"));
    EXPECT_EQ(recents.paths(), (QStringList { QStringLiteral("/p/A.glimmet"), QStringLiteral("/p/B.glimmet") }));

    for (int i = 0; i < RecentDocuments::capacity + 5; ++i)
        recents.note(QStringLiteral("/p/%1.glimmet").arg(i));
    const QStringList paths = recents.paths();
    ASSERT_EQ(paths.size(), RecentDocuments::capacity);
    // The last index noted is capacity + 4; the oldest entries fell off the end.
    EXPECT_EQ(paths.first(), QStringLiteral("/p/%1.glimmet").arg(RecentDocuments::capacity + 4));
}

TEST_F(RecentDocumentsTest, RemovesAndSurvivesANewStore)
{
    recents.note(QStringLiteral("/p/A.glimmet"));
    recents.note(QStringLiteral("/p/B.glimmet"));
    recents.remove(QStringLiteral("/p/A.glimmet"));
    // A second store of the same name sees what the first one wrote.
    UserDefaults reread { QStringLiteral("recent-documents-test") };
    EXPECT_EQ(RecentDocuments(reread).paths(), QStringList { QStringLiteral("/p/B.glimmet") });
}

TEST_F(RecentDocumentsTest, IgnoresWhatIsNotAnAbsolutePath)
{
    // Written past note(), so the filtering has to happen on reading.
    defaults.setValue(RecentDocuments::defaultsKey,
        QStringList { QStringLiteral("relative/A.glimmet"), QString(), QStringLiteral("/p/B.glimmet") });
    EXPECT_EQ(recents.paths(), QStringList { QStringLiteral("/p/B.glimmet") });
    defaults.setValue(RecentDocuments::defaultsKey, 42);
    EXPECT_TRUE(recents.paths().isEmpty());
}
