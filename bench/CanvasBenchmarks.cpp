// One canvas frame of 30 composited boards on a 1920 × 1080 view, fitted to the view and
// at 100 %: the canvas widget paints it as it paints a window, with one board selected and
// one under the pointer; the same fitted frame while every board still waits for its
// picture; adding or switching a language until the next frame is painted; and the
// frames of scrolling through 300 boards at 100 %. The passes of the
// board painter alone show where a frame's time goes. And the canvas's reaction to a
// loading batch of 5 boards joining 300 and 1,200. And the main thread's work through a
// new board's entrance, frame by frame as the frame timer runs it, until its first image.
#include "canvas/ArtboardGroups.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/ui/boards/CanvasBoardPainter.h"
#include "canvas/view/CanvasCameraCommands.h"
#include "canvas/view/CanvasViewState.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "model/core/VXArtboard.h"
#include "platform/Clock.h"
#include "platform/ManualScheduler.h"
#include "render/board/ArtboardImageStore.h"
#include "tests/support/StillRenderEngine.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr QSize viewSize(1920, 1080);

// Rows of ten iPhone screenshots.
VXCanvasViewModel::ArtboardList iPhoneArtboards(int count = 30)
{
    VXCanvasViewModel::ArtboardList artboards;
    for (int i = 0; i < count; ++i) {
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

// A board as the engine composites it at low quality, or `width` pixels wide.
QImage boardImage(int index, int width = 660)
{
    QImage image(width, width * 1434 / 660, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromHsv((index * 12) % 360, 160, 230));
    QPainter p(&image);
    p.fillRect(QRect(width / 6, width / 2, width * 2 / 3, width / 4), Qt::black);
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
    VXCanvasViewModel::ArtboardList artboards;

    // Boards waiting for their first pictures when `imageWidth` is 0; pictures of a few
    // boards are shared between all, to keep the run small.
    explicit CanvasWindowFrame(bool fit, int boards = 30, int imageWidth = 660)
    {
        UiServices services;
        services.scheduler = scheduler;
        services.reduceMotion = [] { return true; };
        services.applicationIsActive = [] { return true; };
        services.pointerPosition = [] { return QPoint(); };
        previous = UiServices::install(std::move(services));

        artboards = iPhoneArtboards(boards);
        std::vector<QImage> pictures;
        for (int i = 0; imageWidth > 0 && i < 10; ++i)
            pictures.push_back(boardImage(i, imageWidth));
        for (size_t i = 0; !pictures.empty() && i < artboards.size(); ++i)
            engine->artboardImageStore().setImage(artboards[i]->id(), pictures[i % pictures.size()]);
        viewModel = GlimmetDocument::startViewModel(engine, artboards, false, { scheduler, nullptr });
        // Loading a larger document is spread over a few turns of the scheduler.
        for (int turn = 0; turn < 1000 && viewModel->artboards().size() < artboards.size(); ++turn)
            scheduler->advance(std::chrono::milliseconds(50));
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

// 30 boards fitted, all still waiting for their first picture, as on software OpenGL for
// seconds after a document opens or a language is added.
void BM_CanvasFrameFittedWaitingBoards(benchmark::State &bench)
{
    CanvasWindowFrame frame(true, 30, 0);
    for (auto _ : bench)
        frame.paint();
    bench.counters["placeholders_drawn"] = frame.canvas->painter().placeholderDrawingCount();
}

// 30 fitted boards: adding a language to all of them (argument 0), or switching the canvas
// between the source layer and a language (1), until the canvas has painted the next frame.
// The new variants wait for their pictures, as on software OpenGL.
void BM_CanvasLanguageUntilPainted(benchmark::State &bench)
{
    const bool switching = bench.range(0) != 0;
    CanvasWindowFrame frame(true, 30, 660);
    VXCanvasViewModel &viewModel = *frame.viewModel;
    // As a document window has: a manager of its own.
    viewModel.setLanguageManager(std::make_shared<LanguageLayerManager>());
    LanguageLayerManager &languages = *viewModel.languageManager();
    QStringList codes = LanguageLayerManager::suggestedLanguages(viewModel.artboards());
    if (switching)
        LanguageLayerWrites(languages).addLanguage(codes.front(), viewModel, false);
    frame.canvas->evaluateNow();
    frame.paint();
    int turn = 0;
    for (auto _ : bench) {
        if (switching) {
            LanguageLayerWrites(languages).setActiveLanguage(turn % 2 ? std::nullopt : std::optional(codes.front()));
        } else {
            if (turn >= codes.size()) {
                bench.SkipWithError("no more languages to add");
                break;
            }
            LanguageLayerWrites(languages).addLanguage(codes.at(turn), viewModel, false);
            LanguageLayerWrites(languages).setActiveLanguage(codes.at(turn));
        }
        ++turn;
        frame.canvas->evaluateNow();
        frame.paint();
    }
    bench.counters["artboards"] = double(viewModel.artboards().size());
}

// Scrolling down a document of 300 boards at 100 %, 24 points a frame, with the event
// loop turned between frames as at 60 frames a second; each iteration is one frame's
// paint. Argument: the width of the boards' pictures (1206 is a full-size phone board,
// 724 the width the canvas draws it at 100 %).
void BM_CanvasScrollAtFullSize(benchmark::State &bench)
{
    CanvasWindowFrame frame(false, 300, int(bench.range(0)));
    CanvasCamera &camera = frame.canvas->camera();
    double step = -24;
    std::vector<double> ms;
    for (auto _ : bench) {
        bench.PauseTiming();
        const QPointF before = camera.offset();
        camera.setOffset(camera.clampedOffset(before + QPointF(0, step), 1));
        if (camera.offset() == before) {
            step = -step;
            camera.setOffset(camera.clampedOffset(before + QPointF(0, step), 1));
        }
        frame.canvas->evaluateNow();
        bench.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        frame.paint();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        bench.PauseTiming();
        QCoreApplication::processEvents();
        bench.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        bench.counters["p50_ms"] = ms[ms.size() / 2];
        bench.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        bench.counters["max_ms"] = ms.back();
    }
    bench.counters["scaled"] = frame.canvas->painter().scaledImageCount();
}

void BM_CanvasFrameAtFullSize(benchmark::State &bench)
{
    paintWindowFrame(bench, false);
}

// The board painter's passes over the same boards, fitted, without the widget.
struct BoardPasses {
    CanvasViewState state { std::make_shared<ManualClock>() };
    CanvasGeometry::ArtboardList artboards = iPhoneArtboards();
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

// Argument: the boards the canvas shows already. A loading document's next batch of 5
// boards joins the end of the one group, and the canvas reacts: its cost should be the
// batch's, not the document's.
void BM_CanvasAfterAppendingFiveBoards(benchmark::State &bench)
{
    const int shown = int(bench.range(0));
    const auto scheduler = std::make_shared<ManualScheduler>();
    UiServices services;
    services.scheduler = scheduler;
    services.reduceMotion = [] { return true; };
    UiServices previous = UiServices::install(std::move(services));
    const auto viewModel = GlimmetDocument::startViewModel(std::make_shared<StillRenderEngine>(),
        iPhoneArtboards(shown + 5 * int(bench.max_iterations) + 5), false, { scheduler, nullptr });
    auto canvas = std::make_unique<VXCanvasExperimental>(viewModel, nullptr, false, nullptr, scheduler);
    canvas->resize(viewSize);
    canvas->show();
    canvas->evaluateNow();
    const auto nextBatch = [&] {
        scheduler->advance(std::chrono::milliseconds(10));
        // The reaction the batch queued.
        QCoreApplication::sendPostedEvents();
    };
    while (viewModel->artboards().size() < size_t(shown))
        nextBatch();
    // The window painted meanwhile, as a window does while its document loads.
    QImage target(viewSize, QImage::Format_ARGB32_Premultiplied);
    canvas->render(&target);
    for (auto _ : bench)
        nextBatch();
    bench.counters["artboards"] = double(viewModel->artboards().size());
    canvas.reset();
    viewModel->tearDown();
    scheduler->runPending();
    UiServices::install(std::move(previous));
}

// Adds up what a widget is asked to paint.
class PaintedArea : public QObject
{
public:
    explicit PaintedArea(QWidget *widget) { widget->installEventFilter(this); }
    double pixels = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                pixels += double(rect.width()) * rect.height();
        }
        return false;
    }
};

// 30 fitted boards in a shown window; each iteration a new board with a coloured
// background enters in the middle of them, the camera kept: its card plays, the board is
// handed to the engine, and its first image arrives 1.5 s after it was added. The frames
// run every 16 ms while the frame timer would run, each painted by the window as the
// event loop's next turn.
void BM_CanvasEntranceUntilFirstImage(benchmark::State &bench)
{
    CanvasWindowFrame frame(true, 30, 660);
    VXCanvasViewModel &viewModel = *frame.viewModel;
    VXCanvasExperimental &canvas = *frame.canvas;
    const int slot = 15;
    const auto base = viewModel.artboards();
    viewModel.setArtboards([&] {
        auto without = base;
        without.erase(without.begin() + slot);
        return without;
    }());
    canvas.evaluateNow();
    canvas.zoomToFit();
    frame.settle();
    // Exposed, so that the frames' paints reach the window.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    PaintedArea painted(&canvas);
    const QImage picture = boardImage(slot);
    double frames = 0;
    for (auto _ : bench) {
        VXArtboard::Init init;
        init.name = QStringLiteral("Screen %1").arg(slot + 1);
        init.sizePresetID = QStringLiteral("app_store_iphone");
        init.position = base[slot]->position();
        init.size = base[slot]->size();
        init.sequenceIndex = slot + 1;
        init.backgroundStyle = VXArtboardBackgroundStyle::color(Color::rgba(0.2, 0.6, 0.9, 1));
        const auto added = VXArtboard::make(std::move(init));
        viewModel.addRecentlyCreatedArtboardIDs({ added->id() });
        viewModel.addCameraPreservingArtboardIDs({ added->id() });
        viewModel.appendArtboards({ added });
        canvas.evaluateNow();
        QCoreApplication::sendPostedEvents();
        for (int tick = 0; tick < 1500 / 16; ++tick) {
            frame.scheduler->advance(std::chrono::milliseconds(16));
            if (!canvas.isFrameTimerActive())
                continue;
            ++frames;
            canvas.frameTick();
            QCoreApplication::sendPostedEvents();
        }
        frame.engine->artboardImageStore().setImage(added->id(), picture);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        if (canvas.state().entrance.contains(added->id()) || canvas.isFrameTimerActive()) {
            bench.SkipWithError("the entrance did not end");
            break;
        }
        bench.PauseTiming();
        const double counted = painted.pixels;
        frame.engine->artboardImageStore().removeImage(added->id());
        viewModel.setArtboards(std::vector(viewModel.artboards().begin(), viewModel.artboards().end() - 1));
        canvas.evaluateNow();
        QCoreApplication::sendPostedEvents();
        painted.pixels = counted;
        bench.ResumeTiming();
    }
    bench.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    bench.counters["painted_Mpx"] = benchmark::Counter(painted.pixels / 1e6, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_CanvasEntranceUntilFirstImage)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasAfterAppendingFiveBoards)->Arg(300)->Arg(1200)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasFrameFitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasFrameAtFullSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasFrameFittedWaitingBoards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasLanguageUntilPainted)->Arg(0)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CanvasLanguageUntilPainted)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CanvasScrollAtFullSize)->Arg(1206)->Arg(724)->Unit(benchmark::kMillisecond)->Iterations(1500);
BENCHMARK(BM_CanvasPassFitted)
    ->Arg(BoardPasses::grid)
    ->Arg(BoardPasses::tiles)
    ->Arg(BoardPasses::outlines)
    ->Arg(BoardPasses::titles)
    ->Unit(benchmark::kMillisecond);
