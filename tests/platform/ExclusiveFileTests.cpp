/*
 * Checks that writing and moving files take only free names. The fixture fills dir with a dangling
 * link, a live link, a file and a folder, and keeps what the links point at in elsewhere. Each
 * test aims at those names or at free ones, then calls expectEverythingAsItWas to show that
 * neither the entries nor the link targets have changed.
 */
#include "platform/ExclusiveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A file that cannot be opened looks the same as an empty one, so callers compare with text that
// is not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writePlain(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Hidden would reveal a leftover dot file, and System is needed for Qt to list dangling links.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class ExclusiveFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(elsewhere.isValid());
        writePlain(live, "keep");
        writePlain(dir.filePath("file.png"), "mine");
        ASSERT_TRUE(QFile::link(missing, dir.filePath("dangling.png")));
        ASSERT_TRUE(QFile::link(live, dir.filePath("live.png")));
        ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    }

    // Writing through the dangling link would have created missing, and writing through the live
    // one would have replaced "keep", so the targets are checked as well as the links.
    void expectEverythingAsItWas()
    {
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_EQ(contents(live), QByteArray("keep"));
        EXPECT_EQ(contents(dir.filePath("file.png")), QByteArray("mine"));
        EXPECT_EQ(QFileInfo(dir.filePath("dangling.png")).symLinkTarget(), missing);
        EXPECT_EQ(QFileInfo(dir.filePath("live.png")).symLinkTarget(), live);
        EXPECT_TRUE(QDir(dir.filePath("folder.png")).isEmpty());
    }

    const char *const taken[4] = { "dangling.png", "live.png", "file.png", "folder.png" };
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    // Both paths are built from elsewhere, and members are initialised in order of declaration, so
    // they must stay below it.
    const QString missing = elsewhere.filePath("planted.png");
    const QString live = elsewhere.filePath("live.png");
};

} // namespace

TEST_F(ExclusiveFileTest, WritesAFreeNameWithTheUsualModeAndNothingElse)
{
    const QString path = dir.filePath("new.png");
    EXPECT_EQ(ExclusiveFile::write("bytes", path), ExclusiveFile::Outcome::written);
    EXPECT_EQ(contents(path), QByteArray("bytes"));
    // The mask can be read only by setting it, so it is set to 0 and put straight back. With a
    // mask of 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat written {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(entries(dir.path()), (QStringList { "dangling.png", "file.png", "folder.png", "live.png", "new.png" }));

    // A missing parent folder counts as a failure, not as a taken name.
    EXPECT_EQ(ExclusiveFile::write("bytes", dir.filePath("missing/new.png")), ExclusiveFile::Outcome::failed);
    expectEverythingAsItWas();
}

TEST_F(ExclusiveFileTest, EveryKindOfEntryKeepsItsName)
{
    for (const char *name : taken) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ExclusiveFile::isNameTaken(dir.filePath(QLatin1String(name))));
        EXPECT_EQ(ExclusiveFile::write("new", dir.filePath(QLatin1String(name))), ExclusiveFile::Outcome::nameTaken);
    }
    EXPECT_FALSE(ExclusiveFile::isNameTaken(dir.filePath("free.png")));
    expectEverythingAsItWas();
    EXPECT_EQ(entries(dir.path()), (QStringList { "dangling.png", "file.png", "folder.png", "live.png" }));
}

TEST_F(ExclusiveFileTest, MovesWithinAndAcrossFileSystemsWithoutReplacing)
{
    struct stat here {
    };
    struct stat shared {
    };
    // A rename cannot cross file systems, so the second source is used only if /dev/shm is a
    // folder on another device than dir.
    const bool otherFileSystem = ::stat(QFile::encodeName(dir.path()).constData(), &here) == 0
        && ::stat("/dev/shm", &shared) == 0 && S_ISDIR(shared.st_mode) && here.st_dev != shared.st_dev;
    QTemporaryDir across(QStringLiteral("/dev/shm/glimmet-test-XXXXXX"));
    QStringList sources { elsewhere.filePath("source.png") };
    if (otherFileSystem && across.isValid())
        sources << across.filePath("source.png");
    for (const QString &source : sources) {
        SCOPED_TRACE(source.toStdString());
        writePlain(source, "moved");
        for (const char *name : taken)
            EXPECT_EQ(ExclusiveFile::move(source, dir.filePath(QLatin1String(name))), ExclusiveFile::Outcome::nameTaken)
                << name;
        // A refused move leaves the source in place, and the same source is then moved to a free
        // name.
        EXPECT_EQ(contents(source), QByteArray("moved"));
        // Each source gets a target of its own; with a shared one the second move would find the
        // name taken by the first.
        const QString target
            = dir.filePath(QFileInfo(source).dir() == QDir(across.path()) ? "across.png" : "within.png");
        EXPECT_EQ(ExclusiveFile::move(source, target), ExclusiveFile::Outcome::written);
        EXPECT_EQ(contents(target), QByteArray("moved"));
        EXPECT_FALSE(QFileInfo::exists(source));
    }
    expectEverythingAsItWas();
    // Reached after the moves within one file system have been checked, so a skip here speaks only
    // of the crossing.
    if (sources.size() < 2)
        GTEST_SKIP() << "no second file system at /dev/shm to move across";
}
