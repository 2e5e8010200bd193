/*
 * Gives translation tests an in-memory settings source, a recorder for notifications and a fixture
 * with a queue ready to use. The fixture publishes its settings through CanvasServices, then joins
 * a view model, a language manager and a queue that share one manual scheduler. Tests change the
 * public settings fields, add artboards through the helpers and look up the resulting work items.
 */
#pragma once

#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationSettingsProviding.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/support/FinishedTask.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"
#include "translation/TranslationQueue.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QStringList>
#include <exception>
#include <gtest/gtest.h>

// Application-wide translation settings as a test sets them up: every language on the
// default engine unless overridden, and the given cloud models.
class FakeTranslationSettings final : public TranslationSettingsProviding
{
public:
    // The lookup lowercases the language but not the stored keys, so tests must fill overrides
    // with lowercase codes: "pt-br" is found, a key "pt-BR" never is.
    TranslationEngine engine(const QString &language) const override
    {
        return overrides.value(language.toLower(), defaultEngineValue);
    }
    TranslationEngine defaultEngine() const override { return defaultEngineValue; }
    std::optional<CloudModelConfig> cloudConfig(const QUuid &id) const override
    {
        for (const auto &config : configs) {
            if (config.id == id)
                return config;
        }
        return std::nullopt;
    }
    // The first entry of configs acts as the default, so the order in which a test adds them
    // matters.
    std::optional<CloudModelConfig> defaultCloudConfig() const override
    {
        return configs.empty() ? std::nullopt : std::optional(configs.front());
    }
    // An override wins even when its id matches no stored config: the result is then nullopt, not
    // the default config.
    std::optional<CloudModelConfig> cloudConfigForLanguage(const QString &language) const override
    {
        if (const auto id = cloudConfigOverrideID(language))
            return cloudConfig(*id);
        return defaultCloudConfig();
    }
    // Keys of cloudOverrides must be lowercase too, for the same reason as in engine().
    std::optional<QUuid> cloudConfigOverrideID(const QString &language) const override
    {
        const auto it = cloudOverrides.constFind(language.toLower());
        return it == cloudOverrides.cend() ? std::nullopt : std::optional(*it);
    }
    QHash<QString, TranslationEngine> engineOverrides() const override { return overrides; }
    QHash<QString, QUuid> cloudOverridesPerLanguage() const override { return cloudOverrides; }
    std::optional<QString> apiKey(const QUuid &configID) const override
    {
        const auto found = keys.constFind(configID);
        return found == keys.cend() ? std::nullopt : std::optional(*found);
    }
    // Counts every call, including one whose id is unknown. Such a config is not added; only
    // stored entries with the same id are replaced.
    void updateCloudConfig(const CloudModelConfig &config) override
    {
        ++updates;
        for (auto &stored : configs) {
            if (stored.id == config.id)
                stored = config;
        }
    }

    TranslationEngine defaultEngineValue = TranslationEngine::openAI;
    QHash<QString, TranslationEngine> overrides;
    QHash<QString, QUuid> cloudOverrides;
    std::vector<CloudModelConfig> configs;
    QHash<QUuid, QString> keys;
    int updates = 0;
};

// Records the posts of one notification name, in order.
class NotificationLog
{
public:
    // The observer captures this, so the log has to stay at one address while it is registered.
    explicit NotificationLog(const QString &name)
        : m_token(NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [this](const Notification &note) { posts.push_back(note.userInfo); }))
    {
    }
    // Declared before the token so that it exists when the observer is registered and outlives the
    // token on destruction.
    std::vector<QVariantMap> posts;

private:
    Cancellable m_token;
};

// A window's queue over a view model on a manual scheduler, with base artboards of
// three text blocks each and the queue attached as the runner would attach it.
class QueueTest : public ::testing::Test
{
protected:
    // Members are built in declaration order: settings must come before the services callback that
    // hands them out, and the scheduler and engine before the view model and queue that receive
    // them.
    std::shared_ptr<FakeTranslationSettings> settings = std::make_shared<FakeTranslationSettings>();
    ScopedServices<CanvasServices> installed { [this](
                                                   CanvasServices &canvas) { canvas.translationSettings = settings; } };
    // Shared by the view model and the queue, so a test drives the scheduled work of both from one
    // place.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<VXCanvasViewModel> viewModel
        = GlimmetDocument::startViewModel(engine, {}, false, VXCanvasViewModel::Services { scheduler, nullptr });
    std::shared_ptr<LanguageLayerManager> languages = std::make_shared<LanguageLayerManager>();
    std::shared_ptr<TranslationQueue> queue = std::make_shared<TranslationQueue>(scheduler);

    // A default-constructed QLocale takes the current default, and it does so before the
    // constructor body replaces it. The destructor can therefore put the earlier one back.
    QLocale savedLocale;

    QueueTest()
    {
        // Language names in the alerts are the user's locale's.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        viewModel->setLanguageManager(languages);
        viewModel->setTranslationQueue(queue);
        // Comes last, once the view model knows both the language manager and the queue.
        queue->attach(viewModel, engine, languages);
    }

    // A base artboard with the given texts, added to the document.
    std::shared_ptr<VXArtboard> addBase(
        const QStringList &texts = { "One", "Two", "Three" }, const QString &name = QStringLiteral("Home"))
    {
        VXArtboard::Init init;
        init.name = name;
        init.size = { 1.6f, 3.2f };
        // One block per text, in list order; an empty list gives an artboard without text blocks.
        for (const QString &text : texts)
            init.textBlocks.push_back(VXTextBlock::makeDefault(QStringLiteral("body"), 0, text));
        auto artboard = VXArtboard::make(std::move(init));
        viewModel->appendArtboards({ artboard });
        return artboard;
    }
    // Adds a language version of a base artboard, tied to it by parentID and starting with the
    // base's name, size and text blocks, so its texts are still the source texts.
    std::shared_ptr<VXArtboard> addVariant(const std::shared_ptr<VXArtboard> &base, const QString &code)
    {
        VXArtboard::Init init;
        init.name = base->name();
        init.size = base->size();
        init.parentID = base->id();
        init.variation = VXVariation { VXVariationKind::language, code };
        init.textBlocks = base->textBlocks();
        auto variant = VXArtboard::make(std::move(init));
        viewModel->appendArtboards({ variant });
        return variant;
    }
    // The default locale is process-wide, so it is restored to keep later tests unaffected.
    ~QueueTest() override { QLocale::setDefault(savedLocale); }

    static VXVariation language(const QString &code) { return { VXVariationKind::language, code }; }
    // Call this only when exactly one item is queued; a different count is reported as a test
    // failure.
    const TranslationQueue::WorkItem &onlyItem() const
    {
        EXPECT_EQ(queue->workQueue().size(), 1);
        return *queue->workQueue().cbegin();
    }
    // Matches on both base and language, because one base can have an item for each target
    // language. Returns nullptr when nothing matches, which lets a test assert that no work was
    // queued.
    const TranslationQueue::WorkItem *itemFor(const QUuid &base, const QString &code) const
    {
        for (const auto &item : queue->workQueue()) {
            if (item.baseArtboardID == base && item.targetVariation == language(code))
                return &item;
        }
        return nullptr;
    }
};
