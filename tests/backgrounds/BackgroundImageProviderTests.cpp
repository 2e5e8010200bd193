/*
 * Fills temporary folders with generated images and checks which files the provider lists, in
 * which order, under which names and with what thumbnails. The static functions are called
 * directly, while load() goes through a ManualScheduler, so the test decides when pending work
 * runs. Each test has its own QTemporaryDir, which is deleted with its contents when the test
 * ends.
 */
#include "backgrounds/BackgroundImageProvider.h"
#include "platform/ManualScheduler.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The format is fixed to PNG whatever the file name says, so the .jpg and .gif files hold PNG data
// too. A failed ASSERT leaves only this helper, and the calling test runs on.
void writeImage(const QString &path, QSize size = { 40, 20 })
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

// Joining id and display name lets one list comparison cover filtering, order and naming.
QStringList names(const std::vector<BackgroundImageProvider::BackgroundImage> &images)
{
    QStringList out;
    for (const auto &image : images)
        out << image.id + "=" + image.displayName;
    return out;
}

} // namespace

TEST(BackgroundImageProvider, ListsQualifyingFilesPanoramasFirstByNumber)
{
    QTemporaryDir root;
    const QString folder = root.filePath("Nested");
    // Upper and lower case do not matter in the prefix or the extension, and "007" counts as 7.
    // Left out are names whose number is missing or not all digits, the .gif, and the unrelated
    // "other.png".
    for (const char *name : { "preset-bg-10.png", "preset-bg-9.png", "preset-bg-007.PNG", "Preset-BG-3.jpg",
             "background-pano-12.png", "background-pano-2.png", "preset-bg-x.png", "preset-bg-.png", "preset-bg-3a.png",
             "preset-bg-3.gif", "other.png" })
        writeImage(folder + "/" + name);
    writeImage(root.filePath("Nested/.hidden/preset-bg-1.png"));
    writeImage(folder + "/background-pano-1.png", { 3000, 1000 });
    {
        // The name qualifies but the content cannot be decoded: the file must still be listed,
        // just without a thumbnail or size.
        QFile corrupt(folder + "/preset-bg-20.png");
        ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
        corrupt.write("not an image");
    }

    auto scheduler = std::make_shared<ManualScheduler>();
    auto provider = std::make_shared<BackgroundImageProvider>(root.path(), scheduler);
    EXPECT_FALSE(provider->isLoading());
    auto done = provider->load();
    EXPECT_TRUE(provider->isLoading());
    EXPECT_TRUE(provider->images().empty());
    // Looping until the future finishes keeps the test independent of how many rounds of work a
    // load takes.
    while (!done.isFinished())
        scheduler->runPending();
    EXPECT_FALSE(provider->isLoading());

    // Sorting is by number and not by text, which would put 12 before 2 and 10 before 9.
    EXPECT_EQ(names(provider->images()),
        (QStringList { "background-pano-1.png=Panorama 1", "background-pano-2.png=Panorama 2",
            "background-pano-12.png=Panorama 12", "Preset-BG-3.jpg=Background 3", "preset-bg-007.PNG=Background 7",
            "preset-bg-9.png=Background 9", "preset-bg-10.png=Background 10", "preset-bg-20.png=Background 20" }));
    EXPECT_EQ(provider->panoramaImages().size(), 3u);
    EXPECT_EQ(provider->presetImages().size(), 5u);
    const auto &pano = provider->images().front();
    EXPECT_EQ(pano.name, "background-pano-1");
    EXPECT_EQ(pano.pixelWidth, 3000);
    ASSERT_TRUE(pano.thumbnail);
    // The width is capped at 1024 and the height follows: 1000 * 1024 / 3000 = 341.3, so 341.
    EXPECT_EQ(pano.thumbnail->size(), QSize(1024, 341));
    const auto &corrupt = provider->images().back();
    EXPECT_FALSE(corrupt.thumbnail || corrupt.pixelWidth || corrupt.pixelHeight);
    // Index 3 is the first entry after the three panoramas. Its name loses the extension but keeps
    // its capitals.
    EXPECT_EQ(provider->images()[3].name, "Preset-BG-3");

    EXPECT_EQ(BackgroundImageProvider::panoramaPaths(root.path()),
        (QStringList { folder + "/background-pano-1.png", folder + "/background-pano-2.png",
            folder + "/background-pano-12.png" }));
}

TEST(BackgroundImageProvider, TheFirstCandidateFolderWithImagesEndsTheSearch)
{
    QTemporaryDir root;
    writeImage(root.filePath("Background Images/preset-bg-1.png"));
    writeImage(root.filePath("Elsewhere/preset-bg-2.png"));
    // The image in Elsewhere is left out: results from several folders are not merged.
    EXPECT_EQ(BackgroundImageProvider::discover(root.path()),
        QStringList { root.filePath("Background Images/preset-bg-1.png") });
    writeImage(root.filePath("Assets/Background Images/preset-bg-5.png"));
    // The folder under Assets wins although it was filled last, so the order of candidates
    // decides. The second call also sees the new file, so the search reads the disk again.
    EXPECT_EQ(BackgroundImageProvider::discover(root.path()),
        QStringList { root.filePath("Assets/Background Images/preset-bg-5.png") });
}

TEST(BackgroundImageProvider, ThumbnailsOfPresetsStayWithin192Pixels)
{
    QTemporaryDir root;
    writeImage(root.filePath("preset-bg-1.png"), { 600, 300 });
    // The kind sets the limit: 600 x 300 shrinks by 192 / 600 = 0.32 to 192 x 96, while the
    // reported pixel size stays that of the source file.
    const auto result = BackgroundImageProvider::generateThumbnail(
        root.filePath("preset-bg-1.png"), BackgroundImageProvider::Kind::legacyPreset);
    ASSERT_TRUE(result.thumbnail);
    EXPECT_EQ(result.thumbnail->size(), QSize(192, 96));
    EXPECT_EQ(result.pixelWidth, 600);
    EXPECT_EQ(result.pixelHeight, 300);
}
