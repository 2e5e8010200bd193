/*
 * Checks which text blocks get a bar while their translation is queued, and where it lies. The
 * fixture's tests call place with a queue; it hands the artboards, the view's state and two
 * measuring callbacks to placements, along with a cache that lives on between calls. Changing the
 * fixture's fields from call to call and counting block measurements shows when a cached rect was
 * used again.
 */
#include "canvas/cache/SkeletonRectCache.h"
#include "canvas/translation/TranslationSkeletonPlacements.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"

#include <gtest/gtest.h>

namespace {

using Placements = TranslationSkeletonPlacements;

// The last id is new on each call, so two items for the same base and language still differ in it.
TranslationWorkItem work(const QUuid &base, VXVariationKind kind, const char *code)
{
    return { base, { kind, code }, QDateTime::fromSecsSinceEpoch(0), QUuid::createUuid() };
}

TEST(SkeletonKeysTest, OnlyLanguageWorkNamesItsVariantOncePerBaseAndLanguage)
{
    const QUuid base = QUuid::createUuid();
    const QString upper = base.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_TRUE(Placements::translatingLanguages({ work(base, VXVariationKind::tone, "friendly") }).isEmpty());
    // Two jobs for one language give a single key: the base id in upper case without braces, then
    // the kind and the code.
    EXPECT_EQ(Placements::translatingLanguages(
                  { work(base, VXVariationKind::language, "de"), work(base, VXVariationKind::language, "de") }),
        QSet<QString> { upper + ":language:de" });
    const SkeletonBarPlacement bar { base, base, {} };
    EXPECT_EQ(bar.id(), upper + ":" + upper);
}

// A base artboard with a German and a friendly-tone variant side by side, each with
// four text blocks: plain, blank, do-not-translate and already translated.
class SkeletonPlacementsTest : public ::testing::Test
{
protected:
    // Declared before the variants, whose initialisers call variant, which reads this board's id.
    std::shared_ptr<VXArtboard> base = VXArtboard::make({ .name = "Base" });
    std::shared_ptr<VXArtboard> german = variant(VXVariationKind::language, "de");
    std::shared_ptr<VXArtboard> tone = variant(VXVariationKind::tone, "friendly");
    std::vector<std::shared_ptr<VXArtboard>> artboards { base, german, tone };
    QSet<QUuid> visible { base->id(), german->id(), tone->id() };
    std::optional<QUuid> editing;
    QSizeF viewSize { 1000, 800 };
    QPointF panned;
    double width = 200;
    // Counts calls of the block callback alone; asking for an artboard's rect leaves it as it is.
    int measured = 0;
    SkeletonRectCache cache;

    std::shared_ptr<VXArtboard> variant(VXVariationKind kind, const char *code)
    {
        auto plain = VXTextBlock::makeDefault("title", 0, "Hello");
        auto blank = VXTextBlock::makeDefault("body", 1, " \n ");
        auto keep = VXTextBlock::makeDefault("body", 2, "Glimmet");
        keep.doNotTranslate = true;
        auto done = VXTextBlock::makeDefault("body", 3, "Done");
        done.translatedString = "";
        return VXArtboard::make({ .name = "V",
            .parentID = base->id(),
            .variation = VXVariation { kind, code },
            .textBlocks = { plain, blank, keep, done } });
    }
    // The German tile lies at x = 100, others at 400, with blocks inset 10 on each side and 40
    // apart. At width 200, block 0 is at (110, 120) and 180 by 30. Both callbacks add panned, so a
    // tile and its text move together.
    std::vector<SkeletonBarPlacement> place(const QSet<TranslationWorkItem> &queue)
    {
        const Placements::Inputs inputs { artboards, visible, editing, viewSize,
            [this](const VXArtboard &artboard) {
                const double x = artboard.id() == german->id() ? 100 : 400;
                return QRectF(QPointF(x, 100) + panned, QSizeF(width, 400));
            },
            [this](const VXTextBlock &block, const VXArtboard &artboard) {
                ++measured;
                const double x = artboard.id() == german->id() ? 100 : 400;
                return QRectF(QPointF(x + 10, 120 + 40 * double(block.index)) + panned, QSizeF(width - 20, 30));
            } };
        return Placements::placements(queue, inputs, cache);
    }
    QSet<TranslationWorkItem> germanWork() const { return { work(base->id(), VXVariationKind::language, "de") }; }
};

TEST_F(SkeletonPlacementsTest, OnlyTheWaitingNonBlankBlocksOfAQueuedLanguageGetBars)
{
    const auto bars = place(germanWork());
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].artboardID, german->id());
    EXPECT_EQ(bars[0].blockID, german->textBlocks()[0].id);
    EXPECT_EQ(bars[0].rect, QRectF(110, 120, 180, 30));
    // Tone work alone draws nothing, not even over the tone variant.
    EXPECT_TRUE(place({ work(base->id(), VXVariationKind::tone, "friendly") }).empty());
    // Nor does the block open in the inline editor.
    editing = german->textBlocks()[0].id;
    EXPECT_TRUE(place(germanWork()).empty());
}

TEST_F(SkeletonPlacementsTest, PanningReusesTheMeasureAndAZoomOrAnEditMeasuresAgain)
{
    ASSERT_EQ(place(germanWork()).size(), 1u);
    // One measurement for four blocks: the three that get no bar are ruled out before measuring.
    EXPECT_EQ(measured, 1);
    panned = { -50, 30 };
    const auto moved = place(germanWork());
    EXPECT_EQ(measured, 1);
    ASSERT_EQ(moved.size(), 1u);
    // The cached bar moves with its tile: 110 - 50 = 60 and 120 + 30 = 150.
    EXPECT_EQ(moved[0].rect, QRectF(60, 150, 180, 30));
    width = 200.2; // under half a point: still the same entry
    (void)place(germanWork());
    EXPECT_EQ(measured, 1);
    // Half a point wider than the width first measured, which is enough to count as a zoom.
    width = 200.5;
    (void)place(germanWork());
    EXPECT_EQ(measured, 2);
    // The size stays the same here, so the new text by itself must make the old entry unusable.
    german->setString("Hello again", german->textBlocks()[0].id);
    (void)place(germanWork());
    EXPECT_EQ(measured, 3);
    // The last job leaving the queue empties the cache.
    EXPECT_TRUE(place({}).empty());
    EXPECT_TRUE(cache.entries.isEmpty());
}

TEST_F(SkeletonPlacementsTest, HiddenOffScreenAndTinyBarsAreLeftOut)
{
    visible.remove(german->id());
    EXPECT_TRUE(place(germanWork()).empty());
    visible.insert(german->id());
    // Moves the German tile to x = 2100, beyond the view's width of 1000.
    panned = { 2000, 0 };
    EXPECT_TRUE(place(germanWork()).empty());
    // Neither a hidden tile nor one off screen costs a measurement.
    EXPECT_EQ(measured, 0);
    panned = {};
    width = 27.5; // a bar 7.5 wide
    EXPECT_TRUE(place(germanWork()).empty());
    // 28 - 20 leaves a bar 8 wide, which is kept, so the least width lies above 7.5 and is no more
    // than 8.
    width = 28;
    EXPECT_EQ(place(germanWork()).size(), 1u);
}

} // namespace
