/*
 * Checks the folder a file chooser starts in: a default, then the last remembered folder of that
 * kind, and the default again once that folder is deleted.
 */
#include "platform/UserDefaults.h"
#include "ui/ChooserFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ChooserFolders, StartInPicturesOrHomeThenWhereTheLastFileCameFromWhileItExists)
{
    // The remembered folders live in the standard user defaults and outlast a test, so stale
    // entries are cleared before the first startFolder call.
    for (const QString &kind : { ChooserFolders::images, ChooserFolders::exports })
        UserDefaults::standard().remove(QStringLiteral("GMLastChooserFolder.") + kind);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A machine without a Pictures folder falls back to home.
    const QString fresh = QDir(pictures).exists() ? pictures : QDir::homePath();
    EXPECT_EQ(ChooserFolders::startFolder(ChooserFolders::images), fresh);
    EXPECT_NE(ChooserFolders::startFolder(ChooserFolders::images), QDir::currentPath());

    auto shots = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(shots->isValid());
    // Given a file's path, remember keeps the folder around it; Home.png is never created, so the
    // path alone decides.
    ChooserFolders::remember(ChooserFolders::images, shots->filePath(QStringLiteral("Home.png")));
    EXPECT_EQ(ChooserFolders::startFolder(ChooserFolders::images), QDir(shots->path()).absolutePath());
    // Each kind keeps its own folder; a chosen folder is remembered as itself.
    EXPECT_EQ(ChooserFolders::startFolder(ChooserFolders::exports), fresh);
    ChooserFolders::remember(ChooserFolders::exports, shots->path());
    EXPECT_EQ(ChooserFolders::startFolder(ChooserFolders::exports), QDir(shots->path()).absolutePath());
    // A folder that has gone gives way to the default.
    shots.reset();
    EXPECT_EQ(ChooserFolders::startFolder(ChooserFolders::images), fresh);
    EXPECT_TRUE(ChooserFolders::imageFilter.contains(QStringLiteral("*.heic")));
}
