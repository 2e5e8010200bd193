// The export sheet's share of an export: from the Export button to the first PNG file
// written, through the real engine, for a one-artboard and a three-artboard document.
// Reported per run as the manual time, with the sheet's own part (the button to the
// pipeline's start: the pause, the size check and the queuing) as "sheet_overhead_s".
// Run under a display server (for example xvfb-run) with QT_QPA_PLATFORM=offscreen.

#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/ExportPanelPresenting.h"
#include "canvas/export/ExportSheetModel.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DRenderer.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "tests/support/OpenGLProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct FolderAnswer final : ExportPanelPresenting {
    QString folder;
    void chooseFile(const Request &, Answer answer) override { answer(folder); }
    void chooseFolder(const Request &, Answer answer) override { answer(folder); }
};

VXCanvasViewModel::ArtboardList document(int count)
{
    VXCanvasViewModel::ArtboardList artboards;
    for (int i = 0; i < count; ++i) {
        VXArtboard::Init init;
        init.name = QStringLiteral("Screen %1").arg(i + 1);
        init.sizePresetID = QStringLiteral("app_store_iphone_6_7");
        init.size = { 1290.0f / 800, 2796.0f / 800 };
        init.position = { float(i) * 2.0f, 0, 0 };
        init.sequenceIndex = i + 1;
        init.backgroundStyle
            = VXArtboardBackgroundStyle::linearGradient(Color::rgba(0.12, 0.24, 0.78), Color::rgba(0.78, 0.16, 0.47));
        artboards.push_back(VXArtboard::make(std::move(init)));
    }
    return artboards;
}

void BM_ExportSheetButtonToFirstFile(benchmark::State &state)
{
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    QTemporaryDir scratch;
    auto engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
    engine->setApplicationActivity([] { return true; });
    const auto scheduler = Scheduler::mainThread();
    auto viewModel = GlimmetDocument::startViewModel(nullptr, { scheduler, nullptr });
    viewModel->setArtboards(document(int(state.range(0))));
    auto panels = std::make_shared<FolderAnswer>();

    int run = 0;
    double overhead = 0;
    int timed = 0;
    // One export; answers the seconds to the first file, or a negative value on failure.
    const auto exportOnce = [&](double &sheetPart) {
        panels->folder = QDir(scratch.path()).filePath(QStringLiteral("export-%1").arg(++run));
        QElapsedTimer clock;
        std::optional<double> pipelineStart;
        std::optional<double> firstFile;
        ExportPipelinePort port = ExportPipelinePort::forEngine(engine);
        auto real = port.exportArtboards;
        port.exportArtboards = [&, real](ExportPipelinePort::Artboards artboards, QString folder,
                                   VXLiveExportPipeline::ExportOptions options) {
            pipelineStart = double(clock.nsecsElapsed()) / 1e9;
            auto report = options.progress;
            options.progress = [&, report](const ExportProgress &progress) {
                // A board counts as completed once its file is on disk.
                if (progress.completedArtboards >= 1 && !firstFile)
                    firstFile = double(clock.nsecsElapsed()) / 1e9;
                report(progress);
            };
            return real(std::move(artboards), std::move(folder), std::move(options));
        };
        auto sheet = std::make_shared<ExportSheetModel>(viewModel, ExportSheetModel::Destination::images,
            ExportSheetModel::Environment { scheduler, port, panels, nullptr, {} });
        clock.start();
        sheet->primaryAction();
        // The timed overload ignores WaitForMoreEvents and would spin a core away from the renderer.
        while (sheet->isExporting())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!sheet->isCompleted() || !firstFile || !pipelineStart)
            return -1.0;
        sheetPart = *pipelineStart;
        return *firstFile;
    };
    double warmUp = 0;
    // The first run also builds the engine's lighting, shaders and device models.
    if (exportOnce(warmUp) < 0) {
        state.SkipWithError("the export failed");
        return;
    }
    for (auto _ : state) {
        double sheetPart = 0;
        const double seconds = exportOnce(sheetPart);
        if (seconds < 0) {
            state.SkipWithError("the export failed");
            break;
        }
        state.SetIterationTime(seconds);
        overhead += sheetPart;
        ++timed;
    }
    if (timed > 0)
        state.counters["sheet_overhead_s"] = overhead / timed;
    viewModel.reset();
    engine.reset();
    QCoreApplication::sendPostedEvents();
    RenderEngineService::discardParked();
    QCoreApplication::sendPostedEvents();
}

} // namespace

BENCHMARK(BM_ExportSheetButtonToFirstFile)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
