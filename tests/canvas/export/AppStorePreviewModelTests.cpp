/*
 * Tests which artboards the App Store preview picks for a device and language, in what order, and
 * how a preview run delivers them. Each test fills the canvas view model, then either asks the
 * model for its choice or starts a run against a fake pipeline, and reads back names, progress and
 * card states. Time moves only when a test advances the manual scheduler, so overlapping runs can
 * be interleaved to the millisecond.
 */
#include "ExportTestSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/export/AppStorePreviewViewModel.h"
#include "canvas/export/PreviewSheetState.h"
#include "tests/support/NameOrderCases.h"

namespace {

class AppStorePreviewTest : public ::testing::Test
{
protected:
    // Members are built in declaration order: the view model and the pipeline need the scheduler,
    // and the preview model needs both of them.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<VXCanvasViewModel> vm = GlimmetDocument::startViewModel(nullptr, { scheduler, nullptr });
    FakePipeline pipeline { scheduler };
    std::shared_ptr<AppStorePreviewViewModel> model = std::make_shared<AppStorePreviewViewModel>(
        pipeline.port(), vm, VXPreviewDeviceProfile::profile(VXPreviewDeviceKind::iphone));

    QStringList chosenNames(const std::optional<QString> &language) const
    {
        QStringList names;
        for (const auto &artboard : model->previewArtboards(language))
            names << artboard->name();
        return names;
    }
};

TEST_F(AppStorePreviewTest, TheLanguageDecidesWhichVariantsAreChosen)
{
    // The tone variant has no language of its own, so it is listed with the base artboards and
    // under none of the languages.
    auto tone = makeBoard("Tone", { 1290, 2796 }, std::nullopt, 4);
    tone->setVariation(VXVariation { VXVariationKind::tone, "dark" });
    vm->setArtboards(
        { makeBoard("Base", { 1290, 2796 }, std::nullopt, 1), makeBoard("BR", { 1290, 2796 }, std::nullopt, 2, "pt-BR"),
            makeBoard("PT", { 1290, 2796 }, std::nullopt, 3, "pt-PT"),
            makeBoard("P", { 1290, 2796 }, std::nullopt, 5, "pt"),
            makeBoard("DE", { 1290, 2796 }, std::nullopt, 6, "de"), tone });
    EXPECT_EQ(chosenNames(std::nullopt), QStringList({ "Base", "Tone" }));
    // Matching ignores case and the region: "pt-br" finds pt-BR, pt-PT and plain pt, and their
    // numbers 2, 3 and 5 set the order.
    EXPECT_EQ(chosenNames(QString("pt-br")), QStringList({ "BR", "PT", "P" }));
    EXPECT_EQ(chosenNames(QString("DE")), QStringList({ "DE" }));
}

TEST_F(AppStorePreviewTest, TheDeviceAndTheOrderDecideTheRest)
{
    // The same artboard is put in the list twice below and must come out once.
    const auto twice = makeBoard("Twice", { 1290, 2796 }, std::nullopt, 9);
    vm->setArtboards(
        { makeBoard("Land", { 2868, 1320 }, std::nullopt, 1), makeBoard("Tall", { 1320, 2868 }, std::nullopt, 7),
            makeBoard("ipad", { 2048, 2732 }), makeBoard("zero", { 0, 2796 }, QString("app_store_iphone")),
            makeBoard("beta", { 10, 10 }, QString("app_store_iphone_6_5")), makeBoard("Alpha", { 1290, 2796 }), twice,
            twice });
    // Tall (7) and Twice (9) go by number, then Alpha and beta by name. Land comes last despite
    // its number 1, because it is landscape. "ipad" has the wrong size and "zero" has no width,
    // while beta's device id keeps it in at 10×10.
    EXPECT_EQ(chosenNames(std::nullopt), QStringList({ "Tall", "Twice", "Alpha", "beta", "Land" }));
}

TEST_F(AppStorePreviewTest, UnnumberedArtboardsComeByNameWithoutRegardToCaseInTheUsersLocale)
{
    VXCanvasViewModel::ArtboardList artboards;
    for (const QString &name : TestSupport::mixedNames)
        artboards.push_back(makeBoard(name, { 1290, 2796 }));
    vm->setArtboards(artboards);
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // The locale changes after the artboards were set, so the order has to be worked out on
        // each call and not stored.
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        EXPECT_EQ(chosenNames(std::nullopt), row.caseInsensitiveOrder);
    }
}

TEST_F(AppStorePreviewTest, PreviewImageSizesFollowTheAspectWithAFloor)
{
    struct Case {
        QSize pixels;
        double height;
        QSize expected;
    };
    // Width is height times aspect. 10000/100 × 500 gives 50000, but 100/10000 × 500 gives only 5
    // and is raised to 50. That floor is no fixed 50, since height 0 gives 1×1. Fractions round:
    // 663.7 becomes 664, and half of it 332.
    const Case cases[] = {
        { { 1290, 2796 }, 0, { 1, 1 } },
        { { 10000, 100 }, 500, { 50000, 500 } },
        { { 100, 10000 }, 500, { 50, 500 } },
        { { 1000, 2000 }, 663.7, { 332, 664 } },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AppStorePreviewViewModel::previewImageSize(*makeBoard("A", c.pixels), c.height), c.expected)
            << c.pixels.width() << "x" << c.pixels.height();
    }
}

TEST_F(AppStorePreviewTest, FailuresAndImagesEndWithTheirShareOfProgress)
{
    VXCanvasViewModel::ArtboardList boards;
    for (int i = 0; i < 5; ++i)
        boards.push_back(makeBoard(QString("S%1").arg(i), { 1290, 2796 }, std::nullopt, i));
    vm->setArtboards(boards);
    // An empty optional makes the fake pipeline report a failed render for that artboard.
    pipeline.previewImages[boards[1]->id()] = std::nullopt;
    pipeline.previewImages[boards[3]->id()] = std::nullopt;
    auto run = model->renderAll(std::nullopt, 400);
    EXPECT_FALSE(model->isRendering());
    // Failures do not count as progress: 3 images of 5 planned leave it at 0.6 even though the run
    // is over.
    EXPECT_DOUBLE_EQ(model->progress(), 0.6);
    EXPECT_EQ(model->failedArtboardIDs(), QSet<QUuid>({ boards[1]->id(), boards[3]->id() }));
    EXPECT_EQ(model->items().size(), 3);
    EXPECT_EQ(model->plannedCount(), 5);
    EXPECT_EQ(model->items().first().size.height(), 400);
    EXPECT_EQ(pipeline.lastPreviewOptions.maxPixelSize, 400);
    // The index is the card's place in the order: 1 is the failed S1, 2 is the rendered S2, and 7
    // lies past the five artboards and stays a skeleton.
    EXPECT_EQ(PreviewSheetState::card(1, *model), PreviewSheetState::Card::failed);
    EXPECT_EQ(PreviewSheetState::card(2, *model), PreviewSheetState::Card::image);
    EXPECT_EQ(PreviewSheetState::card(7, *model), PreviewSheetState::Card::skeleton);
}

TEST_F(AppStorePreviewTest, ANewerRunMakesTheOlderOneHarmless)
{
    const auto phone = makeBoard("Phone", { 1290, 2796 }, std::nullopt, 1);
    const auto pad = makeBoard("Pad", { 2048, 2732 }, std::nullopt, 1);
    vm->setArtboards({ phone, makeBoard("Phone 2", { 1290, 2796 }, std::nullopt, 2), pad });
    pipeline.previewWaits = true;
    auto first = model->renderAll(std::nullopt, 300);
    // One of the two phone images has arrived by 150 ms, and the other is still on its way when
    // the second run starts.
    scheduler->advance(150ms);
    EXPECT_EQ(model->items().size(), 1);
    model->setDevice(VXPreviewDeviceProfile::profile(VXPreviewDeviceKind::ipad));
    auto second = model->renderAll(std::nullopt, 300);
    EXPECT_TRUE(model->items().isEmpty());
    // This reaches 200 ms, when the first run's second image is due. The iPad image of the second
    // run follows within the next 60 ms.
    scheduler->advance(50ms);
    EXPECT_TRUE(model->items().isEmpty()) << "the first run's second delivery is ignored";
    scheduler->advance(60ms);
    ASSERT_EQ(model->items().size(), 1);
    EXPECT_EQ(model->items().first().id, pad->id());
    EXPECT_FALSE(model->isRendering());
    EXPECT_EQ(model->orderedArtboardIDs(), QList<QUuid>({ pad->id() }));
}

TEST_F(AppStorePreviewTest, NothingChosenStillEndsTheRun)
{
    auto run = model->renderAll(QString("fr"), 500);
    EXPECT_EQ(model->plannedCount(), 0);
    EXPECT_FALSE(model->isRendering());
    // The 500 asked for does not show up in the pipeline's recorded options, unlike the 400 in the
    // run with five artboards.
    EXPECT_EQ(pipeline.lastPreviewOptions.maxPixelSize, 800);
}

} // namespace
