/*
 * Works off the waiting templates in a chain of timed steps. enqueue() stores a snapshot and
 * starts the chain, runPass() waits for the engine and picks a few ids, and renderNext() renders
 * them one after another, each finished render storing its image and calling the next.
 * m_isProcessing stays set from the first delay until no request is left, which keeps a second
 * chain from starting. Delays go through later(), which relies on weak_from_this(), so the queue
 * has to be owned by a shared_ptr.
 */
#include "templates/ThumbnailGenerationQueue.h"

#include "canvas/export/ExportPipelinePort.h"
#include "render/core/RenderEngineCore.h"
#include "render/core/RenderEngineState.h"
#include "render/engine/RenderEngine.h"
#include "templates/TemplateThumbnailRenderer.h"
#include "templates/ThumbnailCache.h"

#include <QCoro/QCoroTask>

namespace {

// Turns the awaited render into a callback. The parameters are taken by value because the
// coroutine outlives its caller's arguments; its copy of the pointer also keeps the engine alive
// until the render ends. `done` runs for a missing image too, as the queue moves on only from
// there.
QCoro::Task<void> renderOnEngine(TemplateSnapshotEntry entry, std::shared_ptr<RenderEngineAPI> engine, int maxPixelSize,
    ThumbnailGenerationQueue::Done done)
{
    const auto image = co_await renderTemplateThumbnail(
        entry.snapshot, entry.siblings, entry.assetsURL, ExportPipelinePort::forEngine(engine), maxPixelSize);
    done(image);
}

} // namespace

ThumbnailGenerationQueue::Services ThumbnailGenerationQueue::Services::standard()
{
    Services services;
    services.scheduler = Scheduler::mainThread();
    services.loader = &GlimmetTemplateLoader::shared();
    services.cache = &ThumbnailCache::shared();
    services.render = [](const TemplateSnapshotEntry &entry, const std::shared_ptr<RenderEngineAPI> &engine,
                          int maxPixelSize, Done done) {
        // Runs to its end on its own; the queue waits for `done`.
        auto task = renderOnEngine(entry, engine, maxPixelSize, std::move(done));
        Q_UNUSED(task);
    };
    services.isIdle = [](RenderEngineAPI &engine) {
        const auto *concrete = dynamic_cast<RenderEngine *>(&engine);
        // An engine of another type counts as idle, so the wait for it ends after two samples.
        if (!concrete)
            return true;
        return concrete->core()->withState(
            [](RenderEngineState &state) { return state.dirtyQueue.isEmpty() && state.pendingCommandBuffers.empty(); });
    };
    return services;
}

ThumbnailGenerationQueue::ThumbnailGenerationQueue(Services services)
    : m_services(std::move(services))
{
}

ThumbnailGenerationQueue::~ThumbnailGenerationQueue() = default;

// Held by a shared_ptr from the start: without one, weak_from_this() would be empty and no delayed
// step would run.
const std::shared_ptr<ThumbnailGenerationQueue> &ThumbnailGenerationQueue::shared()
{
    static const std::shared_ptr<ThumbnailGenerationQueue> queue
        = std::make_shared<ThumbnailGenerationQueue>(Services::standard());
    return queue;
}

void ThumbnailGenerationQueue::setEngine(const std::shared_ptr<RenderEngineAPI> &engine)
{
    m_engine = engine;
}

// The ids come in the map's sorted order, not in the order they were enqueued.
QStringList ThumbnailGenerationQueue::pendingTemplateIDs() const
{
    QStringList ids;
    for (const auto &[id, request] : m_pendingRequests)
        ids << id;
    return ids;
}

void ThumbnailGenerationQueue::enqueue(const QString &templateID)
{
    GlimmetTemplateLoader &loader = *m_services.loader;
    const auto fingerprint = loader.fingerprint(templateID);
    if (m_services.cache->hasThumbnail(templateID, fingerprint))
        return;
    const auto entry = loader.artboardSnapshots(templateID);
    // A template that waits already keeps its first snapshot.
    if (!entry || m_pendingRequests.count(templateID))
        return;
    m_pendingRequests.emplace(templateID, *entry);
    if (!m_isProcessing)
        startProcessing();
}

void ThumbnailGenerationQueue::pause()
{
    // Pauses nest: after two calls it takes two resume() calls before work goes on.
    ++m_pauseDepth;
}

void ThumbnailGenerationQueue::resume()
{
    // A surplus resume() is ignored; a negative depth would swallow the next pause.
    if (m_pauseDepth < 1)
        return;
    --m_pauseDepth;
    // A running chain polls the depth and goes on by itself, so a new one starts only when there
    // is none.
    if (m_pauseDepth == 0 && !m_pendingRequests.empty() && !m_isProcessing)
        startProcessing();
}

void ThumbnailGenerationQueue::stop()
{
    // Only the requests go. A render under way still finishes and is stored, and the chain ends at
    // its next look at the empty map.
    m_pendingRequests.clear();
}

void ThumbnailGenerationQueue::later(
    std::chrono::milliseconds delay, std::function<void(ThumbnailGenerationQueue &)> work)
{
    // The weak pointer lets a pending delay neither prolong the queue's life nor call into a
    // destroyed one. While `work` runs, `self` keeps the queue alive.
    m_timer = m_services.scheduler->schedule(delay, [weak = weak_from_this(), work = std::move(work)] {
        if (const auto self = weak.lock())
            work(*self);
    });
}

void ThumbnailGenerationQueue::startProcessing()
{
    if (m_isProcessing)
        return;
    // Set before the delay, so templates enqueued during it join the first pass instead of
    // starting another chain.
    m_isProcessing = true;
    later(firstPassDelay, [](ThumbnailGenerationQueue &queue) { queue.runPass(); });
}

void ThumbnailGenerationQueue::finish()
{
    m_isProcessing = false;
}

void ThumbnailGenerationQueue::runPass()
{
    if (m_pendingRequests.empty()) {
        finish();
        return;
    }
    // The callback runs either right away or inside later(), whose lock keeps `this` valid. It
    // checks the requests again because stop() may have emptied them during the wait.
    waitForIdleEngine([this] {
        if (m_pendingRequests.empty()) {
            finish();
            return;
        }
        // Ids are copied rather than iterators, since the map may change between renders. With a,
        // b and c waiting, this pass takes a and b, and c is left for the next.
        QStringList ids;
        for (const auto &[id, request] : m_pendingRequests) {
            ids << id;
            if (ids.size() == templatesPerPass)
                break;
        }
        renderNext(ids, 0);
    });
}

void ThumbnailGenerationQueue::renderNext(QStringList ids, qsizetype index)
{
    if (index >= ids.size()) {
        if (m_pendingRequests.empty())
            finish();
        else
            later(passInterval, [](ThumbnailGenerationQueue &queue) { queue.runPass(); });
        return;
    }
    const QString id = ids[index];
    const auto found = m_pendingRequests.find(id);
    // stop() may have dropped this request while the one before it was rendering.
    if (found == m_pendingRequests.end()) {
        renderNext(std::move(ids), index + 1);
        return;
    }
    const TemplateSnapshotEntry request = found->second;
    // Taken out before the render: a failed template is not tried again by itself, and one
    // enqueued during its own render waits as a new request.
    m_pendingRequests.erase(found);
    const auto engine = m_engine.lock();
    // Without an engine the request is dropped, so the chain runs out instead of polling on.
    if (!engine) {
        renderNext(std::move(ids), index + 1);
        return;
    }
    m_services.render(request, engine, maxPixelSize,
        [weak = weak_from_this(), ids = std::move(ids), index, id](std::optional<QImage> image) mutable {
            const auto self = weak.lock();
            if (!self)
                return;
            if (image && !image->isNull())
                self->m_services.cache->store(*image, id, self->m_services.loader->fingerprint(id));
            self->renderNext(std::move(ids), index + 1);
        });
}

// Calls `then` directly when nothing holds a pause; otherwise it looks again after each poll
// interval, handing `then` along.
void ThumbnailGenerationQueue::waitWhilePaused(std::function<void()> then)
{
    if (m_pauseDepth <= 0) {
        then();
        return;
    }
    later(pollInterval,
        [then = std::move(then)](ThumbnailGenerationQueue &queue) mutable { queue.waitWhilePaused(std::move(then)); });
}

void ThumbnailGenerationQueue::waitForIdleEngine(std::function<void()> then)
{
    waitWhilePaused([this, then = std::move(then)]() mutable {
        const auto engine = m_engine.lock();
        // There is nothing to wait for without an engine; renderNext() deals with that case.
        if (!engine) {
            then();
            return;
        }
        sampleEngine(engine, m_services.scheduler->now(), 0, std::move(then));
    });
}

// Takes one sample per poll interval. With an idle engine the count is 1 at once and 2 after 250
// ms, and the call at 500 ms lets the pass go. The engine is passed on weakly so that the wait
// does not keep it alive.
void ThumbnailGenerationQueue::sampleEngine(
    std::weak_ptr<RenderEngineAPI> weakEngine, Scheduler::TimePoint start, int idleCount, std::function<void()> then)
{
    const auto engine = weakEngine.lock();
    const bool waitedEnough = m_services.scheduler->now() - start > idleWaitLimit;
    if (!engine || idleCount >= 2 || m_pauseDepth > 0 || waitedEnough) {
        // A pause that ended the wait lets the pass render as soon as it is given back.
        waitWhilePaused(std::move(then));
        return;
    }
    // A busy sample starts the count over, so the two idle samples must follow each other.
    idleCount = m_services.isIdle(*engine) ? idleCount + 1 : 0;
    later(pollInterval,
        [weakEngine = std::move(weakEngine), start, idleCount, then = std::move(then)](
            ThumbnailGenerationQueue &queue) mutable {
            queue.sampleEngine(std::move(weakEngine), start, idleCount, std::move(then));
        });
}
