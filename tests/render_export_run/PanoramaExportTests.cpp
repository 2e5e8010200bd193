/*
 * Checks what a live export does with boards that stand in a row: cutting one wide background into
 * a slice per board, and letting devices span into a neighbour. Some tests call the pipeline's
 * steps directly, where prepareChunk changes the shared engine state and restoreChunk must put it
 * back from the values prepareChunk saved. The last test drives a whole run that fails while the
 * canvas changes the same state. Background overrides are read under the compositor's cache lock,
 * and board state through withState.
 */
#include "ExportRunSupport.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "render/board/BackgroundImageCache.h"
#include "render/core/BoardSpans.h"

namespace {

// Two iPhone screenshots in a row, each 100 × 200 pixels; the row is about 2.1 wide.
class PanoramaExport : public ExportRunTest
{
protected:
    // The board refers to the picture by its file URL, so a test can overwrite the file afterwards
    // and the same board then points to the new picture.
    std::shared_ptr<VXArtboard> screenshot(const QString &name, qint64 index, FillMode fill)
    {
        auto board = artboard(name, QSize(100, 200), QStringLiteral("app_store_iphone"));
        board->setSequenceIndex(index);
        board->setBackgroundStyle(
            VXArtboardBackgroundStyle::image(ImageRef::fromUrl(QUrl::fromLocalFile(picturePath)), fill));
        return board;
    }

    // Every call writes to the same path and replaces the earlier picture. A failed ASSERT_TRUE in
    // here returns from this helper only, so the calling test goes on with its failure recorded.
    void writePicture(QSize size)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(picturePath));
    }

    // The initializer may use folder because base class members are constructed before those of
    // this class.
    QString picturePath = folder.filePath(QStringLiteral("wide.png"));
};

} // namespace

TEST_F(PanoramaExport, OnlyAWideFilledPictureBehindARowGetsASlice)
{
    writePicture(QSize(420, 200));
    const auto first = screenshot(QStringLiteral("One"), 1, FillMode::fill);
    const auto second = screenshot(QStringLiteral("Two"), 2, FillMode::fill);
    const QSizeF target(100, 200);

    const auto slice
        = VXLiveExportPipeline::panoramaSlice(second->backgroundStyle(), *second, { first, second }, target);
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->size(), QSize(100, 200));

    // Picture, fill mode and target are as in the passing call; only the row shrinks to the board
    // itself.
    EXPECT_FALSE(VXLiveExportPipeline::panoramaSlice(second->backgroundStyle(), *second, { second }, target))
        << "a single board has no row";
    for (FillMode fill : { FillMode::fit, FillMode::stretch }) {
        const auto other = screenshot(QStringLiteral("Two"), 2, fill);
        EXPECT_FALSE(VXLiveExportPipeline::panoramaSlice(other->backgroundStyle(), *other, { first, other }, target))
            << int(fill);
    }
    const auto plain = artboard(QStringLiteral("Plain"), QSize(100, 200), QStringLiteral("app_store_iphone"));
    EXPECT_FALSE(VXLiveExportPipeline::panoramaSlice(plain->backgroundStyle(), *plain, { first, plain }, target));

    // The same path now holds a picture of aspect 0.5 where the row is about 2.1 wide. The boards
    // are unchanged, so the answer has to follow the file as it is now, not the 420 × 200 picture
    // sliced above.
    writePicture(QSize(100, 200));
    EXPECT_FALSE(VXLiveExportPipeline::panoramaSlice(second->backgroundStyle(), *second, { first, second }, target))
        << "a picture as narrow as one board is no panorama";
}

// One cache for the process: a slice the canvas cut is the export's without a second cut,
// the export's cut serves the canvas, and both count against the one bound.
TEST_F(PanoramaExport, TheCanvasAndTheExportShareOneCutOfEachSlice)
{
    BackgroundImageCache &cache = BackgroundImageCache::shared();
    // The cache outlives a single test, and the counts checked at the end hold only if it starts
    // empty.
    cache.purge();
    writePicture(QSize(420, 200));
    const auto first = screenshot(QStringLiteral("One"), 1, FillMode::fill);
    const auto second = screenshot(QStringLiteral("Two"), 2, FillMode::fill);
    const VXLiveExportPipeline::Artboards row { first, second };
    const QSizeF target(100, 200);
    // Dereferences the slice unchecked, so it may be used only for boards that do get one, as both
    // do here.
    const auto planOf = [&](const std::shared_ptr<VXArtboard> &board) {
        return PanoramaMath::slice(*board, { first, second }, target)->plan;
    };
    // Taken after the picture is written, because the key has to describe the same file that the
    // export will look up.
    const auto file = BackgroundSignature::Url::stamped(picturePath);

    // A red image stands in for the canvas's cut of a dark cyan picture. Copies of a QImage share
    // their cacheKey while a newly cut image gets another, so equal keys prove that the export
    // returned this very image.
    QImage canvasCut(100, 200, QImage::Format_ARGB32_Premultiplied);
    canvasCut.fill(Qt::red);
    const auto seeded = cache
                            .image(BackgroundSignature::panoramaSlice(file, target, planOf(second)),
                                [canvasCut] { return std::optional(canvasCut); })
                            .result();
    ASSERT_TRUE(seeded);
    const auto exported = VXLiveExportPipeline::panoramaSlice(second->backgroundStyle(), *second, row, target);
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->cacheKey(), canvasCut.cacheKey()) << "cut a second time";

    // The other direction: nothing was seeded for the first board, so the export makes this cut
    // and the canvas request after it must find it.
    const auto exportCut = VXLiveExportPipeline::panoramaSlice(first->backgroundStyle(), *first, row, target);
    ASSERT_TRUE(exportCut);
    const auto canvasAsks = cache.panoramaSlice(file, target, planOf(first)).result();
    ASSERT_TRUE(canvasAsks);
    EXPECT_EQ(canvasAsks->cacheKey(), exportCut->cacheKey());
    // Four requests leave two entries, one per board. The cost counts pixels, not bytes: 2 × 100 ×
    // 200 = 40000.
    EXPECT_EQ(cache.cachedCount(), 2);
    EXPECT_EQ(cache.cachedCost(), 2 * 100 * 200);
    cache.purge();
}

TEST_F(PanoramaExport, PreparingInstallsTheSliceAndRestoringPutsTheOverrideBack)
{
    writePicture(QSize(420, 200));
    const auto first = screenshot(QStringLiteral("One"), 1, FillMode::fill);
    const auto second = screenshot(QStringLiteral("Two"), 2, FillMode::fill);
    // At 5 × 5 the earlier override can't be mistaken for a 100 × 200 slice. Only the first board
    // gets one, so restoring has to handle both a value to put back and an entry to remove.
    QImage previous(5, 5, QImage::Format_ARGB32_Premultiplied);
    previous.fill(Qt::red);
    core->liveCompositor().setBackgroundOverride(first->id(), previous);

    const auto prepared = VXLiveExportPipeline::prepareChunk({ first, second }, { first, second }, core, 1);
    // The second board has an entry too, with an empty value: that records that it had no override
    // before.
    ASSERT_EQ(prepared.savedBackgroundOverrides.size(), 2);
    EXPECT_EQ(prepared.savedBackgroundOverrides.value(first->id())->size(), QSize(5, 5));
    EXPECT_FALSE(prepared.savedBackgroundOverrides.value(second->id()));
    {
        // The block ends the guard before restoreChunk, which changes the same overrides.
        const std::lock_guard guard(core->liveCompositor().cacheLock());
        EXPECT_EQ(core->liveCompositor().backgroundOverrides().value(second->id()).size(), QSize(100, 200));
    }

    VXLiveExportPipeline::restoreChunk(prepared, core, false, 1);
    const std::lock_guard guard(core->liveCompositor().cacheLock());
    EXPECT_EQ(core->liveCompositor().backgroundOverrides().value(first->id()).size(), QSize(5, 5));
    EXPECT_FALSE(core->liveCompositor().backgroundOverrides().contains(second->id()));
}

TEST_F(ExportRunTest, ExportsRenderAtFullResolutionWhateverThePreviewQuality)
{
    const auto a = artboard(QStringLiteral("A"), QSize(120, 260));
    // Looks the board up among the registered ones and dereferences it unchecked, so it must not
    // be called before prepareChunk has registered the board.
    const auto overrideOf = [&] {
        return core->withState(
            [&](RenderEngineState &state) { return state.registered.value(a->id())->renderScaleOverride; });
    };
    struct Case {
        bool high;
        double scale;
        double override;
    };
    // With high quality the override equals the export scale; with low quality it is twice that,
    // so 1 gives 2 and 0.5 gives 1.
    for (const Case &c :
        { Case { true, 1, 1 }, Case { false, 1, 2 }, Case { false, 0.5, 1 }, Case { true, 0.5, 0.5 } }) {
        RenderEngineCore::setHighRenderQuality(c.high);
        const auto prepared = VXLiveExportPipeline::prepareChunk({ a }, { a }, core, c.scale);
        EXPECT_EQ(prepared.renderScaleOverride, c.override);
        EXPECT_EQ(overrideOf(), c.override);
        VXLiveExportPipeline::restoreChunk(prepared, core, false, c.scale);
        EXPECT_EQ(overrideOf(), 1);
    }
    // The quality is set on the class, not on this test's core, so the last case's value would
    // otherwise carry over into later tests.
    RenderEngineCore::setHighRenderQuality(true);
}

TEST_F(ExportRunTest, ANeighbourThatSpansIntoAnExportedBoardIsRegisteredAndSettledWithIt)
{
    auto screenshot = [](const QString &name, qint64 index, bool spans) {
        auto board = artboard(name, QSize(100, 200), QStringLiteral("app_store_iphone"));
        board->setSequenceIndex(index);
        board->setSpanDevicesEnabled(spans);
        return board;
    };
    // Listed out of order: rows follow the sequence index.
    const auto right = screenshot(QStringLiteral("Right"), 3, true);
    const auto middle = screenshot(QStringLiteral("Middle"), 2, true);
    const auto left = screenshot(QStringLiteral("Left"), 1, false);
    const VXLiveExportPipeline::Artboards row { right, middle, left };

    const auto plans = VXLiveExportPipeline::spanPlans(row, 1);
    // A neighbour is inbound only if it spans itself, which is why the middle board takes from the
    // right alone. The right board touches it with its left edge, hence sampleLeftSide, and the
    // band is a full board wide: 100 pixels at scale 1.
    const auto &middlePlan = plans.inbound.value(middle->id());
    EXPECT_FALSE(middlePlan.leftInbound) << "the left neighbour does not span";
    ASSERT_TRUE(middlePlan.rightInbound);
    EXPECT_EQ(middlePlan.rightInbound->neighborID, right->id());
    EXPECT_TRUE(middlePlan.rightInbound->sampleLeftSide);
    EXPECT_EQ(middlePlan.rightInbound->bandWidthPx, 100);
    // Each aspect is the neighbour's width over height, 100 / 200 = 0.5. They depend on the
    // board's own spanning: the middle has both although the left neighbour doesn't span.
    EXPECT_EQ(plans.aspects.value(middle->id()), (SpanNeighborAspects { 0.5f, 0.5f }));
    EXPECT_EQ(plans.aspects.value(left->id()), SpanNeighborAspects {}) << "spanning off";

    const auto prepared = VXLiveExportPipeline::prepareChunk({ middle }, row, core, 1);
    // Only the middle board was asked for; the right one joins because its devices reach into it.
    EXPECT_EQ(prepared.exportIDs, (QList<QUuid> { middle->id(), right->id() }));
    EXPECT_EQ(prepared.registeredIDs, (QSet<QUuid> { middle->id(), right->id() }));
    EXPECT_FALSE(isRegistered(left->id())) << "not needed";
    const auto sources
        = core->withState([&](RenderEngineState &state) { return BoardSpans::spanSources(state, { middle->id() }); });
    EXPECT_EQ(sources.value(middle->id()).second, std::optional<QUuid>(right->id()));

    VXLiveExportPipeline::restoreChunk(prepared, core, true, 1);
    EXPECT_FALSE(isRegistered(middle->id()));
    EXPECT_FALSE(isRegistered(right->id())) << "a thumbnail run unregisters what it registered";
}

// The canvas goes on while an export runs: a row's spanning and its background slice may
// change meanwhile, and a run that ends, however it ends, leaves the canvas's newer ones.
TEST_F(PanoramaExport, AFailedRunLeavesTheSpanningAndSliceTheCanvasSetMeanwhile)
{
    writePicture(QSize(640, 200));
    const auto left = screenshot(QStringLiteral("Left"), 1, FillMode::fill);
    const auto middle = screenshot(QStringLiteral("Middle"), 2, FillMode::fill);
    const auto right = screenshot(QStringLiteral("Right"), 3, FillMode::fill);
    for (const auto &board : { left, middle, right }) {
        board->setSpanDevicesEnabled(true);
        // Registered before any run, as boards on the canvas are, so the run meets spanning state
        // that isn't its own.
        engine->registerBoard(board, std::nullopt);
    }
    engine->setSpanSources(middle->id(), left->id(), right->id());
    engine->setSpanNeighborAspects(middle->id(), 0.5f, 0.5f);
    const auto spanningOf = [&](const QUuid &id) {
        return core->withState([&](RenderEngineState &state) {
            const auto board = state.registered.value(id);
            return std::make_tuple(board->spanLeftSourceID, board->spanRightSourceID, board->spanLeftNeighborAspect,
                board->spanRightNeighborAspect);
        });
    };
    // Returns a copy made under the lock. A board without an override yields a null image with key
    // 0, so having no slice before and after also compares equal.
    const auto sliceOf = [&](const QUuid &id) {
        const std::lock_guard guard(core->liveCompositor().cacheLock());
        return core->liveCompositor().backgroundOverrides().value(id);
    };
    QImage canvasSlice(7, 7, QImage::Format_ARGB32_Premultiplied);
    canvasSlice.fill(Qt::red);

    struct Case {
        const char *name;
        bool canvasChanges;
    };
    // The quiet case comes first and must restore everything, so the second starts from the same
    // spanning and slice.
    for (const Case &c : { Case { "the canvas keeps still", false }, Case { "the canvas changes the row", true } }) {
        SCOPED_TRACE(c.name);
        const auto before = spanningOf(middle->id());
        const qint64 sliceBefore = sliceOf(middle->id()).cacheKey();
        bool changed = false;
        // Acts once, and only while the session gate is held, so the change falls within the run
        // and not before it.
        onTick = [&] {
            if (!c.canvasChanges || changed || !VXRenderExporter::sessionGate().isHeld())
                return;
            changed = true;
            // The right neighbour stopped spanning, and a slice for the new row arrived.
            engine->setSpanSources(middle->id(), left->id(), std::nullopt);
            engine->setSpanNeighborAspects(middle->id(), 0.5f, std::nullopt);
            const std::lock_guard guard(core->liveCompositor().cacheLock());
            core->liveCompositor().backgroundOverrides().insert(middle->id(), canvasSlice);
        };
        stalledBoard = middle->id();
        VXLiveExportPipeline::ExportOptions options;
        options.context = VXLiveExportPipeline::Artboards { left, middle, right };
        const auto outcome = runExport({ middle }, options, 60000);
        // Cleared before the first ASSERT that could leave the test, since the callback refers to
        // locals of this loop pass.
        onTick = nullptr;
        ASSERT_TRUE(thrownAs<LiveExportError>(outcome.error)) << describeError(outcome.error);
        // Without this check the second case could pass though the canvas change never took place.
        EXPECT_EQ(changed, c.canvasChanges);
        if (c.canvasChanges) {
            // The values from the tick must survive: left source and 0.5 kept, right source and
            // aspect empty. Putting back the state saved at the start would bring the right
            // neighbour back.
            EXPECT_EQ(spanningOf(middle->id()),
                std::make_tuple(std::optional<QUuid>(left->id()), std::optional<QUuid>(), std::optional<float>(0.5f),
                    std::optional<float>()));
            EXPECT_EQ(sliceOf(middle->id()).cacheKey(), canvasSlice.cacheKey());
        } else {
            EXPECT_EQ(spanningOf(middle->id()), before) << "what the run changed goes back";
            EXPECT_EQ(sliceOf(middle->id()).cacheKey(), sliceBefore) << "the run's slice goes with it";
        }
    }
}
