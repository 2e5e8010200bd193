#include "platform/scene3d/Scene3DPictureBuffers.h"
#include "render/LiveCompositorFilters.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/LiveCompositor.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/TestSupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {

QImage blank(int w, int h, QColor fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// A device: an opaque rectangle on transparency.
QImage boardWithBox(int w, int h, QRect box, QColor color = Qt::blue)
{
    QImage image = blank(w, h);
    QPainter(&image).fillRect(box, color);
    return image;
}

QColor at(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

LiveCompositor::CenterCrop fullFrame()
{
    return {};
}

VXShadowStyle shadowStyle(float angle, float distance, float softness, float opacity)
{
    VXShadowStyle style;
    style.angleDeg = angle;
    style.distance = distance;
    style.softness = softness;
    style.opacity = opacity;
    style.color = Color::black();
    return style;
}

} // namespace

TEST(LiveCompositor, EmptyTextureGivesNothing)
{
    const LiveCompositor compositor;
    EXPECT_FALSE(compositor.composite(QImage(), {}, {}, {}, {}, {}, fullFrame(), false));
    EXPECT_FALSE(compositor.composite(
        QImage(0, 0, QImage::Format_ARGB32_Premultiplied), {}, {}, {}, {}, {}, fullFrame(), false));
}

TEST(LiveCompositor, BackgroundKinds)
{
    const LiveCompositor compositor;
    const QImage texture = blank(40, 80);

    const auto solid = compositor.composite(
        texture, {}, VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0)), {}, {}, {}, fullFrame(), false);
    ASSERT_TRUE(solid);
    EXPECT_EQ(at(*solid, 20, 40), QColor(255, 0, 0));

    const auto gradient = compositor.composite(texture, {},
        VXArtboardBackgroundStyle::linearGradient(Color::rgba(1, 0, 0), Color::rgba(0, 0, 1)), {}, {}, {}, fullFrame(),
        false);
    ASSERT_TRUE(gradient);
    EXPECT_GT(at(*gradient, 20, 0).red(), 245);
    EXPECT_GT(at(*gradient, 20, 79).blue(), 245);
    EXPECT_NEAR(at(*gradient, 20, 40).red(), 128, 8);

    // No style: transparent.
    const auto none = compositor.composite(texture, {}, std::nullopt, {}, {}, {}, fullFrame(), false);
    ASSERT_TRUE(none);
    EXPECT_EQ(at(*none, 5, 5).alpha(), 0);

    // A picture that cannot be found: white.
    const auto missing = compositor.composite(texture, {},
        VXArtboardBackgroundStyle::image(ImageRef::bundle("no-such-background"), FillMode::fill), {}, {}, {},
        fullFrame(), false);
    ASSERT_TRUE(missing);
    EXPECT_EQ(at(*missing, 20, 40), QColor(Qt::white));
}

// A full-size board's flat colour is written past the caches: every pixel is the one Qt's
// own fill gives, opaque or not, to the picture's last pixel (an odd count of them).
TEST(LiveCompositor, AFullSizeFlatBackgroundIsThePictureQtsFillMakes)
{
    const LiveCompositor compositor;
    const QImage texture = blank(1291, 2797);
    for (const Color &color : { Color::rgba(1, 1, 1), Color::rgba(0.2, 0.4, 0.6, 0.5), Color::rgba(0.9, 0.1, 0.3, 0.01),
             Color::rgba(0, 0, 0, 0) }) {
        const auto composited = compositor.composite(
            texture, {}, VXArtboardBackgroundStyle::color(color), {}, {}, {}, fullFrame(), false);
        ASSERT_TRUE(composited);
        QImage expected(texture.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(QColor::fromRgbF(float(color.r), float(color.g), float(color.b), float(color.a)));
        EXPECT_TRUE(*composited == expected) << color.r << " " << color.g << " " << color.b << " " << color.a;
    }
}

TEST(LiveCompositor, BoardsWithEqualBackgroundsShareOnePictureAndLookAsTheBackgroundDrawnAlone)
{
    LiveCompositor compositor;
    const QImage texture = blank(40, 80);
    const auto composited = [&](const VXArtboardBackgroundStyle &style) {
        const auto image = compositor.composite(texture, QUuid::createUuid(), style, {}, {}, {}, fullFrame(), false);
        EXPECT_TRUE(image);
        return image.value_or(QImage());
    };
    const auto alone = [&](const VXArtboardBackgroundStyle &style) {
        return compositor.renderBackground(style, 40, 80)
            .value_or(QImage())
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };

    // A plain colour, even a see-through one, is filled in place: no picture of its own.
    const auto tint = VXArtboardBackgroundStyle::color(Color::rgba(0.2, 0.4, 0.6, 0.5));
    EXPECT_EQ(composited(tint), alone(tint));
    EXPECT_EQ(compositor.sharedBackgroundCount(), 0);

    const auto dusk = VXArtboardBackgroundStyle::linearGradient(Color::rgba(1, 0, 0), Color::rgba(0, 0, 1));
    const auto dawn = VXArtboardBackgroundStyle::linearGradient(Color::rgba(1, 1, 0), Color::rgba(0, 1, 1));
    EXPECT_EQ(composited(dusk), alone(dusk));
    EXPECT_EQ(composited(dusk), alone(dusk));
    EXPECT_EQ(compositor.sharedBackgroundCount(), 1);
    EXPECT_EQ(composited(dawn), alone(dawn));
    EXPECT_EQ(compositor.sharedBackgroundCount(), 2);
    // The newest few are kept.
    composited(VXArtboardBackgroundStyle::linearGradient(Color::rgba(0, 0, 0), Color::rgba(1, 1, 1)));
    EXPECT_EQ(compositor.sharedBackgroundCount(), LiveCompositor::maxSharedBackgrounds);

    compositor.clearCachedBackgrounds();
    EXPECT_EQ(compositor.sharedBackgroundCount(), 0);
}

TEST(LiveCompositor, ImageBackgroundFitLeavesBarsAndIsCachedOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.png");
    blank(40, 10, Qt::green).save(path);
    const LiveCompositor compositor;
    const auto style = VXArtboardBackgroundStyle::image(ImageRef::fromUrl(QUrl::fromLocalFile(path)), FillMode::fit);

    const auto fit = compositor.composite(blank(20, 40), {}, style, {}, {}, {}, fullFrame(), false);
    ASSERT_TRUE(fit);
    EXPECT_EQ(at(*fit, 10, 2), QColor(Qt::black));
    EXPECT_EQ(at(*fit, 10, 20), QColor(Qt::green));
    EXPECT_EQ(at(*fit, 10, 37), QColor(Qt::black));

    // The file is read once per compositor.
    QFile::remove(path);
    const auto again = compositor.composite(blank(20, 40), {}, style, {}, {}, {}, fullFrame(), false);
    EXPECT_EQ(at(*again, 10, 20), QColor(Qt::green));
    EXPECT_EQ(compositor.cachedBackgroundCount(), 1);
}

TEST(LiveCompositor, DecodedBackgroundsStayWithinTheirBytesAndCanBeEmptied)
{
    QTemporaryDir dir;
    // Room for two pictures of 40 × 10 pixels, not three.
    LiveCompositor compositor(2 * 40 * 10 * 4);
    for (const QString &name : { QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png") }) {
        const QString path = dir.filePath(name);
        blank(40, 10, Qt::green).save(path);
        const auto style
            = VXArtboardBackgroundStyle::image(ImageRef::fromUrl(QUrl::fromLocalFile(path)), FillMode::fill);
        ASSERT_TRUE(compositor.renderBackground(style, 20, 40));
    }
    EXPECT_EQ(compositor.cachedBackgroundCount(), 2);
    EXPECT_LE(compositor.cachedBackgroundBytes(), 2 * 40 * 10 * 4);

    compositor.clearCachedBackgrounds();
    EXPECT_EQ(compositor.cachedBackgroundCount(), 0);
    EXPECT_EQ(compositor.cachedBackgroundBytes(), 0);
}

TEST(LiveCompositor, FillRule)
{
    const QRectF bounds(0, 0, 100, 200);
    EXPECT_EQ(LiveCompositor::fillRect({ 50, 50 }, bounds, FillMode::stretch), bounds);
    EXPECT_EQ(LiveCompositor::fillRect({ 50, 50 }, bounds, FillMode::fit), QRectF(0, 50, 100, 100));
    EXPECT_EQ(LiveCompositor::fillRect({ 50, 50 }, bounds, FillMode::fill), QRectF(-50, 0, 200, 200));
}

TEST(LiveCompositor, LayerOrderDevicesOverBackgroundOverlayOnTop)
{
    const LiveCompositor compositor;
    const QImage texture = boardWithBox(40, 40, QRect(10, 10, 20, 20));
    QImage overlay = blank(20, 20);
    QPainter(&overlay).fillRect(QRect(0, 0, 10, 10), Qt::red);
    const auto result = compositor.composite(
        texture, {}, VXArtboardBackgroundStyle::color(Color::white()), {}, overlay, {}, fullFrame(), false);
    ASSERT_TRUE(result);
    // The overlay is stretched to the board: its 10×10 corner covers 20×20 pixels.
    EXPECT_EQ(at(*result, 15, 15), QColor(Qt::red));
    EXPECT_EQ(at(*result, 25, 25), QColor(Qt::blue));
    EXPECT_EQ(at(*result, 35, 35), QColor(Qt::white));
}

// The shared blank a board without a device reads skips the board's layer and shadow:
// the picture must be the one a transparent frame of its own composites to.
TEST(LiveCompositor, TheSharedBlankFrameCompositesAsAnyTransparentFrame)
{
    const LiveCompositor compositor;
    QImage overlay = blank(30, 20);
    QPainter(&overlay).fillRect(QRect(5, 5, 10, 4), Qt::red);
    const LiveCompositor::CenterCrop crop { 10, 30, 40, false };
    const struct {
        std::optional<VXArtboardBackgroundStyle> background;
        std::optional<VXShadowStyle> shadow;
        LiveCompositor::CenterCrop crop;
    } cases[] = {
        { VXArtboardBackgroundStyle::color(Color::white()), shadowStyle(0, 0.1f, 0.2f, 0.8f), fullFrame() },
        { VXArtboardBackgroundStyle::color(Color::rgba(0.2, 0.4, 0.6, 0.5)), shadowStyle(45, 0.05f, 0, 1), crop },
        { std::nullopt, std::nullopt, fullFrame() },
    };
    const QImage shared = Scene3DPictureBuffers::blank(QSize(50, 40));
    ASSERT_TRUE(Scene3DPictureBuffers::isBlank(shared));
    for (const auto &c : cases) {
        const auto fromShared = compositor.composite(shared, {}, c.background, c.shadow, overlay, {}, c.crop, false);
        const auto fromOwn
            = compositor.composite(blank(50, 40), {}, c.background, c.shadow, overlay, {}, c.crop, false);
        ASSERT_TRUE(fromShared && fromOwn);
        EXPECT_EQ(*fromShared, *fromOwn);
    }
}

// The canvas's picture of a board with no device over a flat colour is made at the width
// asked: the full picture reduced, to the bit without an overlay and within two levels on
// an overlay's edges. Anything needing the full size still comes at full size.
TEST(LiveCompositor, AFlatBoardWithoutADeviceIsMadeAtTheWidthAsked)
{
    const LiveCompositor compositor;
    QImage text = blank(300, 200);
    {
        QPainter painter(&text);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font;
        font.setPixelSize(40);
        painter.setFont(font);
        painter.setPen(QColor(20, 20, 20, 230));
        painter.drawText(QRect(10, 10, 280, 60), Qt::AlignLeft, QStringLiteral("Edit in seconds"));
        painter.setBrush(QColor(255, 0, 0, 100));
        painter.drawEllipse(60, 90, 120, 90);
    }
    const QImage shared = Scene3DPictureBuffers::blank(QSize(300, 200));
    const auto white = VXArtboardBackgroundStyle::color(Color::white());
    const auto tint = VXArtboardBackgroundStyle::color(Color::rgba(0.2, 0.4, 0.6, 0.5));
    const auto dusk = VXArtboardBackgroundStyle::linearGradient(Color::rgba(1, 0, 0), Color::rgba(0, 0, 1));
    const struct {
        const char *name;
        QImage texture;
        std::optional<VXArtboardBackgroundStyle> background;
        std::optional<QImage> overlay;
        bool reduced;
        int tolerance;
    } cases[] = {
        { "flat, nothing on it", shared, white, std::nullopt, true, 0 },
        { "no background", shared, std::nullopt, std::nullopt, true, 0 },
        { "flat with text", shared, tint, text, true, 2 },
        { "a gradient", shared, dusk, text, false, 0 },
        { "a device", boardWithBox(300, 200, QRect(100, 50, 60, 90)), white, text, false, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto full = compositor.composite(c.texture, {}, c.background, {}, c.overlay, {}, fullFrame(), false);
        const auto asked = compositor.composite(c.texture, {}, c.background, {}, c.overlay, {}, fullFrame(), false, 75);
        ASSERT_TRUE(full && asked);
        ASSERT_EQ(full->size(), QSize(300, 200));
        if (!c.reduced) {
            EXPECT_EQ(*asked, *full);
            continue;
        }
        const QImage expected = reducedPicture(*full, 75);
        ASSERT_EQ(asked->size(), expected.size());
        EXPECT_EQ(asked->format(), expected.format());
        EXPECT_LE(TestSupport::largestChannelDifference(*asked, expected), c.tolerance);
    }
}

// The canvas's reduction of a board's overlay is kept for the board's next composites, and
// made afresh once the overlay's pixels change, as when its text is edited in place.
TEST(LiveCompositor, AReducedOverlayIsKeptOnlyWhileItsPixelsStay)
{
    const QImage texture = Scene3DPictureBuffers::blank(QSize(300, 200));
    const auto white = VXArtboardBackgroundStyle::color(Color::white());
    QImage overlay = blank(300, 200);
    const auto paint = [&](QColor colour) {
        QPainter painter(&overlay);
        painter.fillRect(QRect(20, 20, 200, 100), colour);
    };
    paint(QColor(200, 0, 0, 180));
    const LiveCompositor compositor;
    const auto first = compositor.composite(texture, {}, white, {}, overlay, {}, fullFrame(), false, 75);
    const auto again = compositor.composite(texture, {}, white, {}, overlay, {}, fullFrame(), false, 75);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(*again, *first);

    paint(QColor(0, 0, 200));
    const auto repainted = compositor.composite(texture, {}, white, {}, overlay, {}, fullFrame(), false, 75);
    const auto expected = LiveCompositor().composite(texture, {}, white, {}, overlay, {}, fullFrame(), false, 75);
    ASSERT_TRUE(repainted && expected);
    EXPECT_NE(*repainted, *first);
    EXPECT_EQ(*repainted, *expected);
}

// gcc names the sanitizers with macros, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GLIMMET_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GLIMMET_SANITIZED_ALLOCATOR 1
#endif
#endif

// The picture the canvas keeps of a phone screenshot (800 pixels high) is mapped on its
// own. Served from the arenas, every board an export drew left such a picture's hole
// behind, the arenas grew with the boards, and an export after the idle trim had given
// them back peaked far higher than one right after drawing. Once replaced, a few are kept
// for the next pictures of their size, as a board edited at every key needs; an export
// that replaces every board's picture gives the rest back to the system.
TEST(LiveCompositor, TheCanvasPicturesOfPhoneBoardsAreMappedAloneAndAFewKeptOnceReplaced)
{
#if defined(GLIMMET_SANITIZED_ALLOCATOR)
    GTEST_SKIP() << "the sanitizer's allocator replaces the C library's, whose settings this checks";
#endif
    // As the engine does when it starts.
    Scene3DPictureBuffers::mapLargeBlocksAlone();
    const LiveCompositor compositor;
    const QSize phone(1290, 2796);
    const int shownWidth = 370;
    const QImage frame = Scene3DPictureBuffers::blank(phone);
    const auto white = VXArtboardBackgroundStyle::color(Color::white());
    const auto picture
        = [&] { return compositor.composite(frame, {}, white, {}, std::nullopt, {}, fullFrame(), false, shownWidth); };
    const int mappedBefore = mallinfo2().hblks;
    std::vector<QImage> shown;
    for (int board = 0; board < 10; ++board) {
        const auto made = picture();
        ASSERT_TRUE(made);
        ASSERT_EQ(made->width(), shownWidth);
        shown.push_back(*made);
        EXPECT_EQ(mallinfo2().hblks, mappedBefore + board + 1) << "each picture a block of its own";
    }
    const qsizetype pictureBytes = shown.front().sizeInBytes();
    shown.clear();
    // The next picture takes a kept one, and the ones beyond the few go back.
    auto next = picture();
    ASSERT_TRUE(next);
    const int kept = int(LiveCompositor::keptCanvasPictureBytes / pictureBytes);
    EXPECT_GE(kept, 2);
    EXPECT_LE(mallinfo2().hblks, mappedBefore + kept + 1);
    next.reset();
    for (int edit = 0; edit < 5; ++edit) {
        next = picture();
        ASSERT_TRUE(next);
        EXPECT_LE(mallinfo2().hblks, mappedBefore + kept + 1) << "as a board edited at every key";
    }
}

TEST(LiveCompositor, CenterCropScalesTheBoardsColumns)
{
    const LiveCompositor compositor;
    // 60 wide render; the board owns columns 20..39 (red), overhangs are blue.
    QImage texture = blank(60, 10, Qt::blue);
    QPainter(&texture).fillRect(QRect(20, 0, 20, 10), Qt::red);

    struct Case {
        LiveCompositor::CenterCrop crop;
        int expectedWidth;
        bool boardOnly;
    };
    const Case cases[] = {
        { { 20, 20, 40, false }, 40, true }, // scaled ×2
        { { 20, 20, 40, true }, 60, false }, // full frame keeps the width
        { { 20, 60, 40, false }, 60, false }, // source as wide as the texture: no crop
        { { 20, 0, 40, false }, 60, false }, // no source width: no crop
        { { 55, 20, 20, false }, 20, false }, // origin clamped to W − sourceWidth
    };
    for (const Case &c : cases) {
        const auto result = compositor.composite(texture, {}, {}, {}, {}, {}, c.crop, false);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->width(), c.expectedWidth);
        EXPECT_EQ(result->height(), 10);
        if (c.boardOnly) {
            EXPECT_EQ(at(*result, 0, 5), QColor(Qt::red));
            EXPECT_EQ(at(*result, 39, 5), QColor(Qt::red));
        }
    }
    // Clamped origin 40: the last 20 columns, which are blue.
    const auto clamped = compositor.composite(texture, {}, {}, {}, {}, {}, { 55, 20, 20, false }, false);
    EXPECT_EQ(at(*clamped, 1, 5), QColor(Qt::blue));
}

TEST(LiveCompositor, DeviceShadowDirectionStrengthAndLimits)
{
    const LiveCompositor compositor;
    const int side = 100;
    const QImage texture = boardWithBox(side, side, QRect(40, 40, 20, 20), Qt::white);
    const auto background = VXArtboardBackgroundStyle::color(Color::white());
    const auto darkness = [](const QImage &image, int x, int y) { return 255 - image.pixelColor(x, y).red(); };

    // 0°: straight down by distance × H = 10 px, no blur at this softness.
    auto down
        = compositor.composite(texture, {}, background, shadowStyle(0, 0.1f, 0.0004f, 1), {}, {}, fullFrame(), false);
    EXPECT_EQ(darkness(*down, 50, 65), 255);
    EXPECT_EQ(darkness(*down, 50, 35), 0);
    EXPECT_EQ(darkness(*down, 65, 50), 0);

    // 90°: to the right.
    auto right = compositor.composite(texture, {}, background, shadowStyle(90, 0.1f, 0, 1), {}, {}, fullFrame(), false);
    EXPECT_EQ(darkness(*right, 65, 50), 255);
    EXPECT_EQ(darkness(*right, 50, 65), 0);

    // Distance beyond 0.15 behaves like 0.15; negative distance gives no offset.
    auto far = compositor.composite(texture, {}, background, shadowStyle(0, 0.4f, 0, 1), {}, {}, fullFrame(), false);
    EXPECT_EQ(darkness(*far, 50, 72), 255);
    EXPECT_EQ(darkness(*far, 50, 78), 0);
    auto negative
        = compositor.composite(texture, {}, background, shadowStyle(0, -0.2f, 0, 1), {}, {}, fullFrame(), false);
    EXPECT_EQ(darkness(*negative, 50, 61), 0);

    // Opacity: 0.0005 none, 3 full, disabled none; the colour's own alpha plays no part.
    auto faint
        = compositor.composite(texture, {}, background, shadowStyle(0, 0.1f, 0, 0.0005f), {}, {}, fullFrame(), false);
    EXPECT_EQ(darkness(*faint, 50, 65), 0);
    auto strong = compositor.composite(texture, {}, background, shadowStyle(0, 0.1f, 0, 3), {}, {}, fullFrame(), false);
    EXPECT_EQ(darkness(*strong, 50, 65), 255);
    VXShadowStyle off = shadowStyle(0, 0.1f, 0, 1);
    off.enabled = false;
    auto disabled = compositor.composite(texture, {}, background, off, {}, {}, fullFrame(), false);
    EXPECT_EQ(darkness(*disabled, 50, 65), 0);
    VXShadowStyle translucent = shadowStyle(0, 0.1f, 0, 0.5f);
    translucent.color = Color::rgba(0, 0, 0, 0.2);
    auto half = compositor.composite(texture, {}, background, translucent, {}, {}, fullFrame(), false);
    EXPECT_NEAR(darkness(*half, 50, 65), 128, 2);
}

TEST(LiveCompositor, SoftShadowIsBlurredAndComesFromBeyondTheCrop)
{
    const LiveCompositor compositor;
    const auto background = VXArtboardBackgroundStyle::color(Color::white());
    const QImage texture = boardWithBox(100, 100, QRect(40, 40, 20, 20), Qt::white);
    auto soft = compositor.composite(texture, {}, background, shadowStyle(0, 0, 0.03f, 1), {}, {}, fullFrame(), false);
    // Sigma 3 px: the edge fades over several pixels.
    const int edge = 255 - soft->pixelColor(50, 62).red();
    EXPECT_GT(edge, 10);
    EXPECT_LT(edge, 200);
    EXPECT_EQ(soft->pixelColor(50, 75).red(), 255);

    // A device just right of the cropped region casts its shadow leftwards into the board.
    QImage wide = blank(60, 40);
    QPainter(&wide).fillRect(QRect(42, 10, 10, 20), Qt::white);
    const auto cropped = compositor.composite(
        wide, {}, background, shadowStyle(270, 0.15f, 0, 1), {}, {}, { 0, 40, 40, false }, false);
    ASSERT_EQ(cropped->width(), 40);
    EXPECT_LT(cropped->pixelColor(38, 20).red(), 10);
}

TEST(LiveCompositor, StripsMeetTheSeamAndStackInOrder)
{
    const LiveCompositor compositor;
    const QImage texture = blank(40, 20);
    // The neighbour's render: columns 0..9 red, 10..19 green.
    QImage neighbour = blank(20, 20, Qt::red);
    QPainter(&neighbour).fillRect(QRect(10, 0, 10, 20), Qt::green);

    LiveCompositor::SpanStrip leading;
    leading.texture = neighbour;
    leading.cropX = 10;
    leading.cropWidth = 10;
    leading.seamEdge = SpanSeamEdge::leading;
    LiveCompositor::SpanStrip trailing = leading;
    trailing.cropX = 0;
    trailing.seamEdge = SpanSeamEdge::trailing;

    const auto result = compositor.composite(texture, {}, {}, {}, {}, { leading, trailing }, fullFrame(), false);
    ASSERT_TRUE(result);
    // The leading strip's region starts at x = 0; the trailing one ends at x = OW.
    EXPECT_EQ(at(*result, 0, 10), QColor(Qt::green));
    EXPECT_EQ(at(*result, 9, 10), QColor(Qt::green));
    EXPECT_EQ(at(*result, 10, 10).alpha(), 0);
    EXPECT_EQ(at(*result, 30, 10), QColor(Qt::red));
    EXPECT_EQ(at(*result, 39, 10), QColor(Qt::red));
    EXPECT_EQ(at(*result, 29, 10).alpha(), 0);

    // Same place twice: the later strip lies on top.
    LiveCompositor::SpanStrip over = leading;
    over.cropX = 0;
    over.seamSourceX = 0;
    const auto stacked = compositor.composite(texture, {}, {}, {}, {}, { leading, over }, fullFrame(), false);
    EXPECT_EQ(at(*stacked, 5, 10), QColor(Qt::red));

    // A half-height neighbour is scaled to the board height and keeps its proportions.
    LiveCompositor::SpanStrip small = leading;
    small.texture = neighbour.scaled(10, 10);
    small.cropX = 5;
    small.cropWidth = 5;
    const auto scaled = compositor.composite(texture, {}, {}, {}, {}, { small }, fullFrame(), false);
    EXPECT_EQ(at(*scaled, 9, 19), QColor(Qt::green));
    EXPECT_EQ(at(*scaled, 11, 10).alpha(), 0);

    // A bad scale leaves the strip out.
    LiveCompositor::SpanStrip bad = leading;
    bad.scaleX = 0;
    const auto skipped = compositor.composite(texture, {}, {}, {}, {}, { bad }, fullFrame(), false);
    EXPECT_EQ(at(*skipped, 5, 10).alpha(), 0);
}

TEST(LiveCompositor, StripShadowsLieBeneathEveryDevice)
{
    const LiveCompositor compositor;
    const QImage texture = boardWithBox(40, 40, QRect(0, 12, 8, 8), Qt::blue);
    const QImage neighbour = boardWithBox(10, 40, QRect(0, 0, 10, 10), Qt::green);
    LiveCompositor::SpanStrip strip;
    strip.texture = neighbour;
    strip.cropWidth = 10;
    strip.shadow = shadowStyle(0, 0.15f, 0, 1);
    // Shadow 6 px down from the strip lands on the board's device: the device stays on top.
    const auto result = compositor.composite(
        texture, {}, VXArtboardBackgroundStyle::color(Color::white()), {}, {}, { strip }, fullFrame(), false);
    EXPECT_EQ(at(*result, 4, 14), QColor(Qt::blue));
    EXPECT_EQ(at(*result, 9, 14), QColor(Qt::black));
    EXPECT_EQ(at(*result, 5, 5), QColor(Qt::green));
}

TEST(LiveCompositor, BackgroundOverrideIsMirroredAndOnlyWhenAsked)
{
    LiveCompositor compositor;
    const QUuid board = QUuid::createUuid();
    QImage slice = blank(20, 10, Qt::red);
    QPainter(&slice).fillRect(QRect(10, 0, 10, 10), Qt::blue);
    compositor.setBackgroundOverride(board, slice);
    const auto style = VXArtboardBackgroundStyle::color(Color::white());

    const auto used = compositor.composite(blank(40, 20), board, style, {}, {}, {}, fullFrame(), true);
    EXPECT_EQ(at(*used, 2, 10), QColor(Qt::blue));
    EXPECT_EQ(at(*used, 37, 10), QColor(Qt::red));
    const auto ignored = compositor.composite(blank(40, 20), board, style, {}, {}, {}, fullFrame(), false);
    EXPECT_EQ(at(*ignored, 2, 10), QColor(Qt::white));
    const auto otherBoard
        = compositor.composite(blank(40, 20), QUuid::createUuid(), style, {}, {}, {}, fullFrame(), true);
    EXPECT_EQ(at(*otherBoard, 2, 10), QColor(Qt::white));
}

TEST(ArtboardImageStore, EqualTableStoresSilently)
{
    ArtboardImageStore store;
    int changes = 0;
    const Cancellable watch
        = store.registrar().observe({ "images" }, [&](ObservationKey, ObservationRegistrar::Phase phase) {
              if (phase == ObservationRegistrar::Phase::DidSet)
                  ++changes;
          });
    const QUuid id = QUuid::createUuid();
    QHash<QUuid, QImage> table { { id, blank(2, 2, Qt::red) } };
    store.setImages(table);
    EXPECT_EQ(changes, 1);
    store.setImages(QHash<QUuid, QImage> { { id, blank(2, 2, Qt::red) } });
    EXPECT_EQ(changes, 1);
    store.setImage(id, blank(2, 2, Qt::blue));
    store.removeImage(id);
    store.removeAll();
    EXPECT_EQ(changes, 4);
}

TEST(LiveCompositor, ADropShadowIsMadeOncePerPictureStyleAndSize)
{
    LiveCompositor compositor;
    const auto background = VXArtboardBackgroundStyle::color(Color::white());
    const VXShadowStyle soft = shadowStyle(20, 0.05f, 0.03f, 0.6f);
    QImage texture = boardWithBox(60, 80, QRect(20, 20, 20, 30), Qt::blue);
    // What a compositor that has never seen the picture draws.
    const auto fresh = [&](const QImage &picture, const VXShadowStyle &style, LiveCompositor::CenterCrop crop) {
        return *LiveCompositor().composite(picture, {}, background, style, {}, {}, crop, false);
    };
    const auto composite = [&](const QImage &picture, const VXShadowStyle &style, LiveCompositor::CenterCrop crop) {
        return *compositor.composite(picture, {}, background, style, {}, {}, crop, false);
    };

    // Readbacks composited once each, as an export does: no shadow is kept.
    for (const QColor colour : { Qt::green, Qt::yellow }) {
        (void)composite(boardWithBox(60, 80, QRect(10, 10, 30, 30), colour), soft, fullFrame());
        EXPECT_EQ(compositor.cachedShadowCount(), 0);
    }
    int made = compositor.shadowsMade();
    EXPECT_EQ(made, 2);

    const QImage first = composite(texture, soft, fullFrame());
    EXPECT_EQ(compositor.shadowsMade(), ++made);
    // The same readback again, as an edit of the board's text composites it: its shadow
    // is kept from then on, and no further shadow is made.
    const QImage copyOfTexture = texture;
    EXPECT_EQ(composite(copyOfTexture, soft, fullFrame()), first);
    EXPECT_EQ(compositor.shadowsMade(), ++made);
    EXPECT_EQ(compositor.cachedShadowCount(), 1);
    for (int edit = 0; edit < 3; ++edit)
        EXPECT_EQ(composite(copyOfTexture, soft, fullFrame()), first);
    EXPECT_EQ(compositor.shadowsMade(), made);

    // Anything the shadow depends on makes a new one, drawn as a fresh compositor would.
    struct Change {
        const char *name;
        std::function<void()> apply;
    };
    VXShadowStyle style = soft;
    LiveCompositor::CenterCrop crop = fullFrame();
    const Change changes[] = {
        { "new pixels in the same picture", [&] { QPainter(&texture).fillRect(QRect(0, 60, 10, 10), Qt::red); } },
        { "another style", [&] { style.angleDeg = 200; } },
        { "another colour", [&] { style.color = Color::rgba(1, 0, 0); } },
        { "another size",
            [&] {
                crop = { 5, 50, 40, false };
            } },
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        EXPECT_EQ(composite(texture, style, crop), fresh(texture, style, crop));
        EXPECT_EQ(compositor.shadowsMade(), ++made);
        EXPECT_LE(compositor.cachedShadowCount(), LiveCompositor::maxCachedShadows);
    }
    compositor.clearCachedShadows();
    EXPECT_EQ(compositor.cachedShadowCount(), 0);
}

// An edit of a board's texts composites its same layers again under a new overlay: from
// the second time on the canvas draws over a kept copy of them, to the same bytes.
TEST(LiveCompositor, TheLayersUnderTheOverlayAreKeptForTheCanvasAndLookAsDrawnAnew)
{
    LiveCompositor compositor;
    QImage texture = boardWithBox(60, 80, QRect(20, 20, 20, 30), Qt::blue);
    std::optional<VXArtboardBackgroundStyle> background
        = VXArtboardBackgroundStyle::linearGradient(Color::rgba(1, 0, 0), Color::rgba(0, 0, 1));
    VXShadowStyle shadow = shadowStyle(20, 0.05f, 0.03f, 0.6f);
    const QUuid board = QUuid::createUuid();
    QImage installed;
    std::vector<LiveCompositor::SpanStrip> strips;
    const auto overlay = [](int edit) {
        QImage text = blank(60, 80);
        QPainter(&text).fillRect(QRect(5 + edit, 5, 30, 6), QColor(200, 20, 20, 180));
        return text;
    };
    const auto fresh = [&](int edit) {
        LiveCompositor anew;
        if (!installed.isNull())
            anew.setBackgroundOverride(board, installed);
        return *anew.composite(texture, board, background, shadow, overlay(edit), strips, fullFrame(), true);
    };
    const auto onCanvas = [&](int edit) {
        return *compositor.composite(texture, board, background, shadow, overlay(edit), strips, fullFrame(), true, 60);
    };

    // An export composites each board once and keeps nothing.
    for (int edit = 0; edit < 2; ++edit)
        EXPECT_EQ(*compositor.composite(texture, board, background, shadow, overlay(edit), strips, fullFrame(), true),
            fresh(edit));
    EXPECT_EQ(compositor.cachedUnderlayCount(), 0);

    EXPECT_EQ(onCanvas(0), fresh(0));
    EXPECT_EQ(compositor.cachedUnderlayCount(), 0);
    for (int edit = 1; edit < 4; ++edit) {
        EXPECT_EQ(onCanvas(edit), fresh(edit)) << edit;
        EXPECT_EQ(compositor.cachedUnderlayCount(), 1);
    }

    // Anything under the overlay that changes is drawn anew, twice each.
    struct Change {
        const char *name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        { "new pixels in the same picture", [&] { QPainter(&texture).fillRect(QRect(0, 60, 10, 10), Qt::green); } },
        { "a flat background", [&] { background = VXArtboardBackgroundStyle::color(Color::white()); } },
        { "another flat colour", [&] { background = VXArtboardBackgroundStyle::color(Color::rgba(0, 0.5, 0)); } },
        { "another shadow", [&] { shadow.angleDeg = 200; } },
        { "a neighbour's strip",
            [&] {
                LiveCompositor::SpanStrip strip;
                strip.texture = boardWithBox(20, 80, QRect(0, 30, 10, 20), Qt::green);
                strip.cropX = 0;
                strip.cropWidth = 10;
                strips = { strip };
            } },
        { "the strip cut elsewhere", [&] { strips.front().cropX = 10; } },
        { "an installed background",
            [&] {
                installed = blank(60, 80, Qt::yellow);
                compositor.setBackgroundOverride(board, installed);
            } },
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        for (int edit = 0; edit < 3; ++edit)
            EXPECT_EQ(onCanvas(edit), fresh(edit)) << edit;
        EXPECT_LE(compositor.cachedUnderlayCount(), LiveCompositor::maxCachedUnderlays);
    }
    compositor.clearCachedUnderlays();
    EXPECT_EQ(compositor.cachedUnderlayCount(), 0);
    EXPECT_EQ(onCanvas(1), fresh(1));
}
