// What a document of 30, 100 and 300 artboards made from the shipped templates holds in
// resident memory once the canvas of its window has drawn every board through the real
// engine, fitted to a 1920 × 1080 view; and again after a minute more of frames. MiB,
// with the share per board over the process before the document was made.
// Run under a display server (for example xvfb-run) with QT_QPA_PLATFORM=offscreen;
// 300 boards take minutes on software OpenGL.
#include "bench/ProcessMemory.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "model/core/VXArtboard.h"
#include "model/package/GlimmetPackage.h"
#include "model/templates/VXArtboardSnapshot.h"
#include "platform/FileLocations.h"
#include "platform/ManualScheduler.h"
#include "render/ArtboardImageStore.h"
#include "render/RenderEngine.h"
#include "render/RenderEngineCore.h"
#include "render/RenderEngineService.h"
#include "tests/support/OpenGLProbe.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

constexpr QSize viewSize(1920, 1080);

// The iPhone artboards of the shipped templates, in turn, until there are `count`, in rows
// of ten: the canvas shows one screenshot group at a time.
VXCanvasViewModel::ArtboardList templateArtboards(int count)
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
            if (record.sizePresetID == QStringLiteral("app_store_iphone_medium"))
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

void BM_CanvasMemoryOnceDrawn(benchmark::State &state)
{
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    const int count = int(state.range(0));
    UiServices services;
    auto scheduler = std::make_shared<ManualScheduler>();
    services.scheduler = scheduler;
    services.reduceMotion = [] { return true; };
    services.applicationIsActive = [] { return true; };
    services.pointerPosition = [] { return QPoint(); };
    const UiServices previous = UiServices::install(std::move(services));
    for (auto _ : state) {
        malloc_trim(0);
        const double before = ProcessMemory::residentMiB();
        auto engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
        engine->setApplicationActivity([] { return true; });
        auto artboards = templateArtboards(count);
        if (int(artboards.size()) < count) {
            state.SkipWithError("the shipped templates were not found");
            break;
        }
        auto viewModel = VXCanvasViewModel::make(engine, artboards, false, { scheduler, nullptr });
        for (int turn = 0; turn < 10000 && int(viewModel->artboards().size()) < count; ++turn)
            scheduler->advance(std::chrono::milliseconds(50));
        auto canvas = std::make_unique<VXCanvasExperimental>(viewModel, nullptr, false, nullptr, scheduler);
        canvas->resize(viewSize);
        canvas->show();
        canvas->evaluateNow();
        canvas->zoomToFit();
        QImage target(viewSize, QImage::Format_ARGB32_Premultiplied);
        const ArtboardImageStore &store = engine->artboardImageStore();
        const auto drawn = [&] {
            return std::all_of(viewModel->artboards().begin(), viewModel->artboards().end(),
                [&](const auto &artboard) { return !store.image(artboard->id()).isNull(); });
        };
        const auto frames = [&](qint64 forMs, bool untilDrawn) {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < forMs && !(untilDrawn && drawn())) {
                scheduler->advance(std::chrono::milliseconds(16));
                canvas->frameTick();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                canvas->render(&target);
                QThread::msleep(4);
            }
        };
        QElapsedTimer clock;
        clock.start();
        frames(900000, true);
        if (!drawn()) {
            state.SkipWithError("not every board was drawn");
            break;
        }
        const double drawnSeconds = double(clock.elapsed()) / 1000;
        // Composites finishing after the last first picture, then a still canvas.
        frames(5000, false);
        const double once = ProcessMemory::residentMiB();
        frames(60000, false);
        const double later = ProcessMemory::residentMiB();
        state.counters["before_MiB"] = before;
        state.counters["drawn_MiB"] = once;
        state.counters["per_board_MiB"] = (once - before) / count;
        state.counters["after_a_minute_MiB"] = later;
        state.counters["drawn_s"] = drawnSeconds;
        canvas.reset();
        viewModel.reset();
        engine.reset();
        QCoreApplication::processEvents();
    }
    UiServices::install(previous);
}

} // namespace

BENCHMARK(BM_CanvasMemoryOnceDrawn)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
