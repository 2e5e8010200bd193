/*
 * Times long undo and redo runs, weighs the heap that text-edit history takes, and sets asking a
 * saved document whether it is modified against encoding it whole. The undo benchmarks build a
 * Window, which ties a view model, an undo coordinator and an undo manager to one manual
 * scheduler, so waits pass by advancing its clock, not by sleeping. The other two prepare their
 * document or artboards before the timed loop starts.
 */
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/package/GlimmetFilePayload.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/undo/RandomEdits.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

struct Window {
    explicit Window(int artboards)
        : viewModel(
            GlimmetDocument::startViewModel(nullptr, RandomEdits::document(artboards), false, { scheduler, nullptr }))
        , coordinator(UndoCoordinator::make(viewModel, { scheduler, {}, {} }))
    {
        coordinator->bindUndoManager(manager);
        // Eleven or more artboards load in steps.
        while (viewModel->isLoading())
            scheduler->advance(std::chrono::milliseconds(100));
    }
    // Members are initialised in this order whatever the constructor's list says. The manager,
    // view model and coordinator are all handed the scheduler, so it has to stay declared above
    // them.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::shared_ptr<UndoCoordinator> coordinator;
};

// A long random run from every family, then all of it undone and redone.
void BM_RandomEditsUndoneAndRedone(benchmark::State &state)
{
    for (auto _ : state) {
        // Built inside the loop so that each pass starts with its own history; loading the
        // document is therefore part of the measured time.
        Window window(12);
        RandomEdits edits(*window.coordinator, *window.viewModel, *window.scheduler, 7u);
        for (int i = 0; i < state.range(0); ++i)
            edits.edit();
        // Asks the manager instead of counting edits, so the loop still drains the history if
        // several edits share one undo step.
        while (window.manager->canUndo())
            window.manager->undo();
        while (window.manager->canRedo())
            window.manager->redo();
        benchmark::DoNotOptimize(window.viewModel->artboards().size());
    }
    // With 5,000 edits and 3 iterations this reports 15,000 items.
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
        // Taken once the document has loaded, so the difference leaves out what the document
        // already holds.
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 1000; ++i) {
            // Goes round the base artboards: with 10 of them, edits 3 and 13 land on the same one.
            // The list must not be empty, and each artboard in it needs at least one text block.
            const auto &artboard = bases[size_t(i) % bases.size()];
            const QUuid block = artboard->textBlocks().front().id;
            TextEdits(*window.coordinator)
                .recordTextEdit(artboard->id(), block, QStringLiteral("Edited headline number %1").arg(i));
            TextEdits(*window.coordinator).commitTextEdit(artboard->id(), block);
            window.scheduler->runPending();
        }
        const size_t after = mallinfo2().uordblks;
        // Overwritten on each iteration, so the counter shows the last one; a growth of 5,242,880
        // bytes gives 5.0.
        megabytes = double(after - before) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(window.manager->canUndo());
    }
    state.counters["historyMB"] = megabytes;
}
BENCHMARK(BM_TextEditHistoryMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

// What the window's title asks after every edit: whether the document is modified, after
// a rename of one artboard of a saved document of 30, 300 or 1,000 artboards. Beside it,
// what answering it cost when the whole document was encoded for the comparison: every
// artboard's record and the document's JSON.
void BM_ModifiedStateAfterARename(benchmark::State &state)
{
    const int artboards = int(state.range(0));
    QTemporaryDir folder;
    auto scheduler = std::make_shared<ManualScheduler>();
    const auto document = GlimmetDocument::makeNew({ scheduler, nullptr });
    document->viewModel()->setArtboards(RandomEdits::document(artboards));
    while (document->viewModel()->isLoading())
        scheduler->advance(std::chrono::milliseconds(100));
    try {
        document->saveAs(folder.filePath(QStringLiteral("Bench")));
    } catch (const std::exception &) {
        state.SkipWithError("the document could not be saved");
        return;
    }
    const auto &artboard = document->viewModel()->artboards().at(size_t(artboards / 2));
    int i = 0;
    for (auto _ : state) {
        artboard->setName(QStringLiteral("Renamed %1").arg(++i));
        benchmark::DoNotOptimize(document->isModified());
    }
    document->close();
}
BENCHMARK(BM_ModifiedStateAfterARename)->Arg(30)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_WholeDocumentEncoded(benchmark::State &state)
{
    const auto artboards = RandomEdits::document(int(state.range(0)));
    for (auto _ : state) {
        // Fresh for each pass; kept across passes, it would grow from 30 artboards to 60 and then
        // 90.
        GlimmetFilePayload payload;
        for (const auto &artboard : artboards)
            payload.artboards.push_back(VXArtboardSnapshot::from(*artboard));
        benchmark::DoNotOptimize(payload.encoded());
    }
}
BENCHMARK(BM_WholeDocumentEncoded)->Arg(30)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
