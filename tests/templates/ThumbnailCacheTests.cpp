/*
 * The tests drive a ThumbnailCache over a temporary folder and check that its memory and its PNG
 * files agree. A store writes under a key built from template id and fingerprint, clears the
 * template's outdated files and posts a notification, which the fixture collects in announced.
 * Purging memory between a store and a lookup forces the cache to read the file back.
 */
#include "templates/ThumbnailCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sixteen lower-case hex digits, the shape by which the cache recognises its own versioned file
// names.
const QString fingerprint = QStringLiteral("0123456789abcdef");

QImage thumbnailCacheFilled(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Member order matters: the folder path needs root, the cache needs the folder path, and announced
// must exist before the observer that appends to it.
class ThumbnailCacheTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString folder = root.filePath("TemplateCache");
    ThumbnailCache cache { folder };
    QStringList announced;
    Cancellable watch = ThumbnailCacheDidGenerateThumbnail::observe(
        [this](const ThumbnailCacheDidGenerateThumbnail &note) { announced << note.templateID; });

    QStringList files() const
    {
        auto names = QDir(folder).entryList(QDir::Files);
        names.sort();
        return names;
    }
    // Writes a single byte, not an image; it serves tests where just the file's name counts.
    void touch(const QString &name) const
    {
        QDir().mkpath(folder);
        QFile file(folder + "/" + name);
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
};

} // namespace

TEST(ThumbnailCacheKeys, AreTheIDOrTheIDAndTheVariant)
{
    EXPECT_EQ(ThumbnailCache::cacheKey("T", std::nullopt), "T");
    EXPECT_EQ(ThumbnailCache::cacheKey("T", QString()), "T");
    EXPECT_EQ(ThumbnailCache::cacheKey("T", fingerprint), "T-" + fingerprint);
}

TEST_F(ThumbnailCacheTest, AStoreKeepsItsKeyAndRemovesTheTemplatesOtherVersions)
{
    const QString other = QStringLiteral("fedcba9876543210");
    // Three of these belong to "T" and must go: the bare name and the other fingerprint in lower
    // and upper case. The rest differ by another id, by 15 or 17 digits, or by a "g" that is no
    // hex digit, and must stay.
    for (const QString &name :
        QStringList { "T.png", "T-" + other + ".png", "T-" + other.toUpper() + ".png", "T2-" + other + ".png",
            "T-" + other.left(15) + ".png", "T-" + other + "0.png", "T-0123456789abcdeg.png", "U.png" })
        touch(name);
    cache.store(thumbnailCacheFilled(10, 20, qRgb(255, 0, 0)), "T", fingerprint);
    EXPECT_EQ(files(),
        (QStringList { "T-" + fingerprint + ".png", "T-0123456789abcdeg.png", "T-" + other.left(15) + ".png",
            "T-" + other + "0.png", "T2-" + other + ".png", "U.png" }));
    // One store gives one announcement, however many outdated files it removed.
    EXPECT_EQ(announced, QStringList { "T" });
    const auto found = cache.thumbnail("T", fingerprint);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), QSize(10, 20));

    // Storing again replaces the image and announces again.
    cache.store(thumbnailCacheFilled(5, 5, qRgb(0, 0, 255)), "T", fingerprint);
    EXPECT_EQ(cache.thumbnail("T", fingerprint)->size(), QSize(5, 5));
    EXPECT_EQ(announced, (QStringList { "T", "T" }));
}

TEST_F(ThumbnailCacheTest, FilesSurviveAMemoryPurgeAndAreReadBack)
{
    cache.store(thumbnailCacheFilled(30, 40, qRgba(0, 255, 0, 128)), "T", fingerprint);
    cache.purgeMemory();
    EXPECT_TRUE(cache.hasThumbnail("T", fingerprint));
    const auto read = cache.thumbnail("T", fingerprint);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), QSize(30, 40));
    // The half-transparent alpha has to survive the trip through the file, so the image may not be
    // flattened when written.
    EXPECT_EQ(qAlpha(read->pixel(3, 3)), 128);
    // Another cache over the same folder finds it too.
    ThumbnailCache later(folder);
    EXPECT_TRUE(later.thumbnail("T", fingerprint));
    // Same template, different fingerprint: an outdated image is not offered as a substitute.
    EXPECT_FALSE(later.thumbnail("T", QStringLiteral("ffffffffffffffff")));
}

TEST_F(ThumbnailCacheTest, ABrokenFileIsRemovedAtTheNextLookup)
{
    cache.store(thumbnailCacheFilled(30, 40, qRgb(1, 2, 3)), "T", fingerprint);
    cache.purgeMemory();
    const QString path = folder + "/T-" + fingerprint + ".png";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Cutting the file to a third leaves something that exists but cannot be decoded. Memory was
    // purged before, since a copy held there would hide the damage.
    file.resize(file.size() / 3);
    file.close();
    EXPECT_TRUE(cache.hasThumbnail("T", fingerprint)); // existence never decodes
    EXPECT_FALSE(cache.thumbnail("T", fingerprint));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(cache.hasThumbnail("T", fingerprint));
}

TEST_F(ThumbnailCacheTest, RemoveAllEmptiesMemoryAndFolder)
{
    cache.store(thumbnailCacheFilled(3, 3, qRgb(1, 2, 3)), "T", fingerprint);
    // A file the cache did not write itself is cleared as well, while the folder remains.
    touch("stray.png");
    cache.removeAll();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(cache.hasThumbnail("T", fingerprint));
    EXPECT_FALSE(cache.thumbnail("T", fingerprint));
}

TEST_F(ThumbnailCacheTest, KeysThatAreNoFileNamesStayInMemory)
{
    // Used as a path, this key would land in root/escape.png, outside the cache folder. The image
    // is therefore kept in memory without any file.
    cache.store(thumbnailCacheFilled(3, 3, qRgb(1, 2, 3)), "../escape", std::nullopt);
    EXPECT_TRUE(cache.thumbnail("../escape", std::nullopt));
    EXPECT_FALSE(QFileInfo::exists(root.filePath("escape.png")));
    EXPECT_TRUE(files().isEmpty());
}
