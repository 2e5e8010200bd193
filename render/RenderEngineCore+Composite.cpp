/*
 * Turns a board's read-back texture into a finished image, either for the image store or for an
 * export, and tells an export when its boards show current frames. Board data is copied under the
 * state lock and the work goes on without it, so later callbacks compare the texture generation
 * again before they use the copy. A refresh publishes its image and raises the applied sequence,
 * and the settle wait watches that sequence together with the encode and publish counters that it
 * reads under the same lock. Entry points that assert the main thread must be called there, while
 * the compositing itself runs on a worker queue.
 */
#include "render/RenderEngineCore.h"

#include "platform/Cancellable.h"
#include "platform/MainThread.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/ArtboardImageStore.h"
#include "render/CompositeRequest.h"
#include "render/LiveCompositorFilters.h"
#include "render/LiveCompositor.h"
#include "render/LiveExportBaseline.h"
#include "render/LiveExportFrameCheck.h"
#include "render/OffscreenRenderPass.h"
#include "render/RegisteredBoard.h"
#include "render/SpanCompositeLayout.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace {

constexpr double settlePollInterval = 0.05;
// Counted per board: four rebuilds restart the wait and the fifth ends it with an error.
constexpr int settleRestartLimit = 5;
constexpr double drainLimit = 2;
constexpr double drainPollInterval = 0.016;
// Pixels allowed per side: for a target of 1000, images from 996 to 1004 wide are redrawn and 1005
// is refused.
constexpr int exportSizeTolerance = 4;

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// What a composite needs of a board, read under the state lock.
struct CompositeInputs {
    // Shared ownership keeps the board and texture alive once the lock is released, even if the
    // board is unregistered meanwhile.
    std::shared_ptr<RegisteredBoard> board;
    std::shared_ptr<ReadbackTexture> texture;
    std::uint64_t generation = 0;
    QString name;
    VXArtboardBackgroundStyle background;
    std::optional<VXShadowStyle> shadow;
    QSizeF basePixelSize;
};

// Gives nullopt only for an unregistered board. A registered board that has no readback yet still
// gives inputs, with a null texture, so callers test for both.
std::optional<CompositeInputs> compositeInputs(RenderEngineCore &core, const QUuid &artboardID)
{
    return core.withState([&](RenderEngineState &state) -> std::optional<CompositeInputs> {
        const std::shared_ptr<RegisteredBoard> board = state.registered.value(artboardID);
        if (!board)
            return std::nullopt;
        return CompositeInputs{board,          board->readbackTexture, board->textureGeneration, board->name,
                               board->background, board->shadow,          board->basePixelSize};
    });
}

// Whether the board still shows the readback a composite started from.
bool readbackUnchanged(RenderEngineCore &core, const CompositeInputs &inputs)
{
    // Looks at the board held in the inputs, not at the registry, so this alone does not notice
    // that the board was unregistered.
    return core.withState([&](RenderEngineState &) {
        return inputs.board->textureGeneration == inputs.generation && inputs.board->readbackTexture == inputs.texture;
    });
}

// The board's own columns and its neighbours' strips.
void applySpanLayout(RenderEngineCore &core, const RegisteredBoard &board, CompositeRequest &request)
{
    // The layout is worked out from the texture's size, so request.texture must be set before this
    // is called.
    const int width = request.texture.width();
    SpanCompositeLayout layout = core.spanCompositeLayout(board, width, request.texture.height());
    // The crop is taken before the strips are moved out, while the layout is still whole.
    request.centerCrop = layout.compositorCrop(width);
    request.inboundStrips = std::move(layout.inboundStrips);
}

} // namespace

LiveCompositor &RenderEngineCore::liveCompositor()
{
    if (!m_liveCompositor)
        m_liveCompositor = std::make_shared<LiveCompositor>();
    return *m_liveCompositor;
}

// Runs one request on the composite queue and hands the result to resume through the event loop.
// If m_compositeRunner is set, it gets the request instead and decides when resume runs.
void RenderEngineCore::runCompositeOffMain(CompositeRequest request,
                                           std::function<void(std::optional<QImage>)> resume)
{
    // The resume callbacks passed in here use the engine through a raw pointer, so they may run
    // only while m_lifeline exists. Once it has gone, resume is not called at all, and neither is
    // any done or completion inside it.
    std::weak_ptr<int> alive = m_lifeline;
    auto guardedResume = [alive, resume = std::move(resume)](std::optional<QImage> image) {
        // A result that comes back after the engine went is dropped.
        if (alive.lock())
            resume(std::move(image));
    };
    if (m_compositeRunner) {
        m_compositeRunner(std::move(request), std::move(guardedResume));
        return;
    }
    (void)liveCompositor();
    // The worker holds its own reference, so the compositor outlives the engine if a composite is
    // still running, and the worker touches no engine member.
    std::shared_ptr<LiveCompositor> compositor = m_liveCompositor;
    m_compositeQueue->start([compositor, request = std::move(request), guardedResume]() mutable {
        std::optional<QImage> image =
            compositor->composite(request.texture, request.artboardID, request.backgroundStyle, request.shadowStyle,
                                  request.overlayImage, request.inboundStrips, request.centerCrop,
                                  request.applyBackgroundOverride);
        // The application object lives on the main thread, so the queued call moves the result
        // there from the worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guardedResume, image = std::move(image)]() mutable { guardedResume(std::move(image)); },
            Qt::QueuedConnection);
    });
}

void RenderEngineCore::refreshComposite(const QUuid &artboardID, std::function<void()> done)
{
    refreshComposite(artboardID, m_artboardImageStore, std::move(done));
}

// Takes a snapshot, fetches the overlay, composites off the main thread and publishes if the
// result is still current. While the engine lives, done runs on each way out, so it marks the end
// of the attempt and not a new image.
void RenderEngineCore::refreshComposite(const QUuid &artboardID, const std::shared_ptr<ArtboardImageStore> &store,
                                        std::function<void()> done)
{
    GM_ASSERT_MAIN_THREAD();
    const auto finish = [done = std::move(done)] {
        if (done)
            done();
    };
    const std::optional<CompositeInputs> inputs = compositeInputs(*this, artboardID);
    if (!inputs || !inputs->texture || !store) {
        finish();
        return;
    }

    // Shared because the overlay callback fills in the rest after this function may have returned.
    auto request = std::make_shared<CompositeRequest>();
    request->texture = OffscreenRenderPass::readbackImage(*inputs->texture);
    request->artboardID = artboardID;
    request->backgroundStyle = inputs->background;
    request->shadowStyle = inputs->shadow;
    // Held weakly so that a running composite does not keep the store alive; if it has gone, the
    // image is discarded.
    std::weak_ptr<ArtboardImageStore> weakStore = store;
    overlayImage(inputs->board, [this, inputs = *inputs, request, weakStore, finish](std::optional<QImage> overlay) {
        // The board may have received a new readback while the overlay was made, and pairing that
        // overlay with the old texture would publish an outdated picture.
        if (!readbackUnchanged(*this, inputs)) {
            finish();
            return;
        }
        request->overlayImage = std::move(overlay);
        applySpanLayout(*this, *inputs.board, *request);
        request->applyBackgroundOverride = true;

        const std::shared_ptr<RegisteredBoard> board = inputs.board;
        // Tickets number the composites of a board in the order they are issued. With tickets 3
        // and 4 running, if 4 ends first the applied sequence becomes 5, and 3 is then dropped
        // because 5 is at least 3 + 1.
        const std::uint64_t ticket = withState([&](RenderEngineState &) { return board->compositeIssueSeq++; });
        // Copied now because the request is moved away in the next statement.
        const QUuid artboardID = request->artboardID;
        runCompositeOffMain(std::move(*request), [this, board, artboardID, ticket, weakStore,
                                                  finish](std::optional<QImage> image) {
            // A composite that ends after a newer one was published, or for a board that was
            // unregistered meanwhile, is dropped.
            const bool current = image && withState([&](RenderEngineState &state) {
                                     // Comparing the pointer, not just the id, also rejects a
                                     // board that was registered anew under the same id. The test
                                     // and the update share one lock section, so two results
                                     // cannot both pass on the same old value.
                                     if (state.registered.value(artboardID) != board
                                         || board->compositeAppliedSeq >= ticket + 1)
                                         return false;
                                     board->compositeAppliedSeq = ticket + 1;
                                     return true;
                                 });
            if (current) {
                if (auto target = weakStore.lock())
                    target->setImage(artboardID, std::move(*image));
            }
            finish();
        });
    });
}

// Composites on the calling thread, so the store has the image on return if compositing succeeded.
// It passes no shadow, and since no sequence is raised, a settle wait does not count this image.
void RenderEngineCore::recompositeNow(const QUuid &artboardID)
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_artboardImageStore)
        return;
    const std::optional<CompositeInputs> inputs = compositeInputs(*this, artboardID);
    if (!inputs || !inputs->texture)
        return;
    CompositeRequest request;
    request.texture = OffscreenRenderPass::readbackImage(*inputs->texture);
    applySpanLayout(*this, *inputs->board, request);
    // The composite sequence is left alone: a refresh still running replaces this image.
    std::optional<QImage> image =
        liveCompositor().composite(request.texture, artboardID, inputs->background, std::nullopt,
                                   makeOverlayImage(*inputs->board), request.inboundStrips, request.centerCrop, true);
    if (image)
        m_artboardImageStore->setImage(artboardID, std::move(*image));
}

namespace {

// One settle wait of an export, stepped every 50 ms on the main thread.
struct SettleWait {
    QList<QUuid> artboardIDs;
    // Counters as they stood when the wait began, or when the board was last restarted.
    QHash<QUuid, LiveExportBaseline> baselines;
    // Looks that found the board's texture rebuilt; an id not seen before starts at zero.
    QHash<QUuid, int> attempts;
    double deadline = 0;
    bool ended = false;
    std::function<void(std::optional<LiveExportError>)> completion;
    std::function<void()> step;

    // Only the first call has an effect, so completion runs at most once. Clearing step destroys
    // the closure that may be calling this, so step returns right after end and uses none of its
    // captures again.
    void end(std::optional<LiveExportError> error)
    {
        if (ended)
            return;
        ended = true;
        // Moved to a local first, because running it releases the reference that keeps this wait
        // alive.
        auto done = std::move(completion);
        step = nullptr;
        if (done)
            done(std::move(error));
    }
};

} // namespace

// Completes with nullopt once the boards have rendered, read back and composited a frame newer
// than this call, otherwise with an error for a missing board, repeated rebuilds or a timeout.
// Completion can run before this returns, as it does for an empty list.
Cancellable RenderEngineCore::waitForSettledFrames(const QList<QUuid> &artboardIDs, double timeout,
                                                   std::function<void(std::optional<LiveExportError>)> completion)
{
    GM_ASSERT_MAIN_THREAD();
    if (artboardIDs.isEmpty()) {
        completion(std::nullopt);
        return {};
    }
    // All ids are checked before anything is marked dirty, so a refused call leaves the boards as
    // they were.
    const std::optional<QUuid> unregistered = withState([&](RenderEngineState &state) -> std::optional<QUuid> {
        for (const QUuid &id : artboardIDs)
            if (!state.registered.contains(id))
                return id;
        return std::nullopt;
    });
    if (unregistered) {
        completion(LiveExportError::boardNotRegistered(uuidText(*unregistered)));
        return {};
    }

    auto wait = std::make_shared<SettleWait>();
    wait->artboardIDs = artboardIDs;
    wait->completion = std::move(completion);
    // Baselines must be read before markDirty. A frame drawn between the two would otherwise be
    // part of the baseline, and the wait would look for yet another one.
    wait->baselines = withState([&](RenderEngineState &state) { return liveExportBaselines(state, artboardIDs); });
    for (const QUuid &id : artboardIDs)
        markDirty(id);
    // Timeout is in seconds on the mediaTime clock, and restarts do not extend the deadline.
    wait->deadline = mediaTime() + timeout;

    // The wait owns step, so step refers back weakly; a strong capture would leave a ring that the
    // reset of keepAlive does not break.
    std::weak_ptr<SettleWait> weakWait = wait;
    wait->step = [this, weakWait] {
        const auto wait = weakWait.lock();
        if (!wait || wait->ended)
            return;
        // The export renders even for a window that is not the active one.
        if (!isWindowActive())
            setWindowActive(true);
        const LiveExportFrameCheck check =
            withState([&](RenderEngineState &state) { return liveExportFrameCheck(state, wait->artboardIDs, wait->baselines); });
        if (std::holds_alternative<LiveExportFrameCheck::Ready>(check.value)) {
            wait->end(std::nullopt);
            return;
        }
        if (const auto *missing = std::get_if<LiveExportFrameCheck::Missing>(&check.value)) {
            wait->end(LiveExportError::boardNotRegistered(missing->artboardID));
            return;
        }
        if (const auto *stale = std::get_if<LiveExportFrameCheck::Stale>(&check.value)) {
            for (const QUuid &id : stale->artboardIDs) {
                if (++wait->attempts[id] >= settleRestartLimit) {
                    const QString name = withState([&](RenderEngineState &state) {
                        const auto board = state.registered.value(id);
                        return board ? board->name : QStringLiteral("unknown");
                    });
                    // A board whose texture keeps being rebuilt never shows a current frame.
                    wait->end(LiveExportError::staleFrame(name));
                    return;
                }
            }
            // Only the rebuilt boards start over; the others keep their baselines and the progress
            // made against them.
            withState([&](RenderEngineState &state) { rebaseline(state, stale->artboardIDs, wait->baselines); });
            for (const QUuid &id : stale->artboardIDs)
                markDirty(id);
        } else if (mediaTime() >= wait->deadline) {
            // Reached only when no board is ready, missing or stale, so the check holds Waiting
            // and std::get cannot throw. A look that restarts stale boards skips the deadline and
            // polls once more.
            wait->end(LiveExportError::settleTimeout(std::get<LiveExportFrameCheck::Waiting>(check.value).boardName));
            return;
        }
        // Captures the wait weakly, so a tick left over after the end or a cancel does nothing.
        scheduleOnMain(settlePollInterval, [weakWait] {
            if (const auto wait = weakWait.lock(); wait && wait->step)
                wait->step();
        });
    };
    // The wait keeps itself alive until it ends or is cancelled.
    auto keepAlive = std::make_shared<std::shared_ptr<SettleWait>>(wait);
    // The wait owns completion, completion owns keepAlive, and keepAlive owns the wait. This ring
    // holds the wait between ticks, and the reset breaks it.
    wait->completion = [keepAlive, completion = std::move(wait->completion)](std::optional<LiveExportError> error) {
        keepAlive->reset();
        if (completion)
            completion(std::move(error));
    };
    // The first look comes after completion is wrapped, since a wait that ends right here must
    // release keepAlive too.
    wait->step();
    // Cancelling drops completion without calling it, and has no effect on a wait that has already
    // ended.
    return Cancellable([keepAlive, weakWait] {
        if (const auto wait = weakWait.lock()) {
            wait->ended = true;
            wait->step = nullptr;
            wait->completion = nullptr;
        }
        keepAlive->reset();
    });
}

// Composites for an export without touching the image store or the composite sequences. The
// readback is compared after the overlay and again after the composite, so a frame replaced in
// between gives staleFrame instead of an old image.
void RenderEngineCore::composeExportImage(const QUuid &artboardID, bool includeBackground,
                                          bool includeTextAndImages, double scale,
                                          std::function<void(std::variant<QImage, LiveExportError>)> completion)
{
    GM_ASSERT_MAIN_THREAD();
    const std::optional<CompositeInputs> inputs = compositeInputs(*this, artboardID);
    if (!inputs) {
        completion(LiveExportError::boardNotRegistered(uuidText(artboardID)));
        return;
    }
    if (!inputs->texture) {
        completion(LiveExportError::staleFrame(inputs->name));
        return;
    }
    auto request = std::make_shared<CompositeRequest>();
    request->texture = OffscreenRenderPass::readbackImage(*inputs->texture);
    request->artboardID = artboardID;
    // Without a background the style keeps its default value and the override flag stays false.
    if (includeBackground)
        request->backgroundStyle = inputs->background;
    request->applyBackgroundOverride = includeBackground;
    request->shadowStyle = inputs->shadow;

    // Mutable because completion is moved on into the composite callback, so this can run only
    // once.
    auto compose = [this, inputs = *inputs, request, scale,
                    completion = std::move(completion)](std::optional<QImage> overlay) mutable {
        if (!readbackUnchanged(*this, inputs)) {
            completion(LiveExportError::staleFrame(inputs.name));
            return;
        }
        request->overlayImage = std::move(overlay);
        applySpanLayout(*this, *inputs.board, *request);
        runCompositeOffMain(std::move(*request), [this, inputs, scale,
                                                  completion = std::move(completion)](std::optional<QImage> image) {
            if (!image) {
                completion(LiveExportError::compositeFailed(inputs.name));
                return;
            }
            if (!readbackUnchanged(*this, inputs)) {
                completion(LiveExportError::staleFrame(inputs.name));
                return;
            }
            completion(fitExportImage(*image, inputs.name, inputs.basePixelSize.width() * scale,
                                      inputs.basePixelSize.height() * scale));
        });
    };
    // Without text and images there is no overlay to wait for, and compose starts at once.
    if (includeTextAndImages)
        overlayImage(inputs->board, std::move(compose));
    else
        compose(std::nullopt);
}

// Accepts an image that is within the tolerance on both sides. For a base width of 1290 at scale
// 0.5 the target is 645, so 643 is redrawn to 645, while 640 is 5 off and fails.
std::variant<QImage, LiveExportError> RenderEngineCore::fitExportImage(const QImage &image, const QString &boardName,
                                                                       double width, double height)
{
    // Rounds to whole pixels and never below 1, so 0.3 becomes 1.
    const int w = std::max(1, int(std::round(width)));
    const int h = std::max(1, int(std::round(height)));
    // An exact match keeps its own pixel format; only a redrawn image is sure to be premultiplied
    // RGBA8888.
    if (image.width() == w && image.height() == h)
        return image;
    // The null test is needed for tiny targets: a null image measures 0 by 0, which is within
    // tolerance of 3 by 3.
    if (image.isNull() || std::abs(image.width() - w) > exportSizeTolerance
        || std::abs(image.height() - h) > exportSizeTolerance)
        return LiveExportError::compositeFailed(boardName);
    QImage fitted = redrawnAtSize(image, QSize(w, h), QImage::Format_RGBA8888_Premultiplied);
    if (fitted.isNull())
        return LiveExportError::compositeFailed(boardName);
    return fitted;
}

QHash<QUuid, LiveExportBaseline> RenderEngineCore::liveExportBaselines(const RenderEngineState &state,
                                                                      const QList<QUuid> &artboardIDs)
{
    QHash<QUuid, LiveExportBaseline> baselines;
    rebaseline(state, artboardIDs, baselines);
    return baselines;
}

// Overwrites the entries of registered boards and leaves the entry of an unregistered id as it
// was. The three values are given by position and are read back as seq, gen and enc.
void RenderEngineCore::rebaseline(const RenderEngineState &state, const QList<QUuid> &artboardIDs,
                                  QHash<QUuid, LiveExportBaseline> &baselines)
{
    for (const QUuid &id : artboardIDs) {
        if (const auto board = state.registered.value(id))
            baselines.insert(id, {board->compositeAppliedSeq, board->textureGeneration, board->readbackEncodeSeq});
    }
}

// A missing board outranks stale ones, stale outranks waiting, and Ready is returned only if none
// of these was found. The caller holds the state lock, so the counters belong to one moment.
LiveExportFrameCheck RenderEngineCore::liveExportFrameCheck(const RenderEngineState &state,
                                                            const QList<QUuid> &artboardIDs,
                                                            const QHash<QUuid, LiveExportBaseline> &baselines)
{
    QList<QUuid> stale;
    std::optional<QString> waiting;
    for (const QUuid &id : artboardIDs) {
        const auto board = state.registered.value(id);
        if (!board)
            return {LiveExportFrameCheck::Missing{uuidText(id)}};
        const auto baseline = baselines.constFind(id);
        // A board without a baseline is passed over and does not hold back Ready.
        if (baseline == baselines.cend())
            continue;
        // A rebuilt texture makes the old baseline useless, so the caller has to take a new one.
        if (board->textureGeneration != baseline->gen) {
            stale.append(id);
            continue;
        }
        // With a baseline enc of 7, an encode sequence of 8 is new but counts only once the
        // publish sequence has reached 8 as well. A newer composite must also be applied, and no
        // further pass may be queued, running or owed, or the picture could still change.
        const bool ready = board->readbackTexture && baseline->enc < board->readbackEncodeSeq
            && board->readbackEncodeSeq <= board->readbackPublishSeq && baseline->seq < board->compositeAppliedSeq
            && board->settlePassesRemaining == 0 && !state.dirtyQueue.contains(id) && !board->renderPassInFlight
            && !board->lastRenderEncodeFailed;
        if (!ready && !waiting)
            waiting = board->name;
    }
    // Returns all stale boards together so that one look restarts them all.
    if (!stale.isEmpty())
        return {LiveExportFrameCheck::Stale{stale}};
    if (waiting)
        return {LiveExportFrameCheck::Waiting{*waiting}};
    return {LiveExportFrameCheck::Ready{}};
}

// Calls done when no command buffer is pending or when drainLimit seconds have passed, without
// telling which. If none is pending now, done runs before this returns.
void RenderEngineCore::drainPendingCommandBuffers(std::function<void()> done)
{
    GM_ASSERT_MAIN_THREAD();
    const double start = mediaTime();
    // The closure refers to itself weakly, since a strong reference would keep it alive for good.
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, start, done = std::move(done), weakStep = std::weak_ptr<std::function<void()>>(step)] {
        const bool empty = withState([](RenderEngineState &state) { return state.pendingCommandBuffers.empty(); });
        if (empty || mediaTime() - start >= drainLimit) {
            if (done)
                done();
            return;
        }
        scheduleOnMain(drainPollInterval, [strong = weakStep.lock()] {
            if (strong && *strong)
                (*strong)();
        });
    };
    // Each scheduled look holds the step; the first look runs now.
    const auto first = step;
    (*first)();
}
