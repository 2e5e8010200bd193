/*
 * Keeps the translation work still to be done, as artboard items and as batches, with its progress
 * counts, history, heartbeats and failure alerts. A request widens the pending scope of its
 * artboard and language and queues an item if none is there. scope() moves the pending scope to
 * the active table when a run starts, noteSent records what the run sent, and finishArtboardItem
 * removes the item and queues a follow-up for blocks asked for meanwhile. Taking an item out of
 * the set is how a run is let go of. A repeating sweep cancels languages whose heartbeat has gone
 * quiet.
 */
#include "translation/TranslationQueue.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/AnyUserAlert.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/TranslationSettingsProviding.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/translation/ArtboardTranslationProgress.h"
#include "canvas/translation/StaleTranslations.h"
#include "canvas/translation/TranslationJobFailed.h"
#include "canvas/translation/TranslationServiceErrorAlert.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"
#include "translation/TranslationFailureAlerts.h"

#include <algorithm>

namespace {

// Ten retries 30 ms apart, after a first try at once, give a variant about 300 ms to appear.
constexpr int announceAttempts = 10;
constexpr int announceDelayMilliseconds = 30;

} // namespace

TranslationQueue::TranslationQueue(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
    , m_failureAlerts(std::make_shared<TranslationFailureAlerts>(m_scheduler))
{
}

TranslationQueue::~TranslationQueue() = default;

const QSet<TranslationQueue::WorkItem> &TranslationQueue::workQueue() const
{
    return m_workQueue.get();
}

const std::map<QUuid, TranslationQueue::BatchJobPtr> &TranslationQueue::batchJobs() const
{
    return m_batchJobs.get();
}

int TranslationQueue::revision() const
{
    return m_revision.get();
}

const QHash<QString, Clock::TimePoint> &TranslationQueue::languageHeartbeats() const
{
    return m_languageHeartbeats.get();
}

// Replaces the language's earlier time; cancelStalledLanguages measures the silence from the
// latest one.
void TranslationQueue::setHeartbeat(const QString &languageCode, Clock::TimePoint at)
{
    m_languageHeartbeats.mutate(
        [&](QHash<QString, Clock::TimePoint> &heartbeats) { heartbeats.insert(languageCode, at); });
}

const std::vector<TranslationQueue::JobHistory> &TranslationQueue::history() const
{
    return m_history.get();
}

const QHash<QString, TranslationQueue::ArtboardTranslationScope> &TranslationQueue::pendingArtboardScopes() const
{
    return m_pendingArtboardScopes.get();
}

const QHash<QString, TranslationQueue::ArtboardTranslationScope> &TranslationQueue::activeArtboardScopes() const
{
    return m_activeArtboardScopes.get();
}

// The three are held weakly, so the methods lock them again at each use and have to cope with a
// document that is gone.
void TranslationQueue::attach(const std::weak_ptr<VXCanvasViewModel> &viewModel,
    const std::weak_ptr<RenderEngineAPI> &engine, const std::weak_ptr<LanguageLayerManager> &languageManager)
{
    m_viewModel.replace(viewModel);
    m_engine.replace(engine);
    m_languageManager.replace(languageManager);
}

QDateTime TranslationQueue::wallNow() const
{
    return m_scheduler->clock()->wallNow();
}

// Empty means that nothing is to be queued. The engine comes from the override, else from the
// model's settings for the language, else, with no model alive, from the shared settings.
std::optional<TranslationEngine> TranslationQueue::engineToQueue(
    const QString &languageCode, const std::optional<TranslationEngine> &engineOverride) const
{
    TranslationEngine engine;
    if (engineOverride)
        engine = *engineOverride;
    else if (const auto model = m_viewModel.peek().lock())
        engine = TranslationSettingsReads(*model).translationEngine(languageCode);
    else
        engine = TranslationSettingsProviding::shared()->engine(languageCode);
    switch (engine) {
    case TranslationEngine::manual:
        return std::nullopt;
    case TranslationEngine::apple:
        // Suppression is asked about only while a language manager is alive; without one the
        // language is queued.
        if (m_languageManager.peek().lock()
            && LanguageLayerManager::isTranslationSuppressed(languageCode, false, wallNow().toUTC()))
            return std::nullopt;
        return engine;
    case TranslationEngine::openAI:
        return engine;
    }
    // Reached only by a value outside the enumeration, which is treated like manual.
    return std::nullopt;
}

void TranslationQueue::enqueueArtboard(
    const QUuid &baseArtboardID, const QString &languageCode, const std::optional<QSet<QUuid>> &textBlockIDs)
{
    enqueueArtboard(baseArtboardID, VXVariation { VXVariationKind::language, languageCode }, textBlockIDs);
}

void TranslationQueue::enqueueArtboard(
    const QUuid &baseArtboardID, const VXVariation &variation, const std::optional<QSet<QUuid>> &textBlockIDs)
{
    if (variation.kind != VXVariationKind::language)
        return;
    if (!engineToQueue(variation.code, std::nullopt))
        return;
    const WorkItem item { baseArtboardID, variation, wallNow(), QUuid::createUuid() };
    // An absent set and an empty one both ask for the whole artboard, so a scope with an empty set
    // does not arise here.
    const ArtboardTranslationScope requested = textBlockIDs && !textBlockIDs->isEmpty()
        ? ArtboardTranslationScope { *textBlockIDs }
        : ArtboardTranslationScope::full();
    // While the language's failure alert waits for an answer, its provider has just failed:
    // the request joins that alert's Try Again instead of asking the provider once more.
    if (const auto failed = m_failedArtboards.find(variation.code); failed != m_failedArtboards.end()
        && !failed->alertID.isNull() && m_failureAlerts->isUnanswered(failed->alertID)) {
        // An artboard appears once in the list however often it is asked for; a repeated request
        // widens its scope.
        const auto known = std::ranges::find(failed->artboards, baseArtboardID, &FailedArtboard::baseArtboardID);
        if (known == failed->artboards.end())
            failed->artboards.push_back({ baseArtboardID, variation, requested });
        else
            widen(known->scope, requested);
        return;
    }
    // Comes before the membership check, because a request for an item already queued must still
    // leave its blocks in the pending table.
    mergePendingScope(requested, item.scopeKey());
    // A queued item takes the widened scope when it starts; a running one leaves it to
    // the follow-up item its finish queues.
    if (m_workQueue.peek().contains(item))
        return;
    insertItem(item);
}

// False for an item already in the set, which then keeps its first createdAt and run id. A new one
// raises the language's total, starts its heartbeat and is announced.
bool TranslationQueue::insertItem(const WorkItem &item)
{
    if (m_workQueue.peek().contains(item))
        return false;
    m_workQueue.mutate([&](QSet<WorkItem> &queue) { queue.insert(item); });
    incrementTotal(item.targetVariation.code);
    bumpRevision();
    announceStarted(item, announceAttempts, announceDelayMilliseconds);
    return true;
}

// The first request for a key sets its scope and later ones widen it, until a run takes it or it
// is withdrawn.
void TranslationQueue::mergePendingScope(const ArtboardTranslationScope &requested, const QString &key)
{
    m_pendingArtboardScopes.mutate([&](ScopeTable &pending) {
        const auto found = pending.find(key);
        if (found == pending.end()) {
            pending.insert(key, requested);
            return;
        }
        widen(*found, requested);
    });
}

// Union in place, where full absorbs everything: {A} with {B} gives {A, B}, and anything with full
// gives full. Both sides are checked for full first, because a full scope has no block set to
// read.
void TranslationQueue::widen(ArtboardTranslationScope &scope, const ArtboardTranslationScope &requested)
{
    if (scope.isFull())
        return;
    if (requested.isFull()) {
        scope = ArtboardTranslationScope::full();
        return;
    }
    scope.textBlockIDs->unite(*requested.textBlockIDs);
}

// A look without side effects, where scope() would claim the work. A run's active scope comes
// first, then the pending one; with neither, the whole artboard is assumed.
TranslationQueue::ArtboardTranslationScope TranslationQueue::currentScope(const WorkItem &item) const
{
    const QString key = item.scopeKey();
    const ScopeTable &activeScopes = m_activeArtboardScopes.peek();
    if (const auto active = activeScopes.constFind(key); active != activeScopes.cend())
        return *active;
    return m_pendingArtboardScopes.peek().value(key, ArtboardTranslationScope::full());
}

// The blocks on the base artboard at this moment, which is what a full scope is spelled out as
// when blocks have to be subtracted from it. Empty without a model or artboard.
QSet<QUuid> TranslationQueue::textBlockIDs(const QUuid &baseArtboardID) const
{
    QSet<QUuid> ids;
    if (const auto model = m_viewModel.peek().lock()) {
        if (const auto base = model->artboard(baseArtboardID)) {
            for (const VXTextBlock &block : base->textBlocks())
                ids.insert(block.id);
        }
    }
    return ids;
}

// Queues as enqueueArtboard does, and returns just what this request added, so that withdraw can
// take back that much and no more. The addition is found by comparing the pending scope before and
// after.
std::optional<TranslationEnqueuing::QueuedArtboardWork> TranslationQueue::enqueueArtboardWork(
    const QUuid &baseArtboardID, const QString &languageCode, const std::optional<QSet<QUuid>> &textBlockIDs)
{
    // Carries no time or run id: items are looked up by artboard and variation.
    const WorkItem probe { baseArtboardID, VXVariation { VXVariationKind::language, languageCode }, {}, {} };
    const QString key = probe.scopeKey();
    const ScopeTable &pendingScopes = m_pendingArtboardScopes.peek();
    const QSet<WorkItem> &queue = m_workQueue.peek();
    // Copied out by value, because pendingScopes refers to the live table, which the request below
    // changes.
    const auto waitingBefore
        = pendingScopes.constFind(key) != pendingScopes.cend() ? std::optional(pendingScopes.value(key)) : std::nullopt;
    // Stays null unless a run was under way before the request. withdraw compares it with the
    // current run id to see whether the run can hold the requested blocks.
    QUuid running;
    if (const auto item = queue.constFind(probe); item != queue.cend() && m_activeArtboardScopes.peek().contains(key))
        running = item->runID;
    enqueueArtboard(baseArtboardID, languageCode, textBlockIDs);
    const auto waiting = pendingScopes.constFind(key);
    // Nothing was added if the request was turned down, joined a failure alert, or asked for
    // blocks that were already waiting.
    if (waiting == pendingScopes.cend() || !queue.contains(probe) || waitingBefore == *waiting)
        return std::nullopt;
    std::optional<QSet<QUuid>> added;
    if (waitingBefore) {
        // Only a set of blocks was waiting: the request added the rest of what it asked for.
        QSet<QUuid> ids = waiting->isFull() ? this->textBlockIDs(baseArtboardID) : *waiting->textBlockIDs;
        // The earlier scope has a block set here, since a full one could not have grown and would
        // have compared equal. With {A} waiting and {A, B} asked for, this leaves {B}.
        ids.subtract(*waitingBefore->textBlockIDs);
        if (ids.isEmpty())
            return std::nullopt;
        added = std::move(ids);
    } else if (!waiting->isFull()) {
        // With nothing waiting before, the whole pending set is new. For a full scope, added stays
        // empty, which stands for the whole artboard.
        added = *waiting->textBlockIDs;
    }
    return QueuedArtboardWork { baseArtboardID, languageCode, std::move(added), running };
}

// Takes back queued work in one of three ways. A run that may hold the blocks is dropped and its
// remaining work queued anew; an item not yet started that has nothing left is dropped; otherwise
// just the pending scope shrinks. Work no longer queued is ignored.
void TranslationQueue::withdraw(const QueuedArtboardWork &work)
{
    const WorkItem probe { work.baseArtboardID, VXVariation { VXVariationKind::language, work.languageCode }, {}, {} };
    const auto found = m_workQueue.peek().constFind(probe);
    if (found == m_workQueue.peek().cend())
        return;
    // A copy, because dropItem removes the stored item that the iterator points to.
    const WorkItem item = *found;
    const QString key = item.scopeKey();
    // What stays of a scope without the withdrawn blocks; none when nothing does.
    const auto without = [&](const ArtboardTranslationScope &scope) -> std::optional<ArtboardTranslationScope> {
        // Without a block set the request was for the whole artboard, so nothing of the scope
        // remains.
        if (!work.textBlockIDs)
            return std::nullopt;
        // A full scope on an artboard with A, B and C, less B, becomes {A, C}; it is then a fixed
        // set and no longer takes in blocks added later.
        QSet<QUuid> ids = scope.isFull() ? textBlockIDs(work.baseArtboardID) : *scope.textBlockIDs;
        ids.subtract(*work.textBlockIDs);
        return ids.isEmpty() ? std::nullopt : std::optional(ArtboardTranslationScope { std::move(ids) });
    };
    const ScopeTable &pendingScopes = m_pendingArtboardScopes.peek();
    const ScopeTable &activeScopes = m_activeArtboardScopes.peek();
    const auto waiting = pendingScopes.constFind(key);
    const auto waitingRest
        = waiting != pendingScopes.cend() ? without(*waiting) : std::optional<ArtboardTranslationScope>();
    const auto active = activeScopes.constFind(key);
    // A run id other than the one noted at the request means that the run started afterwards and
    // took the blocks with it. A null noted id matches no run, so any active run is restarted.
    if (active != activeScopes.cend() && item.runID != work.runningAtRequest) {
        // The run carries the blocks: it starts again with the rest of its work.
        const auto rest = without(*active);
        // Both remainders have been worked out by now, as they must be: dropItem clears this key
        // from the two tables that the iterators point into.
        dropItem(item);
        if (rest)
            mergePendingScope(*rest, key);
        if (waitingRest)
            mergePendingScope(*waitingRest, key);
        // The fresh run id sets the new item apart from the dropped run, whose late noteSent calls
        // are then ignored.
        if (rest || waitingRest)
            insertItem(WorkItem { item.baseArtboardID, item.targetVariation, wallNow(), QUuid::createUuid() });
        return;
    }
    if (active == activeScopes.cend() && !waitingRest) {
        dropItem(item);
        return;
    }
    // A run from before the request goes on; the blocks waited for the one after it.
    m_pendingArtboardScopes.mutate([&](ScopeTable &pending) {
        // An empty rest gets this far only while a run is active; its item stays queued, with no
        // follow-up left for its finish.
        if (waitingRest)
            pending.insert(key, *waitingRest);
        else
            pending.remove(key);
    });
}

// Takes one block out of the waiting work. With A and B waiting, writing A leaves B; if A was all
// that waited and no run is on, the item goes. Work not in the queue is left alone.
void TranslationQueue::translationWritten(
    const QUuid &baseArtboardID, const QString &languageCode, const QUuid &blockID)
{
    const WorkItem probe { baseArtboardID, VXVariation { VXVariationKind::language, languageCode }, {}, {} };
    const auto found = m_workQueue.peek().constFind(probe);
    if (found == m_workQueue.peek().cend())
        return;
    // Withdrawn as a request made while the run goes on: the run keeps its blocks.
    const QUuid running = m_activeArtboardScopes.peek().contains(probe.scopeKey()) ? found->runID : QUuid();
    withdraw({ baseArtboardID, languageCode, QSet<QUuid> { blockID }, running });
}

// A snapshot that changes nothing in the queue. An entry without a block set stands for the whole
// artboard. The run id is left null, so passing an entry to withdraw also takes its blocks from a
// run under way.
std::vector<TranslationEnqueuing::QueuedArtboardWork> TranslationQueue::artboardWork(const QString &languageCode) const
{
    std::vector<QueuedArtboardWork> work;
    const ScopeTable &pendingScopes = m_pendingArtboardScopes.peek();
    for (const WorkItem &item : m_workQueue.peek()) {
        if (item.targetVariation.kind != VXVariationKind::language || item.targetVariation.code != languageCode)
            continue;
        // A run and the request waiting behind it: the blocks of both.
        ArtboardTranslationScope scope = currentScope(item);
        if (const auto waiting = pendingScopes.constFind(item.scopeKey()); waiting != pendingScopes.cend())
            widen(scope, *waiting);
        work.push_back({ item.baseArtboardID, languageCode, scope.textBlockIDs, {} });
    }
    return work;
}

// Each entry holds all that enqueueBatch takes, so the batch can be queued again later, and the id
// by which withdrawBatch finds the job.
std::vector<TranslationEnqueuing::QueuedBatchWork> TranslationQueue::batchWork(const QString &languageCode) const
{
    std::vector<QueuedBatchWork> work;
    for (const auto &[id, job] : m_batchJobs.peek()) {
        if (job->languageCode == languageCode)
            work.push_back(
                { languageCode, job->sourceLang, job->sources, job->engineOverride, job->label, job->apply, id });
    }
    return work;
}

// An unknown id is ignored, so a batch that has already finished can be withdrawn without effect.
void TranslationQueue::withdrawBatch(const QUuid &jobID)
{
    const auto &batches = m_batchJobs.peek();
    const auto found = batches.find(jobID);
    if (found == batches.end())
        return;
    // Copied before the erase, which may free the job and its string.
    const QString code = found->second->languageCode;
    m_batchJobs.mutate([&](std::map<QUuid, BatchJobPtr> &jobs) { jobs.erase(jobID); });
    dropFromProgress(code);
}

// Removes an item as if it had not been asked for: the total goes down instead of the completed
// count going up, and the history gets no entry. Pending blocks go as well, so a caller that wants
// to keep some must merge them back afterwards.
void TranslationQueue::dropItem(const WorkItem &item)
{
    const QString key = item.scopeKey();
    const QString code = item.targetVariation.code;
    m_workQueue.mutate([&](QSet<WorkItem> &queue) { queue.remove(item); });
    m_pendingArtboardScopes.mutate([&](ScopeTable &pending) { pending.remove(key); });
    m_activeArtboardScopes.mutate([&](ScopeTable &active) { active.remove(key); });
    m_sentRequests.remove(key);
    // Posted for dropped work too, so that a started notice gets its counterpart.
    announceFinished(item);
    dropFromProgress(code);
}

// Turns 2 of 5 into 2 of 4, and does not go below zero. The work must be out of the queue before
// this is called, because the idle checks below ask hasWork.
void TranslationQueue::dropFromProgress(const QString &code)
{
    m_progress.mutate([&](ProgressCounts &progress) {
        if (const auto total = progress.totals.find(code); total != progress.totals.end() && *total > 0)
            --*total;
    });
    bumpRevision();
    resetProgressIfIdle(code);
    clearHeartbeatIfIdle(code);
}

// Returns the new job's id, or nothing if the engine rules the language out or a batch for it is
// already there.
std::optional<QUuid> TranslationQueue::enqueueBatch(const QString &languageCode,
    const std::optional<QString> &sourceLanguage, const QStringList &strings,
    const std::optional<TranslationEngine> &engineOverride, const QString &label, BatchApply apply)
{
    if (!engineToQueue(languageCode, engineOverride))
        return std::nullopt;
    // One batch per language at a time, whatever strings the second one brings.
    for (const auto &[id, job] : m_batchJobs.peek()) {
        if (job->languageCode == languageCode)
            return std::nullopt;
    }
    auto job = std::make_shared<BatchJob>(BatchJob { QUuid::createUuid(), languageCode, sourceLanguage, strings,
        engineOverride, label, wallNow(), std::move(apply) });
    // Read before the pointer is moved into the map.
    const QUuid id = job->id;
    m_batchJobs.mutate([&](std::map<QUuid, BatchJobPtr> &jobs) { jobs.emplace(id, std::move(job)); });
    incrementTotal(languageCode);
    bumpRevision();
    return id;
}

// Claims the item's work for a run. The first call moves the pending scope to the active table,
// and later calls return that same scope. With A pending, a call yields {A}; a request for B then
// collects in the pending table, and a second call still yields {A}. With nothing pending, the run
// takes the whole artboard.
TranslationQueue::ArtboardTranslationScope TranslationQueue::scope(const WorkItem &item)
{
    const QString key = item.scopeKey();
    const ScopeTable &activeScopes = m_activeArtboardScopes.peek();
    if (const auto active = activeScopes.constFind(key); active != activeScopes.cend())
        return *active;
    ArtboardTranslationScope taken = ArtboardTranslationScope::full();
    m_pendingArtboardScopes.mutate([&](ScopeTable &pending) {
        if (const auto found = pending.find(key); found != pending.end()) {
            taken = *found;
            pending.erase(found);
        }
    });
    // The entry also marks the item as running: withdraw and finishArtboardItem look for it to
    // tell a started item from a waiting one.
    m_activeArtboardScopes.mutate([&](ScopeTable &active) { active.insert(key, taken); });
    return taken;
}

void TranslationQueue::noteSent(
    const WorkItem &item, QHash<QUuid, QString> sources, std::optional<QString> sourceLanguage)
{
    // Only the item's current run: a worker the queue has let go of sends for nothing.
    const auto found = m_workQueue.peek().constFind(item);
    if (found == m_workQueue.peek().cend() || found->runID != item.runID)
        return;
    // Replaces what this run noted before, so a run that sends in several steps has to pass all
    // its sources each time.
    m_sentRequests.insert(item.scopeKey(), SentRequest { std::move(sources), std::move(sourceLanguage) });
}

// Trims from the pending scope the blocks whose text is still what the finished run sent, since
// that run has answered them. If it sent "Hi" for A and "Yes" for B, both are pending again and B
// now reads "No", only B remains.
void TranslationQueue::dropAnswered(const QUuid &baseArtboardID, const QString &key, const SentRequest &sent)
{
    const auto model = m_viewModel.peek().lock();
    const auto base = model ? model->artboard(baseArtboardID) : nullptr;
    const auto manager = m_languageManager.peek().lock();
    const ScopeTable &pendingScopes = m_pendingArtboardScopes.peek();
    // The scope is left as it is when it is full, when the run noted no sources, or when the base
    // language has changed since, as an equal text then says nothing about the answer.
    const auto pending = pendingScopes.constFind(key);
    if (!base || !manager || sent.sources.isEmpty() || pending == pendingScopes.cend() || pending->isFull()
        || manager->baseLanguageCode() != sent.sourceLanguage)
        return;
    // Starts from everything pending, so a block that is no longer on the artboard is not visited
    // below and stays.
    QSet<QUuid> rest = *pending->textBlockIDs;
    for (const VXTextBlock &block : base->textBlocks()) {
        const auto source = sent.sources.constFind(block.id);
        // Just the present text is trimmed here, so noteSent has to be given trimmed texts for the
        // two to match.
        if (source != sent.sources.cend() && *source == block.translationSource().trimmed())
            rest.remove(block.id);
    }
    // Nothing was taken away, so the table is not written and its observers are not stirred.
    if (rest.size() == pending->textBlockIDs->size())
        return;
    m_pendingArtboardScopes.mutate([&](ScopeTable &scopes) {
        if (rest.isEmpty())
            scopes.remove(key);
        else
            scopes.insert(key, ArtboardTranslationScope { std::move(rest) });
    });
}

// Closes an item: off the set, counted, recorded, announced, and followed by a new item if blocks
// were asked for during its run. An item that is not queued is ignored, so finishing the same work
// twice counts once.
void TranslationQueue::finishArtboardItem(const WorkItem &given)
{
    const auto found = m_workQueue.peek().constFind(given);
    if (found == m_workQueue.peek().cend())
        return;
    // A copy of the stored item: `given` may live in the set, and its createdAt is the
    // one the history records.
    const WorkItem item = *found;
    m_workQueue.mutate([&](QSet<WorkItem> &queue) { queue.remove(item); });
    const QString key = item.scopeKey();
    const QString code = item.targetVariation.code;
    bool wasActive = false;
    m_activeArtboardScopes.mutate([&](ScopeTable &active) { wasActive = active.remove(key); });
    // An item that had not started owns the pending scope, which goes with it. After a run, the
    // pending scope belongs to requests made meanwhile and has to stay for the follow-up.
    if (!wasActive)
        m_pendingArtboardScopes.mutate([&](ScopeTable &pending) { pending.remove(key); });
    incrementCompleted(code);
    bumpRevision();

    // The history gets the artboard's name and number of blocks as they are now, not the number
    // translated; without a model or artboard they stay empty and 0.
    std::optional<QString> baseName;
    int blockCount = 0;
    if (const auto model = m_viewModel.peek().lock()) {
        if (const auto base = model->artboard(item.baseArtboardID)) {
            baseName = base->name();
            blockCount = int(base->textBlocks().size());
        }
    }
    pushHistory({ QUuid::createUuid(), JobHistory::Artboard { item.baseArtboardID, code, blockCount, baseName }, code,
        item.createdAt, wallNow() });
    announceFinished(item);

    // Taken out whether it is used or not, so that this run's record cannot be matched against a
    // later run.
    const SentRequest sent = m_sentRequests.take(key);
    if (wasActive)
        dropAnswered(item.baseArtboardID, key, sent);
    // Queued ahead of the idle checks: a language at 1 of 1 goes on as 1 of 2, where an empty
    // queue would have its counts reset.
    if (wasActive && m_pendingArtboardScopes.peek().contains(key))
        insertItem(WorkItem { item.baseArtboardID, item.targetVariation, wallNow(), QUuid::createUuid() });
    resetProgressIfIdle(code);
    clearHeartbeatIfIdle(code);
}

void TranslationQueue::finishBatch(const BatchJob &job)
{
    const auto &batches = m_batchJobs.peek();
    const auto found = batches.find(job.id);
    if (found == batches.end())
        return;
    // Held: `job` may be the stored one.
    const BatchJobPtr finished = found->second;
    // Erased before the idle checks, which would otherwise count this batch as work and keep the
    // language's progress and heartbeat.
    m_batchJobs.mutate([&](std::map<QUuid, BatchJobPtr> &jobs) { jobs.erase(finished->id); });
    incrementCompleted(finished->languageCode);
    resetProgressIfIdle(finished->languageCode);
    clearHeartbeatIfIdle(finished->languageCode);
    bumpRevision();
    pushHistory({ QUuid::createUuid(),
        JobHistory::Batch { finished->label, int(finished->sources.size()), finished->languageCode },
        finished->languageCode, finished->createdAt, wallNow() });
}

// Waiting and running work count alike. As long as this is true, the language keeps its progress
// counts and heartbeat.
bool TranslationQueue::hasWork(const QString &languageCode) const
{
    for (const WorkItem &item : m_workQueue.peek()) {
        if (item.targetVariation.code == languageCode)
            return true;
    }
    for (const auto &[id, job] : m_batchJobs.peek()) {
        if (job->languageCode == languageCode)
            return true;
    }
    return false;
}

bool TranslationQueue::hasAnyWork() const
{
    return !m_workQueue.peek().isEmpty() || !m_batchJobs.peek().empty();
}

// Reports changes to the items and the batches, not to progress or history. Filtering for DidSet
// means that the handler finds the new contents in place.
Cancellable TranslationQueue::observeWork(std::function<void()> handler)
{
    return m_registrar.observe({ m_workQueue.key(), m_batchJobs.key() },
        [handler = std::move(handler)](ObservationKey, ObservationRegistrar::Phase phase) {
            if (phase == ObservationRegistrar::Phase::DidSet)
                handler();
        });
}

QSet<QString> TranslationQueue::activeLanguageCodes() const
{
    QSet<QString> codes;
    for (const WorkItem &item : m_workQueue.peek()) {
        if (item.targetVariation.kind == VXVariationKind::language)
            codes.insert(item.targetVariation.code);
    }
    for (const auto &[id, job] : m_batchJobs.peek())
        codes.insert(job->languageCode);
    return codes;
}

// Also true for an item that is queued but has not started.
bool TranslationQueue::isTranslating(const QUuid &baseArtboardID, const QString &languageCode) const
{
    return workQueue().contains(
        WorkItem { baseArtboardID, VXVariation { VXVariationKind::language, languageCode }, {}, {} });
}

// Completed and total since the language was last idle: two items queued and one finished give 1
// and 2. Empty when the language has no work, or no total to measure against.
std::optional<std::pair<int, int>> TranslationQueue::progress(const QString &languageCode) const
{
    const ProgressCounts &counts = m_progress.get();
    if (!hasWork(languageCode))
        return std::nullopt;
    const int total = counts.totals.value(languageCode, 0);
    if (total < 1)
        return std::nullopt;
    return std::pair { counts.completed.value(languageCode, 0), total };
}

void TranslationQueue::bumpRevision()
{
    m_revision.mutate([](int &revision) { ++revision; });
}

// Adding work counts as a sign of life too: the heartbeat is set to now and the sweep started, so
// new work is under the stall watch from the outset.
void TranslationQueue::incrementTotal(const QString &languageCode)
{
    m_progress.mutate([&](ProgressCounts &progress) { ++progress.totals[languageCode]; });
    touchHeartbeat(languageCode);
}

void TranslationQueue::incrementCompleted(const QString &languageCode)
{
    m_progress.mutate([&](ProgressCounts &progress) { ++progress.completed[languageCode]; });
}

// Clears the counts once the last work is gone, so that the next round starts at 0 of its own
// total and does not add to the old one.
void TranslationQueue::resetProgressIfIdle(const QString &languageCode)
{
    if (hasWork(languageCode))
        return;
    m_progress.mutate([&](ProgressCounts &progress) {
        progress.totals.remove(languageCode);
        progress.completed.remove(languageCode);
    });
}

void TranslationQueue::clearHeartbeatIfIdle(const QString &languageCode)
{
    // The second test avoids writing, and so notifying observers, when there is no heartbeat to
    // remove.
    if (hasWork(languageCode) || !m_languageHeartbeats.peek().contains(languageCode))
        return;
    m_languageHeartbeats.mutate([&](QHash<QString, Clock::TimePoint> &heartbeats) { heartbeats.remove(languageCode); });
}

// Newest first; past historyLimit the oldest entries fall off the end.
void TranslationQueue::pushHistory(JobHistory entry)
{
    m_history.mutate([&](std::vector<JobHistory> &history) {
        history.insert(history.begin(), std::move(entry));
        if (history.size() > std::size_t(historyLimit))
            history.erase(history.begin() + historyLimit, history.end());
    });
}

// --- Announcements ---

std::optional<QUuid> TranslationQueue::variantArtboardID(const WorkItem &item) const
{
    const auto model = m_viewModel.peek().lock();
    if (!model)
        return std::nullopt;
    // The parent and the variation's identity must both match, because the same language can have
    // variants of several base artboards.
    for (const auto &artboard : model->artboards()) {
        const auto &variation = artboard->variation();
        if (artboard->parentID() == item.baseArtboardID && variation
            && variation->identity() == item.targetVariation.identity())
            return artboard->id();
    }
    return std::nullopt;
}

// Posts the started notice as soon as the item's variant can be found, and otherwise tries again
// later with one attempt fewer.
void TranslationQueue::announceStarted(const WorkItem &item, int attemptsLeft, int delayMilliseconds)
{
    if (const auto variant = variantArtboardID(item)) {
        // Remembered so that announceFinished can still name the variant if it has been deleted by
        // then.
        m_discoveredVariantIDs.insert(item.scopeKey(), *variant);
        ArtboardTranslationProgress { ArtboardTranslationProgress::Stage::started, *variant }.post();
        return;
    }
    // At zero the last try has just been made, and the item goes without a started notice.
    if (attemptsLeft < 1)
        return;
    // The variant is often made just after its item was queued.
    const quint64 key = m_nextRetry++;
    const std::weak_ptr<TranslationQueue> weak = weak_from_this();
    m_announcementRetries.emplace(key,
        m_scheduler->schedule(
            std::chrono::milliseconds(delayMilliseconds), [weak, key, item, attemptsLeft, delayMilliseconds] {
                const auto self = weak.lock();
                if (!self)
                    return;
                self->m_announcementRetries.erase(key);
                self->announceStarted(item, attemptsLeft - 1, delayMilliseconds);
            }));
}

// Prefers the variant as it is found now and falls back on the id remembered at the start. Nothing
// is posted if neither exists. The remembered id is removed in any case, so that it does not pass
// to a later run.
void TranslationQueue::announceFinished(const WorkItem &item)
{
    std::optional<QUuid> variant = variantArtboardID(item);
    const QString key = item.scopeKey();
    if (!variant && m_discoveredVariantIDs.contains(key))
        variant = m_discoveredVariantIDs.value(key);
    m_discoveredVariantIDs.remove(key);
    if (variant)
        ArtboardTranslationProgress { ArtboardTranslationProgress::Stage::finished, *variant }.post();
}

// --- Failures and cancellation ---

QUuid TranslationQueue::presentFailure(
    const QString &languageCode, const std::optional<QString> &message, VXUserAlertActions actions)
{
    // Two languages of one name in the document are named apart.
    const auto model = m_viewModel.peek().lock();
    const QStringList others = model ? LanguageLayerManager::languageCodes(model->artboards()) : QStringList();
    AnyUserAlert alert = AnyUserAlert::make(TranslationServiceErrorAlert::apiFailed(
        LanguageDisplayName::capitalisedLanguageName(languageCode, others), message));
    alert.actions = std::move(actions);
    // Sent before the alert is queued, and regardless of whether there is a model to show it in.
    TranslationJobFailed { languageCode, message.value_or(QStringLiteral("Translation failed.")) }.post();
    return m_failureAlerts->present(m_viewModel.peek().lock(), std::move(alert));
}

// Notes what a failed item still owes, for Try Again: a scope of A, B and C with A landed is kept
// as {B, C}. Call it while the item's scopes are still in the tables; after they are cleared,
// currentScope would report the whole artboard.
void TranslationQueue::recordFailedArtboard(const WorkItem &item, const QSet<QUuid> &landed)
{
    // Only the blocks the run had and did not get go again: the others may hold
    // translations the user corrected by hand.
    ArtboardTranslationScope scope = currentScope(item);
    if (!landed.isEmpty()) {
        QSet<QUuid> rest = scope.isFull() ? textBlockIDs(item.baseArtboardID) : *scope.textBlockIDs;
        rest.subtract(landed);
        // Everything landed, so no entry is made for the language.
        if (rest.isEmpty())
            return;
        scope = ArtboardTranslationScope { std::move(rest) };
    }
    auto &failed = m_failedArtboards[item.targetVariation.code];
    const auto known = std::ranges::find(failed.artboards, item.baseArtboardID, &FailedArtboard::baseArtboardID);
    // A second failure of the same artboard widens its entry, so that one retry covers both.
    if (known == failed.artboards.end())
        failed.artboards.push_back({ item.baseArtboardID, item.targetVariation, scope });
    else
        widen(known->scope, scope);
}

void TranslationQueue::alertArtboardFailures(const QString &languageCode, const std::optional<QString> &message)
{
    auto &failed = m_failedArtboards[languageCode];
    // The language's alert is up or waiting its turn: its Try Again already covers this artboard.
    if (!failed.alertID.isNull() && m_failureAlerts->isUnanswered(failed.alertID)) {
        TranslationJobFailed { languageCode, message.value_or(QStringLiteral("Translation failed.")) }.post();
        return;
    }
    const std::weak_ptr<TranslationQueue> weak = weak_from_this();
    VXUserAlertActions actions;
    // The alert may outlast the queue, so both actions hold it weakly and do nothing once it is
    // gone.
    actions.primary = { QStringLiteral("Try Again"), VXUserAlertActions::Action::Role::none, [weak, languageCode] {
                           if (const auto self = weak.lock())
                               self->retryFailedArtboards(languageCode);
                       } };
    actions.secondary
        = { QStringLiteral("Remove Translation"), VXUserAlertActions::Action::Role::destructive, [weak, languageCode] {
               const auto self = weak.lock();
               const auto model = self ? self->m_viewModel.peek().lock() : nullptr;
               if (!model)
                   return;
               // The failure record and the queued work go ahead of the language itself, so that
               // no item is left for artboards that the deletion removes.
               self->m_failedArtboards.remove(languageCode);
               self->cancel(languageCode);
               // The Languages panel's deletion: one "Delete Localization" step that takes the
               // language's App Store texts too, and one Undo brings everything back.
               LanguageDeletion(*model->undoCoordinator())
                   .deleteLocalization(
                       { languageCode }, self->m_languageManager.peek().lock(), {}, self->m_appStoreMetadata.lock());
           } };
    const QUuid id = presentFailure(languageCode, message, std::move(actions));
    // Looked up again: presenting may have run observers that touched the table.
    m_failedArtboards[languageCode].alertID = id;
}

// The record is taken out with its alert id before anything is queued, so the requests below go to
// the queue instead of joining the alert that was just answered.
void TranslationQueue::retryFailedArtboards(const QString &languageCode)
{
    // What the failed runs had, and every other block of the language that is out of date:
    // a run that failed leaves no artboard behind without its own Try Again. A text the
    // variant was made without asking for stays unasked.
    std::vector<FailedArtboard> retried = m_failedArtboards.take(languageCode).artboards;
    if (const auto model = m_viewModel.peek().lock()) {
        for (const auto &base : model->artboards()) {
            // Base artboards are the ones without a variation. For each, the inner loop stops at
            // its first variant in the language.
            if (base->variation())
                continue;
            for (const auto &variant : model->artboards()) {
                if (variant->parentID() != base->id() || variant->languageCode() != languageCode)
                    continue;
                const QSet<QUuid> stale = StaleTranslations(*model).blockIDsToSendAgain(*base, *variant);
                if (stale.isEmpty())
                    break;
                const ArtboardTranslationScope scope { stale };
                // The failed scope and the stale blocks are joined: {A} failed and {B} stale
                // become one request for both.
                const auto known = std::ranges::find(retried, base->id(), &FailedArtboard::baseArtboardID);
                if (known == retried.end())
                    retried.push_back({ base->id(), *variant->variation(), scope });
                else
                    widen(known->scope, scope);
                break;
            }
        }
    }
    // A full scope has no block set, which enqueueArtboard reads as the whole artboard. An engine
    // set to manual meanwhile still keeps the request out.
    for (const FailedArtboard &artboard : retried)
        enqueueArtboard(artboard.baseArtboardID, artboard.variation, artboard.scope.textBlockIDs);
}

// Records and reports the failure but leaves the item in the queue. Removing it is up to the
// caller and has to come afterwards, since the record reads the item's scopes. Without a model or
// language manager nothing is noted.
void TranslationQueue::failArtboard(
    const WorkItem &item, const std::optional<QString> &message, const QSet<QUuid> &landed)
{
    if (!m_viewModel.peek().lock() || !m_languageManager.peek().lock())
        return;
    recordFailedArtboard(item, landed);
    alertArtboardFailures(item.targetVariation.code, message);
}

void TranslationQueue::failBatch(const BatchJob &job, const std::optional<QString> &message)
{
    if (!m_viewModel.peek().lock() || !m_languageManager.peek().lock())
        return;
    const std::weak_ptr<TranslationQueue> weak = weak_from_this();
    // The whole job is copied into the action, because the stored one may be gone by the time the
    // user answers.
    const BatchJob copy = job;
    VXUserAlertActions actions;
    // Queues a new job with an id of its own. enqueueBatch's checks apply again, so nothing
    // happens if the language has another batch by then.
    actions.primary = { QStringLiteral("Try Again"), VXUserAlertActions::Action::Role::none, [weak, copy] {
                           if (const auto self = weak.lock())
                               self->enqueueBatch(copy.languageCode, copy.sourceLang, copy.sources, copy.engineOverride,
                                   copy.label, copy.apply);
                       } };
    // Cancels the language's work and deletes no artboard, unlike the action of the same name in
    // alertArtboardFailures.
    actions.secondary = { QStringLiteral("Remove Translation"), VXUserAlertActions::Action::Role::destructive,
        [weak, code = job.languageCode] {
            if (const auto self = weak.lock())
                self->cancel(code);
        } };
    presentFailure(job.languageCode, message, std::move(actions));
}

// Drops all of a language's items and batches with its counts and heartbeat, and writes no
// history. Failure records stay, so that a waiting Try Again still knows its artboards. A worker's
// later finish call is ignored as long as no new item has taken the old one's place.
void TranslationQueue::cancel(const QString &given)
{
    // A copy: `given` may belong to a job removed below.
    const QString languageCode = given;
    // Collected first, because the loop below removes items from the set that is being walked
    // here.
    std::vector<WorkItem> items;
    for (const WorkItem &item : m_workQueue.peek()) {
        if (item.targetVariation.code == languageCode)
            items.push_back(item);
    }
    for (const WorkItem &item : items) {
        const QString key = item.scopeKey();
        m_workQueue.mutate([&](QSet<WorkItem> &queue) { queue.remove(item); });
        m_pendingArtboardScopes.mutate([&](ScopeTable &pending) { pending.remove(key); });
        m_activeArtboardScopes.mutate([&](ScopeTable &active) { active.remove(key); });
        m_sentRequests.remove(key);
        announceFinished(item);
    }
    m_batchJobs.mutate([&](std::map<QUuid, BatchJobPtr> &jobs) {
        std::erase_if(jobs, [&](const auto &entry) { return entry.second->languageCode == languageCode; });
    });
    m_progress.mutate([&](ProgressCounts &progress) {
        progress.totals.remove(languageCode);
        progress.completed.remove(languageCode);
    });
    m_languageHeartbeats.mutate([&](QHash<QString, Clock::TimePoint> &heartbeats) { heartbeats.remove(languageCode); });
    bumpRevision();
}

void TranslationQueue::touchHeartbeat(const QString &languageCode)
{
    setHeartbeat(languageCode, m_scheduler->now());
    ensureJanitor();
}

// Starts the sweep unless one is already pending. Without the flag, each newly queued item would
// replace the timer and put the next sweep off again.
void TranslationQueue::ensureJanitor()
{
    if (m_janitorRunning)
        return;
    m_janitorRunning = true;
    const std::weak_ptr<TranslationQueue> weak = weak_from_this();
    m_janitor = m_scheduler->schedule(Clock::fromSeconds(janitorIntervalSeconds), [weak] {
        if (const auto self = weak.lock())
            self->janitorTick();
    });
}

void TranslationQueue::janitorTick()
{
    if (!hasAnyWork()) {
        // The sweep ends with the last work; the next item or batch starts it again through
        // touchHeartbeat.
        m_janitorRunning = false;
        return;
    }
    cancelStalledLanguages(m_scheduler->now());
    const std::weak_ptr<TranslationQueue> weak = weak_from_this();
    m_janitor = m_scheduler->schedule(Clock::fromSeconds(janitorIntervalSeconds), [weak] {
        if (const auto self = weak.lock())
            self->janitorTick();
    });
}

// Fails and cancels the languages that have been silent for longer than stallSeconds, and returns
// their codes in sorted order. A silence of exactly stallSeconds still passes.
QStringList TranslationQueue::cancelStalledLanguages(Clock::TimePoint now)
{
    QStringList cancelled;
    const QSet<QString> active = activeLanguageCodes();
    // A list of its own, so that cancel can change the queue during the loop. Sorting it fixes the
    // order of the alerts, which a QSet would leave open.
    QStringList codes(active.begin(), active.end());
    codes.sort();
    for (const QString &code : codes) {
        const QHash<QString, Clock::TimePoint> &heartbeats = m_languageHeartbeats.peek();
        const auto heartbeat = heartbeats.constFind(code);
        if (heartbeat == heartbeats.cend()) {
            // Work without a heartbeat gets the full allowance from this sweep on.
            setHeartbeat(code, now);
            continue;
        }
        if (Clock::seconds(now - *heartbeat) <= stallSeconds)
            continue;
        const QSet<WorkItem> &queue = m_workQueue.peek();
        // Artboard items take precedence: the batch is reported only if the language has none, so
        // that one stalled language raises one alert.
        const auto item = std::find_if(
            queue.cbegin(), queue.cend(), [&](const WorkItem &work) { return work.targetVariation.code == code; });
        if (item != queue.cend()) {
            // Every artboard of the language is dropped below: Try Again brings back all.
            if (m_viewModel.peek().lock() && m_languageManager.peek().lock()) {
                for (const WorkItem &work : queue) {
                    if (work.targetVariation.code == code)
                        recordFailedArtboard(work);
                }
                alertArtboardFailures(code, stallMessage);
            }
        } else {
            const auto &jobs = m_batchJobs.peek();
            const auto job = std::find_if(
                jobs.cbegin(), jobs.cend(), [&](const auto &entry) { return entry.second->languageCode == code; });
            if (job != jobs.cend())
                failBatch(*job->second, stallMessage);
        }
        // Comes last, because the failure records and the copied batch above are read from the
        // tables that this empties.
        cancel(code);
        cancelled.append(code);
    }
    return cancelled;
}
