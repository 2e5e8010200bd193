#include "render/core/OffscreenRenderPass.h"

#include "platform/MainThread.h"
#include "platform/ThreadHandOff.h"
#include "platform/scene3d/Scene3DDrawList.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/RenderLogging.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/ArtboardDidRender.h"
#include "render/core/RenderEngineCore.h"
#include "render/core/RenderingUnavailable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

constexpr int pollIntervalMs = 2;
// With the real renderer a finished frame is announced; the timer only backs that up,
// so the main thread is not woken hundreds of times a second during a render.
constexpr int announcedPollIntervalMs = 16;
constexpr auto hopCheckInterval = std::chrono::milliseconds(5);

std::shared_ptr<ReadbackTexture> makeReadback(int width, int height, int pixelFormat)
{
    auto texture = std::make_shared<ReadbackTexture>();
    texture->width = width;
    texture->height = height;
    texture->pixelFormat = pixelFormat;
    texture->handle = std::make_shared<QImage>();
    return texture;
}

} // namespace

// One hop of the loop thread onto the main thread; shared, so the main thread can finish
// it after the loop thread gave up waiting.
struct OffscreenRenderPass::Hop {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    Rendered result;

    [[nodiscard]] bool isAbandoned()
    {
        const std::lock_guard guard(lock);
        return abandoned;
    }
    // False when the loop gave up first: nobody will take the result.
    bool finish(Rendered rendered = {})
    {
        {
            const std::lock_guard guard(lock);
            if (abandoned)
                return false;
            result = rendered;
            done = true;
        }
        finished.notify_all();
        return true;
    }
};

OffscreenRenderPass::OffscreenRenderPass(RenderEngineCore &core)
    : m_core(core)
{
}

OffscreenRenderPass::~OffscreenRenderPass()
{
    // Frames still in flight are dropped with the renderer.
    if (m_renderer) {
        for (const Frame &frame : m_frames)
            if (frame.ticket)
                m_renderer->release(*frame.ticket);
    }
}

std::shared_ptr<OffscreenRenderPass> OffscreenRenderPass::install(RenderEngineCore &core)
{
    GM_ASSERT_MAIN_THREAD();
    auto pass = std::make_shared<OffscreenRenderPass>(core);
    RenderEngineCore *engine = &core;
    pass->setPopulator([engine](const std::shared_ptr<RegisteredBoard> &board, std::function<void()> done) {
        engine->populateBoardScene(board, std::move(done));
    });
    core.setBoardRenderPass(
        [pass](const std::shared_ptr<RegisteredBoard> &board, QSize size) { return pass->run(board, size); });
    core.setRendererMemoryRelease([weakPass = std::weak_ptr(pass)] {
        if (const auto pass = weakPass.lock(); pass && pass->m_renderer)
            pass->m_renderer->releaseSpareMemory();
    });
    return pass;
}

OffscreenRenderPass::Gpu &OffscreenRenderPass::gpu()
{
    if (!m_gpu.submit) {
        m_renderer = std::make_unique<Scene3DRenderThread>();
        m_renderer->setFrameDoneNotifier([weakSelf = weak_from_this()] {
            QCoreApplication *app = QCoreApplication::instance();
            if (!app)
                return;
            QMetaObject::invokeMethod(app, handedOver([weakSelf] {
                if (auto self = weakSelf.lock(); self && !self->m_frames.empty())
                    self->pollFrames();
            }),
                Qt::QueuedConnection);
        });
        Scene3DRenderThread *renderer = m_renderer.get();
        m_gpu.submit = [renderer](const Scene3DEntity &root, const Scene3DEntity &camera,
                           QSize size) -> std::variant<Scene3DRenderTicket, Scene3DRenderError> {
            auto list = Scene3DDrawList::build(root, camera, size);
            if (const auto *error = std::get_if<Scene3DRenderError>(&list))
                return *error;
            return renderer->submit(
                std::make_shared<const Scene3DDrawList>(std::get<Scene3DDrawList>(std::move(list))));
        };
        m_gpu.poll = [renderer](Scene3DRenderTicket ticket) { return renderer->poll(ticket); };
        m_gpu.readback
            = [renderer](Scene3DRenderTicket ticket, QImage &into) { return renderer->readback(ticket, into); };
        m_gpu.release = [renderer](Scene3DRenderTicket ticket) { renderer->release(ticket); };
        m_gpu.submitDrawList
            = [renderer](std::shared_ptr<const Scene3DDrawList> list) { return renderer->submit(std::move(list)); };
        m_gpu.contextError = [renderer] { return renderer->contextError(); };
    }
    return m_gpu;
}

bool OffscreenRenderPass::onMainThread(const std::function<void(const std::shared_ptr<Hop> &)> &work, Rendered *result)
{
    auto hop = std::make_shared<Hop>();
    if (isMainThread()) {
        // Driven from the main thread (tests, measurements): let waiting work finish.
        work(hop);
        for (;;) {
            {
                const std::lock_guard guard(hop->lock);
                if (hop->done)
                    break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (result)
            *result = hop->result;
        return true;
    } else {
        std::weak_ptr<OffscreenRenderPass> weakSelf = weak_from_this();
        QMetaObject::invokeMethod(QCoreApplication::instance(), handedOver([hop, weakSelf, work] {
            if (hop->isAbandoned())
                return;
            if (weakSelf.lock())
                work(hop);
            else
                hop->finish();
        }),
            Qt::QueuedConnection);
    }

    std::unique_lock lock(hop->lock);
    for (;;) {
        if (hop->finished.wait_for(lock, hopCheckInterval, [&] { return hop->done; })) {
            if (result)
                *result = hop->result;
            return true;
        }
        // The main thread may be the one ending the loop, waiting for this thread: give up.
        lock.unlock();
        const bool cancelled = m_core.isRenderLoopCancelled();
        lock.lock();
        if (cancelled && !hop->done) {
            hop->abandoned = true;
            return false;
        }
    }
}

bool OffscreenRenderPass::run(const std::shared_ptr<RegisteredBoard> &board, QSize renderTargetSize)
{
    const QUuid artboardID = m_core.withState([&](RenderEngineState &) { return board->artboardID; });

    // A new size replaces the render target; its readbacks belong to the old generation.
    const bool needsTarget = m_core.withState([&](RenderEngineState &) {
        if (board->textureSize != renderTargetSize) {
            board->textureSize = renderTargetSize;
            board->lowLevelTexture.reset();
            board->textureResource.reset();
            ++board->textureGeneration;
            board->readbackTexture.reset();
        }
        return !board->lowLevelTexture;
    });
    if (needsTarget) {
        const bool setUp = onMainThread([board, this](const std::shared_ptr<Hop> &hop) {
            // A board that left meanwhile would keep a target off the shelf for nothing.
            if (m_core.withState(
                    [&](RenderEngineState &state) { return state.registered.value(board->artboardID) == board; }))
                setupTexture(*board);
            hop->finish();
        });
        if (!setUp)
            return false;
        // Two more passes follow the one that uses a new target.
        m_core.withState([&](RenderEngineState &) { board->settlePassesRemaining = 2; });
    }
    if (!m_core.withState([&](RenderEngineState &) { return bool(board->textureResource); }))
        return false;

    Rendered rendered;
    const bool drawn = onMainThread(
        [board, this](const std::shared_ptr<Hop> &hop) {
            renderBoard(board, [hop, this](Rendered result) {
                // Nobody will commit a frame the loop gave up on.
                if (!hop->finish(result) && result.ticket)
                    gpu().release(*result.ticket);
            });
        },
        &rendered);
    if (!drawn || !rendered.started)
        return false;

    Frame frame;
    frame.ticket = rendered.ticket;
    frame.drawList = rendered.drawList;
    frame.reused = rendered.reused;
    frame.followed = rendered.followed;
    frame.artboardID = artboardID;
    frame.board = board;
    frame.identity = std::make_shared<int>(0);

    // A followed frame's readback was settled on the main thread with the follow.
    const bool wantsReadback = !rendered.followed && m_core.withState([&](RenderEngineState &state) {
        board->frameLeftUnread = (rendered.ticket || rendered.reused)
            && skipsReadback(*board, state.deviceManipulationBoards.contains(artboardID), m_core.mediaTime());
        return (rendered.ticket || rendered.reused) && !board->frameLeftUnread;
    });
    if (wantsReadback && rendered.reused) {
        // The pixels the board holds are the frame: they are published again, so the
        // pass counts as read back and the board's composite follows as after a draw.
        m_core.withState([&](RenderEngineState &) {
            frame.readback = board->readbackTexture;
            // Its pixels were let go once composited: the board's picture already shows this frame.
            if (frame.readback && !holdsPixels(*frame.readback))
                frame.readback.reset();
            if (!frame.readback)
                return;
            board->lastCompositeTime = rendered.returnedAt;
            frame.encodeSeq = ++board->readbackEncodeSeq;
        });
    } else if (wantsReadback) {
        m_core.withState([&](RenderEngineState &) {
            frame.readback = takeReadback(*board);
            board->lastCompositeTime = rendered.returnedAt;
            frame.encodeSeq = ++board->readbackEncodeSeq;
        });
    }

    frame.generation = m_core.withState([&](RenderEngineState &state) {
        state.pendingCommandBuffers.insert(frame.identity.get());
        if (frame.ticket) {
            ++board->framesInFlight;
            ++board->framesSubmitted;
        }
        return board->textureGeneration;
    });

    // The notification always comes later, from the main thread's queue.
    std::weak_ptr<OffscreenRenderPass> weakSelf = weak_from_this();
    if (isMainThread()) {
        commit(std::move(frame));
    } else {
        QMetaObject::invokeMethod(QCoreApplication::instance(), handedOver([weakSelf, frame] {
            if (auto self = weakSelf.lock())
                self->commit(frame);
        }),
            Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), handedOver([weakSelf, artboardID] {
        if (auto self = weakSelf.lock())
            self->postArtboardDidRender(artboardID);
    }),
        Qt::QueuedConnection);
    return true;
}

void OffscreenRenderPass::setupTexture(RegisteredBoard &board)
{
    const QSize size = m_core.withState([&](RenderEngineState &) { return board.textureSize; });
    std::optional<RenderTarget> target = m_core.textureShelf().takeRenderTarget(size.width(), size.height());
    if (!target) {
        // The renderer keeps the framebuffers; a target here is the board's claim on one size.
        target = RenderTarget { std::make_shared<QSize>(size), std::make_shared<QSize>(size) };
    }
    m_core.withState([&](RenderEngineState &) {
        board.lowLevelTexture = target->lowLevel;
        board.textureResource = target->resource;
        ++board.textureGeneration;
        board.readbackTexture.reset();
    });
}

void OffscreenRenderPass::showOnly(RegisteredBoard &board)
{
    // Registration hangs the root under the render volume and unregistration takes it
    // off; a pass only switches roots on and off, so a board gone meanwhile stays gone.
    const QUuid id = board.artboardID;
    if (m_core.lastVisibleRenderRootID != id) {
        if (m_core.lastVisibleRenderRootID) {
            const std::shared_ptr<RegisteredBoard> previous = m_core.withState(
                [&](RenderEngineState &state) { return state.registered.value(*m_core.lastVisibleRenderRootID); });
            if (previous && previous->renderRoot) {
                previous->renderRoot->setEnabled(false);
                m_core.showBoardRootGroup(*previous->renderRoot, false);
            }
        }
        m_core.lastVisibleRenderRootID = id;
    }
    if (board.renderRoot) {
        board.renderRoot->setEnabled(true);
        m_core.showBoardRootGroup(*board.renderRoot, true);
    }
}

void OffscreenRenderPass::aimCamera(const RegisteredBoard &board, Scene3DEntity *&activeCamera)
{
    const auto [projection, fov, orthoHeight, desc] = m_core.withState([&](RenderEngineState &) {
        return std::tuple(board.cameraProjection, board.perspectiveFOVDeg, board.orthoHeight, board.cameraDesc);
    });
    const Float3 position = desc.lookAt + Float3 { 0, 0, desc.distance };
    if (projection == CameraProjectionMode::perspective) {
        Scene3DEntity &camera = *m_core.camera();
        camera.look(desc.lookAt, position, { 0, 1, 0 });
        camera.camera->projection = CameraProjection::perspective;
        camera.camera->fieldOfViewDegrees = fov;
        activeCamera = &camera;
    } else {
        Scene3DEntity &camera = *m_core.orthoCamera();
        camera.look(desc.lookAt, position, { 0, 1, 0 });
        camera.camera->projection = CameraProjection::orthographic;
        // The board's scale is half the visible height; the renderer takes the whole.
        camera.camera->viewHeight = 2 * std::max(orthoHeight * 0.5f, 0.00001f);
        activeCamera = &camera;
    }
}

void OffscreenRenderPass::renderBoard(
    const std::shared_ptr<RegisteredBoard> &board, std::function<void(Rendered)> finish)
{
    // The hop may have waited in the queue while the board was unregistered or the
    // engine parked: such a pass is not started.
    const bool registered = m_core.withState(
        [&](RenderEngineState &state) { return state.registered.value(board->artboardID) == board; });
    if (!registered) {
        if (m_core.lastVisibleRenderRootID == board->artboardID)
            m_core.lastVisibleRenderRootID.reset();
        Rendered skipped;
        skipped.started = false;
        finish(skipped);
        return;
    }
    // The render volume's image-based light is installed with the first board drawn.
    (void)m_core.lightingRig();
    showOnly(*board);
    Scene3DEntity *activeCamera = nullptr;
    aimCamera(*board, activeCamera);
    if (!m_populator) {
        finish(submit(*board, *activeCamera));
        return;
    }
    // Population failures are absorbed by the population itself; the board draws as it stands.
    std::weak_ptr<OffscreenRenderPass> weakSelf = weak_from_this();
    m_populator(board, [weakSelf, board, activeCamera, finish] {
        if (auto self = weakSelf.lock())
            finish(self->submit(*board, *activeCamera));
        else
            finish({});
    });
}

QSize OffscreenRenderPass::rasterSize(RegisteredBoard &board) const
{
    const auto store = m_core.artboardImageStore();
    const int shown = store ? store->shownWidth(board.artboardID) : 0;
    return m_core.withState([&](RenderEngineState &) {
        const QSize size = board.textureSize;
        const int ownWidth = size.width() - std::max(0, board.spanLeftPx) - std::max(0, board.spanRightPx);
        // Exports and boards no window shows draw at full size.
        if (board.exportOnly || board.exportHolds > 0 || board.renderScaleOverride != 1 || ownWidth <= 0
            || size.height() <= 0) {
            board.drawnWidth = std::max(ownWidth, 1);
            return size;
        }
        // As wide as the canvas shows it, never narrower than the least picture the store keeps.
        const int longer = std::max(ownWidth, size.height());
        const int least = int(std::ceil(double(leastRasterSide) * ownWidth / longer));
        const int width = std::clamp(std::max(shown, least), 1, ownWidth);
        board.drawnWidth = width;
        if (width >= ownWidth)
            return size;
        const double scale = double(width) / ownWidth;
        return QSize(
            std::max(1, int(std::ceil(size.width() * scale))), std::max(1, int(std::ceil(size.height() * scale))));
    });
}

bool OffscreenRenderPass::drawnNarrowerThan(const RegisteredBoard &board, int width)
{
    const int ownWidth = board.textureSize.width() - std::max(0, board.spanLeftPx) - std::max(0, board.spanRightPx);
    return board.drawnWidth > 0 && board.drawnWidth < std::min(width, ownWidth);
}

OffscreenRenderPass::Rendered OffscreenRenderPass::submit(RegisteredBoard &board, Scene3DEntity &activeCamera)
{
    Rendered rendered;
    const QSize size = m_core.withState([&](RenderEngineState &) { return board.textureSize; });
    // Running device moves advance with the engine's media time as the board is drawn.
    m_core.renderVolume()->updateAnimations(m_core.mediaTime());
    auto built = Scene3DDrawList::build(*m_core.renderVolume(), activeCamera, size);
    std::variant<Scene3DRenderTicket, Scene3DRenderError> result = Scene3DRenderTicket {};
    if (auto *list = std::get_if<Scene3DDrawList>(&built)) {
        const QSize raster = rasterSize(board);
        if (raster != size) {
            list->rasterSize = raster;
            list->samples = rasterSamples;
        }
        rendered.drawList = std::make_shared<const Scene3DDrawList>(std::move(*list));
        const bool shown = showsAlready(board, *rendered.drawList);
        if (shown || followsFrameInFlight(board, *rendered.drawList)) {
            rendered.reused = true;
            rendered.followed = !shown;
            rendered.returnedAt = m_core.mediaTime();
            m_core.withState([&](RenderEngineState &) { board.lastRenderEncodeFailed = false; });
            return rendered;
        }
        result = gpu().submitDrawList ? gpu().submitDrawList(rendered.drawList)
                                      : gpu().submit(*m_core.renderVolume(), activeCamera, size);
    } else {
        result = gpu().submit(*m_core.renderVolume(), activeCamera, size);
    }
    rendered.returnedAt = m_core.mediaTime();
    if (const auto *ticket = std::get_if<Scene3DRenderTicket>(&result))
        rendered.ticket = *ticket;
    else
        noteRenderError(std::get<Scene3DRenderError>(result));
    m_core.withState([&](RenderEngineState &) { board.lastRenderEncodeFailed = !rendered.ticket; });
    return rendered;
}

void OffscreenRenderPass::noteRenderError(Scene3DRenderError error)
{
    if (error == Scene3DRenderError::contextUnavailable && !m_renderError) {
        // Once per engine: documents still open and save; their boards stay undrawn.
        qCWarning(lcRenderFrames).noquote()
            << QStringLiteral("Artboards cannot be drawn: %1 Documents still open and save without "
                              "rendered devices.")
                   .arg(scene3DRenderErrorDescription(error));
        // The windows hear of it once too.
        QMetaObject::invokeMethod(QCoreApplication::instance(), handedOver([weakSelf = weak_from_this()] {
            if (const auto self = weakSelf.lock())
                RenderingUnavailable::post(self->m_core);
        }),
            Qt::QueuedConnection);
    }
    m_renderError = error;
    if (m_renderError == Scene3DRenderError::contextUnavailable)
        m_core.withState([](RenderEngineState &state) { state.renderingUnavailable = true; });
}

bool OffscreenRenderPass::showsAlready(const RegisteredBoard &board, const Scene3DDrawList &list) const
{
    // Our renderer draws equal lists into equal pixels, so a pass that only settles
    // owes nothing new while the board's newest frame is already in its hands.
    const bool inFlight = std::any_of(
        m_frames.begin(), m_frames.end(), [&](const Frame &frame) { return frame.artboardID == board.artboardID; });
    if (inFlight)
        return false;
    return m_core.withState([&](RenderEngineState &) {
        // Nor does a pass the loop queued again because the board animated (a new one
        // does through its first second) while its scene stays unchanged. An export
        // composes the pass's readback: one without its pixels is drawn again.
        const bool drawsOn = board.settlePassesRemaining > 0 || board.drawsOnUnasked;
        return drawsOn && board.readbackPublishSeq == board.readbackEncodeSeq && board.readbackTexture
            && board.readbackTexture->drawList && *board.readbackTexture->drawList == list
            && (board.exportHolds == 0 || holdsPixels(*board.readbackTexture));
    });
}

bool OffscreenRenderPass::followsFrameInFlight(RegisteredBoard &board, const Scene3DDrawList &list)
{
    // Only the newest frame: an older one would show a scene the board has left.
    const auto leader = std::find_if(
        m_frames.rbegin(), m_frames.rend(), [&](const Frame &frame) { return frame.artboardID == board.artboardID; });
    if (leader == m_frames.rend() || !leader->drawList || !(*leader->drawList == list))
        return false;
    const double now = m_core.mediaTime();
    return m_core.withState([&](RenderEngineState &state) {
        // A pass the loop queued on its own owes no more than a settle pass does; an
        // asked-for pass is drawn.
        const bool drawsOn = board.settlePassesRemaining > 0 || board.drawsOnUnasked;
        if (!drawsOn || leader->generation != board.textureGeneration)
            return false;
        // The pass would not be read back: the frame in flight already is all it owes.
        board.frameLeftUnread = skipsReadback(board, state.deviceManipulationBoards.contains(board.artboardID), now);
        if (board.frameLeftUnread)
            return true;
        if (!leader->readback)
            leader->readback = takeReadback(board);
        board.lastCompositeTime = now;
        leader->encodeSeq = ++board.readbackEncodeSeq;
        return true;
    });
}

std::shared_ptr<ReadbackTexture> OffscreenRenderPass::takeReadback(RegisteredBoard &board)
{
    const QSize size = board.textureSize;
    std::shared_ptr<ReadbackTexture> readback
        = takeSpareReadback(board, size.width(), size.height(), readbackPixelFormat);
    if (!readback) {
        TextureShelf &shelf = m_core.textureShelf();
        const std::lock_guard shelfGuard(shelf.lock());
        readback = shelf.takeReadback(size.width(), size.height(), readbackPixelFormat);
    }
    if (!readback)
        readback = makeReadback(size.width(), size.height(), readbackPixelFormat);
    return readback;
}

void OffscreenRenderPass::frameLeftRenderer(const Frame &frame)
{
    if (const auto board = frame.board.lock())
        board->framesInFlight = std::max(0, board->framesInFlight - 1);
}

bool OffscreenRenderPass::skipsReadback(const RegisteredBoard &board, bool manipulated, double now)
{
    const bool settling = board.settlePassesRemaining > 0 || now < board.animatingUntil || board.isPresetAnimating;
    if (!settling)
        return false;
    // The readback before has let go of its pixels: nothing else would show this pass.
    if (board.readbackTexture && !holdsPixels(*board.readbackTexture))
        return false;
    const double interval = manipulated ? manipulatedReadbackInterval : settlingReadbackInterval;
    return now - board.lastCompositeTime < interval;
}

std::shared_ptr<ReadbackTexture> OffscreenRenderPass::takeSpareReadback(
    RegisteredBoard &board, int width, int height, int pixelFormat)
{
    if (board.spanLeftPx > 0 || board.spanRightPx > 0 || board.compositeIssueSeq != board.compositeAppliedSeq)
        return nullptr;
    const auto it = std::find_if(board.readbackSpares.begin(), board.readbackSpares.end(), [&](const auto &spare) {
        return spare->width == width && spare->height == height && spare->pixelFormat == pixelFormat;
    });
    if (it == board.readbackSpares.end())
        return nullptr;
    std::shared_ptr<ReadbackTexture> spare = *it;
    board.readbackSpares.erase(it);
    return spare;
}

void OffscreenRenderPass::recycleReadback(std::shared_ptr<ReadbackTexture> texture, RegisteredBoard &board)
{
    if (!texture || board.spanLeftPx > 0 || board.spanRightPx > 0)
        return;
    texture->drawList.reset();
    releasePixels(*texture);
    board.readbackSpares.push_back(std::move(texture));
    while (board.readbackSpares.size() > size_t(maxReadbackSpares))
        board.readbackSpares.erase(board.readbackSpares.begin());
}

void OffscreenRenderPass::releasePixels(ReadbackTexture &texture)
{
    if (const auto image = std::static_pointer_cast<QImage>(texture.handle))
        *image = QImage();
}

void OffscreenRenderPass::releaseReadbacks(RegisteredBoard &board)
{
    if (board.readbackTexture)
        recycleReadback(std::exchange(board.readbackTexture, nullptr), board);
    for (const auto &spare : board.readbackSpares)
        releasePixels(*spare);
}

QImage OffscreenRenderPass::takeShownPixels(RegisteredBoard &board)
{
    if (!board.readbackTexture)
        return {};
    const auto image = std::static_pointer_cast<QImage>(board.readbackTexture->handle);
    return image ? std::exchange(*image, QImage()) : QImage();
}

bool OffscreenRenderPass::holdsPixels(const ReadbackTexture &texture)
{
    // No copy of the handle: every board is asked after each composite.
    const auto *image = static_cast<const QImage *>(texture.handle.get());
    return image && !image->isNull();
}

QImage OffscreenRenderPass::readbackImage(const ReadbackTexture &texture)
{
    const auto image = std::static_pointer_cast<QImage>(texture.handle);
    return image ? *image : QImage();
}

void OffscreenRenderPass::commit(Frame frame)
{
    if (!frame.ticket) {
        // Nothing reached the GPU: the frame is complete at once, and a reused one holds
        // its pixels already.
        commandBufferCompleted(frame, frame.reused);
        return;
    }
    m_frames.push_back(std::move(frame));
    if (!m_pollTimer) {
        m_pollTimer = std::make_unique<QTimer>();
        m_pollTimer->setInterval(m_renderer ? announcedPollIntervalMs : pollIntervalMs);
        std::weak_ptr<OffscreenRenderPass> weakSelf = weak_from_this();
        m_pollTimer->callOnTimeout([weakSelf] {
            if (auto self = weakSelf.lock())
                self->pollFrames();
        });
    }
    if (!m_pollTimer->isActive())
        m_pollTimer->start();
}

void OffscreenRenderPass::pollFrames()
{
    // Completion may publish and composite, which can commit nothing new but may touch
    // m_frames through re-entrancy; take the finished ones out first.
    std::vector<Frame> finished;
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        if (gpu().poll(*it->ticket) == Scene3DFrameState::pending) {
            ++it;
            continue;
        }
        m_core.withState([&](RenderEngineState &) { frameLeftRenderer(*it); });
        finished.push_back(std::move(*it));
        it = m_frames.erase(it);
    }
    if (m_frames.empty() && m_pollTimer)
        m_pollTimer->stop();
    // A board that waited for its frames to finish may be drawn again at once.
    if (!finished.empty())
        m_core.requestWake();
    for (const Frame &frame : finished) {
        // A frame nobody will be shown is not read back at all.
        const bool wanted = frame.readback
            && m_core.withState([&](RenderEngineState &state) { return readbackWanted(state, frame); });
        bool readBack = false;
        if (wanted) {
            readBack = gpu().readback(*frame.ticket, *std::static_pointer_cast<QImage>(frame.readback->handle));
            frame.readback->drawList = readBack ? frame.drawList : nullptr;
        } else {
            gpu().release(*frame.ticket);
            if (frame.readback)
                keepUnreadReadback(frame);
        }
        if (!readBack && gpu().contextError) {
            // The context was lost after the frame was taken: the board is as undrawn as
            // one whose submit failed.
            if (const auto error = gpu().contextError()) {
                noteRenderError(*error);
                if (const auto board = frame.board.lock())
                    m_core.withState([&](RenderEngineState &) { board->lastRenderEncodeFailed = true; });
            }
        }
        commandBufferCompleted(frame, readBack);
    }
}

bool OffscreenRenderPass::waitForFrames(std::chrono::milliseconds timeout)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        QCoreApplication::sendPostedEvents();
        pollFrames();
        if (m_frames.empty())
            return true;
        if (elapsed.elapsed() >= timeout.count())
            return false;
        QThread::usleep(500);
    }
}

bool OffscreenRenderPass::readbackWanted(const RenderEngineState &state, const Frame &frame) const
{
    if (!m_core.artboardImageStore())
        return false;
    const std::shared_ptr<RegisteredBoard> board = state.registered.value(frame.artboardID);
    return board && board->textureGeneration == frame.generation;
}

void OffscreenRenderPass::keepUnreadReadback(const Frame &frame)
{
    // Counted as published, as a readback of a replaced target is, and kept as a spare.
    m_core.withState([&](RenderEngineState &state) {
        const std::shared_ptr<RegisteredBoard> board = state.registered.value(frame.artboardID);
        if (!board)
            return;
        board->readbackPublishSeq = std::max(board->readbackPublishSeq, frame.encodeSeq);
        recycleReadback(frame.readback, *board);
    });
}

void OffscreenRenderPass::commandBufferCompleted(const Frame &frame, bool readBack)
{
    m_core.withState([&](RenderEngineState &state) {
        state.pendingCommandBuffers.erase(frame.identity.get());
        // A followed pass finishes with the frame it rode on.
        if (const auto board = frame.board.lock(); board && !frame.followed)
            ++board->completedPasses;
    });
    if (!frame.readback || !readBack || !m_core.artboardImageStore())
        return;
    publishReadback(frame.artboardID, frame.readback, frame.encodeSeq, frame.generation);
}

void OffscreenRenderPass::publishReadback(const QUuid &artboardID, const std::shared_ptr<ReadbackTexture> &readback,
    std::uint64_t encodeSeq, std::uint64_t generation)
{
    const bool published = m_core.withState([&](RenderEngineState &state) {
        const std::shared_ptr<RegisteredBoard> board = state.registered.value(artboardID);
        if (!board)
            return false;
        board->readbackPublishSeq = std::max(board->readbackPublishSeq, encodeSeq);
        if (board->textureGeneration != generation) {
            recycleReadback(readback, *board);
            return false;
        }
        if (board->readbackTexture && board->readbackTexture != readback)
            recycleReadback(board->readbackTexture, *board);
        board->readbackTexture = readback;
        board->readbackComposited = false;
        return true;
    });
    if (!published)
        return;
    std::weak_ptr<OffscreenRenderPass> weakSelf = weak_from_this();
    m_core.refreshComposite(artboardID, [weakSelf, artboardID] {
        if (auto self = weakSelf.lock())
            self->refreshSpanDependents(artboardID);
    });
}

void OffscreenRenderPass::refreshSpanDependents(const QUuid &artboardID)
{
    const QList<QUuid> dependents = m_core.withState([&](RenderEngineState &state) {
        QList<QUuid> ids;
        for (auto it = state.registered.cbegin(); it != state.registered.cend(); ++it) {
            if (it.value()->spanLeftSourceID == artboardID || it.value()->spanRightSourceID == artboardID)
                ids.append(it.key());
        }
        return ids;
    });
    // One after another: each starts when the previous has ended. Only the pending
    // completion owns the chain, so a completion the engine drops frees it.
    auto step = std::make_shared<std::function<void(int)>>();
    RenderEngineCore *core = &m_core;
    std::weak_ptr<OffscreenRenderPass> weakSelf = weak_from_this();
    *step = [core, dependents, weakStep = std::weak_ptr(step), weakSelf](int index) {
        const auto chain = weakStep.lock();
        if (!chain || index >= dependents.size() || !weakSelf.lock())
            return;
        core->refreshComposite(dependents.at(index), [chain, index] { (*chain)(index + 1); });
    };
    (*step)(0);
}

void OffscreenRenderPass::postArtboardDidRender(const QUuid &artboardID)
{
    ArtboardDidRender { artboardID }.post(m_core);
}
