#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/undo/RandomEdits.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

struct Window {
    explicit Window(int artboards)
        : viewModel(VXCanvasViewModel::make(nullptr, RandomEdits::document(artboards), false, { scheduler, nullptr }))
        , coordinator(UndoCoordinator::make(viewModel, { scheduler, {}, {} }))
    {
        coordinator->bindUndoManager(manager);
        // Eleven or more artboards load in steps.
        while (viewModel->isLoading())
            scheduler->advance(std::chrono::milliseconds(100));
    }
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::shared_ptr<UndoCoordinator> coordinator;
};

// A long random run from every family, then all of it undone and redone.
void BM_RandomEditsUndoneAndRedone(benchmark::State &state)
{
    for (auto _ : state) {
        Window window(12);
        RandomEdits edits(*window.coordinator, *window.viewModel, *window.scheduler, 7u);
        for (int i = 0; i < state.range(0); ++i)
            edits.edit();
        while (window.manager->canUndo())
            window.manager->undo();
        while (window.manager->canRedo())
            window.manager->redo();
        benchmark::DoNotOptimize(window.viewModel->artboards().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RandomEditsUndoneAndRedone)->Arg(5000)->Unit(benchmark::kMillisecond);

// The heap the undo history of 1,000 text edits takes on a 30-artboard document.
void BM_TextEditHistoryMemory(benchmark::State &state)
{
    double megabytes = 0;
    for (auto _ : state) {
        Window window(30);
        const auto bases = [&] {
            std::vector<std::shared_ptr<VXArtboard>> list;
            for (const auto &artboard : window.viewModel->artboards()) {
                if (!artboard->variation())
                    list.push_back(artboard);
            }
            return list;
        }();
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 1000; ++i) {
            const auto &artboard = bases[size_t(i) % bases.size()];
            const QUuid block = artboard->textBlocks().front().id;
            TextEdits(*window.coordinator)
                .recordTextEdit(artboard->id(), block, QStringLiteral("Edited headline number %1").arg(i));
            TextEdits(*window.coordinator).commitTextEdit(artboard->id(), block);
            window.scheduler->runPending();
        }
        const size_t after = mallinfo2().uordblks;
        megabytes = double(after - before) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(window.manager->canUndo());
    }
    state.counters["historyMB"] = megabytes;
}
BENCHMARK(BM_TextEditHistoryMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
