// What a document of 30, 100 and 300 artboards made from the shipped templates holds in
// resident memory once the canvas of its window has drawn every board through the real
// engine, fitted to a 1920 × 1080 view; and again after a minute more of frames. MiB,
// with the share per board over the process before the document was made. And what a
// document of 30 boards holds while its boards are edited in turn for ten minutes (or
// GLIMMET_BENCH_EDIT_SECONDS, or GLIMMET_BENCH_EDITS edits): text typed into one board
// after another, now and then a background that makes the board draw again; and a minute
// after the last edit, at rest again. And how long the canvas takes to draw 30 boards
// that each hold a device, fitted to the view, until every one shows a picture.
// Run under a display server (for example xvfb-run) with QT_QPA_PLATFORM=offscreen;
// 300 boards take minutes on software OpenGL.
#include "bench/ProcessMemory.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXTextBlock.h"
#include "model/package/GlimmetPackage.h"
#include "model/templates/VXArtboardSnapshot.h"
#include "platform/FileLocations.h"
#include "platform/ManualScheduler.h"
#include "render/board/ArtboardImageStore.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "tests/support/OpenGLProbe.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <malloc.h>

namespace {

constexpr QSize viewSize(1920, 1080);

// The iPhone artboards of the shipped templates (only those with a device when asked), in
// turn, until there are `count`, in rows of ten: the canvas shows one screenshot group at a time.
VXCanvasViewModel::ArtboardList templateArtboards(int count, bool withDevice = false)
{
    std::vector<GlimmetPackage::Opened> opened;
    const QDir folder(FileLocations::resources() + QStringLiteral("/Templates"));
    for (const QString &name : folder.entryList({ QStringLiteral("*.glimmet") }, QDir::Dirs, QDir::Name)) {
        try {
            opened.push_back(GlimmetPackage::read(folder.filePath(name)));
        } catch (const std::exception &) {
        }
    }
    std::vector<std::pair<const VXArtboardSnapshot *, const SnapshotAssetMap *>> records;
    for (const auto &document : opened) {
        for (const auto &record : document.payload.artboards) {
            if (record.sizePresetID == QStringLiteral("app_store_iphone_medium")
                && (!withDevice || !record.models.empty()))
                records.push_back({ &record, &document.assets });
        }
    }
    VXCanvasViewModel::ArtboardList artboards;
    if (records.empty())
        return artboards;
    float rowTop = 0;
    float rowHeight = 0;
    float x = 0;
    for (int i = 0; i < count; ++i) {
        const auto &[record, assets] = records[size_t(i) % records.size()];
        QHash<QUuid, QUuid> artboardIDs;
        artboardIDs.insert(record->id, QUuid::createUuid());
        QHash<QUuid, QUuid> deviceIDs;
        auto artboard = makeArtboard(*record, *assets, artboardIDs, deviceIDs);
        if (i % 10 == 0) {
            rowTop -= rowHeight * 1.15f;
            rowHeight = 0;
            x = 0;
        }
        const Float2 size = artboard->size();
        artboard->setPosition({ x + size.x / 2, rowTop - size.y / 2, 0 });
        artboard->setSequenceIndex(i + 1);
        x += size.x * 1.1f;
        rowHeight = std::max(rowHeight, size.y);
        artboards.push_back(std::move(artboard));
    }
    return artboards;
}

// A window's canvas over a document of `count` template boards, drawn through the real
// engine, with the frames that drive it.
struct DrawnCanvas {
    std::shared_ptr<ManualScheduler> scheduler;
    std::shared_ptr<RenderEngine> engine;
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::unique_ptr<VXCanvasExperimental> canvas;
    QImage target { viewSize, QImage::Format_ARGB32_Premultiplied };

    DrawnCanvas(std::shared_ptr<ManualScheduler> clock, VXCanvasViewModel::ArtboardList artboards)
        : scheduler(std::move(clock))
    {
        engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
        engine->setApplicationActivity([] { return true; });
        const size_t count = artboards.size();
        viewModel = GlimmetDocument::startViewModel(engine, std::move(artboards), false, { scheduler, nullptr });
        for (int turn = 0; turn < 10000 && viewModel->artboards().size() < count; ++turn)
            scheduler->advance(std::chrono::milliseconds(50));
        canvas = std::make_unique<VXCanvasExperimental>(viewModel, nullptr, false, nullptr, scheduler);
        canvas->resize(viewSize);
        canvas->show();
        canvas->evaluateNow();
        canvas->zoomToFit();
    }
    ~DrawnCanvas()
    {
        canvas.reset();
        viewModel.reset();
        engine.reset();
        QCoreApplication::processEvents();
    }

    // With GLIMMET_BENCH_PICTURES set to a folder, writes the canvas's last frame and each
    // board's picture there, named by `label`, to compare runs of two builds.
    void writePictures(const QString &label) const
    {
        const QString folder = qEnvironmentVariable("GLIMMET_BENCH_PICTURES");
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return;
        target.save(QDir(folder).filePath(label + QStringLiteral("-canvas.png")));
        const ArtboardImageStore &store = engine->artboardImageStore();
        int index = 0;
        for (const auto &artboard : viewModel->artboards())
            store.image(artboard->id())
                .save(QDir(folder).filePath(
                    QStringLiteral("%1-board%2.png").arg(label).arg(index++, 3, 10, QLatin1Char('0'))));
    }

    [[nodiscard]] bool drawn() const
    {
        const ArtboardImageStore &store = engine->artboardImageStore();
        return std::all_of(viewModel->artboards().begin(), viewModel->artboards().end(),
            [&](const auto &artboard) { return !store.image(artboard->id()).isNull(); });
    }

    void frames(qint64 forMs, bool untilDrawn)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < forMs && !(untilDrawn && drawn())) {
            scheduler->advance(std::chrono::milliseconds(16));
            canvas->frameTick();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            canvas->render(&target);
            QThread::msleep(4);
        }
    }
};

// Installs the window services a canvas needs for the benchmark's lifetime.
struct CanvasServices {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    UiServices previous;

    CanvasServices()
    {
        UiServices services;
        services.scheduler = scheduler;
        services.reduceMotion = [] { return true; };
        services.applicationIsActive = [] { return true; };
        services.pointerPosition = [] { return QPoint(); };
        previous = UiServices::install(std::move(services));
    }
    ~CanvasServices() { UiServices::install(previous); }
};

void BM_CanvasMemoryOnceDrawn(benchmark::State &state)
{
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    const int count = int(state.range(0));
    const CanvasServices services;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = ProcessMemory::residentMiB();
        auto artboards = templateArtboards(count);
        if (int(artboards.size()) < count) {
            state.SkipWithError("the shipped templates were not found");
            break;
        }
        DrawnCanvas window(services.scheduler, std::move(artboards));
        QElapsedTimer clock;
        clock.start();
        window.frames(900000, true);
        if (!window.drawn()) {
            state.SkipWithError("not every board was drawn");
            break;
        }
        const double drawnSeconds = double(clock.elapsed()) / 1000;
        // Composites finishing after the last first picture, then a still canvas.
        window.frames(5000, false);
        const double once = ProcessMemory::residentMiB();
        window.frames(60000, false);
        const double later = ProcessMemory::residentMiB();
        window.writePictures(QStringLiteral("drawn%1").arg(count));
        state.counters["before_MiB"] = before;
        state.counters["drawn_MiB"] = once;
        state.counters["per_board_MiB"] = (once - before) / count;
        state.counters["after_a_minute_MiB"] = later;
        state.counters["drawn_s"] = drawnSeconds;
    }
}

void BM_CanvasMemoryWhileEditing(benchmark::State &state)
{
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    const int count = int(state.range(0));
    bool secondsGiven = false;
    const int editSeconds = qEnvironmentVariableIntValue("GLIMMET_BENCH_EDIT_SECONDS", &secondsGiven);
    const qint64 editMs = qint64(secondsGiven && editSeconds > 0 ? editSeconds : 600) * 1000;
    // A fixed number of edits instead, for pictures that two builds can be compared on.
    const int editLimit = qEnvironmentVariableIntValue("GLIMMET_BENCH_EDITS");
    const CanvasServices services;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = ProcessMemory::residentMiB();
        auto artboards = templateArtboards(count);
        if (int(artboards.size()) < count) {
            state.SkipWithError("the shipped templates were not found");
            break;
        }
        DrawnCanvas window(services.scheduler, std::move(artboards));
        window.frames(900000, true);
        if (!window.drawn()) {
            state.SkipWithError("not every board was drawn");
            break;
        }
        window.frames(5000, false);
        const double once = ProcessMemory::residentMiB();
        double highest = once;
        int edits = 0;
        QElapsedTimer clock;
        clock.start();
        while (editLimit > 0 ? edits < editLimit : clock.elapsed() < editMs) {
            // Twenty edits on a board, then the next one, as a person works down a row.
            const auto &artboard
                = window.viewModel->artboards().at(size_t(edits / 20) % window.viewModel->artboards().size());
            if (edits % 10 == 9) {
                const double shade = (edits / 10) % 2 ? 0.9 : 0.8;
                artboard->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::rgba(shade, shade, 1)));
                window.engine->syncBoard(*artboard);
            } else if (!artboard->textBlocks().empty()) {
                const VXTextBlock &block = artboard->textBlocks().front();
                artboard->setString(QStringLiteral("Edit %1").arg(edits), block.id);
                window.engine->syncBoardBlocks(*artboard);
            }
            ++edits;
            window.frames(100, false);
            highest = std::max(highest, ProcessMemory::residentMiB());
        }
        // The last edits finish drawing.
        window.frames(5000, false);
        const double after = ProcessMemory::residentMiB();
        // And the document at rest again, as once drawn.
        window.frames(60000, false);
        const double rested = ProcessMemory::residentMiB();
        window.writePictures(QStringLiteral("edited%1").arg(count));
        state.counters["before_MiB"] = before;
        state.counters["drawn_MiB"] = once;
        state.counters["highest_MiB"] = highest;
        state.counters["after_editing_MiB"] = after;
        state.counters["a_minute_later_MiB"] = rested;
        state.counters["edits"] = edits;
    }
}

// Wall and process CPU seconds from the window's first frame until every one of 30 device
// boards shows its picture: the device renders are nearly all of it.
void BM_CanvasDrawDeviceBoards(benchmark::State &state)
{
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    const int count = int(state.range(0));
    const CanvasServices services;
    for (auto _ : state) {
        auto artboards = templateArtboards(count, true);
        if (int(artboards.size()) < count) {
            state.SkipWithError("the shipped templates hold no device board");
            break;
        }
        DrawnCanvas window(services.scheduler, std::move(artboards));
        const std::clock_t cpuBefore = std::clock();
        QElapsedTimer clock;
        clock.start();
        window.frames(900000, true);
        if (!window.drawn()) {
            state.SkipWithError("not every board was drawn");
            break;
        }
        state.counters["drawn_s"] = double(clock.elapsed()) / 1000;
        state.counters["drawn_cpu_s"] = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
        window.writePictures(QStringLiteral("devices%1").arg(count));
    }
}

} // namespace

BENCHMARK(BM_CanvasDrawDeviceBoards)->Arg(30)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK(BM_CanvasMemoryOnceDrawn)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK(BM_CanvasMemoryWhileEditing)->Arg(30)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
