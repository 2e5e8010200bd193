/*
 * Checks how a board's text and image blocks become an overlay picture and when that picture is
 * made again. A RegisteredBoard is reduced by OverlayRenderer::overlayKey to a MultiOverlayKey,
 * and the engine keeps the last picture beside its key in the record's cachedOverlay. The same
 * record therefore has to be handed back for a cached picture to be found. The tests go from the
 * key, through the signatures of image sources, to the cache as reached by the direct and the
 * callback call.
 */
#include "render/board/RegisteredBoard.h"
#include "render/core/RenderEngineCore.h"
#include "render/overlay/MultiOverlayKey.h"
#include "render/overlay/OverlayRenderer.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// No loop is started and no test here moves the clock, so whatever the engine does is set off by
// the calls of the test itself.
RenderEngineCore::Environment quietEnvironment()
{
    RenderEngineCore::Environment environment;
    environment.clock = std::make_shared<ManualClock>();
    environment.startLoop = false;
    return environment;
}

VXTextBlock textBlock(QString string)
{
    VXTextBlock block = VXTextBlock::makeDefault("title", 0, std::move(string));
    block.fontFamily = QStringLiteral("DejaVu Sans");
    block.sizePt = 20;
    return block;
}

// The numbers are picked for easy scales: 200 pixels over 0.2 metres are 1000 pixels a metre,
// which the key divides by 800 to get 1.25.
RegisteredBoard board(std::vector<VXTextBlock> texts, std::vector<VXImageBlock> images = {})
{
    RegisteredBoard record;
    record.sizeMeters = { 0.2f, 0.4f };
    record.textureSize = QSize(200, 320);
    record.textBlocks = std::move(texts);
    record.imageBlocks = std::move(images);
    return record;
}

} // namespace

TEST(BoardOverlay, KeyFromBlocks)
{
    VXTextBlock title = textBlock("Base");
    title.translatedString = QStringLiteral("Übersetzt");
    title.sidePaddingMode = VXSidePaddingMode::uniform;
    title.paddingSides = 7;
    // Differs from paddingSides on purpose: in uniform mode both sides must come out as 7, and a 1
    // would show that the individual value leaked through.
    title.paddingLeft = 1;
    title.textBackground = VXTextBackground { Color::rgba(0.5, 0.25, 1, 0.5), 4, 3, 2 };
    VXTextBlock individual = textBlock("Second");
    individual.paddingLeft = 2;
    individual.paddingRight = 9;
    VXImageBlock image;
    image.ref = ImageRef::bundle("Logo");
    // This and the next two values lie outside the allowed ranges, so the key has to clamp them:
    // 500 becomes 200, while -5 and -30 become 0.
    image.scalePct = 500;
    image.opacity = -5;
    image.rotationDeg = -30;

    RegisteredBoard record = board({ title, individual }, { image });
    record.spanLeftPx = 40;
    record.spanRightPx = 0;
    // The texture now includes the left span: 240 pixels less 40 on the left and 0 on the right
    // leave the canvas 200 wide.
    record.textureSize = QSize(240, 320);
    const MultiOverlayKey key = OverlayRenderer::overlayKey(record);
    // The span columns are not part of the board's own canvas.
    EXPECT_EQ(key.canvasSizePx, QSizeF(200, 320));
    // The expected value starts from 0.2f widened to double, because the record stores a float;
    // the double 0.2 is a slightly different number.
    EXPECT_DOUBLE_EQ(key.cgScale, 200 / double(0.2f) / 800);
    EXPECT_FALSE(key.interactive);
    ASSERT_EQ(key.textDescriptors.size(), 2u);
    const TextMeshDescriptor &first = key.textDescriptors[0];
    EXPECT_EQ(first.string, QStringLiteral("Übersetzt"));
    EXPECT_EQ(first.paddingLeft, 7);
    EXPECT_EQ(first.paddingRight, 7);
    EXPECT_EQ(first.backgroundStyle, TextBackgroundStyle::roundedRect(RGBA { 0.5, 0.25, 1, 0.5 }, 4, 3, 2));
    EXPECT_EQ(first.groupOpacity, 1.0);
    EXPECT_FALSE(first.isSelected);
    EXPECT_EQ(key.textDescriptors[1].paddingLeft, 2);
    EXPECT_EQ(key.textDescriptors[1].paddingRight, 9);
    ASSERT_EQ(key.imageDescriptors.size(), 1u);
    EXPECT_EQ(key.imageDescriptors[0].scalePct, 200);
    EXPECT_EQ(key.imageDescriptors[0].opacity, 0);
    EXPECT_EQ(key.imageDescriptors[0].rotationDeg, 0);
    EXPECT_EQ(key.imageDescriptors[0].source, ImageSourceSignature::bundle("Logo"));

    // Without a width in metres the scale is 1; a span below one pixel counts as none.
    record.sizeMeters = { 0, 0.4f };
    record.spanLeftPx = 0;
    EXPECT_EQ(OverlayRenderer::overlayKey(record).cgScale, 1);
    EXPECT_EQ(OverlayRenderer::overlayKey(record).canvasSizePx.width(), 240);
}

TEST(BoardOverlay, ImageSignaturesFollowTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shot.png");
    QImage(4, 4, QImage::Format_ARGB32).save(path);
    VXImageBlock block;
    block.ref = ImageRef::fromUrl(QUrl::fromLocalFile(path));
    const auto file = ImageSourceSignature::fromImageBlock(block);
    const auto *url = std::get_if<ImageSourceSignature::Url>(&file.value);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path, path);
    EXPECT_TRUE(url->modDate);
    EXPECT_EQ(url->fileSize, QFileInfo(path).size());

    // A document reference and a missing file both reduce to the bare path, without the date and
    // size that an existing local file adds.
    block.ref = ImageRef::document("asset-1.png");
    EXPECT_EQ(ImageSourceSignature::fromImageBlock(block), ImageSourceSignature::url("asset-1.png"));
    block.ref = ImageRef::fromUrl(QUrl::fromLocalFile(dir.filePath("gone.png")));
    EXPECT_EQ(ImageSourceSignature::fromImageBlock(block), ImageSourceSignature::url(dir.filePath("gone.png")));
}

TEST(BoardOverlay, CachedWhileTheKeyHolds)
{
    RenderEngineCore engine(quietEnvironment());
    RegisteredBoard record = board({ textBlock("Hello") });
    const auto first = engine.makeOverlayImage(record);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->canvasSize, QSize(200, 320));
    // QImage copies share their pixels and constBits never detaches, so equal pointers prove that
    // the same picture came back, not merely an equal one.
    EXPECT_EQ(engine.makeOverlayImage(record)->image.constBits(), first->image.constBits());

    record.textBlocks.front().string = QStringLiteral("Changed");
    const auto second = engine.makeOverlayImage(record);
    // The first picture is still held here, so its memory cannot be reused and a different address
    // really means a new rendering.
    EXPECT_NE(second->image.constBits(), first->image.constBits());
    ASSERT_TRUE(record.cachedOverlay);
    EXPECT_EQ(record.cachedOverlay->first, OverlayRenderer::overlayKey(record));

    // No blocks: no overlay, and the cache is emptied.
    record.textBlocks.clear();
    EXPECT_FALSE(engine.makeOverlayImage(record));
    EXPECT_FALSE(record.cachedOverlay);
}

TEST(BoardOverlay, AsynchronousOverlayAnswersOnTheMainThread)
{
    RenderEngineCore engine(quietEnvironment());
    auto record = std::make_shared<RegisteredBoard>(board({ textBlock("Hello") }));
    std::optional<OverlayPicture> answer;
    bool answered = false;
    engine.overlayImage(record, [&](std::optional<OverlayPicture> image) {
        answer = std::move(image);
        answered = true;
    });
    // The render runs on the pool after its short delay; its answer comes as a queued call.
    QDeadlineTimer waited(TestSupport::hangBound);
    // Nothing else delivers posted events during the test, so the loop does it by hand. The
    // callback runs inside sendPostedEvents on this thread, which is why a plain bool is enough,
    // and the deadline turns a lost answer into a failure instead of a hang.
    while (!answered && !waited.hasExpired()) {
        QCoreApplication::sendPostedEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(answered);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->canvasSize, QSize(200, 320));
    ASSERT_TRUE(record->cachedOverlay);

    // The same key again answers at once from the cache.
    bool immediate = false;
    // No events are delivered between this call and the check, so the flag can only be set if the
    // callback runs before overlayImage returns.
    engine.overlayImage(record, [&](std::optional<OverlayPicture> image) {
        immediate = image && image->image.constBits() == answer->image.constBits();
    });
    EXPECT_TRUE(immediate);
}
