#include "render/core/BoardCompositor.h"

#include "platform/MainThread.h"
#include "platform/ThreadHandOff.h"
#include "platform/ThreadPriority.h"
#include "platform/scene3d/Scene3DDrawList.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"
#include "render/LiveCompositorFilters.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/CompositeRequest.h"
#include "render/board/LiveCompositor.h"
#include "render/board/RegisteredBoard.h"
#include "render/board/SpanCompositeLayout.h"
#include "render/core/EngineLifeline.h"
#include "render/core/OffscreenRenderPass.h"
#include "render/overlay/OverlayRenderer.h"

#include <QCoreApplication>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int exportSizeTolerance = 4;

// Seconds until boards that were still moving are looked at again.
constexpr double idleReleaseDelay = 1;

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// What a composite needs of a board, read under the state lock.
struct CompositeInputs {
    std::shared_ptr<RegisteredBoard> board;
    std::shared_ptr<ReadbackTexture> texture;
    std::uint64_t generation = 0;
    QString name;
    VXArtboardBackgroundStyle background;
    std::optional<VXShadowStyle> shadow;
    QSizeF basePixelSize;
};

std::optional<CompositeInputs> compositeInputs(RenderEngineCore &core, const QUuid &artboardID)
{
    return core.withState([&](RenderEngineState &state) -> std::optional<CompositeInputs> {
        const std::shared_ptr<RegisteredBoard> board = state.registered.value(artboardID);
        if (!board)
            return std::nullopt;
        return CompositeInputs { board, board->readbackTexture, board->textureGeneration, board->name,
            board->background, board->shadow, board->basePixelSize };
    });
}

// Whether the board still shows the readback a composite started from.
bool readbackUnchanged(RenderEngineCore &core, const CompositeInputs &inputs)
{
    return core.withState([&](RenderEngineState &) {
        return inputs.board->textureGeneration == inputs.generation && inputs.board->readbackTexture == inputs.texture;
    });
}

// The board's own columns and its neighbours' strips.
void applySpanLayout(RenderEngineCore &core, const RegisteredBoard &board, CompositeRequest &request)
{
    const int width = request.texture.width();
    SpanCompositeLayout layout = core.spanCompositeLayout(board, width, request.texture.height());
    request.centerCrop = layout.compositorCrop(width);
    request.inboundStrips = std::move(layout.inboundStrips);
}

// Pictures of boards no view has shown yet, and the least any picture keeps: the
// document's Quick Look thumbnail draws boards 800 pixels on their longer side.
constexpr int leastPictureSide = 800;

// How wide the store keeps a board's picture: as the canvas shows it, never narrower
// than the least side, never wider than the full picture.
int shownPictureWidth(const ArtboardImageStore &store, const QUuid &artboardID, int fullWidth, int fullHeight)
{
    if (fullWidth <= 0 || fullHeight <= 0)
        return fullWidth;
    const double longer = std::max(fullWidth, fullHeight);
    const int least = int(std::ceil(leastPictureSide * fullWidth / longer));
    return std::clamp(std::max(store.shownWidth(artboardID), least), 1, fullWidth);
}

// The overlay a board's blocks make now; none without blocks.
std::optional<MultiOverlayKey> blocksOverlay(const RegisteredBoard &board)
{
    if (board.textBlocks.empty() && board.imageBlocks.empty())
        return std::nullopt;
    return OverlayRenderer::overlayKey(board);
}

// Whether a panorama slice stands in for the board's background.
bool hasBackgroundOverride(LiveCompositor &compositor, const QUuid &artboardID)
{
    const std::lock_guard guard(compositor.cacheLock());
    return compositor.backgroundOverrides().contains(artboardID);
}

// Whether two frames show the same scene, whatever size each was drawn at.
bool sameScene(const Scene3DDrawList &a, const Scene3DDrawList &b)
{
    return a.viewProjection == b.viewProjection && a.cameraPosition == b.cameraPosition
        && a.cameraForward == b.cameraForward && a.orthographic == b.orthographic && a.items == b.items;
}

// Whether a board that an export holds shows, in the store's picture, what compositing
// its newest frame for the canvas would show: the frame shows the scene the picture was
// made from, nothing else the picture was made of has changed, no composite is on its way
// and the picture is as wide as the store would now keep it.
bool pictureShowsFrame(
    RenderEngineCore &core, LiveCompositor &compositor, const CompositeInputs &inputs, const ArtboardImageStore &store)
{
    const RegisteredBoard &board = *inputs.board;
    const auto &shown = board.shownComposite;
    if (!shown)
        return false;
    const QImage picture = store.image(board.artboardID);
    if (picture.isNull() || picture.cacheKey() != shown->pictureKey)
        return false;
    const bool sameFrame = core.withState([&](RenderEngineState &) {
        const bool alone
            = board.spanLeftPx <= 0 && board.spanRightPx <= 0 && !board.spanLeftSourceID && !board.spanRightSourceID;
        return board.exportHolds > 0 && alone && board.compositeIssueSeq == board.compositeAppliedSeq
            && board.readbackTexture == inputs.texture && inputs.texture->drawList
            && sameScene(*shown->drawList, *inputs.texture->drawList);
    });
    if (!sameFrame || shown->background != inputs.background || shown->shadow != inputs.shadow
        || shown->overlay != blocksOverlay(board))
        return false;
    if (hasBackgroundOverride(compositor, board.artboardID))
        return false;
    const int fullWidth = LiveCompositor::outputWidth(inputs.texture->width, {});
    return picture.width() == shownPictureWidth(store, board.artboardID, fullWidth, inputs.texture->height);
}

} // namespace

BoardCompositor::BoardCompositor(RenderEngineCore &core, EngineLifeline &lifeline, int activeProcessors)
    : m_core(core)
    , m_lifeline(lifeline)
    , m_compositeQueue(std::make_unique<QThreadPool>())
{
    m_compositeQueue->setObjectName(QStringLiteral("com.oriel.Glimmet.VXLiveComposite"));
    m_compositeQueue->setMaxThreadCount(queueWidth(activeProcessors));
}

BoardCompositor::~BoardCompositor() = default;

int BoardCompositor::compositeBacklogLimit() const
{
    return std::max(1, m_compositeQueue->maxThreadCount());
}

int BoardCompositor::queueWidth(int activeProcessors)
{
    return std::min(4, std::max(2, activeProcessors - 2));
}

LiveCompositor &BoardCompositor::liveCompositor()
{
    if (!m_liveCompositor)
        m_liveCompositor = std::make_shared<LiveCompositor>();
    return *m_liveCompositor;
}

void BoardCompositor::runCompositeOffMain(CompositeRequest request, std::function<void(std::optional<QImage>)> resume)
{
    // A result that comes back after the engine went is dropped.
    std::function<void(std::optional<QImage>)> guardedResume = m_lifeline.guarded(std::move(resume));
    if (m_compositeRunner) {
        m_compositeRunner(std::move(request), std::move(guardedResume));
        return;
    }
    (void)liveCompositor();
    std::shared_ptr<LiveCompositor> compositor = m_liveCompositor;
    ++*m_compositesUnfinished;
    m_compositeQueue->start(handedOver(
        [compositor, request = std::move(request), guardedResume, unfinished = m_compositesUnfinished]() mutable {
            lowerCurrentThreadPriority();
            std::optional<QImage> image = compositor->composite(request.texture, request.artboardID,
                request.backgroundStyle, request.shadowStyle, request.overlayImage, request.inboundStrips,
                request.centerCrop, request.applyBackgroundOverride, request.pictureWidth);
            // Reduced here, off the main thread; the full-size picture goes back to the pool.
            if (image && request.pictureWidth > 0 && request.pictureWidth < image->width())
                image = reducedPicture(*image, request.pictureWidth);
            --*unfinished;
            QMetaObject::invokeMethod(QCoreApplication::instance(),
                handedOver([guardedResume, image = std::move(image)]() mutable { guardedResume(std::move(image)); }),
                Qt::QueuedConnection);
        }));
}

void BoardCompositor::refreshComposite(const QUuid &artboardID, const std::shared_ptr<ArtboardImageStore> &store,
    std::function<void()> done, bool interactiveOverlay)
{
    GM_ASSERT_MAIN_THREAD();
    const auto finish = [done = std::move(done)] {
        if (done)
            done();
    };
    const std::optional<CompositeInputs> inputs = compositeInputs(m_core, artboardID);
    if (!inputs || !inputs->texture || !store) {
        finish();
        return;
    }
    // Nobody would see the picture: the composite counts as made without being drawn,
    // and the cores go to the export's own frames.
    const bool unshown = m_core.withState([&](RenderEngineState &) {
        if (!inputs->board->exportOnly)
            return false;
        const std::uint64_t ticket = inputs->board->compositeIssueSeq++;
        inputs->board->compositeAppliedSeq = std::max(inputs->board->compositeAppliedSeq, ticket + 1);
        return true;
    });
    if (unshown) {
        m_core.noteCompositeApplied(artboardID);
        finish();
        return;
    }

    if (redrawsForPixels(artboardID, *inputs->texture)) {
        finish();
        return;
    }
    // Drawn again for an export's sake: the canvas shows this scene already.
    if (!interactiveOverlay && pictureShowsFrame(m_core, liveCompositor(), *inputs, *store)) {
        m_core.withState([&](RenderEngineState &state) {
            const std::uint64_t ticket = inputs->board->compositeIssueSeq++;
            inputs->board->newestCompositeAsk->store(ticket);
            inputs->board->compositeAppliedSeq = ticket + 1;
            inputs->board->readbackComposited = true;
            state.holdingPictures.insert(artboardID);
        });
        m_core.requestWake();
        m_core.noteCompositeApplied(artboardID);
        keepOverlayOf(inputs->board);
        finish();
        return;
    }

    auto request = std::make_shared<CompositeRequest>();
    request->texture = OffscreenRenderPass::readbackImage(*inputs->texture);
    request->artboardID = artboardID;
    request->backgroundStyle = inputs->background;
    request->shadowStyle = inputs->shadow;
    keepOverlayOf(inputs->board);
    std::weak_ptr<ArtboardImageStore> weakStore = store;
    // Numbered as asked, not as its overlay comes: an overlay that waits for its text
    // (the board's blocks as they were) may come after that of a later ask, whose picture
    // must stay shown.
    const std::shared_ptr<RegisteredBoard> asked = inputs->board;
    const std::uint64_t ticket = m_core.withState([&](RenderEngineState &) { return asked->compositeIssueSeq++; });
    asked->newestCompositeAsk->store(ticket);
    auto compose = [this, inputs = *inputs, request, weakStore, finish, ticket](std::optional<OverlayPicture> overlay) {
        // A later ask's picture is shown already, or will be: each edit asks for one, and
        // only the newest is worth making.
        if (m_core.withState([&](RenderEngineState &) {
                return inputs.board->compositeAppliedSeq >= ticket + 1 || inputs.board->compositeIssueSeq > ticket + 1;
            })) {
            finish();
            return;
        }
        if (!readbackUnchanged(m_core, inputs)) {
            // A newer render composites itself; this ask is done with.
            m_core.withState([&](RenderEngineState &) {
                inputs.board->compositeAppliedSeq = std::max(inputs.board->compositeAppliedSeq, ticket + 1);
            });
            finish();
            return;
        }
        request->overlayImage = std::move(overlay);
        applySpanLayout(m_core, *inputs.board, *request);
        request->applyBackgroundOverride = true;
        const int fullWidth = LiveCompositor::outputWidth(request->texture.width(), request->centerCrop);
        if (const auto target = weakStore.lock())
            request->pictureWidth
                = shownPictureWidth(*target, request->artboardID, fullWidth, request->texture.height());

        const std::shared_ptr<RegisteredBoard> board = inputs.board;
        const QUuid artboardID = request->artboardID;
        const int pictureWidth = request->pictureWidth;
        const std::shared_ptr<ReadbackTexture> texture = inputs.texture;
        // What the picture is made of, when that is the board's own frame, background,
        // shadow and blocks: the overlay handed over is the one the board keeps, or none.
        std::optional<RegisteredBoard::ShownComposite> madeOf;
        const auto &kept = board->cachedOverlay;
        const bool overlayKnown = request->overlayImage
            ? kept && kept->second.image.cacheKey() == request->overlayImage->image.cacheKey()
            : !blocksOverlay(*board);
        const bool alone = request->inboundStrips.empty() && request->centerCrop.fullFrame
            && !hasBackgroundOverride(liveCompositor(), artboardID);
        if (overlayKnown && alone)
            if (auto drawList = m_core.withState([&](RenderEngineState &) { return texture->drawList; }))
                madeOf = RegisteredBoard::ShownComposite { std::move(drawList), inputs.background, inputs.shadow,
                    request->overlayImage ? std::optional(kept->first) : std::nullopt, 0 };
        runCompositeOffMain(std::move(*request),
            [this, board, artboardID, ticket, weakStore, finish, fullWidth, pictureWidth, texture,
                madeOf = std::move(madeOf)](std::optional<QImage> image) mutable {
                // A composite that ends after a newer one was published, or for a board that was
                // unregistered meanwhile, is dropped.
                const bool current = image && m_core.withState([&](RenderEngineState &state) {
                    if (state.registered.value(artboardID) != board || board->compositeAppliedSeq >= ticket + 1)
                        return false;
                    board->compositeAppliedSeq = ticket + 1;
                    board->readbackComposited = board->readbackComposited || board->readbackTexture == texture;
                    state.holdingPictures.insert(artboardID);
                    return true;
                });
                // A frame held back while composites waited may go now.
                m_core.requestWake();
                if (current) {
                    m_core.noteCompositeApplied(artboardID);
                    board->shownComposite.reset();
                    if (auto target = weakStore.lock()) {
                        if (pictureWidth > 0 && pictureWidth < image->width())
                            image = reducedPicture(*image, pictureWidth);
                        storePicture(*target, artboardID, std::move(*image), fullWidth);
                        // A slice put in while the composite ran may be in the picture.
                        if (madeOf && !hasBackgroundOverride(liveCompositor(), artboardID)) {
                            madeOf->pictureKey = target->image(artboardID).cacheKey();
                            board->shownComposite = std::move(madeOf);
                        }
                    }
                    keepOverlayOf(board);
                }
                finish();
            });
    };
    m_core.overlayImage(inputs->board, std::move(compose), interactiveOverlay,
        [newest = asked->newestCompositeAsk, ticket] { return newest->load() == ticket; });
}

void BoardCompositor::keepOverlayOf(const std::shared_ptr<RegisteredBoard> &board)
{
    std::erase_if(m_overlayKeepers, [&](const std::weak_ptr<RegisteredBoard> &kept) {
        const auto strong = kept.lock();
        return !strong || strong == board;
    });
    m_overlayKeepers.push_front(board);
    m_core.noteHeldPictures(board->artboardID);
    // Until the document has come to rest once, its boards are being drawn, not edited:
    // keeping their full-size pictures would only add to what the first drawing takes.
    const int keptOverlays = m_restedOnce ? maxKeptOverlays : 1;
    while (int(m_overlayKeepers.size()) > keptOverlays) {
        // A full-size picture per board was a third of a large document's memory; a board
        // shown again draws its overlay again.
        if (const auto oldest = m_overlayKeepers.back().lock())
            letGoOfOverlay(*oldest);
        m_overlayKeepers.pop_back();
    }
    releaseIdleReadbacks();
}

void BoardCompositor::letGoOfOverlay(RegisteredBoard &board)
{
    // Drawn ahead for an export still to compose the board: a window's composites of
    // other boards meanwhile let go of it, and the export waited to draw it again.
    if (!m_core.withState([&](RenderEngineState &) { return board.exportHolds > 0; }))
        board.cachedOverlay.reset();
}

bool BoardCompositor::keepsOverlayOf(const RegisteredBoard &board) const
{
    return std::any_of(m_overlayKeepers.cbegin(), m_overlayKeepers.cend(),
        [&](const std::weak_ptr<RegisteredBoard> &kept) { return kept.lock().get() == &board; });
}

void BoardCompositor::releaseIdleReadbacks()
{
    GM_ASSERT_MAIN_THREAD();
    const double now = m_core.mediaTime();
    const auto isStill = [&](const RegisteredBoard &board) {
        return now >= board.animatingUntil && !board.isPresetAnimating && !board.renderPassInFlight
            && board.framesInFlight == 0 && board.compositeIssueSeq == board.compositeAppliedSeq;
    };
    // A composited board lets go while its frames are still with the renderer and while it
    // draws on only because it is new: either brings a readback of its own, and a document
    // being opened has every board new, so waiting for them held each board drawn
    // meanwhile in full size.
    const auto letsGo = [&](const RegisteredBoard &board) {
        return (now >= board.animatingUntil || board.animatingUntil <= board.newUntil) && !board.isPresetAnimating
            && !board.renderPassInFlight && board.compositeIssueSeq == board.compositeAppliedSeq;
    };
    // The boards that hold a picture; those found holding none leave the set.
    const auto holdingPictures = [&] {
        return m_core.withState([&](RenderEngineState &state) {
            std::vector<std::shared_ptr<RegisteredBoard>> holding;
            for (auto it = state.holdingPictures.begin(); it != state.holdingPictures.end();) {
                const std::shared_ptr<RegisteredBoard> board = state.registered.value(*it);
                if (!board
                    || (!board->cachedOverlay
                        && (!board->readbackTexture || !OffscreenRenderPass::holdsPixels(*board->readbackTexture)))) {
                    it = state.holdingPictures.erase(it);
                    continue;
                }
                holding.push_back(board);
                ++it;
            }
            return holding;
        });
    };
    // Nothing left to draw or composite: only the board shown last, the one being edited,
    // keeps its full-size pictures; the others were kept for edits that have ended.
    const auto documentSettled = [&] {
        return m_core.withState([&](RenderEngineState &state) {
            return state.dirtyQueue.isEmpty()
                && std::all_of(state.registered.cbegin(), state.registered.cend(),
                    [&](const std::shared_ptr<RegisteredBoard> &board) { return isStill(*board); });
        });
    };
    std::vector<std::shared_ptr<RegisteredBoard>> holding = holdingPictures();
    // Whether the document is settled is asked only when the answer changes what is kept:
    // every board is looked at for it.
    const auto keptAlone = m_overlayKeepers.size() == 1 ? m_overlayKeepers.front().lock() : nullptr;
    const bool keepersAsIfSettled = m_overlayKeepers.empty() || keptAlone;
    const bool overlaysAsIfSettled = std::none_of(holding.cbegin(), holding.cend(),
        [&](const std::shared_ptr<RegisteredBoard> &board) { return board->cachedOverlay && board != keptAlone; });
    std::optional<bool> settled;
    if (!m_restedOnce || !keepersAsIfSettled || !overlaysAsIfSettled)
        settled = documentSettled();
    if (settled.value_or(false)) {
        m_restedOnce = true;
        std::erase_if(m_overlayKeepers, [](const std::weak_ptr<RegisteredBoard> &kept) { return kept.expired(); });
        while (m_overlayKeepers.size() > 1) {
            if (const auto older = m_overlayKeepers.back().lock())
                letGoOfOverlay(*older);
            m_overlayKeepers.pop_back();
        }
        // Overlays drawn for boards no longer kept (an export's, or one that ended after
        // its board was let go) go too, but for those an export is still to compose.
        const auto shownLast = m_overlayKeepers.empty() ? nullptr : m_overlayKeepers.front().lock();
        for (const auto &board : holding)
            if (board->cachedOverlay && board != shownLast)
                letGoOfOverlay(*board);
    }
    QSet<const RegisteredBoard *> kept;
    for (const auto &keeper : m_overlayKeepers)
        if (const auto strong = keeper.lock())
            kept.insert(strong.get());
    // Boards that would let go once they are still.
    bool moving = false;
    std::vector<QImage> released = m_core.withState([&](RenderEngineState &state) {
        std::vector<QImage> pixels;
        for (const auto &board : holding) {
            // Unregistered since they were gathered.
            if (state.registered.value(board->artboardID) != board)
                continue;
            // Spanning boards keep their pixels: a source lends its edges to its
            // neighbours' composites, and a neighbour is composited again whenever its
            // source is drawn. A board that only owes settle passes lets go: a pass that
            // draws the list it showed owes no new picture.
            if (!board->readbackComposited || board->exportHolds > 0 || !board->readbackTexture
                || !OffscreenRenderPass::holdsPixels(*board->readbackTexture))
                continue;
            const bool spans = board->spanLeftPx > 0 || board->spanRightPx > 0 || board->spanLeftSourceID
                || board->spanRightSourceID;
            if (spans || kept.contains(board.get()))
                continue;
            if (!letsGo(*board)) {
                moving = true;
                continue;
            }
            pixels.push_back(OffscreenRenderPass::takeShownPixels(*board));
        }
        return pixels;
    });
    if (!released.empty() && !settled)
        settled = documentSettled();
    // The last composites of a document coming to rest may end before its boards do, and
    // before the rest of its boards are drawn.
    if ((moving || (!settled.value_or(true) && m_overlayKeepers.size() > 1)) && !m_idleReleaseScheduled) {
        m_idleReleaseScheduled = true;
        m_lifeline.scheduleOnMain(idleReleaseDelay, [this] {
            m_idleReleaseScheduled = false;
            releaseIdleReadbacks();
        });
    }
    if (released.empty())
        return;
    // Let go off the main thread, where the pool also frees what it will not keep: no
    // picture may be taken for a long while after a document came to rest, so a settled
    // one keeps none. Unless an export still holds boards: it composes them next, and
    // the pictures of each group it lets go were faulted in afresh for the next.
    const bool restful = *settled && m_core.withState([](RenderEngineState &state) {
        return std::none_of(state.registered.cbegin(), state.registered.cend(),
            [](const std::shared_ptr<RegisteredBoard> &board) { return board->exportHolds > 0; });
    });
    m_compositeQueue->start(handedOver([released = std::move(released), settled = restful]() mutable {
        released.clear();
        if (settled)
            Scene3DPictureBuffers::shared().clear();
        else
            Scene3DPictureBuffers::shared().trim();
    }));
}

void BoardCompositor::storePicture(ArtboardImageStore &store, const QUuid &artboardID, QImage image, int fullWidth)
{
    QImage replaced = store.image(artboardID);
    store.setImage(artboardID, std::move(image), fullWidth);
    // Unless the canvas still holds it, the picture replaced is freed here, off the main
    // thread: giving a picture's memory back to the system took longer than the rest of
    // storing it.
    if (replaced.isNull() || !replaced.isDetached())
        return;
    m_compositeQueue->start(handedOver([replaced = std::move(replaced)]() mutable { replaced = QImage(); }));
}

bool BoardCompositor::redrawsForPixels(const QUuid &artboardID, ReadbackTexture &texture)
{
    if (OffscreenRenderPass::holdsPixels(texture))
        return false;
    m_core.withState([&](RenderEngineState &state) {
        // Drawn for real, not shown again from pixels that are gone, and ahead of the boards
        // that only settle: the edit waiting for this pass is shown with it.
        texture.drawList.reset();
        state.dirtyQueue.removeAll(artboardID);
        state.dirtyQueue.prepend(artboardID);
    });
    m_core.markDirty(artboardID);
    return true;
}

void BoardCompositor::recompositeNow(const QUuid &artboardID)
{
    GM_ASSERT_MAIN_THREAD();
    const std::shared_ptr<ArtboardImageStore> store = m_core.artboardImageStore();
    if (!store)
        return;
    const std::optional<CompositeInputs> inputs = compositeInputs(m_core, artboardID);
    if (!inputs || !inputs->texture || redrawsForPixels(artboardID, *inputs->texture))
        return;
    CompositeRequest request;
    request.texture = OffscreenRenderPass::readbackImage(*inputs->texture);
    applySpanLayout(m_core, *inputs->board, request);
    // The composite sequence is left alone: a refresh still running replaces this image.
    std::optional<QImage> image = liveCompositor().composite(request.texture, artboardID, inputs->background,
        std::nullopt, m_core.makeOverlayImage(*inputs->board), request.inboundStrips, request.centerCrop, true);
    if (!image)
        return;
    const int fullWidth = image->width();
    const int width = shownPictureWidth(*store, artboardID, fullWidth, image->height());
    if (width < fullWidth)
        image = reducedPicture(*image, width);
    storePicture(*store, artboardID, std::move(*image), fullWidth);
    m_core.withState([&](RenderEngineState &state) {
        if (inputs->board->readbackTexture == inputs->texture)
            inputs->board->readbackComposited = true;
        state.holdingPictures.insert(artboardID);
    });
}

void BoardCompositor::composeExportImage(const QUuid &artboardID, bool includeBackground, bool includeTextAndImages,
    double scale, std::function<void(std::variant<QImage, LiveExportError>)> completion)
{
    GM_ASSERT_MAIN_THREAD();
    const std::optional<CompositeInputs> inputs = compositeInputs(m_core, artboardID);
    if (!inputs) {
        completion(LiveExportError::boardNotRegistered(uuidText(artboardID)));
        return;
    }
    // A readback without its pixels is as stale as none: the export settles the board again.
    if (!inputs->texture || !OffscreenRenderPass::holdsPixels(*inputs->texture)) {
        completion(LiveExportError::staleFrame(inputs->name));
        return;
    }
    auto request = std::make_shared<CompositeRequest>();
    request->texture = OffscreenRenderPass::readbackImage(*inputs->texture);
    request->artboardID = artboardID;
    if (includeBackground)
        request->backgroundStyle = inputs->background;
    request->applyBackgroundOverride = includeBackground;
    request->shadowStyle = inputs->shadow;

    auto compose = [this, inputs = *inputs, request, scale, completion = std::move(completion)](
                       std::optional<OverlayPicture> overlay) mutable {
        if (!readbackUnchanged(m_core, inputs)) {
            completion(LiveExportError::staleFrame(inputs.name));
            return;
        }
        request->overlayImage = std::move(overlay);
        applySpanLayout(m_core, *inputs.board, *request);
        runCompositeOffMain(std::move(*request),
            [this, inputs, scale, completion = std::move(completion)](std::optional<QImage> image) {
                // A board no window shows needs its overlay again only for another export,
                // and one a window shows keeps its own only while it is one of the few
                // being edited: it is drawn again when needed rather than kept in full size
                // for every board an export went through.
                if (m_core.withState([&](RenderEngineState &) { return inputs.board->exportOnly; })
                    || !keepsOverlayOf(*inputs.board))
                    inputs.board->cachedOverlay.reset();
                if (!image) {
                    completion(LiveExportError::compositeFailed(inputs.name));
                    return;
                }
                if (!readbackUnchanged(m_core, inputs)) {
                    completion(LiveExportError::staleFrame(inputs.name));
                    return;
                }
                completion(fitExportImage(
                    *image, inputs.name, inputs.basePixelSize.width() * scale, inputs.basePixelSize.height() * scale));
            });
    };
    if (includeTextAndImages)
        m_core.overlayImage(inputs->board, std::move(compose));
    else
        compose(std::nullopt);
}

std::variant<QImage, LiveExportError> BoardCompositor::fitExportImage(
    const QImage &image, const QString &boardName, double width, double height)
{
    const int w = std::max(1, int(std::round(width)));
    const int h = std::max(1, int(std::round(height)));
    if (image.width() == w && image.height() == h)
        return image;
    if (image.isNull() || std::abs(image.width() - w) > exportSizeTolerance
        || std::abs(image.height() - h) > exportSizeTolerance)
        return LiveExportError::compositeFailed(boardName);
    QImage fitted = redrawnAtSize(image, QSize(w, h), QImage::Format_RGBA8888_Premultiplied);
    if (fitted.isNull())
        return LiveExportError::compositeFailed(boardName);
    return fitted;
}
