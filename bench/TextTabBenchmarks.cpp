// The Text tab of the inspector: how long choosing another text block of a 30-artboard
// document takes until the tab shows that block's rows; and, over the real engine, how long
// a size typed into the tab takes until the board's composite shows it.
// Run the second under a display server (for example xvfb-run) with QT_QPA_PLATFORM=offscreen.

#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "inspector/text/ui/VXInspectorText.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "tests/support/OpenGLProbe.h"
#include "tests/support/StillRenderEngine.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

// Builds one board of the test document with four text blocks, which all have a shadow. The names
// count from Text1 while the strings count from 0, so block 0 of board 3 is "Text1" and reads
// "Headline number 0 of screen 3".
std::shared_ptr<VXArtboard> textBoard(qint64 index)
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Screen %1").arg(index);
    init.sizePresetID = QStringLiteral("app_store_iphone");
    init.size = { 1290.0f / 800, 2796.0f / 800 };
    init.sequenceIndex = index;
    // A board is 1290 / 800 = 1.6125 wide and the step is 2, so neighbours stay 0.3875 apart
    // instead of overlapping.
    init.position = { float(index) * 2, 0, 0 };
    for (int i = 0; i < 4; ++i) {
        VXTextBlock block = VXTextBlock::makeDefault(QStringLiteral("Text%1").arg(i + 1), i,
            QStringLiteral("Headline number %1 of screen %2").arg(i).arg(index));
        block.textShadows = { { Color::rgba(0, 0, 0, 0.5), 6, 0, 2 } };
        // Only blocks 0 and 2 get a background, so stepping through the blocks in order switches
        // between one with a background and one without each time.
        if (i % 2 == 0)
            block.textBackground = VXTextBackground { Color::rgba(1, 0.8, 0, 1), 8, 4, 6 };
        init.textBlocks.push_back(block);
    }
    return VXArtboard::make(std::move(init));
}

void BM_TextTabAfterChoosingAnotherBlock(benchmark::State &state)
{
    UiServices services;
    auto scheduler = std::make_shared<ManualScheduler>();
    services.scheduler = scheduler;
    services.reduceMotion = [] { return true; };
    // install() hands back the services that were in place, which are kept so that they can be put
    // back.
    const UiServices previous = UiServices::install(std::move(services));
    {
        VXCanvasViewModel::ArtboardList artboards;
        for (qint64 i = 1; i <= 30; ++i)
            artboards.push_back(textBoard(i));
        auto viewModel = GlimmetDocument::startViewModel(
            std::make_shared<StillRenderEngine>(), std::move(artboards), false, { scheduler, nullptr });
        // More than ten artboards arrive over a few turns.
        for (int turn = 0; turn < 1000 && viewModel->artboards().size() < 30; ++turn)
            scheduler->advance(std::chrono::milliseconds(50));
        // The loop above gives up after 1000 turns of 50 ms, which is 50 seconds of the
        // scheduler's time and not of the clock's.
        if (viewModel->artboards().size() < 30) {
            state.SkipWithError("the document did not load");
            UiServices::install(previous);
            return;
        }
        auto manager = std::make_shared<UndoManager>(scheduler);
        auto coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
        coordinator->bindUndoManager(manager);
        viewModel->setUndoCoordinator(coordinator);

        QWidget window;
        window.resize(320, 1600);
        // The tab is a child of the window but lives on the stack. Being declared after the window
        // it is destroyed first and leaves the window's child list; in the other order the window
        // would delete it as well.
        VXInspectorText tab(viewModel, coordinator, { viewModel->artboards().front()->id() }, &window);
        window.show();
        QApplication::processEvents();
        const size_t count = tab.controller().blocksInIndexOrder().size();
        if (!tab.blockList() || count < 2) {
            state.SkipWithError("the Text tab shows no block list");
            return;
        }
        // Rows run 1, 2, 3, 0, 1 with four blocks. With the minimum of two checked above,
        // consecutive iterations never choose the same row.
        size_t which = 1;
        for (auto _ : state) {
            tab.blockList()->setCurrentRow(int(which));
            // The refresh and the events it leaves pending are both inside the timed loop, so
            // layout and painting posted for later count towards the result.
            tab.refresh();
            QApplication::processEvents();
            benchmark::DoNotOptimize(tab.controller().selectedTextBlockID());
            which = (which + 1) % count;
        }
    }
    // The inner scope has closed by now, so the tab, window and view model were destroyed while
    // the benchmark's own services were still installed.
    UiServices::install(previous);
}

// A size typed into the tab's size field of the first board of 30, committed, until the
// engine has composited that board anew and shows the new picture.
void BM_TextTabTypedSizeUntilComposited(benchmark::State &state)
{
    // Checked before any service is installed or engine made, so this return has nothing to undo.
    if (!hasOpenGL()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    UiServices services;
    auto scheduler = std::make_shared<ManualScheduler>();
    services.scheduler = scheduler;
    services.reduceMotion = [] { return true; };
    services.applicationIsActive = [] { return true; };
    const UiServices previous = UiServices::install(std::move(services));
    auto realEngine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
    realEngine->setApplicationActivity([] { return true; });
    {
        VXCanvasViewModel::ArtboardList artboards;
        for (qint64 i = 1; i <= 30; ++i)
            artboards.push_back(textBoard(i));
        auto viewModel
            = GlimmetDocument::startViewModel(realEngine, std::move(artboards), false, { scheduler, nullptr });
        for (int turn = 0; turn < 1000 && viewModel->artboards().size() < 30; ++turn)
            scheduler->advance(std::chrono::milliseconds(50));
        auto manager = std::make_shared<UndoManager>(scheduler);
        auto coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
        coordinator->bindUndoManager(manager);
        viewModel->setUndoCoordinator(coordinator);
        // As the canvas does for the boards it shows.
        for (const auto &artboard : viewModel->artboards())
            realEngine->registerBoard(artboard, std::nullopt);
        const auto board = viewModel->artboards().front();
        const auto core = realEngine->core();
        // cacheKey() changes when an image's content is replaced, and it is 0 for a null image.
        // Comparing keys therefore detects a new picture without comparing pixels.
        const auto shownKey = [&] { return realEngine->artboardImageStore().image(board->id()).cacheKey(); };
        // A board counts as composited when it is not queued, has no pass or frame in flight, and
        // its last issued composite has been applied. With 7 issued and 6 applied, one is still on
        // its way. A board that is not registered is never composited.
        const auto composited = [&] {
            const auto drawn = core->withState([&](RenderEngineState &s) { return s.registered.value(board->id()); });
            return drawn && core->withState([&](RenderEngineState &s) {
                return !s.dirtyQueue.contains(board->id()) && !drawn->renderPassInFlight && drawn->framesInFlight == 0
                    && drawn->compositeIssueSeq == drawn->compositeAppliedSeq;
            });
        };
        // Waits until the board shows a picture other than `before` and its composite is current.
        const auto waitForPicture = [&](qint64 before, int limitMs) {
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < limitMs) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
                // A new key alone is not enough, because a picture may appear while a later
                // composite of the same board is still due.
                if (shownKey() != before && composited())
                    return true;
                // processEvents() returns once nothing is pending, so this sleep keeps the loop
                // from spinning. It also limits the precision: a picture that arrives during the
                // sleep is noticed only after it.
                QThread::usleep(200);
            }
            return false;
        };

        // The other boards' first pictures are drawn before the clock starts.
        const auto waitUntilIdle = [&](int limitMs) {
            // Looks at every registered board, not just the measured one, since work for the
            // others would compete with it. At the time limit it simply returns, and the caller
            // goes on.
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < limitMs) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                const bool idle = core->withState([&](RenderEngineState &s) {
                    return s.dirtyQueue.isEmpty()
                        && std::all_of(s.registered.begin(), s.registered.end(), [](const auto &drawn) {
                               return !drawn->renderPassInFlight && drawn->framesInFlight == 0
                                   && drawn->compositeIssueSeq == drawn->compositeAppliedSeq;
                           });
                });
                if (idle)
                    return;
                QThread::msleep(2);
            }
        };

        QWidget window;
        window.resize(320, 1600);
        VXInspectorText tab(viewModel, coordinator, { board->id() }, &window);
        window.show();
        QApplication::processEvents();
        waitUntilIdle(120000);
        auto *size = tab.findChild<VXInspectorSliderRow *>(QStringLiteral("inspector.text.size"));
        // The order matters: the wait runs only once the field is known to exist. Passing 0, the
        // key of a null image, means waiting for any first picture.
        if (!size || !size->valueField() || !waitForPicture(0, 60000)) {
            state.SkipWithError("the engine showed no picture of the board, or the tab has no size field");
        } else {
            std::vector<double> ms;
            int typed = 0;
            for (auto _ : state) {
                const qint64 before = shownKey();
                QElapsedTimer clock;
                clock.start();
                // The first iteration types 56, the next 48, then 56 again, so each commit differs
                // from the one before and gives the engine something to draw. setText() clears the
                // modified flag and does not emit editingFinished, so both are done by hand, the
                // flag first so that it is set when the slots run.
                size->valueField()->setText(QString::number(typed++ % 2 ? 48 : 56));
                size->valueField()->setModified(true); // as typing leaves it
                emit size->valueField()->editingFinished();
                if (!waitForPicture(before, 10000)) {
                    state.SkipWithError("the board was not composited again");
                    // SkipWithError() does not leave the loop by itself.
                    break;
                }
                // Milliseconds for the counters, seconds for the library: 24,000,000 ns becomes
                // 24.0 here and 0.024 in SetIterationTime().
                const double elapsed = double(clock.nsecsElapsed()) / 1e6;
                ms.push_back(elapsed);
                state.SetIterationTime(elapsed / 1000);
                // Runs after the time has been taken, so work left over from this size is neither
                // counted here nor charged to the next one.
                waitUntilIdle(10000);
            }
            if (!ms.empty()) {
                std::sort(ms.begin(), ms.end());
                // With 30 samples this is index 15, the upper of the two middle values; they are
                // not averaged.
                state.counters["median_ms"] = ms[ms.size() / 2];
                state.counters["max_ms"] = ms.back();
            }
        }
    }
    // The core is reached through the engine, so it has to be released before the pointer is
    // reset. By now the view model and the tab, which used the engine, are gone.
    RenderEngineService::release(realEngine->core());
    realEngine.reset();
    RenderEngineService::discardParked();
    // Delivers what the teardown posted while the benchmark's services are still installed.
    QCoreApplication::sendPostedEvents();
    UiServices::install(previous);
}

} // namespace

BENCHMARK(BM_TextTabAfterChoosingAnotherBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// Manual time reports just what SetIterationTime() was given, which leaves out the wait for idle
// after each size. The count is fixed at 30 because that wait makes an iteration take longer than
// its reported time.
BENCHMARK(BM_TextTabTypedSizeUntilComposited)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
