#include "agent/MCPAgentFiles.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes = "png")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An import folder "Pictures" with a sibling "Pictures2" and an outside folder, in a
// scratch folder of their own.
class AgentFilesTest : public ::testing::Test
{
protected:
    QTemporaryDir scratch;
    QString root;
    QString pictures;
    QString staging;

    void SetUp() override
    {
        root = QFileInfo(scratch.path()).canonicalFilePath();
        pictures = root + "/Pictures";
        QDir().mkpath(pictures);
        QDir().mkpath(root + "/Pictures2");
        QDir().mkpath(root + "/Outside");
        UserDefaults::standard().setValue(MCPAgentFiles::importFolderKey, pictures);
        UserDefaults::standard().remove(MCPAgentFiles::importFolderDisplayKey);
        staging = MCPAgentFiles::stagingFolder().value_or(QString());
        ASSERT_FALSE(staging.isEmpty());
    }
    void TearDown() override
    {
        UserDefaults::standard().remove(MCPAgentFiles::importFolderKey);
        UserDefaults::standard().remove(MCPAgentFiles::importFolderDisplayKey);
    }
    int stagedCount() const { return QDir(staging).entryList(QDir::Files).size(); }
};

TEST_F(AgentFilesTest, OnlyCanonicalPathsInsideTheAgentFoldersAreRead)
{
    writeFile(pictures + "/a.png");
    writeFile(root + "/Pictures2/b.png");
    writeFile(root + "/Outside/secret.png");
    writeFile(staging + "/staged.png");
    QFile::link(root + "/Outside/secret.png", pictures + "/escape.png");
    QFile::link(pictures, root + "/Outside/viaLink");
    QFile::link(root + "/Outside/missing", pictures + "/dangling");

    const struct {
        QString path;
        bool allowed;
    } cases[] = {
        { pictures + "/a.png", true },
        { root + "/Outside/viaLink/a.png", true }, // a link into the folder counts as inside
        { staging + "/staged.png", true },
        { pictures + "/../Pictures/a.png", true },
        { root + "/Pictures2/b.png", false }, // a sibling whose name begins alike
        { root + "/Outside/secret.png", false },
        { pictures + "/escape.png", false }, // a link out of the folder
        { pictures + "/../Outside/secret.png", false },
        { pictures + "/dangling", false },
        { pictures + "/missing.png", false },
        { pictures, false }, // a folder is no picture
        { "Pictures/a.png", false },
        { "", false },
    };
    for (const auto &c : cases) {
        const auto resolved = MCPAgentFiles::resolveImagePath(c.path);
        EXPECT_EQ(!resolved.failure.has_value(), c.allowed) << c.path.toStdString();
        if (c.allowed) {
            EXPECT_TRUE(MCPAgentFiles::isInsideAgentFolders(resolved.path));
        } else {
            EXPECT_EQ(resolved.failure->left(18 + c.path.size()), "Cannot read file: " + c.path);
        }
    }
    EXPECT_EQ(stagedCount(), 1) << "an import reads in place";
}

TEST_F(AgentFilesTest, RefusalTellsWhereToPutTheFile)
{
    const QString path = root + "/Outside/x.png";
    EXPECT_EQ(MCPAgentFiles::resolveImagePath(path).failure,
        "Cannot read file: " + path
            + ". Configure an Agent Import Folder in Glimmet Settings > AI Agents (MCP) to grant file access, or copy "
              "images into the staging directory first:\n  cp \""
            + path + "\" \"" + staging + "/\"\nStaging directory: " + staging);

    UserDefaults::standard().setValue(MCPAgentFiles::importFolderDisplayKey, "~/Pictures");
    EXPECT_EQ(MCPAgentFiles::resolveScreenshotPath(path).failure,
        "Cannot read file: " + path
            + ". The configured import folder is ~/Pictures \u2014 place files there, or use the staging directory: "
            + staging);
}

TEST_F(AgentFilesTest, ScreenshotsAreCopiedToTheStagingFolder)
{
    writeFile(pictures + "/shot.png", "pixels");
    writeFile(pictures + "/noext", "pixels");
    const int before = stagedCount();

    const auto stage = [](const QString &path) {
        const auto resolved = MCPAgentFiles::resolveScreenshotPath(path);
        EXPECT_FALSE(resolved.failure);
        EXPECT_EQ(resolved.path, path) << "resolving copies nothing";
        auto source = std::make_shared<QFile>(resolved.path);
        EXPECT_TRUE(source->open(QIODevice::ReadOnly));
        return MCPAgentFiles::stageScreenshot(source, resolved.path).result().value_or(QString());
    };
    const QString shot = stage(pictures + "/shot.png");
    EXPECT_EQ(QFileInfo(shot).path(), staging);
    EXPECT_TRUE(QFileInfo(shot).fileName().endsWith(".png"));
    QFile copy(shot);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "pixels");
    EXPECT_EQ(copy.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    const QString bare = stage(pictures + "/noext");
    EXPECT_TRUE(bare.endsWith(".")) << "the point stays even without an extension";
    EXPECT_EQ(stagedCount(), before + 2);
}

TEST_F(AgentFilesTest, WithoutAnImportFolderOnlyTheStagingFolderCounts)
{
    UserDefaults::standard().remove(MCPAgentFiles::importFolderKey);
    writeFile(pictures + "/a.png");
    EXPECT_FALSE(MCPAgentFiles::importFolder());
    EXPECT_TRUE(MCPAgentFiles::resolveImagePath(pictures + "/a.png").failure);
    EXPECT_EQ(MCPAgentFiles::defaultExportFolder(), staging + "/Exports");
    EXPECT_EQ(MCPAgentFiles::writeAccessHint(),
        "Glimmet is sandboxed and can write inside the Agent Import Folder (not configured; the user can pick one in "
        "Glimmet Settings > AI Agents (MCP)) or the staging directory ("
            + staging + ").");

    UserDefaults::standard().setValue(MCPAgentFiles::importFolderKey, pictures);
    EXPECT_EQ(MCPAgentFiles::defaultExportFolder(), pictures + "/Glimmet Exports");
}

TEST_F(AgentFilesTest, WriteCheckLeavesNoProbeBehind)
{
    const QString folder = pictures + "/Glimmet Exports/Doc";
    EXPECT_EQ(MCPAgentFiles::checkWriteAccess(folder), std::nullopt);
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    writeFile(root + "/blocker");
    EXPECT_TRUE(MCPAgentFiles::checkWriteAccess(root + "/blocker/sub").has_value());
}

TEST(AgentFileNames, ExportFolderAndStagingNames)
{
    const struct {
        std::optional<QString> name;
        QString folder;
    } cases[] = {
        { "  My: App/Shots. ", "My- App-Shots" },
        { ". . .", "Untitled" },
        { std::nullopt, "Untitled" },
        { "Plain", "Plain" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MCPAgentFiles::exportFolderName(c.name), c.folder);

    EXPECT_TRUE(QRegularExpression("^photo-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.jpg$")
                    .match(MCPAgentFiles::stagingFileName("/x/photo.jpg"))
                    .hasMatch());
    EXPECT_TRUE(
        QRegularExpression("^photo-[0-9A-F-]{36}$").match(MCPAgentFiles::stagingFileName("/x/photo")).hasMatch());
}

TEST_F(AgentFilesTest, PruningRemovesOnlyOldPlainFilesAtTheTopLevel)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto writeAged = [&](const QString &path, int days) {
        writeFile(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addDays(-days), QFileDevice::FileModificationTime));
    };
    writeAged(staging + "/old.png", 4);
    writeAged(staging + "/recent.png", 2);
    writeAged(staging + "/.hidden.png", 4);
    writeAged(staging + "/Exports/Doc/old-export.png", 4);
    writeAged(root + "/Outside/target.png", 4);
    ASSERT_TRUE(QFile::link(root + "/Outside/target.png", staging + "/link.png"));

    MCPAgentFiles::pruneStagingDirectory(3 * 24 * 60 * 60, now);
    EXPECT_FALSE(QFileInfo::exists(staging + "/old.png"));
    for (const QString &kept : { staging + "/recent.png", staging + "/.hidden.png",
             staging + "/Exports/Doc/old-export.png", root + "/Outside/target.png" })
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(QFileInfo(staging + "/link.png").isSymLink());

    // The settings reset's form: everything plain at the top level goes.
    MCPAgentFiles::pruneStagingDirectory(0, now.addSecs(1));
    EXPECT_FALSE(QFileInfo::exists(staging + "/recent.png"));
    EXPECT_TRUE(QFileInfo::exists(staging + "/Exports/Doc/old-export.png"));
}

} // namespace
