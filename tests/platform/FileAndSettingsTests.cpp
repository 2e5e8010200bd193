#include "platform/FileLocations.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(FileLocations, FollowTheXdgVariables)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(FileLocations::applicationSupport(), data);
    EXPECT_EQ(FileLocations::appGroupContainer(), data + QStringLiteral("/group.app.glimmet"));
    EXPECT_EQ(FileLocations::logs(), data + QStringLiteral("/Glimmet/Logs"));
    EXPECT_EQ(FileLocations::appCachesFolder(), qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/Glimmet"));
}

TEST(FileLocations, ResourceNamesCannotLeaveTheResourcesFolder)
{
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
}

TEST(UserDefaults, BooleanDefaultsAndSuitesAreSeparate)
{
    UserDefaults defaults(QStringLiteral("test.suite"));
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
