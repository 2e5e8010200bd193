#pragma once

#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/translation/CloudModelConfig.h"
#include "canvas/translation/TranslationEngine.h"
#include "canvas/undo/TranslationEdits.h"
#include "platform/Cancellable.h"
#include "platform/Scheduler.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class AppStoreMetadataStoring;
class LanguageLayerManager;
class VXCanvasViewModel;

// The progress ring's arc and its announcement: a short arc even at nothing done.
namespace TranslationProgressRing {
[[nodiscard]] double shownFraction(double fraction);
[[nodiscard]] int announcedPercent(double fraction);
} // namespace TranslationProgressRing

// What a row of the document's language list does, apart from drawing it: the languages
// a command acts on, the provider changes with their undo step, the source language
// change, and the title's shimmer that lasts at least 1.5 s.
class LanguageLayerRowModel
{
public:
    struct Services {
        std::shared_ptr<VXCanvasViewModel> viewModel;
        std::shared_ptr<LanguageLayerManager> languageManager;
        std::shared_ptr<TranslationEnqueuing> translationQueue;
        std::shared_ptr<AppStoreMetadataStoring> metadata;
    };
    // Asks the user; calls back with true for "Change".
    struct SourceChangeQuestion {
        QString title;
        QString message;
        QString confirmTitle;
        QString cancelTitle;
    };
    using AskSourceChange = std::function<void(const SourceChangeQuestion &, std::function<void(bool)>)>;

    explicit LanguageLayerRowModel(Services services);

    // The whole selection when the row is part of a selection of several, else the row.
    [[nodiscard]] static QSet<QString> targetLanguageCodes(
        const QSet<std::optional<QString>> &selection, const QString &rowLanguage);
    [[nodiscard]] static QString providerDescription(
        TranslationEngine engine, const std::optional<CloudModelConfig> &config);
    [[nodiscard]] static QString providerUndoName(qsizetype count);

    // Undoable through the view model's coordinator when it has one.
    void changeProvider(const QSet<QString> &targets, TranslationEngine engine, const std::optional<QUuid> &configID);

    // The localizations a change of the source to `code` would remove: those of its family.
    [[nodiscard]] QStringList localizationsRemovedBySource(const QString &code) const;
    // Asks first when localizations would go; a cancelled change changes nothing.
    void requestSourceLanguage(const QString &code, const AskSourceChange &ask);
    // The source already set (the same App Store language) changes nothing. A change is one
    // step, "Change Source Language", when the view model has an undo coordinator.
    void setSourceLanguage(const QString &code);
    [[nodiscard]] bool isSourceLanguage(const QString &code) const;

private:
    using QueuedWork = std::vector<TranslationEnqueuing::QueuedArtboardWork>;
    using QueuedBatches = std::vector<TranslationEnqueuing::QueuedBatchWork>;
    struct ProviderEntry {
        QString code;
        std::optional<QString> engine;
        std::optional<QString> cloudConfigID;
        // The language's translations, which the provider's work replaces.
        TranslationEdits::Translations translations;
        // The language's artboard work from before, which the change cancels: its undo
        // queues it again.
        QueuedWork waiting;
        // The language's batches (its App Store texts) that the step stops: they are queued
        // again under the provider it sets.
        QueuedBatches batches;
        // On the redo's entry: the translations the undo left. One changed since (work the
        // undo sent again, answered) stays when the change is made again.
        TranslationEdits::Translations leftByUndo;
    };
    [[nodiscard]] std::vector<ProviderEntry> providerSnapshot(const QStringList &codes) const;
    // `queued`, `queuedBatches`: the work the change queued, which its undo takes back.
    // `translatesAgain`: the step makes the change again (a redo), translating what is missing.
    void registerProviderUndo(std::vector<ProviderEntry> snapshot, QueuedWork queued, QueuedBatches queuedBatches,
        bool translatesAgain = false);
    static void restoreProviders(const Services &services, const std::vector<ProviderEntry> &snapshot,
        const QueuedWork &queued, const QueuedBatches &queuedBatches, bool translatesAgain);
    // The batches queued again, under the provider their language has now; what the queue took.
    [[nodiscard]] static QueuedBatches requeueBatches(TranslationEnqueuing &queue, const QueuedBatches &batches);
    // Every base artboard with a variant in the language, into it; `onlyOutOfDate`: only the
    // blocks whose translation there is missing or out of date. Never the texts the variant
    // was made without asking for.
    QueuedWork retranslate(const QString &code, bool onlyOutOfDate = false);
    // Every base artboard into each of its languages not translated by hand, less the
    // texts the user translated by hand for their current source.
    QueuedWork retranslateAllVariants();
    // The step that sets the source to `code` with the localizations' `translations`, takes
    // back `queued`, and registers its inverse. A redo (`requeue` given) queues again only
    // the work its undo found unanswered: the answers that came are in `translations`.
    static void registerSourceStep(const Services &services, std::optional<QString> code,
        TranslationEdits::Translations translations, QueuedWork queued, std::optional<QueuedWork> requeue);
    static void applySource(const Services &services, const std::optional<QString> &code);

    Services m_services;
};

// The title shimmers while the language translates, and for at least 1.5 s once started.
class LanguageRowShimmer
{
public:
    static constexpr std::chrono::milliseconds minimumDuration { 1500 };

    explicit LanguageRowShimmer(std::shared_ptr<Scheduler> scheduler);
    void appear(bool isTranslating);
    void translatingChanged(bool isTranslating);
    [[nodiscard]] bool isShimmering() const { return m_showShimmer; }
    // Told when the delayed stop ends the shimmer, so the row redraws.
    void setOnDelayedStop(std::function<void()> onStop) { m_onDelayedStop = std::move(onStop); }

private:
    void start();
    void stop();

    std::shared_ptr<Scheduler> m_scheduler;
    bool m_showShimmer = false;
    bool m_isTranslating = false;
    std::optional<Scheduler::TimePoint> m_startTime;
    Cancellable m_pendingStop;
    std::function<void()> m_onDelayedStop;
};
