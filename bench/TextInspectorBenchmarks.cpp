// The Text tab of the inspector: how long choosing another text block of a 30-artboard
// document takes until the tab shows that block's rows.

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "inspector/text/ui/VXInspectorText.h"
#include "model/core/VXArtboard.h"
#include "platform/GlyphCacheLimit.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/support/StillRenderEngine.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QListWidget>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// Times a change of selection in the inspector's Text tab, over boards of four text blocks each.
// The benchmark installs its own interface services, loads 30 boards by advancing a manual
// scheduler, connects undo to the view model and shows the tab for the first board. Each timed
// pass then selects the next row, refreshes the tab and handles the waiting events. One scheduler
// serves the services, the view model and undo, so their scheduled work moves only when the
// benchmark advances it.
std::shared_ptr<VXArtboard> textBoard(qint64 index)
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Screen %1").arg(index);
    init.sizePresetID = QStringLiteral("app_store_iphone");
    init.size = { 1290.0f / 800, 2796.0f / 800 };
    init.sequenceIndex = index;
    init.position = { float(index) * 2, 0, 0 };
    for (int i = 0; i < 4; ++i) {
        VXTextBlock block = VXTextBlock::makeDefault(QStringLiteral("Text%1").arg(i + 1), i,
            QStringLiteral("Headline number %1 of screen %2").arg(i).arg(index));
        block.textShadows = { { Color::rgba(0, 0, 0, 0.5), 6, 0, 2 } };
        // Blocks 0 and 2 have a background and 1 and 3 do not, so stepping through them in order
        // changes what there is to show each time, also from 3 back to 0.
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
    const UiServices previous = UiServices::install(std::move(services));
    {
        // The inner block ends the lives of the tab, window and view model before the earlier
        // services return at the end of the run.
        VXCanvasViewModel::ArtboardList artboards;
        for (qint64 i = 1; i <= 30; ++i)
            artboards.push_back(textBoard(i));
        auto viewModel = VXCanvasViewModel::make(
            std::make_shared<StillRenderEngine>(), std::move(artboards), false, { scheduler, nullptr });
        // More than ten artboards arrive over a few turns.
        for (int turn = 0; turn < 1000 && viewModel->artboards().size() < 30; ++turn)
            scheduler->advance(std::chrono::milliseconds(50));
        // The wait is capped at 1,000 turns of 50 ms, 50 seconds of scheduler time, so a load that
        // stalls ends in an error and not in an endless loop.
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
        // Declared after its parent window, so it is destroyed first and leaves the window's
        // children; in the other order the window would delete an object on the stack.
        VXInspectorText tab(viewModel, coordinator, { viewModel->artboards().front()->id() }, &window);
        window.show();
        QApplication::processEvents();
        const size_t count = tab.controller().blocksInIndexOrder().size();
        if (!tab.blockList() || count < 2) {
            state.SkipWithError("the Text tab shows no block list");
            return;
        }
        // With four blocks the rows run 1, 2, 3, 0, 1 and so on, so no pass selects the row of the
        // pass before, which would leave the list unchanged.
        size_t which = 1;
        for (auto _ : state) {
            tab.blockList()->setCurrentRow(int(which));
            tab.refresh();
            QApplication::processEvents();
            benchmark::DoNotOptimize(tab.controller().selectedTextBlockID());
            which = (which + 1) % count;
        }
    }
    UiServices::install(previous);
}

} // namespace

BENCHMARK(BM_TextTabAfterChoosingAnotherBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is made, so this comes first. A value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    raiseGlyphCacheLimit();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
