#include "platform/scene3d/Scene3DRenderThread.h"

#include "platform/ParallelParts.h"
#include "platform/ThreadPriority.h"
#include "platform/scene3d/Scene3DDrawList.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <malloc.h>
#include <map>
#include <mutex>
#include <vector>

namespace {

// How long the render thread waits on a fence before it looks for a stop again.
constexpr std::uint64_t fenceWaitNanoseconds = 10'000'000;
// Pictures kept for the next frames' read-backs: two boards' worth of one size.
constexpr std::size_t maximumSparePictures = 2;
// Frames whose pictures an equal frame may share.
constexpr std::size_t maximumRecentlyDrawn = 2;
// Work stopped this long ago (an export or an edit has ended): the pictures kept for
// frames to come are given back to the system.
constexpr std::chrono::milliseconds defaultIdleTrimDelay(5000);
// Render targets and read-back buffers are given back this many idle delays after the work.
constexpr int targetTrimFactor = 2;

// Frees the pixel memory kept for later pictures, and what the allocator holds unused.
void giveBackKeptPictures()
{
    Scene3DPictureBuffers::shared().clear();
    malloc_trim(0);
}

} // namespace

struct Scene3DRenderThread::Private {
    struct Job {
        std::uint64_t ticket = 0;
        // None: free the spare GPU memory.
        std::shared_ptr<const Scene3DDrawList> list;
    };
    struct Frame {
        bool done = false;
        bool drawn = false;
        QImage picture;
    };

    // How far the render thread has come in making its context.
    enum class ContextStage { making, wantsSurface, surfaceMade, surfaceFailed, ready, failed };

    Scene3DRenderer renderer;
    // Owned by the thread of the application object.
    std::unique_ptr<QThread> thread;
    bool started = false;
    std::uint64_t nextTicket = 1;

    // Shared with the render thread.
    mutable std::mutex lock;
    ContextStage contextStage = ContextStage::making;
    std::optional<Scene3DRenderError> contextError;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::map<std::uint64_t, Frame> frames;
    std::vector<QImage> spares;
    bool stopping = false;
    // Set before the thread starts; called without the lock.
    std::function<void()> frameDone;
    std::chrono::milliseconds idleTrimDelay = defaultIdleTrimDelay;
    // Render thread only: Mesa's software rasterisers, counted once a frame has run them.
    std::optional<int> rasterisers;
    // Render thread only: the latest frames drawn, newest last. Equal lists draw equal
    // pixels, so a frame equal to one of them shares its picture instead of being drawn:
    // a document whose boards show the same device the same way draws it once.
    struct Drawn {
        std::shared_ptr<const Scene3DDrawList> list;
        QImage picture;
    };
    std::vector<Drawn> recentlyDrawn;
    [[nodiscard]] std::size_t recentPictureBytes() const
    {
        std::size_t bytes = 0;
        for (const Drawn &drawn : recentlyDrawn)
            bytes += std::size_t(drawn.picture.sizeInBytes());
        return bytes;
    }
    // Written by the render thread after each frame and trim.
    std::atomic<std::size_t> keptFrameBytes = 0;

    Private() = default;
    explicit Private(Scene3DRenderer::ContextFactory factory)
        : renderer(std::move(factory))
    {
    }

    static std::mutex &registryLock()
    {
        static std::mutex registryMutex;
        return registryMutex;
    }
    // Render threads started and not yet stopped.
    static std::vector<std::weak_ptr<Private>> &registry()
    {
        static std::vector<std::weak_ptr<Private>> threads;
        return threads;
    }

    void run(const std::weak_ptr<Private> &self);
    // On the render thread: the context, with its surface made on the thread of the
    // application object; false when it failed (every frame asked for then ends undrawn)
    // or the thread is stopping.
    bool makeContext(const std::weak_ptr<Private> &self);
    // On the thread of the application object, when the render thread waits for it.
    void makeSurface();
    void draw(const Job &job);
    // Hands a frame its picture, or ends it undrawn.
    void finish(const Job &job, bool drawn, QImage picture);
    [[nodiscard]] bool isStopping()
    {
        const std::lock_guard guard(lock);
        return stopping;
    }
    void keepSpare(QImage picture)
    {
        // A picture shared with a recent frame could not be drawn into in place.
        if (picture.isNull() || !picture.isDetached())
            return;
        if (spares.size() >= maximumSparePictures)
            spares.erase(spares.begin());
        spares.push_back(std::move(picture));
    }
    void stop();
};

namespace {

// Once per application object: its end ends every render thread while the platform's
// OpenGL support is still there.
void stopAllWhenTheApplicationEnds()
{
    static QPointer<QCoreApplication> armed;
    auto *app = QCoreApplication::instance();
    if (!app || armed == app)
        return;
    armed = app;
    qAddPostRoutine(&Scene3DRenderThread::stopAll);
}

} // namespace

bool Scene3DRenderThread::Private::makeContext(const std::weak_ptr<Private> &self)
{
    bool made = renderer.createContext();
    if (made) {
        QCoreApplication *app = QCoreApplication::instance();
        {
            const std::lock_guard guard(lock);
            contextStage = app ? ContextStage::wantsSurface : ContextStage::surfaceFailed;
        }
        // At once through the application's event loop, or at the next submit or poll
        // when the caller waits without turning it.
        if (app) {
            QMetaObject::invokeMethod(
                app,
                [self] {
                    if (const auto alive = self.lock())
                        alive->makeSurface();
                },
                Qt::QueuedConnection);
        }
        std::unique_lock guard(lock);
        wake.wait(guard, [&] { return stopping || contextStage != ContextStage::wantsSurface; });
        if (stopping)
            return false;
        made = contextStage == ContextStage::surfaceMade;
        guard.unlock();
        made = made && renderer.finishContext();
    }
    {
        const std::lock_guard guard(lock);
        if (made) {
            contextStage = ContextStage::ready;
            return true;
        }
        contextStage = ContextStage::failed;
        contextError = renderer.contextError().value_or(Scene3DRenderError::contextUnavailable);
        // Frames asked for meanwhile end undrawn; later submits fail at once.
        jobs.clear();
        for (auto &[ticket, frame] : frames)
            frame.done = true;
    }
    if (frameDone)
        frameDone();
    return false;
}

void Scene3DRenderThread::Private::makeSurface()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    {
        const std::lock_guard guard(lock);
        if (stopping || contextStage != ContextStage::wantsSurface)
            return;
    }
    // The render thread waits, and only this thread could stop it meanwhile.
    const bool made = renderer.createSurface();
    {
        const std::lock_guard guard(lock);
        contextStage = made ? ContextStage::surfaceMade : ContextStage::surfaceFailed;
    }
    wake.notify_all();
}

void Scene3DRenderThread::Private::run(const std::weak_ptr<Private> &self)
{
    // Before the context: Mesa's rasterisers, started with it, inherit its batch policy.
    lowerCurrentThreadPriority();
    if (!makeContext(self)) {
        renderer.releaseGpu();
        return;
    }
    // Nothing is kept before the first frame, and nothing more once given back. The render
    // targets go later than the pictures: making them again costs the next frame more
    // than a picture does, so a short pause in an edit keeps them.
    enum class Kept { nothing, targets, everything };
    Kept kept = Kept::nothing;
    std::chrono::steady_clock::time_point lastWork;
    for (;;) {
        Job job;
        bool idle = false;
        {
            std::unique_lock guard(lock);
            const auto ready = [&] { return stopping || !jobs.empty(); };
            if (kept == Kept::nothing)
                wake.wait(guard, ready);
            else
                idle = !wake.wait_until(guard,
                    lastWork + (kept == Kept::everything ? idleTrimDelay : idleTrimDelay * targetTrimFactor), ready);
            if (stopping)
                break;
            if (idle) {
                spares.clear();
                recentlyDrawn.clear();
            } else {
                job = std::move(jobs.front());
                jobs.pop_front();
            }
        }
        if (idle && kept == Kept::everything) {
            giveBackKeptPictures();
            kept = Kept::targets;
            continue;
        }
        if (idle) {
            // The targets of a large board are four times its picture with its samples:
            // a document at rest should not hold them for the next edit.
            renderer.releaseSpareMemory();
            keptFrameBytes = renderer.keptFrameBytes();
            giveBackKeptPictures();
            kept = Kept::nothing;
            continue;
        }
        if (job.list) {
            draw(job);
        } else {
            recentlyDrawn.clear();
            renderer.releaseSpareMemory();
            giveBackKeptPictures();
        }
        keptFrameBytes = renderer.keptFrameBytes() + recentPictureBytes();
        // Pictures let go after this (the last composites, boards leaving) are given
        // back once the thread has been idle a while.
        kept = Kept::everything;
        lastWork = std::chrono::steady_clock::now();
    }
    renderer.releaseGpu();
    giveBackKeptPictures();
}

void Scene3DRenderThread::Private::draw(const Job &job)
{
    {
        const std::lock_guard guard(lock);
        // Released before its turn: nobody will read it.
        if (!frames.contains(job.ticket))
            return;
    }
    // Taken once the frame is drawn, not before: while a document is first drawn, the
    // picture would otherwise sit unused through every draw on top of those waiting for
    // their composites.
    const auto takePicture = [&] {
        QImage picture;
        {
            const std::lock_guard guard(lock);
            const auto spare = std::find_if(spares.begin(), spares.end(), [&](const QImage &image) {
                return image.size() == job.list->pixelSize && image.format() == QImage::Format_ARGB32_Premultiplied;
            });
            if (spare != spares.end()) {
                picture = std::move(*spare);
                spares.erase(spare);
            }
        }
        if (picture.isNull())
            picture = Scene3DPictureBuffers::shared().take(job.list->pixelSize);
        return picture;
    };
    QImage picture;
    bool drawn = false;
    // While the software rasterisers draw they take cores of their own: helpers that
    // split other work (file bands, blurs, Qt's image conversions) make room, so the
    // process's busy threads stay near the cores it may use and the main thread finds one.
    // A list without items draws no samples, so the rasterisers take no cores for it.
    const bool rasterised = !job.list->items.empty();
    if (rasterised) {
        const auto same = std::find_if(recentlyDrawn.begin(), recentlyDrawn.end(),
            [&](const Drawn &drawn) { return drawn.list == job.list || *drawn.list == *job.list; });
        if (same != recentlyDrawn.end()) {
            finish(job, true, same->picture);
            return;
        }
    }
    std::optional<RasterisersDrawing> drawing;
    if (rasterised)
        drawing.emplace(rasterisers.value_or(0));
    const auto submitted = renderer.submit(*job.list);
    if (const auto *ticket = std::get_if<Scene3DRenderTicket>(&submitted)) {
        while (renderer.poll(*ticket, fenceWaitNanoseconds) == Scene3DFrameState::pending && !isStopping()) { }
        // A list without items reads the shared blank: a picture taken for it would only go back.
        if (rasterised && renderer.poll(*ticket, 0) == Scene3DFrameState::complete)
            picture = takePicture();
        drawn = renderer.readback(*ticket, picture);
        if (!drawn)
            renderer.release(*ticket);
    }
    drawing.reset();
    // Mesa names its rasterisers once they have run, which a frame without items does not prove.
    if (drawn && rasterised && !rasterisers)
        rasterisers = countThreadsNamed(QStringLiteral("llvmpipe"));
    if (drawn && rasterised) {
        if (recentlyDrawn.size() >= maximumRecentlyDrawn)
            recentlyDrawn.erase(recentlyDrawn.begin());
        recentlyDrawn.push_back({ job.list, picture });
    }
    finish(job, drawn, std::move(picture));
}

void Scene3DRenderThread::Private::finish(const Job &job, bool drawn, QImage picture)
{
    {
        const std::lock_guard guard(lock);
        const auto slot = frames.find(job.ticket);
        if (slot == frames.end()) {
            keepSpare(std::move(picture));
            return;
        }
        slot->second.done = true;
        slot->second.drawn = drawn;
        slot->second.picture = std::move(picture);
    }
    if (frameDone)
        frameDone();
}

void Scene3DRenderThread::Private::stop()
{
    {
        const std::lock_guard guard(lock);
        stopping = true;
        jobs.clear();
        // Frames that will never be drawn end now, unread.
        for (auto &[ticket, frame] : frames)
            frame.done = true;
        spares.clear();
    }
    wake.notify_all();
    if (thread) {
        thread->wait();
        thread.reset();
    }
    // The thread freed the rest; without one (no context) there is nothing else.
    renderer.releaseGpu();
    renderer.releaseSurface();
}

Scene3DRenderThread::Scene3DRenderThread()
    : d(std::make_shared<Private>())
{
}

Scene3DRenderThread::Scene3DRenderThread(Scene3DRenderer::ContextFactory contextFactory)
    : d(std::make_shared<Private>(std::move(contextFactory)))
{
}

Scene3DRenderThread::~Scene3DRenderThread()
{
    stop();
}

std::variant<Scene3DRenderTicket, Scene3DRenderError> Scene3DRenderThread::submit(
    std::shared_ptr<const Scene3DDrawList> list)
{
    if (!list || list->pixelSize.width() < 1 || list->pixelSize.height() < 1)
        return Scene3DRenderError::invalidSize;
    if (!d->started) {
        if (d->isStopping())
            return Scene3DRenderError::contextUnavailable;
        d->started = true;
        Private *p = d.get();
        d->thread.reset(QThread::create([p, self = std::weak_ptr(d)] { p->run(self); }));
        d->thread->setObjectName(QStringLiteral("Scene3DRenderThread"));
        d->thread->start();
        stopAllWhenTheApplicationEnds();
        const std::lock_guard guard(Private::registryLock());
        Private::registry().push_back(d);
    }
    d->makeSurface();
    if (!d->thread)
        return Scene3DRenderError::contextUnavailable;
    const std::uint64_t ticket = d->nextTicket++;
    {
        const std::lock_guard guard(d->lock);
        if (d->stopping || d->contextError)
            return Scene3DRenderError::contextUnavailable;
        d->frames[ticket] = {};
        d->jobs.push_back({ ticket, std::move(list) });
    }
    d->wake.notify_all();
    return Scene3DRenderTicket { ticket };
}

Scene3DFrameState Scene3DRenderThread::poll(Scene3DRenderTicket ticket)
{
    d->makeSurface();
    const std::lock_guard guard(d->lock);
    const auto slot = d->frames.find(ticket.value);
    if (slot == d->frames.end())
        return Scene3DFrameState::unknown;
    return slot->second.done ? Scene3DFrameState::complete : Scene3DFrameState::pending;
}

bool Scene3DRenderThread::readback(Scene3DRenderTicket ticket, QImage &into)
{
    const std::lock_guard guard(d->lock);
    const auto slot = d->frames.find(ticket.value);
    if (slot == d->frames.end() || !slot->second.done)
        return false;
    const bool drawn = slot->second.drawn;
    if (drawn) {
        std::swap(into, slot->second.picture);
        if (!d->stopping)
            d->keepSpare(std::move(slot->second.picture));
    }
    d->frames.erase(slot);
    return drawn;
}

void Scene3DRenderThread::release(Scene3DRenderTicket ticket)
{
    const std::lock_guard guard(d->lock);
    const auto slot = d->frames.find(ticket.value);
    if (slot == d->frames.end())
        return;
    if (!d->stopping)
        d->keepSpare(std::move(slot->second.picture));
    d->frames.erase(slot);
}

void Scene3DRenderThread::releaseSpareMemory()
{
    bool queued = false;
    {
        const std::lock_guard guard(d->lock);
        d->spares.clear();
        if (!d->stopping && !d->contextError && d->thread) {
            d->jobs.push_back({});
            queued = true;
        }
    }
    if (queued)
        d->wake.notify_all();
    else // With no render thread to do it.
        Scene3DPictureBuffers::shared().clear();
}

std::size_t Scene3DRenderThread::keptFrameBytes() const
{
    return d->keptFrameBytes;
}

void Scene3DRenderThread::setIdleTrimDelay(std::chrono::milliseconds delay)
{
    Q_ASSERT(!d->thread);
    d->idleTrimDelay = delay;
}

void Scene3DRenderThread::setFrameDoneNotifier(std::function<void()> notify)
{
    Q_ASSERT(!d->thread);
    d->frameDone = std::move(notify);
}

std::optional<Scene3DRenderError> Scene3DRenderThread::contextError() const
{
    const std::lock_guard guard(d->lock);
    return d->contextError;
}

void Scene3DRenderThread::stop()
{
    d->stop();
    const std::lock_guard guard(Private::registryLock());
    std::erase_if(Private::registry(), [&](const std::weak_ptr<Private> &entry) {
        const auto alive = entry.lock();
        return !alive || alive == d;
    });
}

bool Scene3DRenderThread::isRunning() const
{
    return d->thread && d->thread->isRunning();
}

int Scene3DRenderThread::runningCount()
{
    const std::lock_guard guard(Private::registryLock());
    return int(
        std::count_if(Private::registry().begin(), Private::registry().end(), [](const std::weak_ptr<Private> &entry) {
            const auto alive = entry.lock();
            return alive && alive->thread && alive->thread->isRunning();
        }));
}

void Scene3DRenderThread::stopAll()
{
    std::vector<std::shared_ptr<Private>> running;
    {
        const std::lock_guard guard(Private::registryLock());
        for (const auto &entry : Private::registry())
            if (const auto alive = entry.lock())
                running.push_back(alive);
        Private::registry().clear();
    }
    for (const auto &thread : running)
        thread->stop();
}
