/*
 * Runs one queued translation job to its end, on the device or through a cloud model, and reports
 * the result to the queue. The base class holds what artboards and batches share: a cancellation
 * token renewed at each launch, a watchdog for runs that fall silent, and restarts with growing
 * pauses after an interruption. The subclasses collect the texts, remember where each came from,
 * await the translator and put the answers back. Artboard answers are written block by block,
 * while a batch hands over its whole list at the end. Flags for started, completed and removed let
 * late timers and answers find the job already settled.
 */
#include "translation/TranslationWorkers.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/TranslationSettingsProviding.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/translation/ArtboardTranslationProgress.h"
#include "canvas/translation/TranslationArtboardJobSucceeded.h"
#include "canvas/undo/LanguageLayerOperations.h"
#include "canvas/undo/TranslationEdits.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"
#include "platform/CallbackAwaiter.h"
#include "platform/OnDeviceTranslation.h"
#include "platform/Scheduler.h"
#include "translation/CloudTranslationProvider.h"
#include "translation/TranslationProviderError.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

using Outcome = OnDeviceTranslation::Outcome;

// Bridges the on-device translator's callbacks into the run.
CallbackAwaiter<Outcome> prepared(
    OnDeviceTranslation &translator, std::optional<QString> source, QString target, CancellationToken token)
{
    return CallbackAwaiter<Outcome>([&translator, source, target, token](CallbackAwaiter<Outcome>::Deliver deliver) {
        translator.prepare(source, target, token, std::move(deliver));
    });
}

// The response callback receives the single answers along the way, while the awaited outcome only
// tells how the request as a whole ended. Batch and callback are moved out of the closure when it
// runs, so one awaiter serves one request.
CallbackAwaiter<Outcome> translated(OnDeviceTranslation &translator, std::optional<QString> source, QString target,
    std::vector<OnDeviceTranslation::Request> batch, CancellationToken token,
    std::function<void(OnDeviceTranslation::Response)> response)
{
    return CallbackAwaiter<Outcome>(
        [&translator, source, target, batch = std::move(batch), token, response = std::move(response)](
            CallbackAwaiter<Outcome>::Deliver deliver) mutable {
            translator.translate(source, target, std::move(batch), token, std::move(response), std::move(deliver));
        });
}

CallbackAwaiter<OnDeviceTranslation::Status> statusOf(OnDeviceTranslation &translator, QString source, QString target)
{
    return CallbackAwaiter<OnDeviceTranslation::Status>(
        [&translator, source, target](CallbackAwaiter<OnDeviceTranslation::Status>::Deliver deliver) {
            translator.status(source, target, std::move(deliver));
        });
}

CallbackAwaiter<std::vector<OnDeviceTranslation::Language>> languagesOf(OnDeviceTranslation &translator)
{
    return CallbackAwaiter<std::vector<OnDeviceTranslation::Language>>(
        [&translator](CallbackAwaiter<std::vector<OnDeviceTranslation::Language>>::Deliver deliver) {
            translator.supportedLanguages(std::move(deliver));
        });
}

QString apiKeyMissingMessage(const CloudModelConfig &config)
{
    return QStringLiteral("API key is missing for cloud model \"") + config.name + QStringLiteral("\".");
}

// The key's presence, read off the main thread: the keychain may block.
QCoro::Task<bool> hasAPIKey(std::shared_ptr<TranslationSettingsProviding> settings, QUuid configID)
{
    // Named: GCC 12 destroys temporaries of a co_await expression twice.
    auto reading = QtConcurrent::run([settings, configID] { return settings->apiKey(configID); });
    const auto key = co_await reading;
    // A missing key and an empty one count the same.
    co_return key && !key->isEmpty();
}

// The difference decides what the caller does next: an interrupted call goes to handleInterruption
// and may be tried again, a failed one is reported and ends the job.
enum class CloudFailure { none, interrupted, failed };
struct CloudOutcome {
    CloudFailure failure = CloudFailure::none;
    QString message;
    QStringList outputs;
};

// Turns every standard exception of the provider into a value, so the runs can branch on the
// result without handlers of their own. The parameters are taken by value because the coroutine
// frame must own them while the call is suspended. The handler for std::exception has to stay
// last, since the first one that matches wins.
QCoro::Task<CloudOutcome> callCloud(QStringList inputs, std::optional<QString> source, QString target,
    CloudModelConfig config, TranslationOutputs::Labels labels, std::optional<QString> instructions,
    TranslationWorkerEnvironment environment, CancellationToken token)
{
    CloudOutcome outcome;
    try {
        auto translating = CloudTranslationProvider::translate(std::move(inputs), std::move(source), std::move(target),
            std::move(config), std::move(labels), std::move(instructions),
            CloudTranslationProvider::Call { *environment.session, *environment.settings, token });
        outcome.outputs = co_await translating;
    } catch (const CloudNetworkError &error) {
        // A cancelled request can also surface as a network error, and must not be shown to the
        // user as a failure.
        outcome.failure = error.isCancelled() ? CloudFailure::interrupted : CloudFailure::failed;
        outcome.message = error.errorDescription();
    } catch (const CancellationError &) {
        outcome.failure = CloudFailure::interrupted;
    } catch (const TranslationProviderError &error) {
        outcome.failure = CloudFailure::failed;
        outcome.message = error.errorDescription();
    } catch (const std::exception &error) {
        outcome.failure = CloudFailure::failed;
        outcome.message = QString::fromUtf8(error.what());
    }
    co_return outcome;
}

} // namespace

// --- The shared machinery ---

TranslationWorker::TranslationWorker(std::shared_ptr<TranslationQueue> queue, TranslationEngine engineSelection,
    QString baseKey, IdleLimits limits, TranslationWorkerEnvironment environment)
    : m_queue(std::move(queue))
    , m_engineSelection(engineSelection)
    , m_environment(std::move(environment))
    , m_baseKey(std::move(baseKey))
    , m_limits(limits)
{
    m_lastProgressAt = now();
}

Clock::TimePoint TranslationWorker::now() const
{
    return m_environment.scheduler->now();
}

void TranslationWorker::markProgress()
{
    m_lastProgressAt = now();
}

void TranslationWorker::start()
{
    launch();
}

// Begins a run, the first one as well as each restart. The old token is cancelled before it is
// replaced, so a run still holding it cannot go on beside the new one unnoticed. The size of the
// work is read again each time because the idle limit depends on it.
void TranslationWorker::launch()
{
    m_token.cancel();
    m_token = CancellationToken();
    // Only the first launch resets the idle clock here. On a restart the clock goes on from the
    // last progress, until the run itself marks some.
    if (!m_watchdogArmed) {
        m_watchdogArmed = true;
        markProgress();
    }
    m_totalBlocks = workSize();
    scheduleWatchdog(m_restartToken);
    runDetached(shared_from_this(), m_token);
}

QCoro::Task<> TranslationWorker::runDetached(std::shared_ptr<TranslationWorker> self, CancellationToken token)
{
    // The frame keeps the worker alive until the run ends, also after its removal. A run
    // reports its own failures.
    TranslationWorker *worker = self.get();
    // Only the apple engine takes the on-device path; any other value goes to the cloud run.
    auto running = worker->m_engineSelection == TranslationEngine::apple ? worker->runOnDevice(std::move(token))
                                                                         : worker->runCloud(std::move(token));
    co_await running;
}

void TranslationWorker::remove()
{
    // Set before the token is cancelled: if the cancellation resumes the run at once,
    // handleInterruption must already see the removal, or it would plan a restart.
    m_removed = true;
    m_token.cancel();
    m_watchdog.cancel();
    m_restart.cancel();
}

double TranslationWorker::idleLimit() const
{
    return idleLimit(m_limits, m_engineSelection, m_totalBlocks, m_hasReceivedFirstResponse);
}

// Seconds without progress before the watchdog gives up. On the device, the wait for the first
// answer has its own grace period. After that the limit is blocks times the per-block time, capped
// at the maximum and then raised to the minimum, so the minimum wins if the two conflict. With 2
// seconds per block, a minimum of 10 and a maximum of 60, 3 blocks give 10, 20 blocks give 40 and
// 100 blocks give 60. Zero blocks count as one.
double TranslationWorker::idleLimit(
    const IdleLimits &limits, TranslationEngine engine, int totalBlocks, bool receivedFirstResponse)
{
    if (engine == TranslationEngine::apple && !receivedFirstResponse)
        return limits.firstResponseGraceSeconds;
    double perBlock = limits.perBlockIdleSeconds;
    double minimum = limits.minIdleTimeout;
    if (engine == TranslationEngine::openAI) {
        perBlock = std::max(limits.cloudPerBlockFloor, limits.perBlockIdleSeconds);
        minimum = std::max(limits.minIdleTimeout, limits.cloudMinIdleTimeout);
    }
    return std::max(minimum, std::min(std::max(totalBlocks, 1) * perBlock, limits.maxIdleTimeout));
}

// Arms a single tick; watchdogTick arms the next one itself. The timer holds the worker weakly, so
// a waiting tick does not keep it alive, and carries the generation it was armed for.
void TranslationWorker::scheduleWatchdog(int generation)
{
    const std::weak_ptr<TranslationWorker> weak = weak_from_this();
    m_watchdog = m_environment.scheduler->schedule(Clock::fromSeconds(watchdogSeconds), [weak, generation] {
        if (const auto self = weak.lock())
            self->watchdogTick(generation);
    });
}

void TranslationWorker::watchdogTick(int generation)
{
    // A tick armed before a restart carries an older generation and ends here, so that only one
    // chain of ticks goes on.
    if (m_removed || generation != m_restartToken || m_hasCompleted)
        return;
    // The heartbeat tells the queue that the worker is alive, not that answers are arriving; those
    // are judged by the time of the last progress below.
    m_queue->setHeartbeat(languageCode(), now());
    if (Clock::seconds(now() - m_lastProgressAt) > idleLimit()) {
        failAndFinish(
            m_engineSelection == TranslationEngine::openAI ? cloudTimeoutMessage : onDeviceTimeoutMessage, false);
        return;
    }
    scheduleWatchdog(generation);
}

// Ends an interrupted run and plans the next one, up to the allowed number of restarts. Lowering
// m_hasStarted is what lets the next run pass its own guard. A removed worker stops after the
// subclass hook, so a cancellation that came from remove leads to no restart and no failure
// message.
void TranslationWorker::handleInterruption()
{
    m_hasStarted = false;
    onInterrupted();
    if (m_removed)
        return;
    if (m_restartCount < maximumRestarts) {
        ++m_restartCount;
        // The pause doubles with each restart: 250 ms, 500 ms, 1 s, 2 s, then 4 s. The shift is
        // capped at 4, so further restarts keep to 4 s.
        const auto delay = std::chrono::nanoseconds(250'000'000LL << std::min(m_restartCount - 1, 4));
        const std::weak_ptr<TranslationWorker> weak = weak_from_this();
        m_restart = m_environment.scheduler->schedule(delay, [weak] {
            const auto self = weak.lock();
            if (!self || self->m_removed)
                return;
            // The generation must rise before launch, which arms the watchdog with it. The hook
            // must also come first, since a worker still marked as completed would ignore the end
            // of its new run.
            ++self->m_restartToken;
            self->beforeRestart();
            self->launch();
        });
        return;
    }
    // Forced, because onInterrupted has just marked an artboard job as completed; without the
    // force its item would stay in the queue.
    failAndFinish(gaveUpMessage, true);
}

// --- Artboards ---

StableTranslationWorker::StableTranslationWorker(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<VXArtboard> baseArtboard, std::shared_ptr<VXArtboard> targetVariant,
    TranslationQueue::WorkItem workItem, TranslationEngine engineSelection, std::shared_ptr<TranslationQueue> queue,
    std::shared_ptr<LanguageLayerManager> languageManager, TranslationWorkerEnvironment environment)
    : TranslationWorker(std::move(queue), engineSelection, makeBaseKey(workItem), limits, std::move(environment))
    , m_viewModel(std::move(viewModel))
    , m_baseArtboard(std::move(baseArtboard))
    , m_targetVariant(std::move(targetVariant))
    , m_workItem(std::move(workItem))
    , m_languageManager(std::move(languageManager))
{
}

QString StableTranslationWorker::makeBaseKey(const TranslationQueue::WorkItem &item)
{
    return QStringLiteral("translation-") + item.baseArtboardID.toString(QUuid::WithoutBraces).toUpper().left(8)
        + QLatin1Char('-') + item.targetVariation.identity() + QLatin1Char('-')
        + item.runID.toString(QUuid::WithoutBraces).toUpper();
}

// Returns positions in the given list, in its order, leaving out blocks that are marked as not to
// be translated or whose source is blank. With blocks A, B and C, where B is marked, a full scope
// gives 0 and 2, and a scope naming only C gives 2. The result may be empty, and the runs then
// finish without a request. The id set is read only once the scope is known not to be full.
std::vector<int> StableTranslationWorker::translatableBlockIndices(
    const std::vector<VXTextBlock> &blocks, const TranslationQueue::ArtboardTranslationScope &scope)
{
    std::vector<int> candidates;
    for (int i = 0; i < int(blocks.size()); ++i) {
        if (!blocks[i].doNotTranslate && !blocks[i].translationSource().trimmed().isEmpty())
            candidates.push_back(i);
    }
    if (scope.isFull())
        return candidates;
    // A named block the base no longer has widens nothing: the other blocks may hold
    // translations the user corrected by hand.
    const QSet<QUuid> &wanted = *scope.textBlockIDs;
    std::erase_if(candidates, [&](int i) { return !wanted.contains(blocks[i].id); });
    return candidates;
}

QString StableTranslationWorker::normalizeTranslatedText(const QString &text)
{
    return StableBatchWorker::normalize(text, QString());
}

QString StableTranslationWorker::languageCode() const
{
    return m_workItem.targetVariation.code;
}

int StableTranslationWorker::workSize() const
{
    return int(m_baseArtboard->textBlocks().size());
}

QString StableTranslationWorker::displayName() const
{
    return LanguageDisplayName::capitalisedLanguageName(languageCode());
}

// Between an interruption and the restart the old watchdog generation is still valid. Marking the
// job as completed keeps a tick in that pause from failing it; beforeRestart takes the mark back.
void StableTranslationWorker::onInterrupted()
{
    m_hasCompleted = true;
}

void StableTranslationWorker::beforeRestart()
{
    m_hasCompleted = false;
}

// Ends the job at most once, whatever path leads here. Failing paths in the runs call failArtboard
// first and then this, so the item leaves the queue with its message already recorded.
void StableTranslationWorker::completeWorkItem()
{
    if (m_hasCompleted)
        return;
    m_hasCompleted = true;
    ArtboardTranslationProgress { ArtboardTranslationProgress::Stage::finished, m_targetVariant->id() }.post();
    m_queue->finishArtboardItem(m_workItem);
}

// The message is recorded even when the job already counts as completed; only the finishing is
// held back, unless forced.
void StableTranslationWorker::failAndFinish(const QString &message, bool force)
{
    m_queue->failArtboard(m_workItem, message);
    if (!force && m_hasCompleted)
        return;
    m_hasCompleted = true;
    m_queue->finishArtboardItem(m_workItem);
}

std::optional<QString> StableTranslationWorker::heldTranslation(const QUuid &blockID) const
{
    return TranslationEdits(*m_viewModel).heldTranslation(m_targetVariant->id(), blockID);
}

bool StableTranslationWorker::applyResult(const QUuid &blockID, const SentText &sent, const QString &text)
{
    // A run the queue dropped (its undo took it back, its language was cancelled) writes
    // nothing, also when an answer comes before the runner has stopped the worker.
    const auto queued = m_queue->workQueue().constFind(m_workItem);
    // Finding the item is not enough: the same artboard may have been queued again, and its new
    // run belongs to another worker.
    if (queued == m_queue->workQueue().cend() || queued->runID != m_workItem.runID)
        return false;
    // The edit receives the source as it was sent and the translation held at that time, so an
    // answer to a block that has changed since can be dropped. False then means that nothing was
    // written.
    return TranslationEdits(*m_viewModel).landTranslation(m_targetVariant->id(), blockID, sent.source, sent.held, text);
}

void StableTranslationWorker::clearSuppression()
{
    LanguageLayerOperations::clearTranslationSuppression(languageCode(), false);
    if (const auto &base = m_languageManager->baseLanguageCode())
        LanguageLayerOperations::clearTranslationSuppression(*base, false);
}

// Checks the language pair, prepares the languages if needed, then translates the blocks and
// writes each answer as it arrives. Each early exit either finishes the item or goes to
// handleInterruption; leaving without one of them would keep the language occupied, as the
// provider plans one job per language.
QCoro::Task<> StableTranslationWorker::runOnDevice(CancellationToken token)
{
    if (m_hasStarted)
        co_return;
    m_hasStarted = true;
    ArtboardTranslationProgress { ArtboardTranslationProgress::Stage::started, m_targetVariant->id() }.post();
    const QString target = languageCode();
    if (LanguageLayerManager::isTranslationSuppressed(target, false)) {
        m_hasCompleted = true;
        ArtboardTranslationProgress { ArtboardTranslationProgress::Stage::finished, m_targetVariant->id() }.post();
        m_queue->finishArtboardItem(m_workItem);
        co_return;
    }
    const auto scope = m_queue->scope(m_workItem);
    OnDeviceTranslation &translator = *m_environment.onDevice;
    const std::optional<QString> base = m_languageManager->baseLanguageCode();

    // Is the pair there, or can it be downloaded?
    const QString from = LanguageRegistry::sourceFamilyCode(base);
    const QString to = LanguageRegistry::familyCode(target);
    auto asking = statusOf(translator, from, to);
    const auto status = co_await std::move(asking);
    // The run fails in any case here; the language list is fetched only to name the reason. If it
    // holds the source family but not the target's, the message says that the target is missing.
    // If it holds both, the pair itself is what is not supported.
    if (status == OnDeviceTranslation::Status::unsupported) {
        auto listing = languagesOf(translator);
        const auto languages = co_await std::move(listing);
        QSet<QString> known;
        for (const auto &language : languages) {
            const QString code = LanguageRegistry::translatorFamilyCode(language.languageCode, language.script);
            known.insert(code);
        }
        const bool sourceMissing = !known.contains(from);
        const bool targetMissing = !known.contains(to);
        const QString reason = sourceMissing && targetMissing ? QStringLiteral("Source and target are missing.")
            : sourceMissing                                   ? QStringLiteral("Source is missing.")
            : targetMissing                                   ? QStringLiteral("Target is missing.")
                            : QStringLiteral("This source\u2192target pair isn\u2019t supported on\u2011device.");
        m_queue->failArtboard(m_workItem,
            QStringLiteral("On\u2011device translation isn\u2019t available for ") + displayName()
                + QStringLiteral(". ") + reason
                + QStringLiteral(" Choose a cloud model for this language in Settings \u203a Translations, or "
                                 "translate it by hand."));
        completeWorkItem();
        co_return;
    }
    // This status means that the pair can be had but needs preparing first. Other statuses go
    // straight on to the translation.
    if (status == OnDeviceTranslation::Status::supported) {
        auto preparing = prepared(translator, base, target, token);
        const Outcome outcome = co_await std::move(preparing);
        if (outcome.kind == Outcome::Kind::cancelled) {
            handleInterruption();
            co_return;
        }
        if (outcome.kind == Outcome::Kind::failed) {
            m_queue->failArtboard(m_workItem,
                QStringLiteral("Translation languages for ") + displayName()
                    + QStringLiteral(" could not be prepared on this system. Choose a cloud model for this language "
                                     "in Settings \u203a Translations, or translate it by hand."));
            completeWorkItem();
            co_return;
        }
        // The time spent on preparing must not count against the wait for the first answer.
        markProgress();
    }

    // A copy taken after the waits above: it has the texts as they are now, and the positions stay
    // valid for it even if the artboard changes while the request runs.
    const auto blocks = m_baseArtboard->textBlocks();
    const std::vector<int> positions = translatableBlockIndices(blocks, scope);
    if (!positions.empty()) {
        markProgress();
        std::vector<OnDeviceTranslation::Request> requests;
        for (int position : positions) {
            requests.push_back({ blocks[position].translationSource().trimmed(),
                blocks[position].id.toString(QUuid::WithoutBraces).toUpper() });
        }
        // Keeps for each block what was sent and what the variant held before the request. It is
        // shared with the callback, which needs both to decide whether an answer still fits.
        auto sent = std::make_shared<QHash<QUuid, SentText>>();
        for (const auto &request : requests) {
            const QUuid id = QUuid::fromString(request.clientIdentifier);
            sent->insert(id, SentText { request.sourceText, heldTranslation(id) });
        }
        QHash<QUuid, QString> sources;
        for (auto it = sent->cbegin(); it != sent->cend(); ++it)
            sources.insert(it.key(), it->source);
        m_queue->noteSent(m_workItem, std::move(sources), base);
        auto translatedIDs = std::make_shared<QSet<QUuid>>();
        // Also those whose answer was dropped: the block changed meanwhile.
        auto answeredIDs = std::make_shared<QSet<QUuid>>();
        const auto self = std::static_pointer_cast<StableTranslationWorker>(shared_from_this());
        auto translating = translated(translator, base, target, std::move(requests), token,
            [self, sent, translatedIDs, answeredIDs](const OnDeviceTranslation::Response &response) {
                const QUuid id = QUuid::fromString(response.clientIdentifier);
                // An answer with an unreadable or unknown identifier is ignored and does not count
                // as progress.
                if (id.isNull() || !sent->contains(id))
                    return;
                answeredIDs->insert(id);
                // From here on idleLimit leaves the grace period and uses the limit based on the
                // number of blocks.
                self->m_hasReceivedFirstResponse = true;
                self->markProgress();
                const SentText text = sent->value(id);
                if (self->applyResult(id, text, normalizeTranslatedText(response.targetText)))
                    translatedIDs->insert(id);
            });
        const Outcome outcome = co_await std::move(translating);
        // Answers already written stay in place. The next run collects its blocks again and takes
        // the held translations anew, so the earlier answers become the new starting point.
        if (outcome.kind == Outcome::Kind::cancelled) {
            handleInterruption();
            co_return;
        }
        if (outcome.kind == Outcome::Kind::failed) {
            // What arrived stays written, and the run is a failure all the same: counted as a
            // success, the blocks that never came back would keep their source text unnoticed.
            // Try Again queues the whole artboard for the rest.
            m_queue->failArtboard(m_workItem,
                translatedIDs->isEmpty()
                    ? QStringLiteral("On\u2011device translation isn\u2019t available for ") + displayName()
                        + QStringLiteral(". Choose a cloud model for this language in Settings \u203a "
                                         "Translations, or translate it by hand.")
                    : QStringLiteral("On\u2011device translation into %1 stopped after %2 of %3 text blocks: %4 "
                                     "Try Again translates the rest.")
                          .arg(displayName())
                          .arg(translatedIDs->size())
                          .arg(positions.size())
                          .arg(outcome.message),
                *answeredIDs);
            completeWorkItem();
            co_return;
        }
        // A run in which no answer was written announces no success and leaves the suppression as
        // it is, but still completes its item.
        if (!translatedIDs->isEmpty()) {
            TranslationArtboardJobSucceeded { m_workItem.baseArtboardID, target, *translatedIDs }.post();
            clearSuppression();
        }
    }
    completeWorkItem();
}

// Sends all blocks in one request and matches the answers by position. Everything that can stop
// the run early, such as no blocks, no model or no key, is settled before the queue notes the
// texts as sent.
QCoro::Task<> StableTranslationWorker::runCloud(CancellationToken token)
{
    if (m_hasStarted)
        co_return;
    m_hasStarted = true;
    ArtboardTranslationProgress { ArtboardTranslationProgress::Stage::started, m_targetVariant->id() }.post();
    const auto scope = m_queue->scope(m_workItem);
    const QString target = languageCode();

    const auto blocks = m_baseArtboard->textBlocks();
    const std::vector<int> positions = translatableBlockIndices(blocks, scope);
    if (positions.empty()) {
        completeWorkItem();
        co_return;
    }
    // positions, texts and sent run in parallel. With positions 0 and 2, the second answer belongs
    // to block 2 and is checked against the second entry of sent.
    QStringList texts;
    std::vector<SentText> sent;
    for (int position : positions) {
        texts.append(blocks[position].translationSource().trimmed());
        sent.push_back({ texts.back(), heldTranslation(blocks[position].id) });
    }
    markProgress();

    const auto config = TranslationSettingsReads(*m_viewModel).cloudModelConfig(target);
    if (!config) {
        m_queue->failArtboard(m_workItem, QStringLiteral("No cloud model configured."));
        completeWorkItem();
        co_return;
    }
    auto checking = hasAPIKey(m_environment.settings, config->id);
    const bool keyed = co_await checking;
    if (!keyed) {
        m_queue->failArtboard(m_workItem, apiKeyMissingMessage(*config));
        completeWorkItem();
        co_return;
    }
    QHash<QUuid, QString> sources;
    for (std::size_t k = 0; k < positions.size(); ++k)
        sources.insert(blocks[positions[k]].id, sent[k].source);
    m_queue->noteSent(m_workItem, std::move(sources), m_languageManager->baseLanguageCode());
    auto calling = callCloud(texts, m_languageManager->baseLanguageCode(), target, *config, std::nullopt,
        m_viewModel->customTranslationInstructions(), m_environment, token);
    const CloudOutcome outcome = co_await calling;
    // The token is checked as well, because an answer can arrive although the run was cancelled
    // meanwhile; it must not be written.
    if (outcome.failure == CloudFailure::interrupted || token.isCancelled()) {
        handleInterruption();
        co_return;
    }
    if (outcome.failure == CloudFailure::failed) {
        m_queue->failArtboard(m_workItem, outcome.message);
        completeWorkItem();
        co_return;
    }
    // With a different number of answers there is no telling which belongs to which block, so none
    // is written.
    if (outcome.outputs.size() != texts.size()) {
        m_queue->failArtboard(m_workItem, QStringLiteral("External translation count mismatch."));
        completeWorkItem();
        co_return;
    }
    QSet<QUuid> translatedIDs;
    for (qsizetype k = 0; k < outcome.outputs.size(); ++k) {
        const QUuid id = blocks[positions[k]].id;
        if (applyResult(id, sent[size_t(k)], normalizeTranslatedText(outcome.outputs[k])))
            translatedIDs.insert(id);
    }
    markProgress();
    if (!translatedIDs.isEmpty())
        TranslationArtboardJobSucceeded { m_workItem.baseArtboardID, target, translatedIDs }.post();
    clearSuppression();
    completeWorkItem();
}

// --- Batches ---

StableBatchWorker::StableBatchWorker(std::shared_ptr<VXCanvasViewModel> viewModel, TranslationQueue::BatchJobPtr job,
    TranslationEngine engineSelection, std::shared_ptr<TranslationQueue> queue,
    std::shared_ptr<LanguageLayerManager> languageManager, TranslationWorkerEnvironment environment)
    : TranslationWorker(std::move(queue), engineSelection, makeBaseKey(*job), limits, std::move(environment))
    , m_viewModel(std::move(viewModel))
    , m_job(std::move(job))
    , m_languageManager(std::move(languageManager))
{
}

QString StableBatchWorker::makeBaseKey(const TranslationQueue::BatchJob &job)
{
    return QStringLiteral("batch-") + job.languageCode + QLatin1Char('-')
        + job.id.toString(QUuid::WithoutBraces).toUpper();
}

// Brings line ends to a single form, collapses blank lines unless the label begins with
// "Metadata", and trims the ends. The pair of carriage return and line feed must be replaced
// first, or each would become two line feeds. Two paragraphs separated by a blank line end up on
// adjacent lines, while in metadata the blank line stays.
QString StableBatchWorker::normalize(const QString &text, const QString &label)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!label.startsWith(QLatin1String("Metadata"))) {
        static const QRegularExpression blankLines(QStringLiteral("\n{2,}"));
        result.replace(blankLines, QStringLiteral("\n"));
    }
    return result.trimmed();
}

QString StableBatchWorker::languageCode() const
{
    return m_job->languageCode;
}

int StableBatchWorker::workSize() const
{
    return int(m_job->sources.size());
}

// The job's own source language wins over the canvas's base language. The result can be empty if
// neither is known.
std::optional<QString> StableBatchWorker::sourceLanguage() const
{
    return m_job->sourceLang ? m_job->sourceLang : m_languageManager->baseLanguageCode();
}

// Without results the batch is finished and its apply callback is not called. With results, apply
// runs before the batch leaves the queue. A second call does nothing, so apply runs at most once
// through here.
void StableBatchWorker::complete(const std::optional<QStringList> &results)
{
    if (m_hasCompleted)
        return;
    if (results) {
        if (m_job->apply)
            m_job->apply(*results);
        markProgress();
    }
    m_hasCompleted = true;
    m_queue->finishBatch(*m_job);
}

// The force flag has no effect for batches: the message is recorded each time, but the job is
// finished only if it was not completed before.
void StableBatchWorker::failAndFinish(const QString &message, bool)
{
    m_queue->failBatch(*m_job, message);
    if (m_hasCompleted)
        return;
    m_hasCompleted = true;
    m_queue->finishBatch(*m_job);
}

// Collects all answers before anything is handed over, so a failed or interrupted run applies
// nothing, unlike an artboard run. The result list has one slot for each source from the start,
// and blank sources keep an empty one.
QCoro::Task<> StableBatchWorker::runOnDevice(CancellationToken token)
{
    if (m_hasStarted)
        co_return;
    m_hasStarted = true;
    markProgress();
    const QStringList &sources = m_job->sources;
    auto results = std::make_shared<QStringList>();
    for (qsizetype i = 0; i < sources.size(); ++i)
        results->append(QString());
    std::vector<OnDeviceTranslation::Request> requests;
    // The identifier is the index in the sources. For "Hi", a blank and "Bye", the requests carry
    // 0 and 2, and slot 1 stays empty.
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QString trimmed = sources[i].trimmed();
        if (!trimmed.isEmpty())
            requests.push_back({ trimmed, QString::number(i) });
    }
    if (requests.empty()) {
        complete(*results);
        co_return;
    }
    const auto self = std::static_pointer_cast<StableBatchWorker>(shared_from_this());
    auto translating = translated(*m_environment.onDevice, sourceLanguage(), m_job->languageCode, std::move(requests),
        token, [self, results](const OnDeviceTranslation::Response &response) {
            bool ok = false;
            const int position = response.clientIdentifier.toInt(&ok, 10);
            // The identifier comes back as text, so it is checked to be a number within the list
            // before it is used as an index.
            if (!ok || position < 0 || position >= results->size())
                return;
            (*results)[position] = normalize(response.targetText, self->m_job->label);
            self->m_hasReceivedFirstResponse = true;
            self->markProgress();
        });
    const Outcome outcome = co_await std::move(translating);
    if (outcome.kind == Outcome::Kind::cancelled) {
        handleInterruption();
        co_return;
    }
    if (outcome.kind == Outcome::Kind::failed) {
        failAndFinish(outcome.message, false);
        co_return;
    }
    complete(*results);
}

// Sends the texts that are not blank in one request, asks once more for those that came back
// empty, and spreads the answers over a list as long as the sources. Nothing is applied until both
// requests have gone through.
QCoro::Task<> StableBatchWorker::runCloud(CancellationToken token)
{
    if (m_hasStarted)
        co_return;
    m_hasStarted = true;
    markProgress();
    const QStringList &sources = m_job->sources;
    static const QStringList metadataLabels { QStringLiteral("description"), QStringLiteral("promotional"),
        QStringLiteral("whatsNew") };
    // Names are sent only for this exact label, while normalize goes by the beginning of the
    // label.
    const bool metadata = m_job->label == QLatin1String("Metadata");
    std::vector<int> positions;
    QStringList texts;
    QStringList labels;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (sources[i].trimmed().isEmpty())
            continue;
        positions.push_back(int(i));
        texts.append(sources[i]);
        // A name goes with the index in the sources, not with the place in the request: if the
        // second source is blank, the first and third are sent as "description" and "whatsNew".
        // With four texts there are only three names, so the sizes differ below and no names are
        // sent.
        if (i < metadataLabels.size())
            labels.append(metadataLabels[i]);
    }
    if (positions.empty()) {
        complete(std::nullopt);
        co_return;
    }
    // The setting is read again and may differ from the engine this worker was made with. If it
    // now says on-device, the batch ends without results.
    const TranslationEngine engine = m_job->engineOverride
        ? *m_job->engineOverride
        : TranslationSettingsReads(*m_viewModel).translationEngine(m_job->languageCode);
    if (engine == TranslationEngine::apple) {
        complete(std::nullopt);
        co_return;
    }
    const auto config = TranslationSettingsReads(*m_viewModel).cloudModelConfig(m_job->languageCode);
    if (!config) {
        failAndFinish(QStringLiteral("No cloud model configured."), false);
        co_return;
    }
    auto checking = hasAPIKey(m_environment.settings, config->id);
    const bool keyed = co_await checking;
    if (!keyed) {
        failAndFinish(apiKeyMissingMessage(*config), false);
        co_return;
    }
    // A metadata batch whose every text has a name sends the names; past the three App
    // Store texts there are none to send.
    const TranslationOutputs::Labels itemLabels
        = metadata && labels.size() == texts.size() ? std::optional(labels) : std::nullopt;
    const auto source = sourceLanguage();
    const auto instructions = m_viewModel->customTranslationInstructions();
    auto calling
        = callCloud(texts, source, m_job->languageCode, *config, itemLabels, instructions, m_environment, token);
    const CloudOutcome outcome = co_await calling;
    if (outcome.failure == CloudFailure::interrupted || token.isCancelled()) {
        handleInterruption();
        co_return;
    }
    if (outcome.failure == CloudFailure::failed) {
        failAndFinish(outcome.message, false);
        co_return;
    }
    QStringList returned = outcome.outputs;

    // One more request for the texts that came back empty.
    std::vector<int> empty;
    // The number of answers is checked only further down, so the loop keeps to the shorter of the
    // two lists.
    for (int k = 0; k < int(std::min(returned.size(), texts.size())); ++k) {
        if (returned[k].trimmed().isEmpty())
            empty.push_back(k);
    }
    if (!empty.empty()) {
        QStringList retryTexts;
        QStringList retryLabels;
        // The second request is built in the order of the empty positions, and its names are
        // picked with the same indices so that texts and names stay paired.
        for (int k : empty) {
            retryTexts.append(texts[k]);
            if (itemLabels)
                retryLabels.append((*itemLabels)[k]);
        }
        auto retrying = callCloud(retryTexts, source, m_job->languageCode, *config,
            itemLabels ? std::optional(retryLabels) : std::nullopt, instructions, m_environment, token);
        const CloudOutcome retry = co_await retrying;
        if (retry.failure == CloudFailure::interrupted || token.isCancelled()) {
            handleInterruption();
            co_return;
        }
        if (retry.failure == CloudFailure::failed) {
            failAndFinish(retry.message, false);
            co_return;
        }
        // The answers fill the gaps by way of the remembered positions: if only the second of
        // three texts was empty, the one new answer goes to index 1. A text that is empty again,
        // or has no answer in the second reply, stays empty and does not fail the batch.
        for (int i = 0; i < int(empty.size()) && i < retry.outputs.size(); ++i) {
            const QString filled = retry.outputs[i].trimmed();
            if (!filled.isEmpty())
                returned[empty[size_t(i)]] = filled;
        }
    }

    // The second request only fills existing places, so this still compares the size of the first
    // reply.
    if (returned.size() != texts.size()) {
        failAndFinish(QStringLiteral("External translation count mismatch. Expected %1, got %2")
                          .arg(texts.size())
                          .arg(returned.size()),
            false);
        co_return;
    }
    QStringList results;
    for (qsizetype i = 0; i < sources.size(); ++i)
        results.append(QString());
    // Undoes the skipping of blank sources: with positions 0 and 2, two answers go to slots 0 and
    // 2, and slot 1 stays empty.
    for (qsizetype i = 0; i < returned.size(); ++i)
        results[positions[size_t(i)]] = normalize(returned[i], m_job->label);
    // Read beforehand, because complete leaves the flag set either way and would hide whether this
    // run was the one that finished the job. If it was not, the suppression is left alone.
    const bool wasCompleted = m_hasCompleted;
    complete(results);
    if (wasCompleted)
        co_return;
    if (source)
        LanguageLayerOperations::clearTranslationSuppression(*source, false);
    LanguageLayerOperations::clearTranslationSuppression(m_job->languageCode, false);
}
