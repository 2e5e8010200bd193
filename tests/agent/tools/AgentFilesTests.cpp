/*
 * Exercises the file access rules for agents against real files, links and folders: which paths
 * may be read, what a refusal says, how screenshots are copied, where exports go and how names are
 * made. The fixture points the import folder setting at a scratch folder and empties the staging
 * folder before each of its tests. Both the settings and the staging folder are shared by the
 * whole program, so these tests must not run in parallel within one staging location. Name rules
 * need neither and are tested without the fixture.
 */
#include "agent/MCPAgentFiles.h"
#include "platform/FileLocations.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Creates missing parent folders first. A failed ASSERT leaves just this helper, so the calling
// test carries on with the failure recorded. The default content is no real image, so the path
// checks here pass without valid picture data.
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
        // Canonical from the start, because the temporary folder may itself be reached through a
        // link and the tests compare paths as text.
        root = QFileInfo(scratch.path()).canonicalFilePath();
        pictures = root + "/Pictures";
        QDir().mkpath(pictures);
        // Shares its first letters with Pictures, so a plain prefix comparison would wrongly take
        // it as inside.
        QDir().mkpath(root + "/Pictures2");
        QDir().mkpath(root + "/Outside");
        UserDefaults::standard().setValue(MCPAgentFiles::importFolderKey, pictures);
        UserDefaults::standard().remove(MCPAgentFiles::importFolderDisplayKey);
        staging = MCPAgentFiles::stagingFolder().value_or(QString());
        // Has to stop here: QDir treats an empty path as the working directory, and the loop below
        // would then list that folder's files.
        ASSERT_FALSE(staging.isEmpty());
        // Earlier tests of the same program may have staged files: count from an empty folder.
        for (const QString &name : QDir(staging).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(staging + "/" + name);
    }
    // Also runs when SetUp stops at its assertion, so the settings do not leak into later tests.
    void TearDown() override
    {
        UserDefaults::standard().remove(MCPAgentFiles::importFolderKey);
        UserDefaults::standard().remove(MCPAgentFiles::importFolderDisplayKey);
    }
    // Hidden files and subfolders are not counted.
    int stagedCount() const { return QDir(staging).entryList(QDir::Files).size(); }
};

TEST_F(AgentFilesTest, OnlyCanonicalPathsInsideTheAgentFoldersAreRead)
{
    writeFile(pictures + "/a.png");
    writeFile(root + "/Pictures2/b.png");
    writeFile(root + "/Outside/secret.png");
    writeFile(staging + "/staged.png");
    // The link's target comes first, then its name. The three links lead out of the import folder,
    // into it, and to nothing.
    QFile::link(root + "/Outside/secret.png", pictures + "/escape.png");
    QFile::link(pictures, root + "/Outside/viaLink");
    QFile::link(root + "/Outside/missing", pictures + "/dangling");

    // The real location decides, not the spelling: viaLink/a.png lies outside by name but resolves
    // into Pictures, while escape.png is the reverse. Relative and empty paths are refused too.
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
            // Compares just the start of the message: "Cannot read file: " has 18 characters, so
            // for "Pictures/a.png" with its 14 the first 32 are checked.
            EXPECT_EQ(resolved.failure->left(18 + c.path.size()), "Cannot read file: " + c.path);
        }
    }
    // The one file is staged.png, written above by the test itself.
    EXPECT_EQ(stagedCount(), 1) << "an import reads in place";
}

TEST_F(AgentFilesTest, RefusalTellsWhereToPutTheFile)
{
    const QString path = root + "/Outside/x.png";
    // SetUp did set an import folder, yet the text asks to configure one: the wording follows the
    // display setting, which SetUp removed.
    EXPECT_EQ(MCPAgentFiles::resolveImagePath(path).failure,
        "Cannot read file: " + path
            + ". Configure an Agent Import Folder in Glimmet Settings > AI Agents (MCP) to grant file access, or copy "
              "images into the staging directory first:\n  cp \""
            + path + "\" \"" + staging + "/\"\nStaging directory: " + staging);

    // With a display name set, the message shows that name instead of the real path and drops the
    // copy command.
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

    // Works in two steps: resolving checks the path, then staging copies from the file already
    // opened. A missing result becomes an empty string, which fails the checks below.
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
    // Neither the group nor others may read the copy; the mask ignores the remaining bits.
    EXPECT_EQ(copy.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    const QString bare = stage(pictures + "/noext");
    EXPECT_TRUE(bare.endsWith(".")) << "the point stays even without an extension";
    // One new file for each call, with no visible leftovers.
    EXPECT_EQ(stagedCount(), before + 2);
}

TEST_F(AgentFilesTest, WithoutAnImportFolderOnlyTheStagingFolderCounts)
{
    UserDefaults::standard().remove(MCPAgentFiles::importFolderKey);
    // The file exists, so the refusal below comes from the missing setting and not from a missing
    // file.
    writeFile(pictures + "/a.png");
    EXPECT_FALSE(MCPAgentFiles::importFolder());
    EXPECT_TRUE(MCPAgentFiles::resolveImagePath(pictures + "/a.png").failure);
    EXPECT_EQ(MCPAgentFiles::defaultExportFolder(), staging + "/Exports");
    EXPECT_EQ(MCPAgentFiles::writeAccessHint(),
        "Glimmet is sandboxed and can write inside the Agent Import Folder (not configured; the user can pick one in "
        "Glimmet Settings > AI Agents (MCP)) or the staging directory ("
            + staging + ").");

    // The setting is read again on the next call, so the export folder changes at once without a
    // restart.
    UserDefaults::standard().setValue(MCPAgentFiles::importFolderKey, pictures);
    EXPECT_EQ(MCPAgentFiles::defaultExportFolder(), pictures + "/Glimmet Exports");
}

TEST_F(AgentFilesTest, WriteCheckLeavesNoProbeBehind)
{
    // Does not exist yet; an empty optional from the check means that writing is possible.
    const QString folder = pictures + "/Glimmet Exports/Doc";
    EXPECT_EQ(MCPAgentFiles::checkWriteAccess(folder), std::nullopt);
    // Hidden entries are included so that a probe file with a leading dot would be noticed.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // A regular file stands where a folder is needed, so nothing can be created below it and the
    // check must return a reason.
    writeFile(root + "/blocker");
    EXPECT_TRUE(MCPAgentFiles::checkWriteAccess(root + "/blocker/sub").has_value());
}

TEST(AgentFileNames, ExportFolderAndStagingNames)
{
    // Spaces and points are trimmed from the ends, while a colon or slash becomes "-", giving "My-
    // App-Shots". If nothing remains, as with ". . .", the name is "Untitled". Control and text
    // direction characters each become "_", so escape and 0x9B side by side give two.
    const struct {
        std::optional<QString> name;
        QString folder;
    } cases[] = {
        { "  My: App/Shots. ", "My- App-Shots" },
        { ". . .", "Untitled" },
        { std::nullopt, "Untitled" },
        { "Plain", "Plain" },
        { QStringLiteral("A") + QChar(0) + QStringLiteral("B\nC\x1b") + QChar(0x9B) + QStringLiteral("D"), "A_B_C__D" },
        { QStringLiteral("gnp.") + QChar(0x202E) + QStringLiteral("x") + QChar(0x2068), "gnp._x_" },
        // Three bytes a character: 85 of them fill the 255 bytes Linux allows a name.
        { QString(100, QChar(0x6F22)), QString(85, QChar(0x6F22)) },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MCPAgentFiles::exportFolderName(c.name), c.folder);

    // The folder is dropped and the base name is followed by an upper-case UUID: 32 digits and 4
    // hyphens, the 36 characters of the next pattern. Without an extension no point is added here.
    EXPECT_TRUE(QRegularExpression("^photo-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.jpg$")
                    .match(MCPAgentFiles::stagingFileName("/x/photo.jpg"))
                    .hasMatch());
    EXPECT_TRUE(
        QRegularExpression("^photo-[0-9A-F-]{36}$").match(MCPAgentFiles::stagingFileName("/x/photo")).hasMatch());
}

// A staging folder that is a link is not the user's private folder: it is not used,
// and the folder it points at keeps its mode and its files.
TEST_F(AgentFilesTest, ALinkedStagingFolderIsNeitherUsedNorRestricted)
{
    const QString target = root + "/Elsewhere";
    writeFile(target + "/kept.png");
    // Sets the mode explicitly, so the later comparison does not depend on the process umask.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
    const QString stagingPath = FileLocations::agentStaging();
    // The real folder must go first, since a link cannot be created where something exists.
    ASSERT_TRUE(QDir(stagingPath).removeRecursively());
    ASSERT_TRUE(QFile::link(target, stagingPath));

    EXPECT_FALSE(MCPAgentFiles::stagingFolder());
    EXPECT_FALSE(MCPAgentFiles::isInsideAgentFolders(stagingPath + "/kept.png"));
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    // The mask removes the file type bits. A mode of 0700 here would mean the restriction had
    // followed the link.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_TRUE(QFileInfo::exists(target + "/kept.png"));

    // Removes the link and not its target. The staging folder must then be available again, which
    // later tests rely on.
    ASSERT_TRUE(QFile::remove(stagingPath));
    EXPECT_TRUE(MCPAgentFiles::stagingFolder());
}

} // namespace
