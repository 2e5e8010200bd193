// One canvas frame of 30 composited boards on a 1920 × 1080 view, fitted to the view and
// at 100 %: the canvas widget paints it as it paints a window, with one board selected and
// one under the pointer. The passes of the board painter alone show where a frame's time
// goes.
#include "canvas/ArtboardGroups.h"
#include "canvas/CanvasCameraCommands.h"
#include "canvas/CanvasViewState.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/CanvasBoardPainter.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "model/core/VXArtboard.h"
#include "platform/Clock.h"
#include "platform/ManualScheduler.h"
#include "render/ArtboardImageStore.h"
#include "tests/support/StillRenderEngine.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

constexpr QSize viewSize(1920, 1080);

// Three rows of ten iPhone screenshots.
VXCanvasViewModel::ArtboardList thirtyArtboards()
{
    VXCanvasViewModel::ArtboardList artboards;
    for (int i = 0; i < 30; ++i) {
        VXArtboard::Init init;
        init.name = QStringLiteral("Screen %1").arg(i + 1);
        init.sizePresetID = QStringLiteral("app_store_iphone");
        init.position = { float(i % 10) * 1.8f, -float(i / 10) * 3.9f, 0 };
        init.size = { 1.65f, 3.585f };
        init.sequenceIndex = i + 1;
        artboards.push_back(VXArtboard::make(std::move(init)));
    }
    return artboards;
}

// A board as the engine composites it at low quality.
QImage boardImage(int index)
{
    QImage image(660, 1434, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromHsv((index * 12) % 360, 160, 230));
    return image;
}

// The boards were all composited before the frame: the engine only holds their images.
using CompositedEngine = StillRenderEngine;

// The canvas of a document window, painted into an image as the window's backing store.
struct CanvasWindowFrame {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<CompositedEngine> engine = std::make_shared<CompositedEngine>();
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::unique_ptr<VXCanvasExperimental> canvas;
    QImage target { viewSize, QImage::Format_ARGB32_Premultiplied };
    UiServices previous;

    explicit CanvasWindowFrame(bool fit)
    {
        UiServices services;
        services.scheduler = scheduler;
        services.reduceMotion = [] { return true; };
        services.applicationIsActive = [] { return true; };
        services.pointerPosition = [] { return QPoint(); };
        previous = UiServices::install(std::move(services));

        auto artboards = thirtyArtboards();
        for (size_t i = 0; i < artboards.size(); ++i)
            engine->artboardImageStore().setImage(artboards[i]->id(), boardImage(int(i)));
        viewModel = VXCanvasViewModel::make(engine, artboards, false, { scheduler, nullptr });
        // Loading a larger document is spread over a few turns of the scheduler.
        scheduler->advance(std::chrono::seconds(5));
        canvas = std::make_unique<VXCanvasExperimental>(viewModel, nullptr, false, nullptr, scheduler);
        canvas->resize(viewSize);
        canvas->show();
        canvas->evaluateNow();
        if (fit) {
            canvas->zoomToFit();
        } else {
            canvas->camera().setScale(1);
            canvas->camera().setOffset(canvas->camera().clampedOffset({ 0, 0 }, 1));
        }
        canvas->selectArtboard(artboards[3]->id());
        settle();
        canvas->handleHover(canvas->tileScreenRect(*artboards[5]).center());
        canvas->evaluateNow();
        // The first frame scales the boards and makes the shadows; later frames reuse them.
        paint();
    }

    ~CanvasWindowFrame()
    {
        canvas.reset();
        UiServices::install(std::move(previous));
    }

    void settle()
    {
        for (int frame = 0; frame < 600 && canvas->isFrameTimerActive(); ++frame) {
            scheduler->advance(std::chrono::milliseconds(16));
            canvas->frameTick();
            QCoreApplication::sendPostedEvents();
            paint();
        }
        QCoreApplication::sendPostedEvents();
    }

    void paint() { canvas->render(&target); }
};

void paintWindowFrame(benchmark::State &bench, bool fit)
{
    CanvasWindowFrame frame(fit);
    for (auto _ : bench)
        frame.paint();
    bench.counters["scaled"] = frame.canvas->painter().scaledImageCount();
}

void BM_CanvasFrameFitted(benchmark::State &bench)
{
    paintWindowFrame(bench, true);
}

void BM_CanvasFrameAtFullSize(benchmark::State &bench)
{
    paintWindowFrame(bench, false);
}

// The board painter's passes over the same boards, fitted, without the widget.
struct BoardPasses {
    CanvasViewState state { std::make_shared<ManualClock>() };
    CanvasGeometry::ArtboardList artboards = thirtyArtboards();
    QSet<VXSelection> selection;
    ArtboardImageStore store;
    CanvasBoardPainter painter;
    QImage target { viewSize, QImage::Format_ARGB32_Premultiplied };

    BoardPasses()
    {
        for (size_t i = 0; i < artboards.size(); ++i) {
            store.setImage(artboards[i]->id(), boardImage(int(i)));
            state.visibleArtboardIDs.insert(artboards[i]->id());
        }
        selection.insert(VXSelection::artboard(artboards[3]->id()));
        const QSizeF view(viewSize);
        ArtboardGroups groups(artboards, state.groupCache, state.boundsCache);
        state.camera.setContentBounds(groups.contentWorldBounds(), view);
        const auto viewport = CanvasCameraCommands::fitViewport(groups.fitRect(), view);
        state.camera.setScale(viewport->scale);
        state.camera.setOffset(viewport->offset);
    }

    enum Pass { grid = 1, tiles = 2, outlines = 4, titles = 8, all = 15 };

    void paint(int passes)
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

void BM_CanvasPassFitted(benchmark::State &bench)
{
    BoardPasses passes;
    passes.paint(BoardPasses::all);
    for (auto _ : bench)
        passes.paint(int(bench.range(0)));
    bench.counters["scaled"] = passes.painter.scaledImageCount();
}

} // namespace

BENCHMARK(BM_CanvasFrameFitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasFrameAtFullSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasPassFitted)
    ->Arg(BoardPasses::grid)
    ->Arg(BoardPasses::tiles)
    ->Arg(BoardPasses::outlines)
    ->Arg(BoardPasses::titles)
    ->Unit(benchmark::kMillisecond);
