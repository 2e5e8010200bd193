#include "canvas/input/CanvasMarquee.h"
#include "canvas/input/CanvasTextMeasurement.h"
#include "canvas/input/ImageRatioCache.h"
#include "model/core/ImageRef.h"
#include "model/core/VXTextBlock.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(CanvasMarqueeTest, OnlyADragBeyondTwoPointsDrawsAndEveryDirectionGivesOneRectangle)
{
    EXPECT_FALSE(CanvasMarquee::hasLeftClickDistance({ 10, 10 }, { 11, 11 }));
    EXPECT_TRUE(CanvasMarquee::hasLeftClickDistance({ 10, 10 }, { 11.5, 11.5 }));
    EXPECT_FALSE(CanvasMarquee::rect(QPointF(0, 0), QPointF(50, 50), false));
    EXPECT_FALSE(CanvasMarquee::rect(std::nullopt, QPointF(50, 50), true));
    const QRectF expected(10, 20, 40, 30);
    EXPECT_EQ(CanvasMarquee::rect(QPointF(10, 20), QPointF(50, 50), true), expected);
    EXPECT_EQ(CanvasMarquee::rect(QPointF(50, 50), QPointF(10, 20), true), expected);
    EXPECT_EQ(CanvasMarquee::rect(QPointF(10, 50), QPointF(50, 20), true), expected);
    EXPECT_EQ(CanvasMarquee::rect(QPointF(10, 20), QPointF(50, 20), true), QRectF(10, 20, 40, 0));
}

TEST(ImageRatioCacheTest, KeysNameTheSourceAndAFileKeyFollowsItsContent)
{
    EXPECT_EQ(ImageRatioCache::cacheKey(ImageRef::document("a.png")), "doc:a.png");
    EXPECT_EQ(ImageRatioCache::cacheKey(ImageRef::bundle("b")), "bundle:b");
    EXPECT_EQ(ImageRatioCache::cacheKey(ImageRef::fromUrl(QUrl::fromLocalFile("/x/c.png"))), "url:/x/c.png");
    EXPECT_EQ(ImageRatioCache::aspectCacheKey(ImageRef::document("a.png")), "document|a.png");
    EXPECT_EQ(ImageRatioCache::aspectCacheKey(ImageRef::bundle("b")), "bundle|b");
    EXPECT_EQ(ImageRatioCache::aspectCacheKey(ImageRef::fromUrl(QUrl::fromLocalFile("/no/such.png"))),
        "url|/no/such.png|0.0|0");

    QTemporaryDir dir;
    const QString path = dir.filePath("wide.png");
    ASSERT_TRUE(QImage(200, 50, QImage::Format_ARGB32).save(path));
    const ImageRef ref = ImageRef::fromUrl(QUrl::fromLocalFile(path));
    const QString key = ImageRatioCache::aspectCacheKey(ref);
    EXPECT_TRUE(key.endsWith(QStringLiteral("|") + QString::number(QFileInfo(path).size()))) << key.toStdString();
    EXPECT_DOUBLE_EQ(ImageRatioCache::cachedImageAspectRatio(ref), 0.25);

    // Rewritten on disk: a new key, read again.
    ASSERT_TRUE(QImage(100, 300, QImage::Format_RGB32).save(path, "PNG", 0));
    {
        QFile rewritten(path);
        ASSERT_TRUE(rewritten.open(QIODevice::ReadWrite));
        rewritten.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    }
    EXPECT_NE(ImageRatioCache::aspectCacheKey(ref), key);
    EXPECT_DOUBLE_EQ(ImageRatioCache::cachedImageAspectRatio(ref), 3.0);

    // Unreadable: 1.0, and it stays 1.0 under that key.
    const QString broken = dir.filePath("broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture");
    file.close();
    const ImageRef brokenRef = ImageRef::fromUrl(QUrl::fromLocalFile(broken));
    EXPECT_FALSE(ImageRatioCache::loadAspectRatio(brokenRef));
    EXPECT_DOUBLE_EQ(ImageRatioCache::cachedImageAspectRatio(brokenRef), 1.0);
    const auto count = ImageRatioCache::cachedCount();
    EXPECT_DOUBLE_EQ(ImageRatioCache::cachedImageAspectRatio(brokenRef), 1.0);
    EXPECT_EQ(ImageRatioCache::cachedCount(), count);

    // Document names never leave the imported-images folder.
    EXPECT_FALSE(ImageRatioCache::loadAspectRatio(ImageRef::document("../" + path)));
}

TEST(CanvasTextMeasurementTest, TheSystemFamilyStandsInForSystemDefault)
{
    VXTextBlock block;
    block.fontFamily = QStringLiteral("System Default");
    block.weight = FontWeight::bold;
    block.isItalic = true;
    const QFont font = CanvasTextMeasurement::measurementFont(block, 31);
    EXPECT_NE(CanvasTextMeasurement::resolvedFontName(block), "System Default");
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 31);
    EXPECT_TRUE(font.italic());
    EXPECT_GE(font.weight(), QFont::DemiBold);
}

} // namespace
