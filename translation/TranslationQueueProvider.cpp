/*
 * Keeps a set of live workers in step with a translation queue, matching the two by string ids. A
 * change in the queue leads to one refresh on a later turn, which computes the plan, drops the
 * workers whose id is no longer in it, builds workers for the new ids and only then starts them.
 * Items that need no worker are finished at the end of the same pass. When the queue reports that
 * change, the cycle runs again and the next item of the language gets its turn.
 */
#include "translation/TranslationQueueProvider.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

namespace {

QString upper(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

TranslationQueueProvider::TranslationQueueProvider(std::shared_ptr<TranslationQueue> queue,
    std::shared_ptr<VXCanvasViewModel> viewModel, std::weak_ptr<RenderEngineAPI> engine,
    std::shared_ptr<LanguageLayerManager> languageManager, TranslationWorkerEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_queue(std::move(queue))
    , m_viewModel(std::move(viewModel))
    , m_engine(std::move(engine))
    , m_languageManager(std::move(languageManager))
    , m_environment(std::move(environment))
{
    m_queue->attach(m_viewModel, m_engine, m_languageManager);
    m_observation = m_queue->registrar().observe(
        { "revision", "workQueue", "batchJobs" }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
            if (phase == ObservationRegistrar::Phase::DidSet)
                scheduleRefresh();
        });
    refresh();
}

TranslationQueueProvider::~TranslationQueueProvider()
{
    // A run under way holds its own reference to its worker, so emptying the map would not end it;
    // remove cancels the task and the timers.
    for (const auto &[id, worker] : m_workers)
        worker->remove();
}

// The run's id is part of the key, so an artboard queued again under a new run gets a new id, and
// refresh replaces the old worker instead of keeping it.
QString TranslationQueueProvider::itemID(const TranslationQueue::WorkItem &item)
{
    return QStringLiteral("art-") + item.targetVariation.code + QLatin1Char('-') + upper(item.baseArtboardID)
        + QLatin1Char('-') + upper(item.runID);
}

QString TranslationQueueProvider::itemID(const TranslationQueue::BatchJob &job)
{
    return QStringLiteral("bat-") + job.languageCode + QLatin1Char('-') + upper(job.id);
}

// Sorts batches and artboard items separately, then keeps the first entry of each language,
// batches before items. With two German batches, a German item and a French item, the plan holds
// the older German batch and the French item; the rest wait for a later plan.
std::vector<TranslationQueueProvider::ScheduledItem> TranslationQueueProvider::scheduledItems(
    const TranslationQueue &queue)
{
    std::vector<TranslationQueue::BatchJobPtr> jobs;
    for (const auto &[id, job] : queue.batchJobs())
        jobs.push_back(job);
    std::sort(jobs.begin(), jobs.end(), [](const auto &a, const auto &b) {
        if (a->languageCode != b->languageCode)
            return a->languageCode < b->languageCode;
        return a->createdAt < b->createdAt;
    });
    std::vector<TranslationQueue::WorkItem> items(queue.workQueue().begin(), queue.workQueue().end());
    // A run already under way keeps its place: put behind an artboard queued after it, its
    // request would be cut off and sent again.
    const auto running = [&](const TranslationQueue::WorkItem &item) {
        return queue.activeArtboardScopes().contains(item.scopeKey());
    };
    std::sort(items.begin(), items.end(), [&](const auto &a, const auto &b) {
        if (a.targetVariation.code != b.targetVariation.code)
            return a.targetVariation.code < b.targetVariation.code;
        if (running(a) != running(b))
            return running(a);
        return upper(a.baseArtboardID) < upper(b.baseArtboardID);
    });

    std::vector<ScheduledItem> planned;
    QSet<QString> languages;
    const auto keep = [&](ScheduledItem item) {
        if (languages.contains(item.languageCode))
            return;
        languages.insert(item.languageCode);
        planned.push_back(std::move(item));
    };
    for (const auto &job : jobs)
        keep({ itemID(*job), job->languageCode, job });
    for (const auto &item : items)
        keep({ itemID(item), item.targetVariation.code, item });
    return planned;
}

// Several changes in one turn fold into a single refresh through the pending flag. The provider
// may be gone when the scheduler calls back, hence the QPointer.
void TranslationQueueProvider::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    m_environment.scheduler->runSoon([self = QPointer(this)] {
        if (self)
            self->refresh();
    });
}

// Returns null together with finishNow set when an artboard item has nothing to run. A batch
// returns earlier with the flag down, and refresh relies on that when it reads a finished entry as
// a WorkItem.
std::shared_ptr<TranslationWorker> TranslationQueueProvider::makeWorker(
    const ScheduledItem &item, bool &finishNow) const
{
    finishNow = false;
    const TranslationSettingsReads settings(*m_viewModel);
    if (const auto *job = std::get_if<TranslationQueue::BatchJobPtr>(&item.kind)) {
        const TranslationEngine engine
            = (*job)->engineOverride ? *(*job)->engineOverride : settings.translationEngine((*job)->languageCode);
        return std::make_shared<StableBatchWorker>(
            m_viewModel, *job, engine, m_queue, m_languageManager, m_environment);
    }
    const auto &work = std::get<TranslationQueue::WorkItem>(item.kind);
    const TranslationEngine engine = settings.translationEngine(work.targetVariation.code);
    if (engine == TranslationEngine::manual) {
        finishNow = true;
        return nullptr;
    }
    std::shared_ptr<VXArtboard> base;
    std::shared_ptr<VXArtboard> variant;
    for (const auto &artboard : m_viewModel->artboards()) {
        if (!base && artboard->id() == work.baseArtboardID)
            base = artboard;
        const auto &variation = artboard->variation();
        if (!variant && artboard->parentID() == work.baseArtboardID && variation
            && variation->identity() == work.targetVariation.identity())
            variant = artboard;
    }
    if (!base || !variant) {
        finishNow = true;
        return nullptr;
    }
    return std::make_shared<StableTranslationWorker>(
        m_viewModel, base, variant, work, engine, m_queue, m_languageManager, m_environment);
}

void TranslationQueueProvider::refresh()
{
    // Lowered before any work, so that a change made during this pass can ask for another one.
    m_refreshPending = false;
    m_queue->attach(m_viewModel, m_engine, m_languageManager);
    const std::vector<ScheduledItem> planned = scheduledItems();
    QSet<QString> plannedIDs;
    for (const auto &item : planned)
        plannedIDs.insert(item.id);

    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (plannedIDs.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->remove();
        it = m_workers.erase(it);
    }

    std::vector<TranslationQueue::WorkItem> finishNow;
    std::vector<std::shared_ptr<TranslationWorker>> started;
    for (const auto &item : planned) {
        // A worker whose id is still planned is left alone, so a changed engine setting does not
        // replace a running worker.
        if (m_workers.contains(item.id))
            continue;
        bool finish = false;
        auto worker = makeWorker(item, finish);
        if (finish) {
            finishNow.push_back(std::get<TranslationQueue::WorkItem>(item.kind));
            continue;
        }
        m_workers.emplace(item.id, worker);
        started.push_back(std::move(worker));
    }
    // Starting waits until every new worker is in the map, and goes through a separate list so
    // that the loop does not depend on the map.
    for (const auto &worker : started)
        worker->start();
    for (const auto &item : finishNow)
        m_queue->finishArtboardItem(item);
}
