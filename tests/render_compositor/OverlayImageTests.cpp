#include "platform/FileLocations.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"
#include "render/board/LiveCompositor.h"
#include "render/overlay/OverlayPicture.h"
#include "render/overlay/OverlayTextureFactory.h"
#include "render/overlay/TextTextureFactory.h"
#include "tests/support/ReferenceImage.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage filled(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QString importedPath(const QString &name)
{
    const QString folder = OverlayTextureFactory::importedImagesFolder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

ImageOverlayDescriptor layer(ImageSourceSignature source, double x, double y, double scale, qint64 index = 0)
{
    ImageOverlayDescriptor d;
    d.id = QUuid::createUuid();
    d.source = std::move(source);
    d.xPct = x;
    d.yPct = y;
    d.scalePct = scale;
    d.index = index;
    return d;
}

QImage render(const std::vector<ImageOverlayDescriptor> &images, QSizeF size = QSizeF(100, 100), double scale = 0.5,
    const std::vector<TextMeshDescriptor> &texts = {})
{
    const auto result = OverlayTextureFactory::renderCompositeOverlay(texts, images, size, scale, QColor(Qt::blue));
    EXPECT_TRUE(result.asSuccess());
    return result.asSuccess() ? result.asSuccess()->image : QImage();
}

// Lines of shadowed text one under another, numbered into `text`; the second at half
// opacity.
std::vector<TextMeshDescriptor> shadowedLines(
    int count, const QString &text, double sizePt, Color color, double firstTop, double step)
{
    std::vector<TextMeshDescriptor> lines;
    for (int i = 0; i < count; ++i) {
        TextMeshDescriptor line;
        line.string = text.arg(i);
        line.fontFamily = QStringLiteral("DejaVu Sans");
        line.sizePt = sizePt;
        line.color = color;
        line.paddingTop = firstTop + step * i;
        line.index = i;
        line.textShadows = { { Color::rgba(0, 0, 0, 0.5), 6, 0, 3 } };
        lines.push_back(line);
    }
    if (count > 1)
        lines[1].groupOpacity = 0.5;
    return lines;
}

} // namespace

TEST(OverlayImageLoader, AbsolutePathsAndImportedNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.png");
    filled(4, 2, Qt::red).save(path);
    const auto direct = OverlayTextureFactory::loadOverlayImage(path);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->size(), QSize(4, 2));

    filled(3, 3, Qt::green).save(importedPath("imported.png"));
    const auto imported = OverlayTextureFactory::loadOverlayImage("imported.png");
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->size(), QSize(3, 3));
    EXPECT_FALSE(OverlayTextureFactory::loadOverlayImage("never-imported.png"));
}

// A file gone from its absolute path is found as the copy kept on import.
TEST(OverlayImageLoader, AGoneAbsolutePathLoadsTheImportedCopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("moved-away.png");
    filled(5, 1, Qt::red).save(path);
    filled(3, 3, Qt::green).save(importedPath("moved-away.png"));
    const auto present = OverlayTextureFactory::loadOverlayImage(path);
    ASSERT_TRUE(present);
    EXPECT_EQ(present->size(), QSize(5, 1)) << "the file itself while it is there";

    QFile::remove(path);
    const auto imported = OverlayTextureFactory::loadOverlayImage(path);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->size(), QSize(3, 3));
    EXPECT_FALSE(OverlayTextureFactory::loadOverlayImage(dir.filePath("never-imported.png")));
}

// Only the imported copy stands in for a missing file, and names that could leave their
// folder are refused.
TEST(OverlayImageLoader, MissingFilesAreNotStoodInFor)
{
    QTemporaryDir dir;
    filled(3, 3, Qt::green).save(importedPath("same-name.png"));

    // Not from the working directory either.
    QTemporaryDir workingDir;
    filled(2, 2, Qt::blue).save(QDir(workingDir.path()).filePath("cwd-only.png"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(workingDir.path());
    const auto relative = OverlayTextureFactory::loadOverlayImage("sub/cwd-only.png");
    const auto plain = OverlayTextureFactory::loadOverlayImage("cwd-only.png");
    QDir::setCurrent(previous);
    EXPECT_FALSE(relative);
    EXPECT_FALSE(plain);

    QDir().mkpath(importedPath("nested"));
    filled(2, 2, Qt::blue).save(importedPath("nested/inner.png"));
    const QString escaping = QStringLiteral("../ImportedImages/same-name.png");
    for (const QString &name :
        { QStringLiteral("nested/inner.png"), escaping, QStringLiteral(".."), QStringLiteral("nested\\inner.png"),
            OverlayTextureFactory::importedImagesFolder() + "/nested/../same-name.png" }) {
        EXPECT_FALSE(OverlayTextureFactory::loadOverlayImage(name)) << name.toStdString();
    }

    // The layer shows the placeholder: a red box at 15 %, 0.6 times as tall as wide.
    const QImage overlay = render({ layer(ImageSourceSignature::url(dir.filePath("nowhere.png")), 50, 50, 40) });
    const QColor centre = overlay.pixelColor(50, 50);
    EXPECT_EQ(centre.red(), 255);
    EXPECT_NEAR(centre.alpha(), 38, 2);
    EXPECT_GT(overlay.pixelColor(50, 38).alpha(), 0);
    EXPECT_EQ(overlay.pixelColor(50, 36).alpha(), 0);
    EXPECT_EQ(overlay.pixelColor(29, 50).alpha(), 0);
}

TEST(OverlayImageCache, KeyedSignaturesAreDecodedOnceUntilEmptied)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cached.png");
    filled(10, 10, Qt::green).save(path);
    const auto signature = ImageSourceSignature::url(path, QFileInfo(path).lastModified(), QFileInfo(path).size());
    const auto unkeyed = ImageSourceSignature::url(path);
    OverlayTextureFactory::shared().clearImageCache();

    EXPECT_EQ(render({ layer(signature, 50, 50, 50) }).pixelColor(50, 50), QColor(Qt::green));
    EXPECT_EQ(OverlayTextureFactory::imageCache().count(), 1);
    // The file changes behind the same signature: the cached picture is still drawn.
    filled(10, 10, Qt::blue).save(path);
    EXPECT_EQ(render({ layer(signature, 50, 50, 50) }).pixelColor(50, 50), QColor(Qt::green));
    // A signature without date and size is decoded every time and never stored.
    EXPECT_EQ(render({ layer(unkeyed, 50, 50, 50) }).pixelColor(50, 50), QColor(Qt::blue));
    EXPECT_EQ(OverlayTextureFactory::imageCache().count(), 1);
    // After emptying, the next composite decodes again.
    OverlayTextureFactory::shared().clearImageCache();
    EXPECT_EQ(render({ layer(signature, 50, 50, 50) }).pixelColor(50, 50), QColor(Qt::blue));
}

TEST(OverlayImageCache, LimitsEvictTheOldest)
{
    OverlayImageCache cache(2, 100);
    cache.setObject("a", filled(1, 1, Qt::red), 10);
    cache.setObject("b", filled(1, 1, Qt::red), 10);
    ASSERT_TRUE(cache.object("a"));
    cache.setObject("c", filled(1, 1, Qt::red), 10);
    EXPECT_TRUE(cache.object("a"));
    EXPECT_FALSE(cache.object("b"));
    cache.setObject("big", filled(1, 1, Qt::red), 95);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.totalCost(), 95);
}

TEST(CompositeOverlay, ImageLayersPlacementOpacityRotationAndOrder)
{
    QTemporaryDir dir;
    const QString wide = dir.filePath("wide.png");
    QImage picture = filled(20, 10, Qt::red);
    QPainter(&picture).fillRect(QRect(10, 0, 10, 10), Qt::blue);
    picture.save(wide);
    const QString greenPath = dir.filePath("green.png");
    filled(10, 10, Qt::green).save(greenPath);
    const auto source = ImageSourceSignature::url(wide);
    const auto green = ImageSourceSignature::url(greenPath);

    // 100 px canvas at scale 0.5: 100 points; a 40 % layer is 40 px wide, 20 tall.
    const QImage plain = render({ layer(source, 50, 50, 40) });
    EXPECT_EQ(plain.pixelColor(35, 50), QColor(Qt::red));
    EXPECT_EQ(plain.pixelColor(65, 50), QColor(Qt::blue));
    EXPECT_EQ(plain.pixelColor(50, 38).alpha(), 0);
    EXPECT_EQ(plain.pixelColor(25, 50).alpha(), 0);

    // 90° turns it clockwise: the right half (blue) goes to the bottom.
    ImageOverlayDescriptor turned = layer(source, 50, 50, 40);
    turned.rotationDeg = 90;
    const QImage rotated = render({ turned });
    EXPECT_EQ(rotated.pixelColor(50, 62), QColor(Qt::blue));
    EXPECT_EQ(rotated.pixelColor(50, 38), QColor(Qt::red));

    struct OpacityCase {
        double opacity;
        int alpha;
    };
    for (const auto [opacity, alpha] : { OpacityCase { 150, 255 }, OpacityCase { 50, 128 }, OpacityCase { -20, 0 } }) {
        ImageOverlayDescriptor faded = layer(source, 50, 50, 40);
        faded.opacity = opacity;
        EXPECT_NEAR(render({ faded }).pixelColor(35, 50).alpha(), alpha, 2) << opacity;
    }

    // Equal indices draw in the given order; a lower index draws first whatever the order.
    EXPECT_EQ(
        render({ layer(source, 50, 50, 40, 1), layer(green, 50, 50, 10, 1) }).pixelColor(50, 50), QColor(Qt::green));
    EXPECT_EQ(
        render({ layer(green, 50, 50, 10, 2), layer(source, 50, 50, 40, 1) }).pixelColor(50, 50), QColor(Qt::green));

    // Scale 0 still draws one point.
    const QImage tiny = render({ layer(green, 50, 50, 0) }, QSizeF(100, 100), 1);
    EXPECT_GT(tiny.pixelColor(50, 50).alpha(), 0);
}

TEST(CompositeOverlay, CanvasSizesAndSelectionOutline)
{
    EXPECT_EQ(render({}, QSizeF(0.4, 0.2)).size(), QSize(1, 1));
    const QImage empty = render({}, QSizeF(30.7, 20.2));
    EXPECT_EQ(empty.size(), QSize(30, 20));
    EXPECT_EQ(empty.pixelColor(10, 10).alpha(), 0);

    // A selected layer whose picture is missing: a square outline as wide as the layer.
    ImageOverlayDescriptor selected = layer(ImageSourceSignature::bundle("nothing-here"), 50, 50, 40);
    selected.isSelected = true;
    const QImage outlined = render({ selected }, QSizeF(200, 200), 1);
    // Drawing space 100 points at 2 px each; square 40 points centred: edges at 30 and 70 points.
    EXPECT_EQ(outlined.pixelColor(100, 60), QColor(Qt::blue));
    EXPECT_EQ(outlined.pixelColor(100, 140), QColor(Qt::blue));
    EXPECT_EQ(outlined.pixelColor(60, 100), QColor(Qt::blue));
}

TEST(CompositeOverlay, TextsLieAboveImagesAndSelectionMarksAboveAll)
{
    QTemporaryDir dir;
    const QString greenPath = dir.filePath("green.png");
    filled(10, 10, Qt::green).save(greenPath);

    TextMeshDescriptor text;
    text.string = QStringLiteral("\u2588");
    text.fontFamily = QStringLiteral("DejaVu Sans");
    text.sizePt = 30;
    text.color = Color::rgba(1, 0, 0);
    text.paddingTop = 40;
    text.paddingLeft = 10;
    text.paddingRight = 10;
    text.index = 0;
    // An image with a higher index still lies beneath every text.
    const auto image = layer(ImageSourceSignature::url(greenPath), 50, 50, 100, 9);
    const QImage both = render({ image }, QSizeF(200, 200), 1, { text });
    const QRect red = [&] {
        QRect box;
        for (int y = 0; y < both.height(); ++y)
            for (int x = 0; x < both.width(); ++x)
                if (both.pixelColor(x, y).red() > 200 && both.pixelColor(x, y).green() < 60)
                    box |= QRect(x, y, 1, 1);
        return box;
    }();
    ASSERT_FALSE(red.isEmpty());
    EXPECT_EQ(both.pixelColor(red.center()), QColor(Qt::red));

    // Half opacity for the whole layer.
    TextMeshDescriptor faded = text;
    faded.groupOpacity = 0.5;
    EXPECT_NEAR(render({}, QSizeF(200, 200), 1, { faded }).pixelColor(red.center()).alpha(), 128, 3);
    faded.groupOpacity = 7;
    EXPECT_EQ(render({}, QSizeF(200, 200), 1, { faded }).pixelColor(red.center()).alpha(), 255);

    // Selected: dashed guides at the insets (10 % of 100 points = 20 px) and a highlight.
    TextMeshDescriptor selected = text;
    selected.isSelected = true;
    const QImage marked = render({}, QSizeF(200, 200), 1, { selected });
    const auto isAccent = [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.alpha() > 200; };
    EXPECT_TRUE(isAccent(marked.pixelColor(20, 12)));
    EXPECT_TRUE(isAccent(marked.pixelColor(180, 12)));
    // Ticks at the top: 6 points either side of the guide.
    EXPECT_TRUE(isAccent(marked.pixelColor(28, 12)));
    // The hint pill sits above the text in the accent colour.
    EXPECT_TRUE(isAccent(marked.pixelColor(100, red.top() - 24)));

    // Insets that cross: no guides.
    TextMeshDescriptor crossed = selected;
    crossed.paddingLeft = 70;
    crossed.paddingRight = 70;
    const QImage none = render({}, QSizeF(200, 200), 1, { crossed });
    EXPECT_FALSE(isAccent(none.pixelColor(140, 12)));
    EXPECT_FALSE(isAccent(none.pixelColor(60, 12)));
}

TEST(CompositeOverlay, AnOverlayDrawnAgainRedrawsOnlyTheChangedTextAndLooksTheSame)
{
    std::vector<TextMeshDescriptor> texts
        = shadowedLines(3, QStringLiteral("Line %1"), 24, Color::rgba(0.2, 0.4, 0.9), 10, 30);
    TextTextureFactory::clearCachedLayers();
    const QImage first = render({}, QSizeF(300, 300), 1, texts);
    EXPECT_EQ(TextTextureFactory::cachedLayerCount(), 3);

    texts[1].string = QStringLiteral("Changed");
    const QImage again = render({}, QSizeF(300, 300), 1, texts);
    // Only the changed text was drawn and kept; the picture is the one drawn from nothing.
    EXPECT_EQ(TextTextureFactory::cachedLayerCount(), 4);
    TextTextureFactory::clearCachedLayers();
    EXPECT_EQ(again, render({}, QSizeF(300, 300), 1, texts));
    EXPECT_NE(again, first);

    // Another size is another drawing.
    (void)render({}, QSizeF(600, 600), 2, texts);
    EXPECT_EQ(TextTextureFactory::cachedLayerCount(), 6);

    // The cache keeps the newest layers within its count.
    for (int i = 0; i < TextTextureFactory::maxCachedLayers + 5; ++i) {
        TextMeshDescriptor text = texts[0];
        text.string = QString::number(i);
        (void)render({}, QSizeF(300, 300), 1, { text });
    }
    EXPECT_EQ(TextTextureFactory::cachedLayerCount(), TextTextureFactory::maxCachedLayers);
    TextTextureFactory::clearCachedLayers();
    EXPECT_EQ(TextTextureFactory::cachedLayerCount(), 0);
}

// A board's overlay of texts alone is the part of the canvas they cover: put back in its
// place it is the whole overlay to the byte, and a board composited under it comes out the
// same, at its size or stretched. Images and selection marks reach anywhere: those overlays
// stay whole.
TEST(CompositeOverlay, ABoardsOverlayOfTextsIsThePartTheyCoverAndCompositesTheSame)
{
    const std::vector<TextMeshDescriptor> texts
        = shadowedLines(2, QStringLiteral("Plan %1"), 20, Color::rgba(0.9, 0.2, 0.1), 20, 15);
    const QSizeF canvas(300, 600);
    const QImage whole = render({}, canvas, 1, texts);
    const auto part = OverlayTextureFactory::renderBoardOverlay(texts, {}, canvas, 1, QColor(Qt::blue));
    ASSERT_TRUE(part.asSuccess());
    const QRect placed = part.asSuccess()->bounds.toRect();
    EXPECT_EQ(part.asSuccess()->image.size(), placed.size());
    EXPECT_TRUE(whole.rect().contains(placed));
    EXPECT_LT(placed.height(), whole.height() / 2) << "the rows of the two texts, not the canvas";
    const OverlayPicture picture(part.asSuccess()->image, placed, whole.size());
    EXPECT_EQ(picture.wholeCanvas(), whole);

    QImage device(300, 600, QImage::Format_ARGB32_Premultiplied);
    device.fill(Qt::transparent);
    QPainter(&device).fillRect(QRect(40, 200, 220, 300), QColor(20, 30, 40));
    const LiveCompositor compositor;
    const auto background = VXArtboardBackgroundStyle::color(Color::rgba(0.9, 0.95, 1));
    for (const QSize size : { QSize(300, 600), QSize(150, 300) }) {
        const QImage texture = device.scaled(size);
        const LiveCompositor::CenterCrop fullFrame;
        const auto fromWhole = compositor.composite(texture, {}, background, {}, whole, {}, fullFrame, false);
        const auto fromPart = compositor.composite(texture, {}, background, {}, picture, {}, fullFrame, false);
        ASSERT_TRUE(fromWhole && fromPart);
        EXPECT_EQ(*fromPart, *fromWhole) << size.width();
    }

    // Texts that cover nothing of the canvas leave one transparent pixel.
    TextMeshDescriptor below = texts[0];
    below.paddingTop = 150;
    const auto nothing = OverlayTextureFactory::renderBoardOverlay({ below }, {}, canvas, 1, QColor(Qt::blue));
    ASSERT_TRUE(nothing.asSuccess());
    EXPECT_EQ(nothing.asSuccess()->image.size(), QSize(1, 1));
    EXPECT_EQ(nothing.asSuccess()->image.pixelColor(0, 0).alpha(), 0);

    TextMeshDescriptor selected = texts[0];
    selected.isSelected = true;
    const struct {
        const char *name;
        std::vector<TextMeshDescriptor> texts;
        std::vector<ImageOverlayDescriptor> images;
    } wholeCases[] = {
        { "a selected text", { selected, texts[1] }, {} },
        { "an image", texts, { layer(ImageSourceSignature::bundle("nothing-here"), 50, 90, 20) } },
    };
    for (const auto &c : wholeCases) {
        const auto drawn = OverlayTextureFactory::renderBoardOverlay(c.texts, c.images, canvas, 1, QColor(Qt::blue));
        ASSERT_TRUE(drawn.asSuccess()) << c.name;
        EXPECT_EQ(drawn.asSuccess()->bounds.toRect(), whole.rect()) << c.name;
        EXPECT_EQ(drawn.asSuccess()->image, render(c.images, canvas, 1, c.texts)) << c.name;
    }
}

// The canvas's reduction made from the part alone is the mean of the canvas pixels under
// each of its pixels: Qt's smooth reduction of the whole canvas within a level, at ratios
// whole and fractional, with the part inside or on the canvas's edge.
TEST(CompositeOverlay, APartReducedIsTheWholeCanvasReduced)
{
    const QSizeF canvas(300, 600);
    const struct {
        const char *name;
        double top;
    } placements[] = { { "inside", 20 }, { "on the bottom edge", 520 } };
    for (const auto &placement : placements) {
        const std::vector<TextMeshDescriptor> texts
            = shadowedLines(2, QStringLiteral("Plan %1 Week"), 24, Color::rgba(0.2, 0.5, 0.9), placement.top, 15);
        const auto drawn = OverlayTextureFactory::renderBoardOverlay(texts, {}, canvas, 1, QColor(Qt::blue));
        ASSERT_TRUE(drawn.asSuccess());
        const OverlayPicture part(drawn.asSuccess()->image, drawn.asSuccess()->bounds.toRect(), QSize(300, 600));
        ASSERT_FALSE(part.coversCanvas()) << placement.name;
        const QImage whole = part.wholeCanvas();
        for (const QSize size : { QSize(150, 300), QSize(75, 150), QSize(113, 226), QSize(299, 598), QSize(7, 13) }) {
            SCOPED_TRACE(testing::Message() << placement.name << ", " << size.width() << "x" << size.height());
            const OverlayPicture reducedPart = part.reduced(size);
            ASSERT_EQ(reducedPart.canvasSize, size);
            EXPECT_LT(reducedPart.placed.height(), size.height() / 2) << "the rows the texts cover";
            const QImage reduced = reducedPart.wholeCanvas();
            const QImage expected = whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            ASSERT_EQ(reduced.size(), size);
            ASSERT_EQ(reduced.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_LE(TestSupport::largestChannelDifference(reduced, expected), 1);
        }
        // The canvas's picture of a board over a flat colour is made from the part.
        const QImage texture = Scene3DPictureBuffers::blank(QSize(300, 600));
        const auto tint = VXArtboardBackgroundStyle::color(Color::rgba(0.9, 0.8, 0.3, 0.7));
        const LiveCompositor::CenterCrop fullFrame;
        const LiveCompositor compositor;
        const auto fromPart = compositor.composite(texture, {}, tint, {}, part, {}, fullFrame, false, 113);
        const auto fromWhole = compositor.composite(texture, {}, tint, {}, whole, {}, fullFrame, false, 113);
        ASSERT_TRUE(fromPart && fromWhole);
        ASSERT_EQ(fromPart->size(), QSize(113, 226));
        EXPECT_LE(TestSupport::largestChannelDifference(*fromPart, *fromWhole), 1) << placement.name;
    }

    // Three pixels to two: each output pixel holds a pixel and a half, so the middle pixel,
    // the part, gives each a third of itself.
    QImage middle(1, 1, QImage::Format_ARGB32_Premultiplied);
    middle.fill(QColor(255, 0, 0));
    const QImage reduced = OverlayPicture(middle, QRect(1, 0, 1, 1), QSize(3, 1)).reduced(QSize(2, 1)).wholeCanvas();
    ASSERT_EQ(reduced.size(), QSize(2, 1));
    EXPECT_EQ(reduced.pixel(0, 0), qRgba(85, 0, 0, 85));
    EXPECT_EQ(reduced.pixel(1, 0), qRgba(85, 0, 0, 85));
}
