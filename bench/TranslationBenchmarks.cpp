/*
 * Times a translation queue from enqueueing 90 pairs of artboard and language until it has no work
 * left, with requests going to a local HTTP server. One settings object offers the same cloud
 * model for each language and is given both to the canvas services and to the runner. Each
 * iteration builds a new view model, language variants, queue and runner with the clock paused,
 * then enqueues and turns the event loop with it running. Paused again, it counts the translated
 * strings, so a run that lost work ends as an error and not as a good time.
 */
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationSettingsProviding.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/writes/VariantWrites.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "platform/OnDeviceTranslation.h"
#include "platform/Scheduler.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScopedServices.h"
#include "translation/CloudTranslationSession.h"
#include "translation/TranslationQueue.h"
#include "translation/TranslationQueueProvider.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Every language on one cloud model, its key at hand.
class CloudOnlySettings final : public TranslationSettingsProviding
{
public:
    explicit CloudOnlySettings(CloudModelConfig model)
        : m_model(std::move(model))
    {
    }
    TranslationEngine engine(const QString &) const override { return TranslationEngine::openAI; }
    TranslationEngine defaultEngine() const override { return TranslationEngine::openAI; }
    std::optional<CloudModelConfig> cloudConfig(const QUuid &id) const override
    {
        // Only the current model's id is known; any other id yields nothing, not the default
        // model.
        return id == m_model.id ? std::optional(m_model) : std::nullopt;
    }
    std::optional<CloudModelConfig> defaultCloudConfig() const override { return m_model; }
    std::optional<CloudModelConfig> cloudConfigForLanguage(const QString &) const override { return m_model; }
    // Reports no override although the lookup by language above does return a model: the languages
    // all share the default.
    std::optional<QUuid> cloudConfigOverrideID(const QString &) const override { return std::nullopt; }
    QHash<QString, TranslationEngine> engineOverrides() const override { return {}; }
    QHash<QString, QUuid> cloudOverridesPerLanguage() const override { return {}; }
    std::optional<QString> apiKey(const QUuid &) const override { return QStringLiteral("sk-bench"); }
    // Replaces the whole model including its id, so cloudConfig() answers to the new id from then
    // on.
    void updateCloudConfig(const CloudModelConfig &config) override { m_model = config; }

private:
    CloudModelConfig m_model;
};

// Only the title depends on the index. Over 30 boards, 60 of the 90 source strings are therefore
// repeats of the same two texts.
std::shared_ptr<VXArtboard> screen(int index)
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Screen %1").arg(index);
    init.size = { 1.6125f, 3.495f };
    init.textBlocks
        = { VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Plan your week %1").arg(index)),
              VXTextBlock::makeDefault(QStringLiteral("subtitle"), 1, QStringLiteral("Everything in one place")),
              VXTextBlock::makeDefault(QStringLiteral("caption"), 2, QStringLiteral("Free to try")) };
    return VXArtboard::make(std::move(init));
}

// 30 artboards into 3 languages through a window's queue and runner, against a cloud
// model at a loopback server that answers at once: from queueing to the last
// translation written.
void BM_ThirtyArtboardsIntoThreeLanguages(benchmark::State &state)
{
    TestSupport::LoopbackHttpServer server;
    // The reply is computed from the request alone, the target followed by the input, so each
    // iteration gets the same answers.
    server.fallback(TestSupport::LoopbackHttpServer::translator(
        [](const QString &input, const QString &target) { return target + QStringLiteral(": ") + input; }));
    CloudModelConfig model;
    model.id = QUuid::createUuid();
    model.name = QStringLiteral("Bench");
    model.baseURL = server.url(QStringLiteral("/v1")).toString();
    model.apiKeyHeaderName = QStringLiteral("Authorization");
    const auto settings = std::make_shared<CloudOnlySettings>(model);
    const ScopedServices<CanvasServices> installed { [&](CanvasServices &canvas) {
        canvas.translationSettings = settings;
    } };
    const auto scheduler = Scheduler::mainThread();
    // Shared by all iterations, unlike the view model, queue and runner, which are new in each.
    const auto session = std::make_shared<CloudTranslationSession>(scheduler);
    const QStringList languages { QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("ja") };

    for (auto _ : state) {
        state.PauseTiming();
        VXCanvasViewModel::ArtboardList bases;
        for (int i = 0; i < 30; ++i)
            bases.push_back(screen(i));
        // There is no render engine, so drawing takes no part in the figure. `bases` keeps its own
        // pointers to the boards, which the loops below need.
        const auto viewModel = GlimmetDocument::startViewModel(nullptr, bases, false, { scheduler, nullptr });
        while (viewModel->isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Creates the 30 × 3 = 90 variants while the clock is paused, so their cost stays out of
        // the result.
        for (const QString &code : languages) {
            for (const auto &base : bases)
                VariantWrites(*viewModel).findOrInsertVariant(base, code);
        }
        const auto manager = std::make_shared<LanguageLayerManager>();
        const auto queue = std::make_shared<TranslationQueue>(scheduler);
        viewModel->setLanguageManager(manager);
        viewModel->setTranslationQueue(queue);
        TranslationQueueProvider runner(
            queue, viewModel, {}, manager, { scheduler, session, settings, OnDeviceTranslation::unsupported() });
        state.ResumeTiming();

        for (const QString &code : languages) {
            for (const auto &base : bases)
                queue->enqueueArtboard(base->id(), code, std::nullopt);
        }
        // Without WaitForMoreEvents, processEvents() does not block when nothing is pending. The
        // loop keeps polling, so the end of the work is noticed promptly.
        while (queue->hasAnyWork())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        state.PauseTiming();
        int written = 0;
        for (const auto &artboard : viewModel->artboards()) {
            // Artboards without a variation count as having no blocks, which leaves out the 30
            // originals. Each remaining block adds 1 if it holds a translation.
            for (const auto &block : artboard->variation() ? artboard->textBlocks() : std::vector<VXTextBlock> {})
                written += block.translatedString.has_value();
        }
        // 30 boards × 3 languages × 3 blocks make 270 strings, and a single missing one fails the
        // run.
        if (written != 30 * 3 * 3)
            state.SkipWithError("not every translation was written");
        // Detaches the queue from the view model before this iteration's objects are destroyed.
        viewModel->setTranslationQueue(nullptr);
        state.ResumeTiming();
    }
    // An item is one artboard in one language, 30 × 3 = 90 per iteration, and not one of the 270
    // strings.
    state.SetItemsProcessed(state.iterations() * 90);
}
// Wall-clock time is what counts here, since waiting for replies uses little CPU time on this
// thread but is part of the delay.
BENCHMARK(BM_ThirtyArtboardsIntoThreeLanguages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
