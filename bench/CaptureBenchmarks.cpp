// One capture from the panel's request to the new artboard's composite being current:
// the screenshot through the simctl ladder (a scripted simctl that answers at once),
// the new artboard, the image on its device and the engine's first composite of it.
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "capture/ModifiedCaptureWidgetContentView.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/Scheduler.h"
#include "render/board/ArtboardImageStore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "tests/support/OpenGLProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <set>

namespace {

// A fake Xcode whose simctl writes a 1179 × 2556 PNG at once.
bool installFakeXcode(const QString &root)
{
    const QString tool = root + QStringLiteral("/Xcode.app/Contents/Developer/usr/bin/simctl");
    QDir().mkpath(QFileInfo(tool).path());
    if (!QFile::copy(QStringLiteral(GLIMMET_FAKE_SIMCTL), tool))
        return false;
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile scenario(tool + QStringLiteral(".json"));
    if (!scenario.open(QIODevice::WriteOnly))
        return false;
    scenario.write(R"({"rules": [{"args": ["io", "*", "enumerate"], "exit": 1},
        {"args": ["io", "*", "screenshot", "*"], "png": {"arg": -1, "width": 1179, "height": 2556, "color": "#2266aa"}}]})");
    QDir().mkpath(root + QStringLiteral("/Developer/CoreSimulator/Devices/BENCH-UDID"));
    return true;
}

// Waits in the event loop, not by spinning: with two cores a busy main thread takes half
// the machine from the software renderer it is waiting for. A 1 ms timer bounds each wait
// for what other threads change without posting an event.
template <typename F> bool captureBenchSettle(F condition)
{
    QDeadlineTimer deadline(20000);
    QTimer tick;
    tick.setInterval(1);
    tick.start();
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void BM_CaptureIntoNewArtboard(benchmark::State &state)
{
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    qputenv("APP_SANDBOX_CONTAINER_ID", "bench");
    QTemporaryDir scratch;
    if (!installFakeXcode(scratch.path())) {
        state.SkipWithError("the scripted simctl could not be installed");
        return;
    }
    auto engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
    engine->setApplicationActivity([] { return true; });
    const auto scheduler = Scheduler::mainThread();
    auto viewModel = GlimmetDocument::startViewModel(engine, { scheduler, nullptr });
    auto commands = std::make_shared<SimulatorCommands>(SimulatorCommands::Environment {
        SimctlInvoker(scratch.filePath(QStringLiteral("no-xcrun"))), scratch.filePath(QStringLiteral("Screenshots")) });
    auto panel
        = ModifiedCaptureWidgetContentView::make({ QStringLiteral("BENCH-UDID"), QStringLiteral("iPhone"), true },
            { scheduler, commands, [viewModel] { return viewModel; } });
    panel->xcodeURLCached = scratch.filePath(QStringLiteral("Xcode.app"));
    panel->developerURLCached = scratch.filePath(QStringLiteral("Developer"));

    engine->resume();
    std::set<QUuid> registered;
    for (auto _ : state) {
        const size_t before = viewModel->artboards().size();
        panel->captureButtonDisabled = false;
        panel->handleCaptureRequest();
        QElapsedTimer phase;
        phase.start();
        qint64 shotAt = -1, imageAt = -1;
        const bool done = captureBenchSettle([&] {
            if (viewModel->artboards().size() <= before || panel->isCapturing)
                return false;
            if (shotAt < 0)
                shotAt = phase.elapsed();
            if (imageAt < 0 && !viewModel->artboards().back()->models().empty()
                && viewModel->artboards().back()->models().front()->screenImageURL())
                imageAt = phase.elapsed();
            const auto board = viewModel->artboards().back();
            if (board->models().empty() || !board->models().front()->screenImageURL())
                return false;
            if (!engine->artboardImageStore().image(board->id()).isNull())
                return true;
            // As the canvas does for a board that comes into view.
            if (registered.insert(board->id()).second) {
                engine->registerBoard(board, std::nullopt);
                engine->syncBoard(*board);
                engine->markDirty(board->id());
            }
            return false;
        });
        // GLIMMET_BENCH_PHASES=1 prints where the time of each capture goes.
        if (qEnvironmentVariableIsSet("GLIMMET_BENCH_PHASES"))
            fprintf(
                stderr, "phases: shot %lld ms, image %lld ms, composite %lld ms\n", shotAt, imageAt, phase.elapsed());
        if (!done) {
            const bool made = viewModel->artboards().size() > before;
            const bool shown = made && !viewModel->artboards().back()->models().empty()
                && viewModel->artboards().back()->models().front()->screenImageURL();
            state.SkipWithError(!made ? "no artboard was made"
                    : !shown          ? "the image did not reach the device"
                                      : "the capture did not reach a composite");
            break;
        }
    }
    qunsetenv("APP_SANDBOX_CONTAINER_ID");
}

} // namespace

BENCHMARK(BM_CaptureIntoNewArtboard)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
