#pragma once

#include "canvas/alerts/VXUserAlertActions.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/translation/TranslationWorkItem.h"
#include "platform/Cancellable.h"
#include "platform/Clock.h"
#include "platform/Observed.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class AppStoreMetadataStoring;
class LanguageLayerManager;
class RenderEngineAPI;
class Scheduler;
class TranslationFailureAlerts;
class VXCanvasViewModel;

// A document window's translation work still to be done: artboard work items (a base
// artboard into one variation, at most one per pair), batch jobs of plain strings (at
// most one per language), the text blocks each artboard request covers, per-language
// progress and heartbeats, and the newest 200 finished jobs. It translates nothing: the
// window's TranslationQueueProvider runs the work and reports back through the finish
// and failure operations. Main thread only; every time comes from the scheduler's clock.
class TranslationQueue final : public TranslationEnqueuing, public std::enable_shared_from_this<TranslationQueue>
{
public:
    using WorkItem = TranslationWorkItem;

    // Which text blocks of the base artboard a request covers: all of them, or these.
    struct ArtboardTranslationScope {
        std::optional<QSet<QUuid>> textBlockIDs;

        [[nodiscard]] static ArtboardTranslationScope full() { return {}; }
        [[nodiscard]] bool isFull() const { return !textBlockIDs; }
        friend bool operator==(const ArtboardTranslationScope &, const ArtboardTranslationScope &) = default;
    };

    // One list of strings into one language; set once, identified by its id.
    struct BatchJob {
        QUuid id;
        QString languageCode;
        std::optional<QString> sourceLang;
        QStringList sources;
        std::optional<TranslationEngine> engineOverride;
        QString label;
        QDateTime createdAt;
        BatchApply apply;

        friend bool operator==(const BatchJob &a, const BatchJob &b) { return a.id == b.id; }
    };
    using BatchJobPtr = std::shared_ptr<const BatchJob>;

    struct JobHistory {
        struct Artboard {
            QUuid baseArtboardID;
            QString variationCode;
            int textBlockCount = 0;
            std::optional<QString> baseName;
            friend bool operator==(const Artboard &, const Artboard &) = default;
        };
        struct Batch {
            QString label;
            int strings = 0;
            QString languageCode;
            friend bool operator==(const Batch &, const Batch &) = default;
        };
        QUuid id;
        std::variant<Artboard, Batch> kind;
        QString languageCode;
        QDateTime createdAt;
        QDateTime finishedAt;
        friend bool operator==(const JobHistory &, const JobHistory &) = default;
    };

    static constexpr int historyLimit = 200;
    // A language silent for longer than this is cancelled at the janitor's next sweep.
    static constexpr double stallSeconds = 150;
    static constexpr double janitorIntervalSeconds = 30;
    static inline const QString stallMessage = QStringLiteral(
        "Translation stopped making progress and was cancelled. Try again, or check your network and translation "
        "settings.");

    explicit TranslationQueue(std::shared_ptr<Scheduler> scheduler);
    ~TranslationQueue() override;
    TranslationQueue(const TranslationQueue &) = delete;
    TranslationQueue &operator=(const TranslationQueue &) = delete;

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }
    [[nodiscard]] const std::shared_ptr<Scheduler> &scheduler() const { return m_scheduler; }

    // --- State (observed under the property's own name) ---

    [[nodiscard]] const QSet<WorkItem> &workQueue() const;
    [[nodiscard]] const std::map<QUuid, BatchJobPtr> &batchJobs() const;
    [[nodiscard]] int revision() const;
    [[nodiscard]] const QHash<QString, Clock::TimePoint> &languageHeartbeats() const;
    // The workers' sign of life for a language.
    void setHeartbeat(const QString &languageCode, Clock::TimePoint at);
    [[nodiscard]] const std::vector<JobHistory> &history() const;
    [[nodiscard]] const QHash<QString, ArtboardTranslationScope> &pendingArtboardScopes() const;
    [[nodiscard]] const QHash<QString, ArtboardTranslationScope> &activeArtboardScopes() const;
    [[nodiscard]] bool isJanitorRunning() const { return m_janitorRunning; }

    [[nodiscard]] std::shared_ptr<VXCanvasViewModel> viewModel() const { return m_viewModel.peek().lock(); }
    [[nodiscard]] std::shared_ptr<RenderEngineAPI> engine() const { return m_engine.peek().lock(); }
    [[nodiscard]] std::shared_ptr<LanguageLayerManager> languageManager() const
    {
        return m_languageManager.peek().lock();
    }
    // Held weakly; the runner attaches its window's objects.
    void attach(const std::weak_ptr<VXCanvasViewModel> &viewModel, const std::weak_ptr<RenderEngineAPI> &engine,
        const std::weak_ptr<LanguageLayerManager> &languageManager);
    // The document's App Store texts, which "Remove Translation" deletes with the language; held weakly.
    void setAppStoreMetadata(const std::weak_ptr<AppStoreMetadataStoring> &store) { m_appStoreMetadata = store; }

    // --- Enqueueing and finishing ---

    // Tone variations, the manual engine and held-back on-device languages queue nothing.
    void enqueueArtboard(
        const QUuid &baseArtboardID, const VXVariation &variation, const std::optional<QSet<QUuid>> &textBlockIDs);
    void enqueueArtboard(const QUuid &baseArtboardID, const QString &languageCode,
        const std::optional<QSet<QUuid>> &textBlockIDs) override;
    std::optional<QUuid> enqueueBatch(const QString &languageCode, const std::optional<QString> &sourceLanguage,
        const QStringList &strings, const std::optional<TranslationEngine> &engineOverride, const QString &label,
        BatchApply apply) override;
    std::optional<QueuedArtboardWork> enqueueArtboardWork(const QUuid &baseArtboardID, const QString &languageCode,
        const std::optional<QSet<QUuid>> &textBlockIDs) override;
    void withdraw(const QueuedArtboardWork &work) override;
    void withdrawBatch(const QUuid &jobID) override;
    [[nodiscard]] std::vector<QueuedArtboardWork> artboardWork(const QString &languageCode) const override;
    [[nodiscard]] std::vector<QueuedBatchWork> batchWork(const QString &languageCode) const override;
    void translationWritten(const QUuid &baseArtboardID, const QString &languageCode, const QUuid &blockID) override;
    // The blocks the item's worker translates: everything requested for its artboard and
    // variation until it started. Asking again while it runs gives the same scope.
    [[nodiscard]] ArtboardTranslationScope scope(const WorkItem &item);
    // The item's request as its worker sends it: per block the source text, read in the
    // source language given. A block asked for again meanwhile for that same text is not
    // sent a second time: the answer on its way, or the failure's Try Again, covers it.
    void noteSent(const WorkItem &item, QHash<QUuid, QString> sources, std::optional<QString> sourceLanguage);
    void finishArtboardItem(const WorkItem &item);
    void finishBatch(const BatchJob &job);

    [[nodiscard]] bool hasWork(const QString &languageCode) const override;
    [[nodiscard]] bool hasAnyWork() const;
    // Languages with artboard work into a language variation, or with a batch.
    [[nodiscard]] QSet<QString> activeLanguageCodes() const override;
    [[nodiscard]] bool isTranslating(const QUuid &baseArtboardID, const QString &languageCode) const override;
    [[nodiscard]] Cancellable observeWork(std::function<void()> handler) override;
    // (completed, total) of the language's current burst of work; none while it has none.
    [[nodiscard]] std::optional<std::pair<int, int>> progress(const QString &languageCode) const;

    // --- Failures and cancellation ---

    // Shows the failure alert ("Try Again", "Remove Translation") and posts
    // "GMTranslationJobFailed"; the work stays queued for its worker to finish. Nothing
    // without an attached view model and language manager. Artboards of one language
    // share one alert: until it is answered, further failures join it, and its Try Again
    // queues every artboard that failed since and every other out-of-date text of the
    // language but those it was made without asking for. The alerts of several languages
    // come one after another.
    // `landed`: blocks of the run whose translation arrived before it failed; Try Again
    // leaves them out.
    void failArtboard(const WorkItem &item, const std::optional<QString> &message, const QSet<QUuid> &landed = {});
    void failBatch(const BatchJob &job, const std::optional<QString> &message);
    void cancel(const QString &languageCode) override;
    void touchHeartbeat(const QString &languageCode);
    // One janitor sweep at `now`; the languages it cancelled.
    QStringList cancelStalledLanguages(Clock::TimePoint now);

private:
    [[nodiscard]] std::optional<TranslationEngine> engineToQueue(
        const QString &languageCode, const std::optional<TranslationEngine> &engineOverride) const;
    void mergePendingScope(const ArtboardTranslationScope &requested, const QString &key);
    // `scope` then covers `requested` too.
    static void widen(ArtboardTranslationScope &scope, const ArtboardTranslationScope &requested);
    // What the item's run has, or would take when it starts.
    [[nodiscard]] ArtboardTranslationScope currentScope(const WorkItem &item) const;
    [[nodiscard]] QSet<QUuid> textBlockIDs(const QUuid &baseArtboardID) const;
    struct SentRequest {
        QHash<QUuid, QString> sources;
        std::optional<QString> sourceLanguage;
    };
    // Takes out of the scope waiting under `key` the blocks the run that just ended sent
    // with the text and source language they have now.
    void dropAnswered(const QUuid &baseArtboardID, const QString &key, const SentRequest &sent);
    // The item leaves the queue unfinished: no history, and its place in the progress goes.
    void dropItem(const WorkItem &item);
    // Work of the language left unfinished: its place in the progress goes.
    void dropFromProgress(const QString &code);
    bool insertItem(const WorkItem &item);
    void bumpRevision();
    void incrementTotal(const QString &languageCode);
    void incrementCompleted(const QString &languageCode);
    void resetProgressIfIdle(const QString &languageCode);
    void clearHeartbeatIfIdle(const QString &languageCode);
    void pushHistory(JobHistory entry);
    void ensureJanitor();
    void janitorTick();
    [[nodiscard]] std::optional<QUuid> variantArtboardID(const WorkItem &item) const;
    void announceStarted(const WorkItem &item, int attemptsLeft, int delayMilliseconds);
    void announceFinished(const WorkItem &item);
    // Shows the failure alert, or keeps it for when the one up now is answered: every
    // failure gets its own Try Again. The alert's id.
    QUuid presentFailure(
        const QString &languageCode, const std::optional<QString> &message, VXUserAlertActions actions);
    void recordFailedArtboard(const WorkItem &item, const QSet<QUuid> &landed = {});
    void alertArtboardFailures(const QString &languageCode, const std::optional<QString> &message);
    void retryFailedArtboards(const QString &languageCode);
    [[nodiscard]] QDateTime wallNow() const;

    using ScopeTable = QHash<QString, ArtboardTranslationScope>;
    // Per language, the items of its current burst of work and how many of them finished.
    struct ProgressCounts {
        QHash<QString, int> totals;
        QHash<QString, int> completed;
    };

    std::shared_ptr<Scheduler> m_scheduler;
    mutable ObservationRegistrar m_registrar;
    Observed<QSet<WorkItem>> m_workQueue { m_registrar, "workQueue" };
    Observed<std::map<QUuid, BatchJobPtr>> m_batchJobs { m_registrar, "batchJobs" };
    QHash<QString, QUuid> m_discoveredVariantIDs;
    Observed<ScopeTable> m_pendingArtboardScopes { m_registrar, "pendingArtboardScopes" };
    Observed<ScopeTable> m_activeArtboardScopes { m_registrar, "activeArtboardScopes" };
    // By scope key, what the running item's worker sent.
    QHash<QString, SentRequest> m_sentRequests;
    Observed<int> m_revision { m_registrar, "revision", 0 };
    Observed<QHash<QString, Clock::TimePoint>> m_languageHeartbeats { m_registrar, "languageHeartbeats" };
    Observed<ProgressCounts> m_progress { m_registrar, "progress" };
    Observed<std::vector<JobHistory>> m_history { m_registrar, "history" };
    // Announced when attached; read without being recorded.
    Observed<std::weak_ptr<VXCanvasViewModel>> m_viewModel { m_registrar, "viewModel" };
    Observed<std::weak_ptr<RenderEngineAPI>> m_engine { m_registrar, "engine" };
    Observed<std::weak_ptr<LanguageLayerManager>> m_languageManager { m_registrar, "languageManager" };
    std::weak_ptr<AppStoreMetadataStoring> m_appStoreMetadata;
    Cancellable m_janitor;
    bool m_janitorRunning = false;
    // Per language: the artboards its failure alert retries with the blocks their runs
    // had, and that alert's id.
    struct FailedArtboard {
        QUuid baseArtboardID;
        VXVariation variation;
        ArtboardTranslationScope scope;
    };
    struct FailedArtboards {
        QUuid alertID;
        std::vector<FailedArtboard> artboards;
    };
    QHash<QString, FailedArtboards> m_failedArtboards;
    std::shared_ptr<TranslationFailureAlerts> m_failureAlerts;
    std::map<quint64, Cancellable> m_announcementRetries;
    quint64 m_nextRetry = 0;
};
