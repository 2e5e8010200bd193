/*
 * Checks folder paths, folder modes and settings files on the real file system, below the folders
 * that the XDG variables name. Modes are read back with stat instead of being taken from the
 * call's result. The settings tests open several UserDefaults objects on one suite, so that a
 * value has to pass through the file to be seen by the next object.
 */
#include "platform/FileLocations.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tuple>

TEST(FileLocations, FollowTheXdgVariables)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // With the variable unset the expected paths below would be built on an empty prefix.
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(FileLocations::applicationSupport(), data);
    EXPECT_EQ(FileLocations::appGroupContainer(), data + QStringLiteral("/group.app.glimmet"));
    EXPECT_EQ(FileLocations::logs(), data + QStringLiteral("/Glimmet/Logs"));
    EXPECT_EQ(FileLocations::appCachesFolder(), qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/Glimmet"));
}

TEST(FileLocations, ResourceNamesCannotLeaveTheResourcesFolder)
{
    // A refused name gives an empty path. Besides separators of both kinds and the dot names,
    // "x..y" is refused too, although it names no parent folder.
    for (const char *name : { "../etc/passwd", "a/b.json", "..", ".", "", "x..y", "a\\b" })
        EXPECT_TRUE(FileLocations::resourcePath(QString::fromLatin1(name)).isEmpty()) << name;
    EXPECT_TRUE(FileLocations::isPlainFileName(QStringLiteral("ArtboardSizePresets.json")));
}

TEST(FileLocations, PrivateDirectoryIsOwnerOnly)
{
    const QString dir = FileLocations::applicationSupport() + QStringLiteral("/private/test");
    ASSERT_TRUE(FileLocations::ensurePrivateDirectory(dir));
    const auto perms = QFileInfo(dir).permissions();
    EXPECT_TRUE(perms & QFile::WriteOwner);
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    // Opened to others since, it is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0750), 0);
    // The folder already exists, so this call has to bring its mode from 0750 back to 0700 and not
    // merely find it there.
    ASSERT_TRUE(FileLocations::ensurePrivateDirectory(dir));
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Restricting a folder never goes through a link: the folder it points at keeps its mode.
TEST(FileLocations, PrivateDirectoryIsNeverALink)
{
    const QString root = FileLocations::applicationSupport() + QStringLiteral("/private-link");
    const QString target = root + QStringLiteral("/target");
    const QString link = root + QStringLiteral("/link");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(target, link));

    EXPECT_FALSE(FileLocations::ensurePrivateDirectory(link));
    // A trailing slash makes the system follow the link, so a check of this spelling could see the
    // folder behind it. It has to be refused just the same.
    EXPECT_FALSE(FileLocations::ensurePrivateDirectory(link + QStringLiteral("/")));
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    // Named directly, the same folder is accepted and goes from 0755 to 0700, so the refusals
    // above were about the link.
    EXPECT_TRUE(FileLocations::ensurePrivateDirectory(target));
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    QDir(root).removeRecursively();
}

TEST(UserDefaults, BooleanDefaultsAndSuitesAreSeparate)
{
    UserDefaults defaults(QStringLiteral("test.suite"));
    // The second argument is the answer for a key that is not stored; once false is stored, the
    // same argument no longer matters.
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("feature.enabled"), true));
    defaults.setValue(QStringLiteral("feature.enabled"), false);
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("feature.enabled"), true));

    UserDefaults group(UserDefaults::appGroupSuite);
    group.setValue(QStringLiteral("mcp_allow_agent_launch"), true);
    EXPECT_TRUE(group.filePath().startsWith(FileLocations::appGroupContainer()));
    // Another reader of the same file (another process in real use) sees it.
    UserDefaults again(UserDefaults::appGroupSuite);
    EXPECT_TRUE(again.boolValue(QStringLiteral("mcp_allow_agent_launch")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("mcp_allow_agent_launch")));

    defaults.setValue(QStringLiteral("a/b"), 3);
    EXPECT_EQ(defaults.value(QStringLiteral("a/b")).toInt(), 3);
}

// Every start stores many values as they already are; only a real change rewrites the
// file (a new file renamed over the old one).
TEST(UserDefaults, StoringWhatTheFileHoldsLeavesTheFileAlone)
{
    // A new suite name for each run, so no file left by an earlier run can already hold the
    // values.
    const QString suite = QStringLiteral("test.unchanged-") + QUuid::createUuid().toString(QUuid::Id128);
    // The file, as a rewrite would change it.
    const auto identity = [&] {
        struct stat info {
        };
        EXPECT_EQ(::stat(QFile::encodeName(UserDefaults::filePathForSuite(suite)).constData(), &info), 0);
        // A file renamed over the old one brings another inode, and a write in place moves the
        // modification time, so either shows in the tuple.
        return std::tuple(info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    };
    struct Row {
        const char *key;
        QVariant value;
        QVariant changed;
    };
    // A text format can lose the type of such values, giving a number back as text or a list of
    // one entry as a single string. Storing the original value again must still count as no
    // change.
    const Row rows[] = {
        { "text", QStringLiteral("dark"), QStringLiteral("light") },
        { "count", qint64(3), qint64(4) },
        { "flag", false, true },
        { "one path", QStringList { QStringLiteral("/a") }, QStringList { QStringLiteral("/b") } },
        { "paths", QStringList { QStringLiteral("/a"), QStringLiteral("/b") }, QStringList { QStringLiteral("/b") } },
    };
    {
        UserDefaults first(suite);
        for (const Row &row : rows)
            first.setValue(QString::fromLatin1(row.key), row.value);
    }
    // The next start reads them back from the file.
    UserDefaults next(suite);
    // Taken after next has opened the file, so only the repeated setValue calls lie between the
    // two readings.
    const auto before = identity();
    for (const Row &row : rows)
        next.setValue(QString::fromLatin1(row.key), row.value);
    EXPECT_EQ(identity(), before);
    for (const Row &row : rows) {
        next.setValue(QString::fromLatin1(row.key), row.changed);
        // A newly opened object shows what the file holds now. It is compared with what next
        // reports and not with row.changed, so a value that comes back in another type is no
        // mismatch.
        EXPECT_EQ(UserDefaults(suite).value(QString::fromLatin1(row.key)), next.value(QString::fromLatin1(row.key)))
            << row.key;
    }
    QFile::remove(UserDefaults::filePathForSuite(suite));
}
