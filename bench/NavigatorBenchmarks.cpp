// The frame navigator brought up to date after one rename in a document of 200 artboards,
// each with variants in 5 languages: the sidebar widget follows the change through its
// observation and refreshes its list; the model's derivations alone show their share.
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/navigator/FrameNavigatorModel.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/ui/navigator/VXFrameNavigator.h"
#include "canvas/writes/ArtboardWrites.h"
#include "model/core/VXArtboard.h"
#include "platform/Clock.h"
#include "platform/ManualScheduler.h"
#include "tests/support/StillRenderEngine.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Tied to the four presets of 50 below: a larger count would index past the end of that array.
constexpr int navigatorBenchArtboards = 200;
const QStringList navigatorBenchLanguages { QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("ja"),
    QStringLiteral("es"), QStringLiteral("it") };

// Four size groups of 50 screenshots, each followed by its five language variants.
VXCanvasViewModel::ArtboardList navigatorBenchDocument()
{
    const QString presets[] = { QStringLiteral("app_store_iphone_medium"), QStringLiteral("app_store_ipad"),
        QStringLiteral("app_store_apple_watch"), QStringLiteral("app_store_mac") };
    VXCanvasViewModel::ArtboardList artboards;
    for (int i = 0; i < navigatorBenchArtboards; ++i) {
        VXArtboard::Init init;
        init.name = QStringLiteral("Screen %1").arg(i + 1);
        // Boards 0 to 49 take the first preset and 150 to 199 the last.
        init.sizePresetID = presets[i / 50];
        init.size = { 1.5f, 3.2f };
        // Numbering restarts in each size group: board 49 gets 50 and board 50 gets 1, though its
        // name is "Screen 51".
        init.sequenceIndex = i % 50 + 1;
        auto base = VXArtboard::make(std::move(init));
        // The base goes in ahead of its variants, which point back to it by id and repeat its
        // name, preset, number and size.
        artboards.push_back(base);
        for (const QString &language : navigatorBenchLanguages) {
            VXArtboard::Init variant;
            variant.name = base->name();
            variant.parentID = base->id();
            variant.variation = VXVariation { VXVariationKind::language, language };
            variant.sizePresetID = base->sizePresetID();
            variant.sequenceIndex = base->sequenceIndex();
            variant.size = base->size();
            artboards.push_back(VXArtboard::make(std::move(variant)));
        }
    }
    return artboards;
}

// The loaded document that both rename benchmarks start from. The navigator stays null until a
// benchmark makes one, so the model's benchmark runs without any widget.
struct NavigatorBenchWindow {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<StillRenderEngine> engine = std::make_shared<StillRenderEngine>();
    std::shared_ptr<LanguageLayerManager> languages = std::make_shared<LanguageLayerManager>();
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::unique_ptr<VXFrameNavigator> navigator;

    NavigatorBenchWindow()
    {
        viewModel = GlimmetDocument::startViewModel(engine, navigatorBenchDocument(), false, { scheduler, nullptr });
        viewModel->setLanguageManager(languages);
        // A document of this size loads in steps.
        for (int i = 0; i < 1000 && viewModel->artboards().size() < size_t(navigatorBenchArtboards * 6); ++i) {
            // Loading waits on the manual clock, so each round moves it half a second and then
            // delivers the Qt events. The end is 1,200 boards, 200 bases with five variants each;
            // the cap of 1,000 rounds keeps a stalled load from hanging the run.
            scheduler->advance(Clock::fromSeconds(0.5));
            QApplication::processEvents();
        }
    }
    ~NavigatorBenchWindow()
    {
        // The widget goes first, while the view model it was built on is still whole. Work left in
        // the scheduler then runs before the members are released.
        navigator.reset();
        viewModel->tearDown();
        scheduler->runPending();
    }
};

// Times the rename together with the widget's whole reaction to it. The window is shown and its
// first events are handled before the loop, so building the sidebar isn't counted.
void BM_NavigatorAfterRename(benchmark::State &state)
{
    NavigatorBenchWindow window;
    window.navigator
        = std::make_unique<VXFrameNavigator>(window.viewModel, window.languages, FrameNavigatorController::Inputs {});
    window.navigator->resize(280, 900);
    window.navigator->show();
    QApplication::processEvents();
    const auto target = window.viewModel->artboards().front();
    int round = 0;
    for (auto _ : state) {
        // The counter gives a different name each round, so every iteration is a real change
        // rather than a repeat of the same name.
        ArtboardWrites(*window.viewModel).renameArtboard(target->id(), QStringLiteral("Renamed %1").arg(++round));
        // The observation's refresh, then the list's.
        QApplication::processEvents();
        // One pass isn't enough: the list's refresh comes after the observation's and would
        // otherwise slip into the next iteration.
        QApplication::processEvents();
    }
    state.counters["artboards"] = double(window.viewModel->artboards().size());
}

// The same rename without widget or event handling: a new model is derived from the view model
// each time, and both its sections and its preset nodes are read. The rename itself is part of the
// time here too.
void BM_NavigatorModelAfterRename(benchmark::State &state)
{
    NavigatorBenchWindow window;
    const auto target = window.viewModel->artboards().front();
    int round = 0;
    for (auto _ : state) {
        ArtboardWrites(*window.viewModel).renameArtboard(target->id(), QStringLiteral("Renamed %1").arg(++round));
        const FrameNavigatorModel model(*window.viewModel, std::nullopt);
        benchmark::DoNotOptimize(model.sections());
        benchmark::DoNotOptimize(model.presetNodes());
    }
}

// Argument: the boards the sidebar lists already. A batch of 5 boards joins the end of the
// one group, as each batch of a loading document does: its cost should be the batch's, not
// the list's.
void BM_NavigatorAfterAppendingFiveBoards(benchmark::State &state)
{
    const auto scheduler = std::make_shared<ManualScheduler>();
    const auto languages = std::make_shared<LanguageLayerManager>();
    // Boards without variants and all of one preset, so they fall into a single group.
    const auto plain = [](int number) {
        VXArtboard::Init init;
        init.name = QStringLiteral("Screen %1").arg(number);
        init.sizePresetID = QStringLiteral("app_store_iphone_medium");
        init.size = { 1.5f, 3.2f };
        init.sequenceIndex = number;
        return VXArtboard::make(std::move(init));
    };
    VXCanvasViewModel::ArtboardList listed;
    for (int i = 0; i < int(state.range(0)); ++i)
        listed.push_back(plain(i + 1));
    const auto viewModel = GlimmetDocument::startViewModel(
        std::make_shared<StillRenderEngine>(), std::move(listed), false, { scheduler, nullptr });
    viewModel->setLanguageManager(languages);
    // Stops on the loading flag instead of a board count, under the same cap of 1,000 rounds.
    for (int i = 0; i < 1000 && viewModel->isLoading(); ++i) {
        scheduler->advance(Clock::fromSeconds(0.5));
        QApplication::processEvents();
    }
    auto navigator = std::make_unique<VXFrameNavigator>(viewModel, languages, FrameNavigatorController::Inputs {});
    navigator->resize(280, 900);
    navigator->show();
    QApplication::processEvents();
    // New boards carry on the numbering: with 100 listed, the first batch is 101 to 105.
    int next = int(state.range(0));
    for (auto _ : state) {
        VXCanvasViewModel::ArtboardList batch;
        for (int i = 0; i < 5; ++i)
            batch.push_back(plain(++next));
        // Making the five boards is timed along with appending them, the same small cost for
        // either list length.
        viewModel->appendArtboards(batch);
        // The observation's refresh, then the list's.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    state.counters["artboards"] = double(viewModel->artboards().size());
    // The same order as in the window's destructor above, written out because this benchmark keeps
    // its parts as locals.
    navigator.reset();
    viewModel->tearDown();
    scheduler->runPending();
}

} // namespace

BENCHMARK(BM_NavigatorAfterRename)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigatorModelAfterRename)->Unit(benchmark::kMillisecond);
// The list grows as it is measured, so the iterations are fixed: 40 batches take it from 100 to
// 300 boards, or from 1,000 to 1,200. Left to run for a set time, a faster build would end up
// measuring a longer list.
BENCHMARK(BM_NavigatorAfterAppendingFiveBoards)->Arg(100)->Arg(1000)->Iterations(40)->Unit(benchmark::kMillisecond);
