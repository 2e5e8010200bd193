/*
 * Drives the preview pane's model without any widget, through a fake pipeline and a hand-moved
 * clock. A render request puts loading items in place at once, waits 300 ms for further requests,
 * then calls the pipeline, whose results fill the items one by one. The tests step the clock to
 * either side of these moments to pin down merging, cancelling and late results. The rest checks
 * display sizes and the order and grouping of artboards.
 */
#include "ExportTestSupport.h"
#include "canvas/export/VXPreviewPaneViewModel.h"
#include "tests/support/NameOrderCases.h"

namespace {

// The declaration order matters: the model's port points into pipeline and its callback reads
// base, so both are built before the model and destroyed after it.
class PreviewPaneTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    FakePipeline pipeline { scheduler };
    // Read through the callback whenever the model asks, so a test can change it after the model
    // is built.
    std::optional<QString> base;
    std::shared_ptr<VXPreviewPaneViewModel> model
        = std::make_shared<VXPreviewPaneViewModel>(pipeline.port(), scheduler, [this] { return base; });
};

TEST_F(PreviewPaneTest, BurstsMergeIntoOnePassWithTheLastRequest)
{
    const auto a = makeBoard("A", { 100, 200 });
    const auto b = makeBoard("B", { 100, 200 });
    model->render({ a }, { true, true, 240 }, std::nullopt);
    // The item is there, marked as loading, before the clock has moved.
    EXPECT_TRUE(model->items().first().isLoading);
    scheduler->advance(100ms);
    model->render({ a, b }, { false, true, 200 }, std::nullopt);
    // The second request at 100 ms restarts the wait, so the pass is due at 400 ms. This stops at
    // 399 ms, where the first request alone would already have run at 300 ms.
    scheduler->advance(299ms);
    EXPECT_EQ(pipeline.previewCalls, 0);
    EXPECT_FALSE(model->isRendering());
    scheduler->advance(1ms);
    EXPECT_EQ(pipeline.previewCalls, 1);
    EXPECT_FALSE(pipeline.lastPreviewOptions.includeBackground);
    EXPECT_DOUBLE_EQ(pipeline.lastPreviewOptions.maxPixelSize, 480);
    ASSERT_EQ(model->items().size(), 2);
    EXPECT_FALSE(model->items()[1].isLoading);
    // The board's longer side is 200 and the last request's limit is 200, so the scale is 1. The
    // first request's limit of 240 would have given 120×240.
    EXPECT_EQ(model->items()[1].displaySize, QSizeF(100, 200));
}

TEST_F(PreviewPaneTest, CancelDuringTheWaitNeverReachesThePipeline)
{
    model->render({ makeBoard("A", { 100, 200 }) }, {}, std::nullopt);
    model->cancel();
    scheduler->advance(1s);
    EXPECT_EQ(pipeline.previewCalls, 0);
    EXPECT_FALSE(model->isRendering());
    // Cancelling does not settle the item; it stays in the loading state.
    EXPECT_TRUE(model->items().first().isLoading);
}

TEST_F(PreviewPaneTest, AnEmptyListLeavesTheModelIdle)
{
    model->render({}, {}, std::nullopt);
    EXPECT_TRUE(model->items().isEmpty());
    // With nothing to draw not even the wait is started, so no task is left behind.
    EXPECT_FALSE(model->hasRenderTask());
    scheduler->advance(1s);
    EXPECT_EQ(pipeline.previewCalls, 0);
}

TEST_F(PreviewPaneTest, AFailedRenderAndALateResultTouchOnlyTheirOwnItem)
{
    const auto a = makeBoard("A", { 100, 200 }, std::nullopt, 1);
    const auto b = makeBoard("B", { 100, 200 }, std::nullopt, 2);
    // The entry must exist and hold nullopt; without it the fake would deliver its default picture
    // and A would not fail.
    pipeline.previewImages[a->id()] = std::nullopt;
    pipeline.previewWaits = true;
    model->render({ a, b }, {}, std::nullopt);
    // 300 ms of waiting plus 100 ms for A. B's result is due at 500 ms, so the cancel falls
    // between the two, and the next 200 ms go past B's time.
    scheduler->advance(400ms);
    EXPECT_FALSE(model->items()[0].isLoading);
    EXPECT_FALSE(model->items()[0].image);
    EXPECT_TRUE(model->items()[1].isLoading);
    model->cancel();
    scheduler->advance(200ms);
    EXPECT_TRUE(model->items()[1].isLoading) << "a result after cancel is dropped";
}

// The scale is the maximum over the longer side: 240 / 2000 = 0.12 turns 2000×1000 into 240×120. A
// board with a zero side has no usable aspect and gets a square of the maximum.
TEST_F(PreviewPaneTest, DisplaySizesKeepTheLongestSideAtTheMaximum)
{
    EXPECT_EQ(VXPreviewPaneViewModel::displaySize(*makeBoard("W", { 2000, 1000 }), 240), QSizeF(240, 120));
    EXPECT_EQ(VXPreviewPaneViewModel::displaySize(*makeBoard("T", { 1000, 2000 }), 240), QSizeF(120, 240));
    EXPECT_EQ(VXPreviewPaneViewModel::displaySize(*makeBoard("Z", { 1000, 0 }), 240), QSizeF(240, 240));
}

TEST_F(PreviewPaneTest, ArtboardsAreGroupedBySizeThenBaseThenLanguageThenIndex)
{
    // The expected language names and order are written for English, so the default locale is
    // fixed first.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const auto unknown = makeBoard("X", { 1290, 2796 }, QString("no_such_preset"));
    // A preset that is not known falls back to the pixel size as the group title.
    EXPECT_EQ(VXPreviewPaneViewModel::groupTitle(*unknown), QString::fromUtf8("1290×2796 px"));
    EXPECT_EQ(model->languageKey(*unknown).name, "Base");
    base = QStringLiteral("en");
    EXPECT_EQ(model->languageKey(*unknown).name, "English");
    const auto german = makeBoard("G", { 1290, 2796 }, std::nullopt, 1, "de");
    const auto french = makeBoard("F", { 1290, 2796 }, std::nullopt, 2, "fr");
    const auto noIndex = makeBoard("N", { 1290, 2796 }, std::nullopt, std::nullopt, "fr");
    const auto baseBoard = makeBoard("B", { 1290, 2796 }, std::nullopt, 3);
    const auto small = makeBoard("S", { 100, 100 });
    QStringList names;
    for (const auto &artboard : model->ordered({ german, noIndex, small, french, baseBoard }))
        names << artboard->name();
    // S stands apart by size. Among the others the base board leads, then French comes before
    // German, by language name and not by code, since "de" would sort before "fr". Within French
    // the numbered F precedes the unnumbered N, although N was passed in first.
    EXPECT_EQ(names, QStringList({ "S", "B", "F", "N", "G" }));
}

TEST_F(PreviewPaneTest, UnnumberedArtboardsComeByNameWithoutRegardToCaseInTheUsersLocale)
{
    VXPreviewPaneViewModel::Artboards artboards;
    for (const QString &name : TestSupport::mixedNames)
        artboards.push_back(makeBoard(name, { 1290, 2796 }));
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // Needs a name: an unnamed temporary would be gone before ordered() sorts under this
        // locale.
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        QStringList names;
        for (const auto &artboard : model->ordered(artboards))
            names << artboard->name();
        EXPECT_EQ(names, row.caseInsensitiveOrder);
    }
}

} // namespace
