#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/InlineTextEditorLayout.h"
#include "canvas/ui/boards/CanvasTranslationPlaceholders.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "platform/ManualScheduler.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A German variant waiting for its translation, on a tile at the canvas's origin.
class TranslationBarsTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    bool reduceMotion = false;
    ScopedServices<UiServices> ui { [this](UiServices &s) {
        s.scheduler = scheduler;
        s.reduceMotion = [this] { return reduceMotion; };
    } };
    std::shared_ptr<VXArtboard> base = VXArtboard::make({ .name = "Base", .size = { 1.65f, 3.585f } });
    std::shared_ptr<VXArtboard> german = VXArtboard::make({ .name = "Base",
        .parentID = base->id(),
        .variation = VXVariation { VXVariationKind::language, QStringLiteral("de") },
        .size = { 1.65f, 3.585f },
        .textBlocks = { VXTextBlock::makeDefault("title", 0, "Hello there") } });
    std::shared_ptr<VXCanvasViewModel> viewModel = GlimmetDocument::startViewModel(std::make_shared<FakeRenderEngine>(),
        { base, german }, false, { scheduler, std::make_shared<FakeThumbnailQueue>() });
    CanvasViewState state { scheduler->clock() };
    QList<QRect> repaints;
    CanvasTranslationPlaceholders bars { viewModel, state,
        { [](const VXArtboard &) { return QRectF(0, 0, 330, 717); }, [] { return std::optional<QUuid>(); }, scheduler,
            [this](const QRect &area) { repaints << area; } } };
    QSet<TranslationWorkItem> queue;

    void SetUp() override
    {
        state.visibleArtboardIDs = { german->id() };
        bars.setWorkQueue([this] { return queue; });
    }
    void queueGerman()
    {
        queue
            = { { base->id(), { VXVariationKind::language, QStringLiteral("de") }, QDateTime(), QUuid::createUuid() } };
    }
    QImage paint()
    {
        QImage image(330, 717, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        bars.paint(p);
        return image;
    }
    // The bar's opacity at a share of its width, on its middle line.
    static int alphaAt(const QImage &image, const QRectF &bar, double across)
    {
        return qAlpha(image.pixel(QPoint(int(bar.left() + across * bar.width()), int(bar.center().y()))));
    }
};

TEST_F(TranslationBarsTest, BarsFadeInSweepAndFadeOutRepaintingOnlyThemselves)
{
    // Nothing waits: nothing is drawn and no frame is asked for.
    paint();
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_TRUE(repaints.isEmpty());

    queueGerman();
    const auto placed = bars.placements();
    ASSERT_EQ(placed.size(), 1u);
    const QRectF bar = placed.front().rect;
    ASSERT_GT(bar.width(), 40);
    // The bar fades in over 0.2 s, easing out; the sweep has not started, so it is dimmed.
    const struct {
        int atMs;
        double middle;
        double edge;
    } steps[] = {
        { 0, 0, 0 },
        { 100, 89 * 0.3 * 0.75, 89 * 0.3 * 0.75 },
        { 200, 89 * 0.3, 89 * 0.3 },
        // Half-way through the first sweep the band lies over the bar's middle.
        { 1000, 89, 89 * 0.3 },
    };
    int at = 0;
    for (const auto &step : steps) {
        scheduler->advance(std::chrono::milliseconds(step.atMs - at));
        at = step.atMs;
        const QImage image = paint();
        EXPECT_NEAR(alphaAt(image, bar, 0.5), step.middle, 3) << step.atMs;
        EXPECT_NEAR(alphaAt(image, bar, 0.1), step.edge, 3) << step.atMs;
    }
    // Each frame asks for the bar's part of the canvas alone.
    ASSERT_FALSE(repaints.isEmpty());
    EXPECT_TRUE(repaints.last().contains(bar.toAlignedRect()));
    EXPECT_LT(repaints.last().width(), 330);

    // The translation arrives: the bar fades out where it was, then no frame is asked for.
    queue.clear();
    EXPECT_NEAR(alphaAt(paint(), bar, 0.1), 89 * 0.3, 3);
    scheduler->advance(std::chrono::milliseconds(100));
    EXPECT_NEAR(alphaAt(paint(), bar, 0.1), 89 * 0.3 * 0.25, 3);
    scheduler->advance(std::chrono::milliseconds(100));
    EXPECT_EQ(alphaAt(paint(), bar, 0.1), 0);
    // The frame that asked for it paints the last of it away.
    scheduler->advance(std::chrono::milliseconds(100));
    paint();
    repaints.clear();
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_TRUE(repaints.isEmpty());
}

TEST_F(TranslationBarsTest, ABarCoversTheBlocksWholeLineNotOnlyItsWords)
{
    queueGerman();
    const auto placed = bars.placements();
    ASSERT_EQ(placed.size(), 1u);
    const QRectF tile(0, 0, 330, 717);
    const auto layout = InlineTextEditorLayout::make(*german, german->textBlocks().front().id, tile);
    ASSERT_TRUE(layout);
    // Padding to padding, as wide as the translated text may grow.
    EXPECT_EQ(placed.front().rect, layout->blockFrame);
    EXPECT_GT(placed.front().rect.width(), layout->textRect.width() + 20);
}

TEST_F(TranslationBarsTest, WithReducedMotionTheBarsAreStillGrey)
{
    reduceMotion = true;
    queueGerman();
    const auto placed = bars.placements();
    ASSERT_EQ(placed.size(), 1u);
    const QRectF bar = placed.front().rect;
    paint();
    for (const int ms : { 200, 800 }) {
        scheduler->advance(std::chrono::milliseconds(ms));
        const QImage image = paint();
        EXPECT_NEAR(alphaAt(image, bar, 0.5), 89, 2) << ms;
        EXPECT_NEAR(alphaAt(image, bar, 0.1), 89, 2) << ms;
    }
    repaints.clear();
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_TRUE(repaints.isEmpty());
}

} // namespace
