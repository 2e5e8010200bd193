/*
 * Checks the pictures and engine calls that stand in for a block while it is dragged or edited.
 * Ghosts are compared pixel by pixel against the block's place on the artboard. Hiding a block is
 * followed through a fake engine that logs its calls and a second one that notes what each sync
 * was given, and the model must come out unchanged. The last tests cover the ghost's hold and fade
 * on a manual clock, and a hold on the engine during file drags that is taken once however often
 * it is asked for.
 */
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/CanvasFileDragHold.h"
#include "canvas/blocks/CanvasBlockPreviews.h"
#include "canvas/blocks/CanvasTextGhost.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "platform/ManualScheduler.h"
#include "render/engine/RenderQuality.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/support/StillRenderEngine.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class CanvasBlockPreviewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A real file, as the ghost has to load it. Its 2:1 shape sets the block's height: half as
        // high as it is wide.
        QImage red(40, 20, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(folder.filePath(QStringLiteral("red.png"))));
        image.ref = ImageRef::fromUrl(QUrl::fromLocalFile(folder.filePath(QStringLiteral("red.png"))));
        image.xPct = 25;
        image.yPct = 50;
        image.scalePct = 50;
        text = VXTextBlock::makeDefault(QStringLiteral("Title"), 0, QStringLiteral("Hello"));
        VXArtboard::Init init;
        init.size = { 1, 0.5f };
        // Two image blocks, so that hiding one leaves another to be counted.
        init.imageBlocks = { other, image };
        init.textBlocks = { text };
        artboard = VXArtboard::make(std::move(init));
        viewModel = GlimmetDocument::startViewModel(engine, { artboard }, false, { scheduler, queue });
    }
    void TearDown() override
    {
        // The render quality is shared by the whole process and one test lowers it. Setting it
        // back keeps the sizes expected by the other tests valid.
        RenderQuality::setCurrent(RenderQuality::high);
        scheduler->runPending();
    }

    QTemporaryDir folder;
    VXImageBlock other;
    VXImageBlock image;
    VXTextBlock text;
    std::shared_ptr<VXArtboard> artboard;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeThumbnailQueue> queue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<VXCanvasViewModel> viewModel;
};

TEST_F(CanvasBlockPreviewsTest, GhostsAreArtboardSizedAtThePreviewDensityAndAtLeastOnePixel)
{
    // At this quality one artboard unit is 800 pixels, so 1 × 0.5 gives 800 × 400. The regular
    // quality halves that, and a board of size 0 still gets one pixel.
    EXPECT_EQ(CanvasBlockPreviews::ghostCanvasSize(*artboard), QSizeF(800, 400));
    RenderQuality::setCurrent(RenderQuality::regular);
    EXPECT_EQ(CanvasBlockPreviews::ghostCanvasSize(*artboard), QSizeF(400, 200));
    VXArtboard::Init init;
    init.size = { 0, 0 };
    EXPECT_EQ(CanvasBlockPreviews::ghostCanvasSize(*VXArtboard::make(std::move(init))), QSizeF(1, 1));
}

TEST_F(CanvasBlockPreviewsTest, AnImageGhostHoldsTheBlockAloneWhereTheArtboardPlacesIt)
{
    // Changes the fixture's copy alone. The ghost is drawn from the block passed in, not from the
    // one the artboard holds.
    image.opacity = 150;
    const auto ghost = CanvasBlockPreviews::makeImageGhost(image, *artboard);
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->size(), QSize(800, 400));
    // 400 pixels wide, 200 high, centred at (200, 200); an opacity past 100 draws as 100.
    EXPECT_EQ(ghost->pixelColor(200, 200), QColor(Qt::red));
    // The block covers x from 0 to 400 and y from 100 to 300. The first point lies inside it, the
    // next is to its right and the last above it.
    EXPECT_EQ(ghost->pixelColor(10, 200).alpha(), 255);
    EXPECT_EQ(ghost->pixelColor(600, 200).alpha(), 0);
    EXPECT_EQ(ghost->pixelColor(200, 50).alpha(), 0);
}

TEST_F(CanvasBlockPreviewsTest, ATextGhostDrawsTheGivenTextNotTheBlocks)
{
    const auto empty = CanvasBlockPreviews::makeTextGhost(text, *artboard, QString());
    const auto written = CanvasBlockPreviews::makeTextGhost(text, *artboard, QStringLiteral("Written"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->size(), QSize(800, 400));
    // Counts pixels with any ink, sampling every second one in both directions. A missing image
    // counts as 0, so the empty text may give either a blank picture or none.
    const auto inked = [](const std::optional<QImage> &image) {
        int count = 0;
        for (int y = 0; image && y < image->height(); y += 2) {
            for (int x = 0; x < image->width(); x += 2)
                count += image->pixelColor(x, y).alpha() > 0;
        }
        return count;
    };
    EXPECT_GT(inked(written), inked(empty));
}

TEST_F(CanvasBlockPreviewsTest, ATextGhostCutIsTheWholeGhostCroppedToItsText)
{
    struct Case {
        const char *name;
        // Applied to a fresh copy of the fixture's text block, so the styles of one case do not
        // reach the next.
        std::function<void(VXTextBlock &)> style;
        QString text;
    };
    const std::vector<Case> cases {
        { "plain", [](VXTextBlock &) {}, QStringLiteral("Written") },
        { "outlined and shadowed, two lines",
            [](VXTextBlock &b) {
                b.sizePt = 40;
                b.textStrokes = { { Color::rgba(0, 0, 0, 1), 3 } };
                b.textShadows = { { Color::rgba(0, 0, 0, 0.5), 10, 0, 6 } };
            },
            QStringLiteral("Plan your week\nin one glance") },
        // Past the bottom edge: the ghost shows only what lies on the artboard.
        { "cut by the edge",
            [](VXTextBlock &b) {
                b.paddingTop = 90;
                b.sizePt = 60;
            },
            QStringLiteral("Low") },
    };
    for (const Case &c : cases) {
        VXTextBlock block = text;
        c.style(block);
        const auto whole = CanvasBlockPreviews::makeTextGhost(block, *artboard, c.text);
        const auto chunk = CanvasBlockPreviews::makeTextGhostCut(block, *artboard, c.text);
        ASSERT_TRUE(whole && chunk) << c.name;
        // unitRect holds fractions of the whole ghost. Scaled back they give pixels: 0.25 across a
        // ghost 800 wide is column 200. Rounding removes the small error left by the division.
        const QRect rect(qRound(chunk->unitRect.x() * whole->width()), qRound(chunk->unitRect.y() * whole->height()),
            qRound(chunk->unitRect.width() * whole->width()), qRound(chunk->unitRect.height() * whole->height()));
        // Rules out a cut that simply returns the whole ghost, which would pass the pixel
        // comparisons below.
        EXPECT_LT(rect.width() * rect.height(), whole->width() * whole->height() / 2) << c.name;
        EXPECT_TRUE(QRect(QPoint(), whole->size()).contains(rect)) << c.name;
        // Both sides are brought to one pixel format, so a difference can come only from the
        // pixels.
        EXPECT_EQ(chunk->image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            whole->copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << c.name;
        // Nothing of the text lies outside the chunk.
        QImage outside = whole->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter eraser(&outside);
        // Clear mode sets the covered pixels to fully transparent. Painting with a transparent
        // colour in the default mode would change nothing.
        eraser.setCompositionMode(QPainter::CompositionMode_Clear);
        eraser.fillRect(rect, Qt::transparent);
        // The painter must let go of the image before the image is compared.
        eraser.end();
        QImage blank(outside.size(), outside.format());
        blank.fill(Qt::transparent);
        EXPECT_EQ(outside, blank) << c.name;
    }
    // An empty text draws nothing to show.
    EXPECT_FALSE(CanvasBlockPreviews::makeTextGhostCut(text, *artboard, QString()));
}

TEST_F(CanvasBlockPreviewsTest, HidingABlockRendersWithoutItAndLeavesTheModelAsItWas)
{
    const auto before = artboard->imageBlocks();
    CanvasBlockPreviews previews(*viewModel, engine.get());
    const QString id = FakeRenderEngine::key(artboard->id());

    previews.renderHidingImageBlock(*artboard, image.id);
    // Rendering syncs the board and then marks it dirty, while the sync variant further down
    // leaves out the second call.
    EXPECT_EQ(engine->calls, (QStringList { "syncBoard " + id, "markDirty " + id }));
    EXPECT_EQ(artboard->imageBlocks(), before);

    engine->calls.clear();
    previews.syncHidingImageBlock(*artboard, image.id);
    EXPECT_EQ(engine->calls, QStringList { "syncBoard " + id });
    EXPECT_EQ(artboard->imageBlocks(), before);

    engine->calls.clear();
    const auto texts = artboard->textBlocks();
    // The id matches no block on the board, and the sync still goes out.
    previews.renderHidingTextBlock(*artboard, QUuid::createUuid());
    // A text block is drawn over the render: the engine decides whether to draw again.
    EXPECT_EQ(engine->calls, QStringList { "syncBoard " + id });
    EXPECT_EQ(artboard->textBlocks(), texts);

    engine->calls.clear();
    previews.resyncArtboard(artboard->id());
    previews.refreshTextRender(artboard->id());
    // No artboard has this id, so the call adds nothing to the list checked next.
    previews.resyncArtboard(QUuid::createUuid());
    EXPECT_EQ(engine->calls, (QStringList { "syncBoard " + id, "markDirty " + id, "syncBoard " + id }));

    // Without an engine only the model is touched, and it ends as it began.
    CanvasBlockPreviews(*viewModel, nullptr).renderHidingImageBlock(*artboard, image.id);
    EXPECT_EQ(artboard->imageBlocks(), before);
}

// Keeps what each sync was handed.
class SnoopingEngine final : public StillRenderEngine
{
public:
    // Notes the counts during the call. The hidden block is back in the model soon afterwards, so
    // reading a kept reference to the board later would show the full lists.
    void syncBoard(const VXArtboard &artboard) override
    {
        imageBlocks.push_back(artboard.imageBlocks().size());
        textBlocks.push_back(artboard.textBlocks().size());
    }
    // An empty id means that no text block is hidden any more.
    void hideTextBlock(const QUuid &, std::optional<QUuid> blockID) override { hiddenTexts.push_back(blockID); }

    std::vector<size_t> imageBlocks;
    std::vector<size_t> textBlocks;
    std::vector<std::optional<QUuid>> hiddenTexts;
};

TEST_F(CanvasBlockPreviewsTest, TheEngineIsHandedTheBoardWithoutTheHiddenBlock)
{
    SnoopingEngine snooping;
    CanvasBlockPreviews previews(*viewModel, &snooping);
    previews.renderHidingImageBlock(*artboard, image.id);
    previews.syncHidingImageBlock(*artboard, other.id);
    previews.renderHidingTextBlock(*artboard, text.id);
    previews.resyncArtboard(artboard->id());
    previews.showHiddenTextBlock(artboard->id());
    // The board has two image blocks: each of the first two syncs lacks one, the later two have
    // both.
    EXPECT_EQ(snooping.imageBlocks, (std::vector<size_t> { 1, 1, 2, 2 }));
    // The text block is hidden by the engine itself, through every sync until it is shown.
    EXPECT_EQ(snooping.textBlocks, (std::vector<size_t> { 1, 1, 1, 1 }));
    // The resync in between sends no hide or show of its own, so the text stays hidden until it is
    // shown explicitly.
    EXPECT_EQ(snooping.hiddenTexts, (std::vector<std::optional<QUuid>> { text.id, std::nullopt }));
}

TEST_F(CanvasBlockPreviewsTest, AGhostHoldsThenFadesAndANewOneRestartsTheHold)
{
    int changes = 0;
    CanvasTextGhost ghost(scheduler, [&] { ++changes; });
    QImage picture(4, 4, QImage::Format_ARGB32);
    ghost.show({ picture, QRectF(0, 0, 10, 10) });
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(ghost.opacity(), 1);
    // The clock stands at 200 ms when the second ghost replaces the first, and at 450 ms after the
    // next advance. A hold counted from the first ghost would be over by then.
    scheduler->advance(200ms);
    ghost.show({ picture, QRectF(5, 5, 10, 10) });
    // The first hold would have ended here; the second one has 100 ms to go.
    scheduler->advance(250ms);
    ASSERT_TRUE(ghost.overlay());
    EXPECT_EQ(ghost.overlay()->rect, QRectF(5, 5, 10, 10));
    EXPECT_DOUBLE_EQ(ghost.opacity(), 1);
    // Now at 550 ms, 350 after the second show: the hold is over and the fade is under way, so the
    // opacity lies strictly between 0 and 1.
    scheduler->advance(100ms);
    ASSERT_TRUE(ghost.overlay());
    EXPECT_GT(ghost.opacity(), 0);
    EXPECT_LT(ghost.opacity(), 1);
    // At 750 ms the fade has finished, and the overlay is dropped along with its opacity.
    scheduler->advance(200ms);
    EXPECT_FALSE(ghost.overlay());
    EXPECT_DOUBLE_EQ(ghost.opacity(), 0);
    // The two shows account for two changes, so the fade must have announced itself more than
    // once.
    EXPECT_GT(changes, 3);
    ghost.show({ picture, QRectF() });
    // Takes the ghost away at once, without any time passing.
    ghost.clear();
    EXPECT_FALSE(ghost.overlay());
}

TEST(CanvasFileDragHoldTest, AnyNumberOfEntriesTakeAndGiveBackOneHold)
{
    FakeRenderEngine engine;
    CanvasFileDragHold hold;
    hold.begin(&engine);
    // A second begin before any end must not resume the engine again.
    hold.begin(&engine);
    EXPECT_TRUE(hold.isHolding());
    hold.end(&engine);
    hold.end(&engine);
    EXPECT_FALSE(hold.isHolding());
    EXPECT_EQ(engine.calls, (QStringList { "beginTemporaryResume", "endTemporaryResume" }));
    // A null engine is accepted at both ends, and the count of calls stays where it was.
    hold.begin(nullptr);
    hold.end(nullptr);
    EXPECT_EQ(engine.calls.size(), 2);
}

} // namespace
