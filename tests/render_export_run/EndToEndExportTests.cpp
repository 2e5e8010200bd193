/*
 * Runs whole exports through the real engine and reads the written files back from disk. Each test
 * builds boards in memory, starts the export as a coroutine, spins the event loop until the
 * outcome is marked done, and then compares paths, picture sizes and pixels. One test looks at the
 * folder tree and the exact sizes; the other also looks into the engine's state while the export
 * runs, to bound how many boards hold full-size pictures. Both need an OpenGL context and are
 * skipped without one. The fixture owns the engine, so that it is taken down even when an
 * assertion ends a test early.
 */
#include "ExportRunSupport.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "render/core/BoardCompositor.h"
#include "render/core/OffscreenRenderPass.h"
#include "render/core/RenderEngineCore.h"
#include "render/core/RenderEngineState.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "render/export/VXLiveExportPipeline.h"
#include "render/export/VXRenderExporter.h"
#include "tests/support/OpenGLProbe.h"

#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <algorithm>

namespace {

// A document on the real engine and renderer: two watch presets, each with a base
// artboard and its German variant.
class EndToEndExport : public ::testing::Test
{
protected:
    // The quality setting is static and outlives the engine, so it is put back for the tests that
    // follow. Posted events are delivered once after the engine is dropped and once more after the
    // parked cores are discarded, so that nothing either step has queued runs into the next test.
    // A skipped test gets here with no engine, and resetting the empty pointer does nothing.
    void TearDown() override
    {
        RenderEngineCore::setHighRenderQuality(true);
        engine.reset();
        QCoreApplication::sendPostedEvents();
        RenderEngineService::discardParked();
        QCoreApplication::sendPostedEvents();
    }

    // Sizes are given in pixels and stored in units of 800 pixels. A parent makes the board the
    // German variant of that parent: the link and the language are set together.
    static std::shared_ptr<VXArtboard> board(
        const QString &name, const QString &preset, QSize pixels, const std::optional<QUuid> &parent = std::nullopt)
    {
        VXArtboard::Init init;
        init.name = name;
        init.sizePresetID = preset;
        init.size = { float(pixels.width()) / 800.0f, float(pixels.height()) / 800.0f };
        init.sequenceIndex = 1;
        init.backgroundStyle
            = VXArtboardBackgroundStyle::linearGradient(Color::rgba(0.2, 0.4, 0.9), Color::rgba(0.9, 0.3, 0.2));
        if (parent) {
            init.parentID = parent;
            init.variation = VXVariation { VXVariationKind::language, QStringLiteral("de") };
        }
        return VXArtboard::make(std::move(init));
    }

    std::shared_ptr<RenderEngine> engine;
};

} // namespace

TEST_F(EndToEndExport, TwoPresetsAndOneLanguageGiveTheFolderTreeAtExactPixelSizes)
{
    if (!hasOpenGL())
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    // At the regular preview quality the export still renders every preset pixel.
    RenderEngineCore::setHighRenderQuality(false);
    engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
    // A fixed answer keeps the export independent of whether the test process has the focus.
    engine->setApplicationActivity([] { return true; });

    const QString small = QStringLiteral("app_store_apple_watch_series_3");
    const QString large = QStringLiteral("app_store_apple_watch_series_6");
    const auto home = board(QStringLiteral("Home"), small, { 312, 390 });
    // The variant has the same name, preset and sequence number as its base, so the language
    // prefix alone keeps the two files apart.
    const auto homeDe = board(QStringLiteral("Home"), small, { 312, 390 }, home->id());
    const auto feed = board(QStringLiteral("Feed"), large, { 368, 448 });
    const auto feedDe = board(QStringLiteral("Feed"), large, { 368, 448 }, feed->id());

    QTemporaryDir folder;
    VXLiveExportPipeline::ExportOptions options;
    // Names the base boards' language: their files start with en, while a variant uses its own
    // code, de.
    options.languageCode = QStringLiteral("en");
    // Declared before the runner, so it outlives the coroutine that reports into it.
    RunOutcome<QStringList> outcome;
    auto runner = collect(
        engine->liveExport()->exportArtboards({ home, homeDe, feed, feedDe }, folder.path(), options), outcome);
    ASSERT_TRUE(spinUntil([&] { return outcome.done; }));
    // An assertion, because the value is dereferenced below; on failure the error is printed
    // instead.
    ASSERT_TRUE(outcome.value) << describeError(outcome.error);

    const QString smallFolder = QStringLiteral("Apple Watch for App Store (Series 3)");
    const QString largeFolder = QStringLiteral("Apple Watch for App Store (Series 4 to 6)");
    QStringList tree;
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        tree << QDir(folder.path()).relativeFilePath(files.next());
    // QDirIterator promises no order, so the paths are sorted to match the expected list, which is
    // written in sorted order.
    tree.sort();
    const QStringList expectedTree { smallFolder + "/de-1-Home.png", smallFolder + "/en-1-Home.png",
        largeFolder + "/de-1-Feed.png", largeFolder + "/en-1-Feed.png" };
    // Joined into one string each, so that a failure prints both trees in readable form.
    EXPECT_EQ(tree.join('\n').toStdString(), expectedTree.join('\n').toStdString());

    // In request order, not in the order of the sorted tree: Home, its variant, Feed, its variant.
    const QList<QSize> expectedSizes { { 312, 390 }, { 312, 390 }, { 368, 448 }, { 368, 448 } };
    ASSERT_EQ(outcome.value->size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QImage image = QImageReader(outcome.value->at(i)).read();
        EXPECT_EQ(image.size(), expectedSizes[i]) << outcome.value->at(i).toStdString();
        EXPECT_FALSE(image.hasAlphaChannel()) << "App Store screenshots are written opaque";
    }
}

// An export of more boards than it draws at a time writes every one of them, each with
// its own pixels, while only a few boards at any moment keep the full-size frame they
// were drawn into, and afterwards only the few boards being edited keep a full-size
// overlay: a long export holds no picture of every board, during it or after it.
TEST_F(EndToEndExport, ManyBoardsAreWrittenEachWithItsPixelsWhileOnlyAFewHoldPictures)
{
    if (!hasOpenGL())
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    for (const bool onCanvas : { false, true }) {
        SCOPED_TRACE(onCanvas ? "boards a window shows" : "boards no window shows");
        // Each pass gets an engine of its own, so the boards registered in one are not counted in
        // the other.
        engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
        engine->setApplicationActivity([] { return true; });

        // More than twice the limit, with a remainder, so the export has to reuse its slots
        // several times and end on a partly filled round.
        constexpr int count = VXLiveExportPipeline::maxBoardsInFlight * 2 + 3;
        VXLiveExportPipeline::Artboards artboards;
        std::vector<QColor> colors;
        for (int i = 0; i < count; ++i) {
            auto artboard = board(
                QStringLiteral("Screen %1").arg(i + 1), QStringLiteral("app_store_apple_watch_series_3"), { 312, 390 });
            artboard->setSequenceIndex(i + 1);
            // Spreads the hues evenly round the circle, so a picture written under another board's
            // name shows in its colour. Since i stays below count, the hue stays below 360, as
            // fromHsv requires.
            const QColor color = QColor::fromHsv(i * 360 / count, 200, 220);
            artboard->setBackgroundStyle(
                VXArtboardBackgroundStyle::color(Color::rgba(color.redF(), color.greenF(), color.blueF())));
            VXTextBlock title
                = VXTextBlock::makeDefault(QStringLiteral("headline"), 0, QStringLiteral("Title %1").arg(i + 1));
            title.paddingTop = 80;
            artboard->setTextBlocks({ title });
            colors.push_back(color);
            artboards << artboard;
            // Registered before the export starts, which is how this pass stands for boards on a
            // window's canvas.
            if (onCanvas)
                engine->core()->registerBoard(*artboard, std::nullopt);
        }

        QTemporaryDir folder;
        VXLiveExportPipeline::ExportOptions options;
        options.languageCode = QStringLiteral("en");
        // Written by the progress callback through a reference, so it has to outlive the export.
        int mostHolding = 0;
        // Sampled before each board is composed: the boards that keep a frame's pixels.
        options.progress = [&](const ExportProgress &) {
            const int holding = engine->core()->withState([](RenderEngineState &state) {
                return int(std::count_if(state.registered.cbegin(), state.registered.cend(), [](const auto &board) {
                    // The texture may be absent, so it is tested first; a texture that exists but
                    // holds no pixels is not counted.
                    return board->readbackTexture && OffscreenRenderPass::holdsPixels(*board->readbackTexture);
                }));
            });
            mostHolding = std::max(mostHolding, holding);
        };
        RunOutcome<QStringList> outcome;
        auto runner = collect(engine->liveExport()->exportArtboards(artboards, folder.path(), options), outcome);
        ASSERT_TRUE(spinUntil([&] { return outcome.done; }));
        ASSERT_TRUE(outcome.value) << describeError(outcome.error);

        ASSERT_EQ(outcome.value->size(), count);
        for (int i = 0; i < count; ++i) {
            const QString &path = outcome.value->at(i);
            // arg() replaces both %1 markers with the same number: the first file ends in
            // en-1-Screen 1.png. The result list must follow the request order for this to hold.
            EXPECT_TRUE(path.endsWith(QStringLiteral("en-%1-Screen %1.png").arg(i + 1))) << path.toStdString();
            const QImage image = QImageReader(path).read();
            // An assertion, since the pixel read below needs an image that was loaded at its full
            // size.
            ASSERT_EQ(image.size(), QSize(312, 390)) << path.toStdString();
            // Taken near the corner, where the plain background is expected. The tolerance of 3
            // levels out of 255 allows for rounding on the way through float colours and the
            // renderer.
            const QColor corner = image.pixelColor(4, 4);
            EXPECT_NEAR(corner.red(), colors[size_t(i)].red(), 3) << i;
            EXPECT_NEAR(corner.green(), colors[size_t(i)].green(), 3) << i;
            EXPECT_NEAR(corner.blue(), colors[size_t(i)].blue(), 3) << i;
        }
        // A window's boards keep their canvas pictures as they always do.
        if (!onCanvas) {
            // Shows that the sampling saw at least one frame; without it a count stuck at zero
            // would meet the upper limit too.
            EXPECT_GT(mostHolding, 0);
            EXPECT_LE(mostHolding, VXLiveExportPipeline::maxBoardsInFlight);
        }
        // Counts afresh at each call, so it can serve as the condition to wait for and as the
        // value checked afterwards.
        const auto overlays = [&] {
            return engine->core()->withState([](RenderEngineState &state) {
                return int(std::count_if(state.registered.cbegin(), state.registered.cend(),
                    [](const auto &board) { return board->cachedOverlay.has_value(); }));
            });
        };
        // Once the window's own composites have ended.
        spinUntil([&] { return overlays() <= BoardCompositor::maxKeptOverlays; });
        EXPECT_LE(overlays(), BoardCompositor::maxKeptOverlays);
        // The same steps in the same order as in TearDown, needed here because the second pass
        // starts within the same test.
        engine.reset();
        QCoreApplication::sendPostedEvents();
        RenderEngineService::discardParked();
        QCoreApplication::sendPostedEvents();
    }
}
