/*
 * Checks how a pixel size is read from an image file, and how that size leads to a device and a
 * size preset. The fixture writes real pictures into a temporary directory, and the tests hand
 * their URLs, or plain sizes, to imagePixelSize and DevicesForScreenshots. Whether the foldable is
 * available is an override shared by the whole process, so it is cleared after each test.
 */
#include "ImageFixtures.h"
#include "model/catalogs/DevicesForScreenshots.h"
#include "model/catalogs/ImagePixelSize.h"
#include "model/devices/VXDuoConfiguration.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class DevicesForScreenshotsTest : public ::testing::Test
{
protected:
    // Runs even after a failed assertion, so a forced true or false cannot leak into the next
    // test.
    void TearDown() override { VXDuoConfiguration::overrideAvailabilityForTesting(std::nullopt); }

    // The pixels are left unset because the tests look at the size alone. EXPECT is used since
    // ASSERT cannot stand in a function that returns a value.
    QUrl png(const char *name, int width, int height)
    {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(ImageFixtures::write(QImage(width, height, QImage::Format_RGB32), path, "png"));
        return QUrl::fromLocalFile(path);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DevicesForScreenshotsTest, PixelSizeIsReadFromTheHeaderOfEachFormat)
{
    const QString jpeg = m_dir.filePath("photo.jpg");
    ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(30, 20), jpeg, "jpeg"));
    const QString gif = m_dir.filePath("anim.gif");
    ASSERT_TRUE(ImageFixtures::writeGif(gif, 7, 9));
    // Shows that the hand-made GIF is readable, so its empty result further down cannot come from
    // a broken file.
    EXPECT_EQ(QImage(gif).size(), QSize(7, 9));
    // A stored orientation does not change the stored size.
    const QString turned = m_dir.filePath("turned.jpg");
    ASSERT_TRUE(ImageFixtures::writeJpegWithOrientation(ImageFixtures::markedImage(30, 10), turned, 6));
    QImageReader viewer(turned);
    viewer.setAutoTransform(true);
    // Orientation 6 is a quarter turn: a viewer that applies it shows the stored 30 by 10 picture
    // as 10 by 30. This proves the tag took effect before the stored size is checked.
    ASSERT_EQ(viewer.read().size(), QSize(10, 30));
    const QString junk = m_dir.filePath("junk.png");
    ASSERT_TRUE(ImageFixtures::writeBytes(junk, "not an image at all"));

    EXPECT_EQ(imagePixelSize(png("a.png", 12, 34)), (ImagePixelSize { 12, 34 }));
    EXPECT_EQ(imagePixelSize(QUrl::fromLocalFile(jpeg)), (ImagePixelSize { 30, 20 }));
    // Qt reads a GIF, but an import does not: its size is never asked of Qt's decoders.
    EXPECT_EQ(imagePixelSize(QUrl::fromLocalFile(gif)), std::nullopt);
    EXPECT_EQ(imagePixelSize(QUrl::fromLocalFile(turned)), (ImagePixelSize { 30, 10 }));
    EXPECT_EQ(imagePixelSize(QUrl::fromLocalFile(junk)), std::nullopt);
    EXPECT_EQ(imagePixelSize(QUrl::fromLocalFile(m_dir.filePath("missing.png"))), std::nullopt);
    EXPECT_EQ(imagePixelSize(QUrl::fromLocalFile(m_dir.path())), std::nullopt);
    EXPECT_EQ(imagePixelSize(QUrl("https://example.com/a.png")), std::nullopt);

    const QString heic = m_dir.filePath("shot.heic");
    // Skipping ends the test here, so the HEIC checks come last and the ones above still run
    // without an encoder.
    if (!ImageFixtures::writeHeic(heic, 64, 48))
        GTEST_SKIP() << "no HEVC encoder";
    EXPECT_EQ(imagePixelSize(QUrl::fromLocalFile(heic)), (ImagePixelSize { 64, 48 }));
    // HEIF is told by its content, not its name.
    const QString renamed = m_dir.filePath("shot-copy.png");
    ASSERT_TRUE(QFile::copy(heic, renamed));
    EXPECT_EQ(imagePixelSize(QUrl::fromLocalFile(renamed)), (ImagePixelSize { 64, 48 }));
}

TEST_F(DevicesForScreenshotsTest, ClosestAssetByScreenAspect)
{
    // 2868 / 1320 is about 2.17. The second argument acts as a tolerance: a square finds nothing
    // within 0.08, and even with 100 the answer must not be Generic.
    EXPECT_EQ(DevicesForScreenshots::closestAsset(2868.0f / 1320.0f, 0.08f), QStringLiteral("iPhone15ProMax"));
    EXPECT_EQ(DevicesForScreenshots::closestAsset(1.0f, 0.08f), std::nullopt);
    EXPECT_NE(DevicesForScreenshots::closestAsset(1.0f, 100.0f), QStringLiteral("Generic"));
}

TEST_F(DevicesForScreenshotsTest, BestDeviceMatchForScreenshotFiles)
{
    const auto landscape = DevicesForScreenshots::bestDeviceMatch(png("land.png", 2868, 1320));
    ASSERT_TRUE(landscape);
    EXPECT_EQ(landscape->assetName, "iPhone15ProMax");
    EXPECT_FLOAT_EQ(landscape->aspectRatio, float(2868.0 / 1320.0));
    EXPECT_EQ(landscape->pixelSize, (ImagePixelSize { 2868, 1320 }));

    // A readable picture with no close device still gets a match, the Generic one; the unreadable
    // file below gets none.
    const auto square = DevicesForScreenshots::bestDeviceMatch(png("square.png", 500, 500));
    ASSERT_TRUE(square);
    EXPECT_EQ(square->assetName, "Generic");
    EXPECT_EQ(square->aspectRatio, 1.0f);

    const QString junk = m_dir.filePath("junk.png");
    ASSERT_TRUE(ImageFixtures::writeBytes(junk, "garbage"));
    EXPECT_EQ(DevicesForScreenshots::bestDeviceMatch(QUrl::fromLocalFile(junk)), std::nullopt);
    EXPECT_EQ(DevicesForScreenshots::imageAspectRatio(QUrl::fromLocalFile(junk)), std::nullopt);

    // The foldable's exact sizes pick it, but only while its runtime is there.
    const QUrl cover = png("cover.png", 2034, 1398);
    VXDuoConfiguration::overrideAvailabilityForTesting(true);
    EXPECT_EQ(DevicesForScreenshots::bestDeviceMatch(cover)->assetName, "iPhoneDuo");
    VXDuoConfiguration::overrideAvailabilityForTesting(false);
    EXPECT_NE(DevicesForScreenshots::bestDeviceMatch(cover)->assetName, "iPhoneDuo");
}

TEST_F(DevicesForScreenshotsTest, SizePresetsForDevices)
{
    // The order of the sides counts: 2034 by 1398 is the closed landscape preset, while 1398 by
    // 2034 in the table below is the plain closed one.
    EXPECT_EQ(DevicesForScreenshots::duoSizePresetID({ 2007, 2853 }), QStringLiteral("app_store_iphone_duo"));
    EXPECT_EQ(DevicesForScreenshots::duoSizePresetID({ 2034, 1398 }),
        QStringLiteral("app_store_iphone_duo_closed_landscape"));
    EXPECT_EQ(DevicesForScreenshots::duoSizePresetID({ 1320, 2868 }), std::nullopt);

    // A named device settles the preset whatever the ratio: an iPad at 2.2 stays an iPad. For
    // Generic the ratio decides, with 1.2 giving iPad, 1.5 Mac and 2.0 iPhone. For iPhoneDuo the
    // pixels decide, and a missing or unmatched size such as 100 by 200 falls back to
    // app_store_iphone_duo.
    const struct {
        const char *asset;
        std::optional<ImagePixelSize> pixels;
        float ratio;
        const char *expected;
    } cases[] = {
        { "Pixel10Pro", std::nullopt, 1.0f, "app_store_iphone" },
        { "someAndroidPhone", std::nullopt, 1.0f, "app_store_iphone" },
        { "iPhone17ProMax", std::nullopt, 1.0f, "app_store_iphone" },
        { "iPadPro11-2024", std::nullopt, 2.2f, "app_store_ipad" },
        { "MacbookPro16", std::nullopt, 2.2f, "app_store_mac" },
        { "AppleWatchUltra", std::nullopt, 2.2f, "app_store_apple_watch" },
        { "Generic", std::nullopt, 1.5f, "app_store_mac" },
        { "Generic", std::nullopt, 2.0f, "app_store_iphone" },
        { "Generic", std::nullopt, 1.2f, "app_store_ipad" },
        { "iPhoneDuo", std::nullopt, 1.0f, "app_store_iphone_duo" },
        { "iPhoneDuo", ImagePixelSize { 1398, 2034 }, 1.0f, "app_store_iphone_duo_closed" },
        { "iPhoneDuo", ImagePixelSize { 100, 200 }, 1.0f, "app_store_iphone_duo" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DevicesForScreenshots::defaultSizePresetID(QString::fromUtf8(c.asset), c.pixels, c.ratio),
            QString::fromUtf8(c.expected))
            << c.asset << " " << c.ratio;
    }
}
