/*
 * Gives a board its slice of a row-wide picture in two coroutine stages. The first waits for the
 * picture's pixel size, decides whether the board qualifies and writes a key; the second waits for
 * the cut image and installs it if that key still stands. The key map is the state both stages
 * share with the clearing methods, so removing a key is enough to make a running load drop its
 * result. Both stages hold the object weakly across their waits and check it again afterwards.
 * Changes to the compositor's override map are made under its cache lock, and the engine is told
 * to redraw after the lock is released.
 */
#include "canvas/view/CanvasPanoramaPrefetch.h"

#include "canvas/CanvasServices.h"
#include "canvas/cache/PanoramaSourceDimensionCache.h"
#include "canvas/input/ImageRatioCache.h"
#include "canvas/view/CanvasSpanPlan.h"
#include "canvas/view/PanoramaSliceRequest.h"
#include "model/core/VXArtboard.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "render/board/LiveCompositor.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "render/export/VXLiveExportPipeline.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QHashFunctions>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace {

// Scene units to pixels at the fixed 800 per unit, halves away from zero.
QSize pixelSize(Float2 sceneSize)
{
    // A board of 0.5 by 1.25 scene units becomes 400 by 1000 pixels.
    return { int(std::llround(double(sceneSize.x) * 800)), int(std::llround(double(sceneSize.y) * 800)) };
}

// A loader set in the canvas services takes precedence; otherwise the slice is cut on a pool
// thread. The lambda copies the request because the worker may still run after the caller's
// reference has ended.
QFuture<std::optional<QImage>> loadSliceImage(const PanoramaSliceRequest &request)
{
    if (const auto &load = CanvasServices::current().loadPanoramaSlice)
        return load(request);
    return QtConcurrent::run([request] {
        return PanoramaMath::sliceImage(QUrl::fromLocalFile(request.path), request.plan, request.pixelSize);
    });
}

} // namespace

// The constructor is private, so std::make_shared cannot reach it. The object must live in a
// shared_ptr from the start, because the tasks below depend on weak_from_this().
std::shared_ptr<CanvasPanoramaPrefetch> CanvasPanoramaPrefetch::make(Host host, QHash<QUuid, QString> &overrideKeys)
{
    return std::shared_ptr<CanvasPanoramaPrefetch>(new CanvasPanoramaPrefetch(std::move(host), overrideKeys));
}

CanvasPanoramaPrefetch::CanvasPanoramaPrefetch(Host host, QHash<QUuid, QString> &overrideKeys)
    : m_host(std::move(host))
    , m_keys(overrideKeys)
{
    // Everything later calls the scheduler without a null check, so a host without one gets the
    // main thread's here.
    if (!m_host.scheduler)
        m_host.scheduler = Scheduler::mainThread();
}

// The key names what decides the slice's pixels, so an equal key means the same request. The gap
// is cut to whole pixels: 12.7 ends the key in "|gap12", the same ending as 12.2.
QString CanvasPanoramaPrefetch::overrideKey(const ImageRef &ref, QSize pixelSize, const PanoramaMath::Slice &slice)
{
    return ImageRatioCache::cacheKey(ref) + QLatin1Char('|') + QString::number(pixelSize.width()) + QLatin1Char('x')
        + QString::number(pixelSize.height()) + QLatin1Char('|') + slice.plan.cacheKey() + QStringLiteral("|gap")
        + QString::number(qint64(std::trunc(slice.plan.gapPx)));
}

// Each board's hash seeds the next, so reordering the boards also changes the result. An empty
// list gives 0.
size_t CanvasPanoramaPrefetch::renderInputsHash(const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    size_t seed = 0;
    for (const auto &artboard : artboards)
        seed = hashRenderInputs(*artboard, seed);
    return seed;
}

size_t CanvasPanoramaPrefetch::hashRenderInputs(const VXArtboard &artboard, size_t seed)
{
    seed = qHash(artboard.id(), seed);
    // A background that is not a picture adds nothing here: switching between two such backgrounds
    // leaves the hash as it was, which is enough since neither can have a slice.
    if (const auto *image = artboard.backgroundStyle().asImage()) {
        seed = qHash(ImageRatioCache::cacheKey(image->ref), seed);
        seed = qHash(toString(image->fill), seed);
    }
    seed = CanvasSpanPlan::hashRowPlace(artboard, seed);
    const Float2 size = artboard.size();
    // Sizes count in whole thousandths of a scene unit, cut towards zero: 1.5 hashes as 1500. A
    // smaller change may go unnoticed.
    seed = qHash(qint64(size.x * 1000.0f), seed);
    seed = qHash(qint64(size.y * 1000.0f), seed);
    return CanvasSpanPlan::hashOptional(artboard.sizePresetID(), seed);
}

void CanvasPanoramaPrefetch::prefetchVisibleBackgrounds(std::vector<std::shared_ptr<VXArtboard>> shown)
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_host.engine())
        return;
    // The task keeps the shown boards alive but holds this object weakly, so a canvas that closes
    // before the next turn makes it do nothing.
    m_host.scheduler->runSoon([weak = weak_from_this(), shown = std::move(shown)] {
        if (const auto self = weak.lock())
            (void)self->prefetchBackgroundsForArtboards(shown);
    });
}

void CanvasPanoramaPrefetch::startPrefetchTask(std::shared_ptr<VXArtboard> artboard)
{
    GM_ASSERT_MAIN_THREAD();
    m_host.scheduler->runSoon([weak = weak_from_this(), artboard = std::move(artboard)] {
        if (const auto self = weak.lock())
            (void)self->prefetchBackgroundTask(artboard);
    });
}

bool CanvasPanoramaPrefetch::noteRenderInputs(size_t hash)
{
    // An empty optional never equals a value, so the first call returns true even for a hash of 0.
    if (m_renderInputsHash == hash)
        return false;
    m_renderInputsHash = hash;
    return true;
}

QCoro::Task<void> CanvasPanoramaPrefetch::prefetchBackgroundsForArtboards(
    std::vector<std::shared_ptr<VXArtboard>> artboards)
{
    const auto weak = weak_from_this();
    for (const auto &artboard : artboards) {
        {
            // Held between suspensions only, as prefetch() holds it.
            const auto self = weak.lock();
            // Boards that already have a key skip this shortcut, even without a fill picture,
            // because prefetch() has to clear the slice they hold.
            if (!self)
                co_return;
            // A loading document asks again for every shown board after each batch: a board
            // with no picture to fill and no slice has nothing to prefetch or clear.
            if (artboard && !self->m_keys.contains(artboard->id())) {
                const auto *image = artboard->backgroundStyle().asImage();
                if (!image || image->fill != FillMode::fill)
                    continue;
            }
        }
        // The next board waits until this one's decision is made, not until its slice is loaded,
        // since prefetch() starts loadSlice() without awaiting it.
        auto one = prefetch(weak, artboard);
        co_await std::move(one);
    }
}

QCoro::Task<void> CanvasPanoramaPrefetch::prefetchBackgroundTask(std::shared_ptr<VXArtboard> artboard)
{
    // Passes on the static coroutine's task instead of awaiting it here, so no frame of this
    // member function keeps using `this` across a suspension.
    return prefetch(weak_from_this(), std::move(artboard));
}

QCoro::Task<void> CanvasPanoramaPrefetch::prefetchBackground(std::shared_ptr<VXArtboard> artboard)
{
    return prefetch(weak_from_this(), std::move(artboard));
}

// Holds the object only between suspensions, so that a canvas that goes while a lookup
// or a load runs ends the task at its next step.
QCoro::Task<void> CanvasPanoramaPrefetch::prefetch(
    std::weak_ptr<CanvasPanoramaPrefetch> weak, std::shared_ptr<VXArtboard> artboard)
{
    // These outlive the block below, whose end releases the strong references to the canvas object
    // and the engine before the coroutine waits.
    std::weak_ptr<RenderEngineAPI> engine;
    std::optional<ImageRef> ref;
    QString path;
    QFuture<std::optional<QSize>> lookup;
    {
        const auto self = weak.lock();
        if (!self || !artboard)
            co_return;
        const auto strongEngine = self->m_host.engine();
        if (!strongEngine)
            co_return;
        // The slice goes to the engine present at this moment, even if the host has another by the
        // time it is loaded.
        engine = strongEngine;
        const auto *image = artboard->backgroundStyle().asImage();
        if (!image || image->fill != FillMode::fill) {
            self->clearPanoramaOverride(artboard->id());
            co_return;
        }
        const auto url = VXLiveExportPipeline::resolvedURL(image->ref);
        // The size lookup and the slice loader both work on a file path, so a picture that does
        // not resolve to a local file cannot have a slice.
        if (!url || !url->isLocalFile()) {
            self->clearPanoramaOverride(artboard->id());
            co_return;
        }
        ref = image->ref;
        path = url->toLocalFile();
        lookup = self->m_host.dimensions ? self->m_host.dimensions(path)
                                         : PanoramaSourceDimensionCache::shared().dimensions(path);
    }
    const std::optional<QSize> source = co_await lookup;

    const auto self = weak.lock();
    if (!self)
        co_return;
    const QUuid id = artboard->id();
    if (!source) {
        self->clearPanoramaOverride(id);
        co_return;
    }
    // The board's size and its row are read after the wait, so changes made during the lookup
    // count.
    const QSize pixels = pixelSize(artboard->size());
    std::optional<PanoramaMath::Slice> slice;
    if (source->width() > 0 && source->height() > 0)
        slice = PanoramaMath::slice(*artboard, self->m_host.artboards(), QSizeF(pixels));
    // The picture must be at least 85 % as wide, for its height, as the whole row.
    if (!slice || !(double(source->width()) / std::max(source->height(), 1) >= slice->rowAspect * 0.85)) {
        // For a row aspect of 2.0 the limit is 1.7: a picture of 1500 by 1000 ends here, one of
        // 1800 by 1000 goes on. Writing the test as a negated >= also brings a NaN aspect here.
        self->clearPanoramaOverride(id);
        co_return;
    }
    const QString key = overrideKey(*ref, pixels, *slice);
    // That slice is installed or on its way.
    if (const auto current = self->m_keys.constFind(id); current != self->m_keys.constEnd() && *current == key)
        co_return;
    // Replacing the key before the load starts makes a repeated request return above, and makes an
    // older load for this board find a different key and stop.
    self->m_keys.insert(id, key);

    PanoramaSliceRequest request { path, std::nullopt, std::nullopt, QSizeF(pixels), slice->plan };
    // Date and size describe the file as it is now. For a missing file both stay empty and the
    // load still runs; if that yields no image, loadSlice() clears the board.
    if (const QFileInfo info(path); info.exists()) {
        if (const QDateTime modified = info.lastModified(); modified.isValid())
            request.modDate = modified.toUTC();
        request.fileSize = info.size();
    }
    (void)loadSlice(weak, std::move(request), engine, id, key);
}

// The parameters are taken by value because the coroutine's frame must own them: prefetch() has
// returned by the time the image arrives.
QCoro::Task<void> CanvasPanoramaPrefetch::loadSlice(std::weak_ptr<CanvasPanoramaPrefetch> weak,
    PanoramaSliceRequest request, std::weak_ptr<RenderEngineAPI> engine, QUuid artboardID, QString key)
{
    auto load = loadSliceImage(request);
    const std::optional<QImage> image = co_await load;

    const auto self = weak.lock();
    if (!self)
        co_return;
    // A newer request or a clear has taken over.
    if (const auto current = self->m_keys.constFind(artboardID); current == self->m_keys.constEnd() || *current != key)
        co_return;
    // Clearing also removes the key, so a later prefetch of the same slice tries again instead of
    // taking it as on its way.
    if (!image || image->isNull()) {
        self->clearPanoramaOverride(artboardID);
        co_return;
    }
    const auto strongEngine = engine.lock();
    if (!strongEngine) {
        // Nothing to install into; the next prefetch asks again.
        self->m_keys.remove(artboardID);
        co_return;
    }
    if (LiveCompositor *compositor = self->compositorOf(*strongEngine)) {
        // The lock covers just the insertion; its scope ends before the engine is asked to redraw.
        const std::lock_guard guard(compositor->cacheLock());
        compositor->backgroundOverrides().insert(artboardID, *image);
    }
    strongEngine->markDirty(artboardID);
}

// A board without a key has nothing installed or on its way, so it costs no redraw. The key goes
// even when there is no engine, which still stops a running load.
void CanvasPanoramaPrefetch::clearPanoramaOverride(const QUuid &artboardID)
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_keys.remove(artboardID))
        return;
    const auto engine = m_host.engine();
    if (!engine)
        return;
    removeOverride(*engine, artboardID);
    engine->markDirty(artboardID);
}

void CanvasPanoramaPrefetch::dropLeavingBoard(const QUuid &artboardID)
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_keys.contains(artboardID))
        return;
    // Unlike clearPanoramaOverride(), this does not mark the board dirty. Removing the key
    // afterwards makes a load still running for the board discard its image.
    if (const auto engine = m_host.engine())
        removeOverride(*engine, artboardID);
    m_keys.remove(artboardID);
}

LiveCompositor *CanvasPanoramaPrefetch::compositorOf(RenderEngineAPI &engine) const
{
    // The host's function decides alone when set, even if it returns null. Otherwise an engine of
    // another type, or one without a core, gives null, and callers then leave the overrides
    // untouched.
    if (m_host.compositor)
        return m_host.compositor(engine);
    auto *real = dynamic_cast<RenderEngine *>(&engine);
    return real && real->core() ? &real->core()->liveCompositor() : nullptr;
}

void CanvasPanoramaPrefetch::removeOverride(RenderEngineAPI &engine, const QUuid &artboardID) const
{
    if (LiveCompositor *compositor = compositorOf(engine)) {
        const std::lock_guard guard(compositor->cacheLock());
        compositor->backgroundOverrides().remove(artboardID);
    }
}
