#pragma once

#include "canvas/translation/TranslationEngine.h"
#include "platform/Cancellable.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "translation/TranslationQueue.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CloudTranslationSession;
class LanguageLayerManager;
class OnDeviceTranslation;
class Scheduler;
class TranslationSettingsProviding;
class VXArtboard;
class VXCanvasViewModel;
struct VXTextBlock;

// What every worker of a window reaches: the timers' scheduler, the cloud call's HTTP
// session, the application-wide settings and the on-device translator.
struct TranslationWorkerEnvironment {
    std::shared_ptr<Scheduler> scheduler;
    std::shared_ptr<CloudTranslationSession> session;
    std::shared_ptr<TranslationSettingsProviding> settings;
    std::shared_ptr<OnDeviceTranslation> onDevice;
};

// The machinery both kinds of worker share: a run (on the device or in the cloud) and a
// watchdog that stamps the language's heartbeat every 5 s and fails work that stopped
// making progress; an interrupted run restarts after 0.25, 0.5, 1, 2 and 4 s, and the
// sixth interruption gives up. Each start is a generation of its own under a fresh
// cancellation token; removing the worker cancels it. Main thread; held in a shared_ptr.
class TranslationWorker : public std::enable_shared_from_this<TranslationWorker>
{
public:
    struct IdleLimits {
        double minIdleTimeout;
        double perBlockIdleSeconds;
        double maxIdleTimeout;
        double cloudMinIdleTimeout;
        double firstResponseGraceSeconds;
        double cloudPerBlockFloor;
    };
    static constexpr double watchdogSeconds = 5;
    static constexpr int maximumRestarts = 5;
    static inline const QString cloudTimeoutMessage = QStringLiteral(
        "Timed out waiting for cloud translation to make progress. Check your API key, auth header, model name, base "
        "URL, rate limits, and network connectivity. Try Settings \u203a Translations \u203a Test Connection.");
    static inline const QString onDeviceTimeoutMessage = QStringLiteral(
        "Timed out waiting for on\u2011device translation. Ensure translation assets are installed and confirm any "
        "system download prompts.");
    static inline const QString gaveUpMessage = QStringLiteral(
        "Translation was interrupted repeatedly and could not finish. Try again, or check your network and "
        "translation settings.");

    virtual ~TranslationWorker() = default;

    // Starts the run and the watchdog.
    void start();
    // The worker left the runner's list: its tasks are cancelled and nothing restarts.
    void remove();

    [[nodiscard]] const QString &baseKey() const { return m_baseKey; }
    [[nodiscard]] bool hasCompleted() const { return m_hasCompleted; }
    // The idle limit the watchdog applies now.
    [[nodiscard]] double idleLimit() const;
    // Seconds without progress a worker may go: a cloud model gets longer, an on-device
    // run before its first answer longest (a download may be waiting for the user).
    [[nodiscard]] static double idleLimit(
        const IdleLimits &limits, TranslationEngine engine, int totalBlocks, bool receivedFirstResponse);

protected:
    TranslationWorker(std::shared_ptr<TranslationQueue> queue, TranslationEngine engineSelection, QString baseKey,
        IdleLimits limits, TranslationWorkerEnvironment environment);

    [[nodiscard]] virtual QString languageCode() const = 0;
    [[nodiscard]] virtual int workSize() const = 0;
    // The run of one generation, on the device or in the cloud as the engine says; ends by
    // completing, failing or handleInterruption().
    virtual QCoro::Task<> runOnDevice(CancellationToken token) = 0;
    virtual QCoro::Task<> runCloud(CancellationToken token) = 0;
    // Reports the failure and finishes the work once (`force`: whatever hasCompleted says).
    virtual void failAndFinish(const QString &message, bool force) = 0;
    // An interruption stops the run; an artboard worker counts as completed meanwhile.
    virtual void onInterrupted() { }
    virtual void beforeRestart() { }

    void markProgress();
    [[nodiscard]] Clock::TimePoint now() const;
    // Cancellation of the run: restart after a pause, or give up.
    void handleInterruption();

    std::shared_ptr<TranslationQueue> m_queue;
    TranslationEngine m_engineSelection;
    TranslationWorkerEnvironment m_environment;
    bool m_hasStarted = false;
    bool m_hasCompleted = false;
    bool m_hasReceivedFirstResponse = false;

private:
    void launch();
    static QCoro::Task<> runDetached(std::shared_ptr<TranslationWorker> self, CancellationToken token);
    void scheduleWatchdog(int generation);
    void watchdogTick(int generation);

    QString m_baseKey;
    IdleLimits m_limits;
    int m_restartToken = 0;
    int m_restartCount = 0;
    bool m_watchdogArmed = false;
    bool m_removed = false;
    int m_totalBlocks = 0;
    Clock::TimePoint m_lastProgressAt;
    CancellationToken m_token;
    Cancellable m_watchdog;
    Cancellable m_restart;
};

// Translates one artboard work item into its language variant, on the device or with the
// language's cloud model. Only the variant's translatedString fields are written.
class StableTranslationWorker final : public TranslationWorker
{
public:
    static constexpr IdleLimits limits { 60, 8, 300, 270, 600, 12 };

    StableTranslationWorker(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<VXArtboard> baseArtboard,
        std::shared_ptr<VXArtboard> targetVariant, TranslationQueue::WorkItem workItem,
        TranslationEngine engineSelection, std::shared_ptr<TranslationQueue> queue,
        std::shared_ptr<LanguageLayerManager> languageManager, TranslationWorkerEnvironment environment);

    // "translation-" + 8 characters of the base id + "-" + the variation key + "-" + the run.
    [[nodiscard]] static QString makeBaseKey(const TranslationQueue::WorkItem &item);
    // The blocks to translate, by position: not marked do-not-translate, with source text,
    // and in the scope (the blocks a scope names that the artboard lacks are left out).
    [[nodiscard]] static std::vector<int> translatableBlockIndices(
        const std::vector<VXTextBlock> &blocks, const TranslationQueue::ArtboardTranslationScope &scope);
    // CR LF and CR as LF, runs of line feeds as one, trimmed.
    [[nodiscard]] static QString normalizeTranslatedText(const QString &text);

    // Finishes the item in the queue once.
    void completeWorkItem();

protected:
    QString languageCode() const override;
    int workSize() const override;
    QCoro::Task<> runOnDevice(CancellationToken token) override;
    QCoro::Task<> runCloud(CancellationToken token) override;
    void failAndFinish(const QString &message, bool force) override;
    void onInterrupted() override;
    void beforeRestart() override;

private:
    // What went for one block: its source text, and the variant's translation at the time.
    struct SentText {
        QString source;
        std::optional<QString> held;
    };

    [[nodiscard]] std::optional<QString> heldTranslation(const QUuid &blockID) const;
    // Writes the answer for the text sent, unless the base block's source is no longer that
    // text (an undo or an edit since) or the variant's block no longer holds what it held
    // (the user typed a translation meanwhile): then the answer is dropped, and false.
    bool applyResult(const QUuid &blockID, const SentText &sent, const QString &text);
    void clearSuppression();
    [[nodiscard]] QString displayName() const;

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<VXArtboard> m_baseArtboard;
    std::shared_ptr<VXArtboard> m_targetVariant;
    TranslationQueue::WorkItem m_workItem;
    std::shared_ptr<LanguageLayerManager> m_languageManager;
};

// Translates one batch job and hands the strings to its apply step.
class StableBatchWorker final : public TranslationWorker
{
public:
    static constexpr IdleLimits limits { 45, 6, 180, 270, 600, 10 };

    StableBatchWorker(std::shared_ptr<VXCanvasViewModel> viewModel, TranslationQueue::BatchJobPtr job,
        TranslationEngine engineSelection, std::shared_ptr<TranslationQueue> queue,
        std::shared_ptr<LanguageLayerManager> languageManager, TranslationWorkerEnvironment environment);

    // "batch-" + the language + "-" + the job id.
    [[nodiscard]] static QString makeBaseKey(const TranslationQueue::BatchJob &job);
    // As the artboard worker's, except that App Store texts ("Metadata…") keep their blank lines.
    [[nodiscard]] static QString normalize(const QString &text, const QString &label);

protected:
    QString languageCode() const override;
    int workSize() const override;
    QCoro::Task<> runOnDevice(CancellationToken token) override;
    QCoro::Task<> runCloud(CancellationToken token) override;
    void failAndFinish(const QString &message, bool force) override;

private:
    void complete(const std::optional<QStringList> &results);
    [[nodiscard]] std::optional<QString> sourceLanguage() const;

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    TranslationQueue::BatchJobPtr m_job;
    std::shared_ptr<LanguageLayerManager> m_languageManager;
};
