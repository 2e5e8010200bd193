/*
 * Checks small input helpers: the selection rectangle, image aspect ratios and their keys, the
 * font for text measurement, the inline editor's frame and the hover cursor. The rectangle, font
 * and frame tests pass values in and compare the result. The ratio test writes real files to a
 * temporary folder and relies on a cache that lasts between calls. The cursor test feeds one
 * object a sequence of probes, where an answer can depend on what was shown before.
 */
#include "canvas/input/CanvasHoverCursor.h"
#include "canvas/input/CanvasMarquee.h"
#include "canvas/input/CanvasTextMeasurement.h"
#include "canvas/input/ImageRatioCache.h"
#include "canvas/input/InlineTextEditorLayout.h"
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
    // The distance runs along the diagonal: (1, 1) is 1.41 and does not count, while (1.5, 1.5) is
    // 2.12 and does, though neither axis moved by 2.
    EXPECT_FALSE(CanvasMarquee::hasLeftClickDistance({ 10, 10 }, { 11, 11 }));
    EXPECT_TRUE(CanvasMarquee::hasLeftClickDistance({ 10, 10 }, { 11.5, 11.5 }));
    EXPECT_FALSE(CanvasMarquee::rect(QPointF(0, 0), QPointF(50, 50), false));
    EXPECT_FALSE(CanvasMarquee::rect(std::nullopt, QPointF(50, 50), true));
    const QRectF expected(10, 20, 40, 30);
    EXPECT_EQ(CanvasMarquee::rect(QPointF(10, 20), QPointF(50, 50), true), expected);
    EXPECT_EQ(CanvasMarquee::rect(QPointF(50, 50), QPointF(10, 20), true), expected);
    EXPECT_EQ(CanvasMarquee::rect(QPointF(10, 50), QPointF(50, 20), true), expected);
    // A level drag still gives a rectangle, with height 0, rather than none.
    EXPECT_EQ(CanvasMarquee::rect(QPointF(10, 20), QPointF(50, 20), true), QRectF(10, 20, 40, 0));
}

TEST(ImageRatioCacheTest, KeysNameTheSourceAndAFileKeyFollowsItsContent)
{
    EXPECT_EQ(ImageRatioCache::cacheKey(ImageRef::document("a.png")), "doc:a.png");
    EXPECT_EQ(ImageRatioCache::cacheKey(ImageRef::bundle("b")), "bundle:b");
    EXPECT_EQ(ImageRatioCache::cacheKey(ImageRef::fromUrl(QUrl::fromLocalFile("/x/c.png"))), "url:/x/c.png");
    EXPECT_EQ(ImageRatioCache::aspectCacheKey(ImageRef::document("a.png")), "document|a.png");
    EXPECT_EQ(ImageRatioCache::aspectCacheKey(ImageRef::bundle("b")), "bundle|b");
    // A missing file still gets a key, with zeros in the places that follow the path.
    EXPECT_EQ(ImageRatioCache::aspectCacheKey(ImageRef::fromUrl(QUrl::fromLocalFile("/no/such.png"))),
        "url|/no/such.png|0.0|0");

    QTemporaryDir dir;
    const QString path = dir.filePath("wide.png");
    ASSERT_TRUE(QImage(200, 50, QImage::Format_ARGB32).save(path));
    const ImageRef ref = ImageRef::fromUrl(QUrl::fromLocalFile(path));
    const QString key = ImageRatioCache::aspectCacheKey(ref);
    EXPECT_TRUE(key.endsWith(QStringLiteral("|") + QString::number(QFileInfo(path).size()))) << key.toStdString();
    // The ratio is height over width: 50 / 200 = 0.25, and after the rewrite 300 / 100 = 3.
    EXPECT_DOUBLE_EQ(ImageRatioCache::cachedImageAspectRatio(ref), 0.25);

    // Rewritten on disk: a new key, read again.
    ASSERT_TRUE(QImage(100, 300, QImage::Format_RGB32).save(path, "PNG", 0));
    {
        // Moving the modification time a minute ahead keeps the two versions apart even if both
        // writes fall within one tick of the file clock.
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
    // The loader reports failure as an empty result. The cached lookup turns that into 1.0 and
    // stores it, so the second lookup leaves the count unchanged.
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
    // The family that stands in differs by platform, so the test asks just that the placeholder
    // name was replaced.
    EXPECT_NE(CanvasTextMeasurement::resolvedFontName(block), "System Default");
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 31);
    EXPECT_TRUE(font.italic());
    EXPECT_GE(font.weight(), QFont::DemiBold);
}

TEST(InlineTextEditorLayoutTest, TheEditorFrameGrowsAroundTheTextFrame)
{
    struct Case {
        const char *name;
        QRectF text;
        double firstLineOffset;
        double headroom;
        QRectF frame;
    };
    // Plain text gains 4 at the left, right and top and 12 below: 100 + 8 = 108 wide, 20 + 16 = 36
    // high. Empty text would give 8 by 16 and is raised to 40 by 30. Headroom counts twice, 36 + 2
    // * 3 = 42, while the first line's offset moves the frame without resizing it.
    const Case cases[] = {
        { "plain", { 50, 200, 100, 20 }, 0, 0, { 46, 196, 108, 36 } },
        { "empty text keeps the smallest editor", { 50, 200, 0, 0 }, 0, 0, { 30, 196, 40, 30 } },
        { "squeezed lines add headroom above and below", { 50, 200, 100, 20 }, 0, 3, { 46, 193, 108, 42 } },
        { "a top-anchored first line moves the editor", { 50, 200, 100, 20 }, -6, 0, { 46, 190, 108, 36 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF frame = InlineTextEditorLayout::editorFrame(c.text, c.firstLineOffset, c.headroom);
        EXPECT_EQ(frame, c.frame);
        // Widening to the smallest editor spreads to both sides: 40 around x = 50 runs from 30 to
        // 70.
        EXPECT_DOUBLE_EQ(frame.center().x(), c.text.center().x());
    }
}

TEST(CanvasHoverCursorTest, EachCursorIsSetWhereItAppliesAndTheArrowComesBackOnce)
{
    using Probe = CanvasHoverCursor::Probe;
    using Shape = std::optional<Qt::CursorShape>;
    const Probe nothing;
    Probe draw;
    draw.canDrawShape = true;
    // A handle under an armed tool: the tool wins.
    draw.resizeHandle = Qt::SizeFDiagCursor;
    Probe handle;
    handle.resizeHandle = Qt::SizeBDiagCursor;
    Probe title;
    title.hand = Qt::OpenHandCursor;
    Probe rail;
    rail.isOverMarginRail = true;
    Probe railDrag;
    railDrag.isMarginDragRunning = true;

    struct Step {
        const char *name;
        Probe probe;
        // What hover returns: the cursor to set, or nothing when the current one should stay.
        Shape cursor;
    };
    // The rows are one session on a single object, so their order matters. After a handle, the
    // first probe gives the arrow even over the rail, and the rail's own cursor follows on the
    // next event. Going from rail to title or back switches directly, with no arrow between.
    const Step steps[] = {
        { "nothing under the pointer keeps the cursor", nothing, std::nullopt },
        { "the armed tool over an artboard", draw, Qt::CrossCursor },
        { "still over it", draw, Qt::CrossCursor },
        { "leaving it restores the arrow", nothing, Qt::ArrowCursor },
        { "and only once", nothing, std::nullopt },
        { "a resize handle", handle, Qt::SizeBDiagCursor },
        { "leaving the handle ends that event", rail, Qt::ArrowCursor },
        { "the rail shows on the next", rail, Qt::SizeHorCursor },
        { "a reorderable title", title, Qt::OpenHandCursor },
        { "back on the rail", rail, Qt::SizeHorCursor },
        { "a rail drag keeps its cursor off the rail", railDrag, std::nullopt },
        { "off the rail", nothing, Qt::ArrowCursor },
        { "a title again", title, Qt::OpenHandCursor },
        { "leaving its hand gives the arrow", nothing, Qt::ArrowCursor },
    };
    CanvasHoverCursor cursor;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(cursor.hover(step.probe), step.cursor);
    }

    EXPECT_EQ(cursor.hover(draw), Shape(Qt::CrossCursor));
    EXPECT_TRUE(cursor.isShowingDrawCursor());
    // Ending the draw cursor gives the arrow once; a second call finds nothing to restore.
    EXPECT_EQ(cursor.endDrawCursor(), Shape(Qt::ArrowCursor));
    EXPECT_EQ(cursor.endDrawCursor(), std::nullopt);
    EXPECT_EQ(cursor.hover(rail), Shape(Qt::SizeHorCursor));
    // The pointer's leaving also clears the rail state, so the repeated call returns nothing.
    EXPECT_EQ(cursor.pointerLeft(), Shape(Qt::ArrowCursor));
    EXPECT_FALSE(cursor.isHoveringMarginRail());
    EXPECT_EQ(cursor.pointerLeft(), std::nullopt);
}

} // namespace
