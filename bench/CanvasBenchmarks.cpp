// One canvas frame of 30 composited boards on a 1920 × 1080 view: every pass the canvas
// runs while nothing is being edited, fitted to the view and at 100 %.
#include "canvas/ArtboardGroups.h"
#include "canvas/CanvasCameraCommands.h"
#include "canvas/CanvasViewState.h"
#include "canvas/ui/CanvasBoardPainter.h"
#include "model/core/VXArtboard.h"
#include "platform/Clock.h"
#include "render/ArtboardImageStore.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

struct CanvasFrame {
    CanvasViewState state { std::make_shared<ManualClock>() };
    CanvasGeometry::ArtboardList artboards;
    QSet<VXSelection> selection;
    ArtboardImageStore store;
    CanvasBoardPainter painter;
    QImage target { 1920, 1080, QImage::Format_ARGB32_Premultiplied };

    explicit CanvasFrame(bool fit)
    {
        // Three rows of ten iPhone screenshots, as the engine composites them at low quality.
        for (int i = 0; i < 30; ++i) {
            VXArtboard::Init init;
            init.name = QStringLiteral("Screen %1").arg(i + 1);
            init.sizePresetID = QStringLiteral("app_store_iphone");
            init.position = { float(i % 10) * 1.8f, -float(i / 10) * 3.9f, 0 };
            init.size = { 1.65f, 3.585f };
            init.sequenceIndex = i + 1;
            auto artboard = VXArtboard::make(std::move(init));
            QImage image(660, 1434, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor::fromHsv((i * 12) % 360, 160, 230));
            store.setImage(artboard->id(), image);
            state.visibleArtboardIDs.insert(artboard->id());
            artboards.push_back(artboard);
        }
        selection.insert(VXSelection::artboard(artboards[3]->id()));
        const QSizeF view(1920, 1080);
        ArtboardGroups groups(artboards, state.groupCache, state.boundsCache);
        state.camera.setContentBounds(groups.contentWorldBounds(), view);
        if (fit) {
            const auto viewport = CanvasCameraCommands::fitViewport(groups.fitRect(), view);
            state.camera.setScale(viewport->scale);
            state.camera.setOffset(viewport->offset);
        } else {
            state.camera.setScale(1);
            state.camera.setOffset(state.camera.clampedOffset({ 0, 0 }, 1));
        }
    }

    enum Pass { grid = 1, tiles = 2, outlines = 4, titles = 8, all = 15 };

    void paint(int passes = all)
    {
        QPainter p(&target);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF size(target.size());
        CanvasPaintScene scene { state, artboards, selection, &store, false, 1, true, std::nullopt };
        EntranceFrame entrance;
        if (passes & grid)
            painter.drawGrid(p, size, scene);
        if (passes & tiles)
            painter.drawArtboardTiles(p, size, scene, 0, entrance);
        if (passes & outlines)
            painter.drawArtboardOutlines(p, size, scene);
        if (passes & titles)
            painter.drawArtboardTitles(p, size, scene);
    }
};

void paintFrame(benchmark::State &bench, bool fit, int passes = CanvasFrame::all)
{
    CanvasFrame frame(fit);
    // The first frame scales the boards and makes the shadows; later frames reuse them.
    frame.paint();
    for (auto _ : bench)
        frame.paint(passes);
    bench.counters["scaled"] = frame.painter.scaledImageCount();
}

// Each pass of the fitted frame alone, to see where a frame's time goes.
void BM_CanvasPassFitted(benchmark::State &bench)
{
    paintFrame(bench, true, int(bench.range(0)));
}

void BM_CanvasFrameFitted(benchmark::State &bench)
{
    paintFrame(bench, true);
}

void BM_CanvasFrameAtFullSize(benchmark::State &bench)
{
    paintFrame(bench, false);
}

} // namespace

BENCHMARK(BM_CanvasFrameFitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasFrameAtFullSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasPassFitted)
    ->Arg(CanvasFrame::grid)
    ->Arg(CanvasFrame::tiles)
    ->Arg(CanvasFrame::outlines)
    ->Arg(CanvasFrame::titles)
    ->Unit(benchmark::kMillisecond);
