#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/view/CanvasSpanPlan.h"
#include "canvas/writes/CanvasLanguageSwitch.h"
#include "canvas/writes/SelectionWrites.h"
#include "canvas/writes/TextBlocksDiffer.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "platform/ManualScheduler.h"
#include "tests/canvas/camera/CanvasTestBoards.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/canvas/viewmodel/FakeTranslationQueue.h"

#include <gtest/gtest.h>

namespace {

const QString layerSwitchAndSpanIphone = QStringLiteral("app_store_iphone");

std::shared_ptr<VXArtboard> spanning(std::shared_ptr<VXArtboard> artboard)
{
    artboard->setSpanDevicesEnabled(true);
    return artboard;
}

// A row of three screenshots, 0.5, 0.5 and 0.75 as wide as high: the first does not
// span, the other two do.
struct SpanRow : ::testing::Test {
    std::shared_ptr<VXArtboard> first
        = CanvasTestBoards::board(layerSwitchAndSpanIphone, { 0, 0, 0 }, { 1.6f, 3.2f }, 1, "A");
    std::shared_ptr<VXArtboard> second
        = spanning(CanvasTestBoards::board(layerSwitchAndSpanIphone, { 1.8f, 0, 0 }, { 2.0f, 4.0f }, 2, "B"));
    std::shared_ptr<VXArtboard> third
        = spanning(CanvasTestBoards::board(layerSwitchAndSpanIphone, { 3.6f, 0, 0 }, { 1.5f, 2.0f }, 3, "C"));
    CanvasSpanPlan::Artboards artboards { first, second, third };
    FakeRenderEngine engine;

    using Aspects = std::pair<std::optional<float>, std::optional<float>>;
    using Sources = std::pair<std::optional<QUuid>, std::optional<QUuid>>;
};

TEST_F(SpanRow, SpanningBoardsLearnTheirNeighboursShapesAndEveryBoardItsSpanningNeighbours)
{
    CanvasSpanPlan::push(engine, artboards, { first->id(), second->id(), third->id() });
    const struct {
        const char *name;
        QUuid id;
        Aspects aspects;
        Sources sources;
    } cases[] = {
        { "a board that does not span renders into nothing", first->id(), {}, { std::nullopt, second->id() } },
        { "a spanning board in the middle", second->id(), { 0.5f, 0.75f }, { std::nullopt, third->id() } },
        { "a spanning board at the end", third->id(), { 0.5f, std::nullopt }, { second->id(), std::nullopt } },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(engine.spanAspects.value(c.id), c.aspects) << c.name;
        EXPECT_EQ(engine.spanSources.value(c.id), c.sources) << c.name;
    }
}

TEST_F(SpanRow, BoardsOffTheCanvasAreNeitherToldNorNamedAsSources)
{
    CanvasSpanPlan::push(engine, artboards, { first->id(), second->id() });
    EXPECT_FALSE(engine.spanSources.contains(third->id()));
    // The shape of the neighbour still counts; its devices do not reach in.
    EXPECT_EQ(engine.spanAspects.value(second->id()), Aspects(0.5f, 0.75f));
    EXPECT_EQ(engine.spanSources.value(second->id()), Sources());
}

TEST_F(SpanRow, ANeighbourWithoutHeightGivesNoShape)
{
    first->setSize({ 1.6f, 0 });
    CanvasSpanPlan::push(engine, artboards, { first->id(), second->id(), third->id() });
    EXPECT_EQ(engine.spanAspects.value(second->id()).first, std::nullopt);
}

TEST_F(SpanRow, TheLayoutHashFollowsSpanningAndPixelSizesButNotPositions)
{
    const size_t before = CanvasSpanPlan::layoutInputsHash(artboards);
    first->setPosition({ 0.3f, 1, 0 });
    EXPECT_EQ(CanvasSpanPlan::layoutInputsHash(artboards), before);
    first->setSize({ 1.6f + 0.0001f, 3.2f });
    EXPECT_EQ(CanvasSpanPlan::layoutInputsHash(artboards), before) << "less than half a pixel";
    first->setSpanDevicesEnabled(true);
    EXPECT_NE(CanvasSpanPlan::layoutInputsHash(artboards), before);
}

// Two screenshots, the first with a German and a casual variant, the second with none.
class LanguageSwitchTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeTranslationQueue> queue = std::make_shared<FakeTranslationQueue>();
    std::shared_ptr<VXArtboard> home
        = CanvasTestBoards::board(layerSwitchAndSpanIphone, { 0, 0, 0 }, { 1.6f, 3.2f }, 1, "Home");
    std::shared_ptr<VXArtboard> feed
        = CanvasTestBoards::board(layerSwitchAndSpanIphone, { 1.8f, 0, 0 }, { 1.6f, 3.2f }, 2, "Feed");
    std::shared_ptr<VXArtboard> german = variant(home, VXVariationKind::language, "de");
    std::shared_ptr<VXArtboard> casual = variant(home, VXVariationKind::tone, "casual");
    std::shared_ptr<VXCanvasViewModel> viewModel = GlimmetDocument::startViewModel(
        nullptr, { home, feed, casual, german }, false, { scheduler, std::make_shared<FakeThumbnailQueue>() });

    static std::shared_ptr<VXArtboard> variant(
        const std::shared_ptr<VXArtboard> &base, VXVariationKind kind, const char *code)
    {
        return VXArtboard::make({ .name = base->name(),
            .parentID = base->id(),
            .variation = VXVariation { kind, QString::fromLatin1(code) },
            .sequenceIndex = base->sequenceIndex(),
            .sizePresetID = base->sizePresetID(),
            .size = base->size() });
    }
    QList<QUuid> carried(const QList<QUuid> &selected, const QSet<QUuid> &shown, std::optional<QString> code)
    {
        return CanvasLanguageSwitch(*viewModel).carriedSelection(selected, shown, code);
    }
};

TEST_F(LanguageSwitchTest, TheSelectionMovesToTheCounterpartsOnTheNewLayer)
{
    const QSet<QUuid> germanLayer { german->id(), feed->id() };
    const QSet<QUuid> sourceLayer { home->id(), feed->id() };
    const QUuid gone = QUuid::createUuid();
    const struct {
        const char *name;
        QList<QUuid> selected;
        QSet<QUuid> shown;
        std::optional<QString> code;
        QList<QUuid> expected;
    } cases[] = {
        { "a base becomes its variant", { home->id() }, germanLayer, "de", { german->id() } },
        { "a base without a variant stays where it is shown", { feed->id() }, germanLayer, "de", { feed->id() } },
        { "a variant becomes its base", { german->id() }, sourceLayer, std::nullopt, { home->id() } },
        { "a variant whose base is not shown is dropped", { german->id() }, { feed->id() }, std::nullopt, {} },
        { "a base without a counterpart is dropped", { feed->id() }, { german->id() }, "fr", {} },
        { "a tone variant is no language counterpart", { home->id() }, { feed->id() }, "casual", {} },
        { "an unknown artboard is dropped", { gone, feed->id() }, germanLayer, "de", { feed->id() } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(carried(c.selected, c.shown, c.code), c.expected) << c.name;
}

TEST_F(LanguageSwitchTest, AVariantNeedsTranslationWhenATranslatableTextLacksOne)
{
    auto text = [](const char *string, std::optional<QString> translated = std::nullopt, bool keep = false) {
        auto block = VXTextBlock::makeDefault("body", 0, QString::fromLatin1(string));
        block.translatedString = std::move(translated);
        block.doNotTranslate = keep;
        return block;
    };
    const struct {
        const char *name;
        std::vector<VXTextBlock> base;
        std::vector<VXTextBlock> variant;
        bool needs;
    } cases[] = {
        { "every text translated", { text("Hi"), text("Go") }, { text("Hi", "Hallo"), text("Go", "Los") }, false },
        { "one translation missing", { text("Hi"), text("Go") }, { text("Hi", "Hallo"), text("Go") }, true },
        { "a blank translation", { text("Hi") }, { text("Hi", " \n") }, true },
        { "the variant lacks the block", { text("Hi"), text("Go") }, { text("Hi", "Hallo") }, true },
        { "blank sources need nothing", { text(" \n ") }, { text(" \n ") }, false },
        { "kept texts need nothing", { text("Glimmet", std::nullopt, true) }, { text("Glimmet") }, false },
    };
    for (const auto &c : cases) {
        auto base = VXArtboard::make({ .name = "Base", .textBlocks = c.base });
        auto variant = VXArtboard::make({ .name = "Base",
            .parentID = base->id(),
            .variation = VXVariation { VXVariationKind::language, "de" },
            .textBlocks = c.variant });
        EXPECT_EQ(textBlocksDiffer(*base, *variant), c.needs) << c.name;
    }
}

TEST_F(LanguageSwitchTest, ASwitchSelectsTheVariantsLetsTheBlocksGoAndQueuesMissingTexts)
{
    home->setTextBlocks({ VXTextBlock::makeDefault("title", 0, "Hello") });
    german->setTextBlocks({ VXTextBlock::makeDefault("title", 0, "Hello") });
    viewModel->setTranslationQueue(queue);
    SelectionWrites(*viewModel).setSelection({ VXSelection::artboard(home->id()) });
    viewModel->setActiveTextBlockID(home->textBlocks().front().id);
    CanvasLanguageSwitch(*viewModel).apply({ german->id(), feed->id() }, "de");
    EXPECT_EQ(viewModel->selection(), QSet<VXSelection> { VXSelection::artboard(german->id()) });
    EXPECT_FALSE(viewModel->activeTextBlockID());
    EXPECT_FALSE(viewModel->activeImageBlockID());
    // Only the missing text (here, the one block).
    EXPECT_EQ(queue->calls, QStringList { home->id().toString(QUuid::WithoutBraces) + " de 1" });

    // Back on the source layer nothing is queued.
    queue->calls.clear();
    CanvasLanguageSwitch(*viewModel).apply({ home->id(), feed->id() }, std::nullopt);
    EXPECT_EQ(viewModel->selection(), QSet<VXSelection> { VXSelection::artboard(home->id()) });
    EXPECT_TRUE(queue->calls.isEmpty());
}

// A switch while the variant still holds a block its base just lost (the change has not
// reached the variants yet): its translated texts are current, so nothing is queued, and
// certainly not the whole artboard over the user's translation.
TEST_F(LanguageSwitchTest, ASwitchQueuesNothingWhenOnlyAGoneBlockLacksATranslation)
{
    const auto title = VXTextBlock::makeDefault("title", 0, "Hello");
    auto gone = VXTextBlock::makeDefault("badge", 0, "New");
    auto translated = title;
    translated.translatedString = QStringLiteral("Hallo, von Hand");
    home->setTextBlocks({ title });
    german->setTextBlocks({ gone, translated });
    viewModel->setTranslationQueue(queue);
    CanvasLanguageSwitch(*viewModel).apply({ german->id(), feed->id() }, "de");
    EXPECT_TRUE(queue->calls.isEmpty()) << queue->calls.join(", ").toStdString();
}

} // namespace
