// A linked folder of 10 language folders × 12 PNGs (1320 × 2868) on a document of 12 base
// artboards and 10 languages: the off-thread scan and matching alone, and the whole
// refresh from the request to the written summary, imports included.
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/SecurityScopedBookmark.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "capture/SmartScreenshotFolderManager.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/ManualScheduler.h"
#include "platform/SteppedTask.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>

namespace {

// Both benchmarks read the same folder on disk and build the same document, whose language
// variations carry the folder names, so each of the 10 × 12 = 120 images has one artboard to land
// on. The first times only the planning, against a snapshot taken beforehand; the second gives
// each iteration a fresh view model and times the refresh until its summary appears. Loading moves
// on only while a benchmark advances the manual scheduler, so each one drives the load to its end
// before timing starts.
const QStringList benchLanguages
    = QStringLiteral("de-DE fr-FR es-ES it ja ko nl-NL pt-BR sv zh-Hans").split(QLatin1Char(' '));
constexpr int benchScreens = 12;

// One picture is saved under every name, from de-DE/1.png to zh-Hans/12.png, so the files differ
// by path and not by content. The temporary directory goes away with this object.
struct BenchFolder {
    QTemporaryDir dir;
    BenchFolder()
    {
        QImage image(1320, 2868, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        for (const QString &language : benchLanguages) {
            QDir().mkpath(dir.filePath(language));
            for (int i = 1; i <= benchScreens; ++i)
                image.save(dir.filePath(language + QStringLiteral("/%1.png").arg(i)), "PNG");
        }
    }
};

BenchFolder &benchFolder()
{
    // Written on the first call and kept until the program ends. Both benchmarks make that call
    // before their timed loop, so encoding the PNGs is not measured.
    static BenchFolder folder;
    return folder;
}

VXCanvasViewModel::ArtboardList benchDocument()
{
    VXCanvasViewModel::ArtboardList all;
    // The bases are kept apart because the loop below appends to `all`; walking `all` itself there
    // would invalidate its iterators and reach the new variations too. The result holds 12 + 10 ×
    // 12 = 132 artboards.
    std::vector<std::shared_ptr<VXArtboard>> bases;
    for (int i = 0; i < benchScreens; ++i) {
        VXArtboard::Init init;
        init.name = QStringLiteral("Screen %1").arg(i + 1);
        init.size = { 1.6f, 3.2f };
        init.sequenceIndex = i;
        init.models = { std::make_shared<VXModelInstance>(QStringLiteral("iPhone17ProMax")) };
        bases.push_back(VXArtboard::make(std::move(init)));
        all.push_back(bases.back());
    }
    for (const QString &language : benchLanguages) {
        for (const auto &source : bases) {
            VXArtboard::Init init;
            init.name = source->name();
            init.size = source->size();
            // A variation is tied to its base by this id and repeats the base's name, size and
            // sequence index; only the language sets the ten siblings apart.
            init.parentID = source->id();
            init.sequenceIndex = source->sequenceIndex();
            init.variation = VXVariation { VXVariationKind::language, language };
            init.models = { std::make_shared<VXModelInstance>(QStringLiteral("iPhone17ProMax")) };
            all.push_back(VXArtboard::make(std::move(init)));
        }
    }
    return all;
}

std::shared_ptr<VXCanvasViewModel> benchViewModel(const std::shared_ptr<ManualScheduler> &scheduler)
{
    return GlimmetDocument::startViewModel(std::make_shared<FakeRenderEngine>(), benchDocument(), false,
        { scheduler, std::make_shared<FakeThumbnailQueue>() });
}

void BM_FolderScanAndMatching(benchmark::State &state)
{
    const auto scheduler = std::make_shared<ManualScheduler>();
    const auto vm = benchViewModel(scheduler);
    while (vm->loadingTask() && !vm->loadingTask()->isFinished())
        scheduler->advance(std::chrono::milliseconds(20));
    const auto snapshot = SmartScreenshotFolderManager(vm).makeProjectSnapshot();
    const auto bookmark = *SecurityScopedBookmark::create(benchFolder().dir.path());
    size_t imports = 0;
    for (auto _ : state) {
        const auto plan = SmartScreenshotFolderManager::planRefresh(bookmark, snapshot, std::nullopt);
        // Reset in each pass, so the check after the loop sees the imports of one plan, 120, and
        // not a sum that grows with the iteration count.
        imports = 0;
        for (const auto &batch : plan.batches)
            imports += batch.imports.size();
        benchmark::DoNotOptimize(imports);
    }
    if (imports != size_t(benchLanguages.size() * benchScreens))
        state.SkipWithError("the folder did not match every screen");
}
BENCHMARK(BM_FolderScanAndMatching)->Unit(benchmark::kMillisecond);

void BM_WholeFolderRefresh(benchmark::State &state)
{
    CanvasServices services = CanvasServices::current();
    services.makeScreenshotFolderScanner = [](std::weak_ptr<VXCanvasViewModel> viewModel) {
        return std::make_shared<SmartScreenshotFolderManager>(std::move(viewModel));
    };
    // Installing returns the services that were in force, which are put back after the loop.
    const CanvasServices previous = CanvasServices::install(services);
    const auto bookmark = *SecurityScopedBookmark::create(benchFolder().dir.path());
    for (auto _ : state) {
        state.PauseTiming();
        // A new view model each time, since the wait below ends once a summary exists and one left
        // by an earlier refresh would end it at once.
        const auto scheduler = std::make_shared<ManualScheduler>();
        const auto vm = benchViewModel(scheduler);
        // Until the progressive load has placed every artboard.
        while (vm->loadingTask() && !vm->loadingTask()->isFinished())
            scheduler->advance(std::chrono::milliseconds(20));
        vm->setScreenshotFolderBinding(ScreenshotFolderBinding { bookmark, benchFolder().dir.path(), {}, {} });
        state.ResumeTiming();
        ScreenImageOperations(*vm).applyLinkedScreenshotsFolder(std::nullopt, false);
        // The refresh alternates between pool threads and the scheduler: waiting lets the
        // background work finish, and running the pending tasks delivers what it queued, which may
        // start more work. Hence the loop until the summary is set.
        while (!vm->screenshotFolderBinding()->lastScanSummary) {
            QThreadPool::globalInstance()->waitForDone();
            scheduler->runPending();
        }
        if (vm->screenshotFolderBinding()->lastScanDetails->totalImages != benchLanguages.size() * benchScreens)
            state.SkipWithError(qPrintable(*vm->screenshotFolderBinding()->lastScanSummary));
    }
    CanvasServices::install(previous);
}
// The fixed count limits the untimed building and loading of 132 artboards to three rounds.
BENCHMARK(BM_WholeFolderRefresh)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
