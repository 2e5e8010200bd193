#pragma once

#include "model/devices/VXScreenRole.h"
#include "platform/Clock.h"
#include "platform/RunnableTime.h"
#include "platform/SimdTypes.h"
#include "render/board/LiveCompositor.h"
#include "render/board/TextureShelf.h"
#include "render/core/LiveExportError.h"
#include "render/core/RenderEngineState.h"
#include "render/devices/DeviceModelLibrary.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QSize>
#include <QUrl>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <qcoro/qcorofwd.h>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

class ArtboardImageStore;
class Cancellable;
class CanvasDeviceMeshPicker;
class DeviceModelCache;
class QThreadPool;
class RenderLightingRig;
class Scene3DEntity;
class Scene3DTexture;
class VXArtboard;
class VXDeviceFinishRenderer;
class VXDuoRuntime;
class VXModelInstance;
enum class VXDeviceStyle;
struct CanvasDeviceGeometry;
struct CanvasDeviceHit;
struct CanvasDeviceProjection;
struct Color;
struct CompositeRequest;
struct InboundSpanSource;
struct LiveExportBaseline;
struct LiveExportFrameCheck;
struct ModelComponent;
struct MultiOverlayKey;
struct PhysicallyBasedMaterial;
struct RegisteredBoard;
struct Scene3DTransform;
struct SpanCompositeLayout;
struct VXImageBlock;
struct VXTextBlock;

// The offscreen renderer of one document: its boards, the dirty queue, the render loop
// that paces frames, and the locks that guard them. Drawing itself happens behind the
// board render pass; this core decides when and which boards are drawn.
//
// The work is done by one part per concern, all sharing the locked state: RenderLoop
// (thread and pacing), FrameDispatcher (which boards a frame draws), BoardRegistry
// (the registered boards), BoardSpans, BoardHitTester, BoardPopulator with
// BoardDeviceEntities and DeviceScreenPlanes, BoardCompositor, FrameSettling,
// OverlayRenderer, LightingAndMaterials, BoardRenderScene and EngineLifecycle; work
// that comes back later holds the engine through its EngineLifeline. This class owns
// them and keeps the engine's API in one place.
//
// Locks: the state lock (withState), the activity lock (window active), the wake lock
// and the owner lock are each held only briefly. The only nesting is the texture
// shelf's lock taken while the state lock is held.
class RenderEngineCore
{
public:
    // Runs one board's render pass at the given render-target size. Returns false when
    // the pass could not be started (no texture, no command buffer). Device moves run on
    // media time, so a pass needs no time step of its own.
    using BoardRenderPass = std::function<bool(const std::shared_ptr<RegisteredBoard> &board, QSize renderTargetSize)>;
    // Called after a started pass, off the state lock, with the board's identifier.
    using BoardRenderedHook = std::function<void(const QUuid &artboardID)>;
    using Sleeper = std::function<void(Clock::Duration)>;

    struct Environment {
        std::shared_ptr<Clock> clock;
        // Sleeps one slice; the default returns early once the loop is cancelled.
        Sleeper sleep;
        // 0: the machine's count.
        int activeProcessors = 0;
        bool startLoop = true;
        // How long the threads that draw have been runnable: a settle wait runs out only
        // when they made no progress for its whole time. By default every thread but the
        // one that waits.
        std::function<RunnableTime()> drawingProgress = RunnableTime::ofThisProcessButCaller;
    };

    static constexpr int maxJobsPerFrame = 4;
    static constexpr double idleFrameDuration = 0.25;
    static constexpr double interactiveGrace = 0.3;
    static constexpr double inactivePoll = 0.1;
    static constexpr double manipulationFrameDuration = 1.0 / 60;
    static constexpr double interactiveFrameDuration = 1.0 / 24;
    static constexpr double deepIdleThreshold = 3;
    static constexpr double deepIdleSleep = 1;
    static constexpr Clock::Duration sleepSlice = std::chrono::milliseconds(16);
    static constexpr int singleJobPendingBuffers = 7;
    static constexpr int maxPendingBuffers = 12;
    // A board with this many frames queued on the renderer waits for one to finish, so
    // its next pass draws the newest scene once instead of queueing stale ones.
    static constexpr int maxFramesInFlightPerBoard = 2;
    static constexpr qint64 framePixelBudget = 4096LL * 4096LL;

    RenderEngineCore();
    explicit RenderEngineCore(Environment environment);
    ~RenderEngineCore();
    RenderEngineCore(const RenderEngineCore &) = delete;
    RenderEngineCore &operator=(const RenderEngineCore &) = delete;

    [[nodiscard]] static int compositeQueueWidth(int activeProcessors);
    // How many boards of an export are composed at once: one for each thread the composites
    // run on, up to three, so that on two cores one is composed while the other's board
    // waits for the writer; one on a single core.
    [[nodiscard]] int exportComposeLookahead() const;
    static constexpr int maxExportComposeLookahead = 3;
    // Scene units to render pixels: 800 a unit at the high preview quality, else 400.
    [[nodiscard]] static QSize pixelSize(Float2 meters);
    static void setHighRenderQuality(bool high);
    [[nodiscard]] static bool isHighRenderQuality();

    template <typename F> decltype(auto) withState(F &&f)
    {
        const std::lock_guard guard(stateLock());
        return std::forward<F>(f)(stateUnderLock());
    }

    [[nodiscard]] TextureShelf &textureShelf();
    [[nodiscard]] QThreadPool &compositeQueue();
    // Any thread: composites queued or running, and how many may be before the loop
    // draws no more boards.
    [[nodiscard]] int compositesUnfinished() const;
    [[nodiscard]] int compositeBacklogLimit() const;
    [[nodiscard]] std::shared_ptr<ArtboardImageStore> artboardImageStore() const;
    void setArtboardImageStore(std::shared_ptr<ArtboardImageStore> store);

    void setOwnerToken(const void *owner);
    // Clears the owner only when it is the given one; reports whether it was.
    bool releaseOwner(const void *owner);
    [[nodiscard]] const void *ownerToken() const;

    // Render loop and pacing
    [[nodiscard]] double mediaTime() const;
    [[nodiscard]] bool isWindowActive() const;
    void setWindowActive(bool active);
    // Whether the passes nobody asked for since wait (see RenderEngineState::holdsUnasked).
    void holdUnaskedPasses(bool hold);
    [[nodiscard]] double lastActiveTime() const;
    void setLastActiveTime(double time);
    void requestWake();
    [[nodiscard]] bool isWakeRequested() const;

    // The only road of work into the loop: queue once, stamp activity, wake the loop.
    void markDirty(const QUuid &artboardID);
    // Main thread: a view shows the board from now on, so its passes no longer wait for
    // those of the boards in view.
    void boardShown(const QUuid &artboardID);
    // Main thread: while held, the boards no view shows are not drawn at all.
    void holdOffScreenBoards(bool hold);
    // With the state lock held, after each started pass: requeue while settling or animating.
    void completeRenderPass(RenderEngineState &state, RegisteredBoard &board, const QUuid &boardID);
    // With the state lock held: hands the board's textures to the shelf and forgets it.
    void removeRegisteredBoard(RenderEngineState &state, const QUuid &artboardID);

    // Set both before any board is queued: the loop thread reads them without a lock.
    void setBoardRenderPass(BoardRenderPass pass);
    void setBoardRenderedHook(BoardRenderedHook hook);
    // Main thread: frees what the renderer keeps for frames to come (its spare read-back
    // buffers and render targets); parking runs it.
    void setRendererMemoryRelease(std::function<void()> release);
    void releaseRendererMemory();

    // The loop: started by construction unless the environment says otherwise.
    void startRenderLoop();
    void cancelRenderLoop();
    [[nodiscard]] bool isRenderLoopRunning() const;
    // Whether the loop has been asked to end; a loop waiting on the main thread gives up.
    [[nodiscard]] bool isRenderLoopCancelled();
    // One pass of the loop: a poll while inactive, else a frame and the sleep after it.
    void runOneIteration();
    bool renderFrame();
    // With the state lock held: manipulated, then animating, then base-language boards
    // first (stable); returns how many of the queued boards animate at `now`.
    int prioritizeDirtyQueue(RenderEngineState &state, double now);
    [[nodiscard]] std::optional<double> deepIdleStart() const;

    // Board registration and spans
    // The board's render pixels now: its scene size at the preview quality, times its
    // render scale override. Takes the state lock.
    [[nodiscard]] QSize effectivePixelSize(const RegisteredBoard &board);
    // Main thread. Registering an artboard twice keeps the first board; one that an export
    // registered is from then on composited for the window.
    void registerBoard(const VXArtboard &artboard, const std::optional<QUuid> &documentID);
    // Main thread, after every edit; ignored for an artboard that is not registered.
    void syncBoard(const VXArtboard &artboard);
    // Main thread, after an edit of text or image blocks alone: composited again over the
    // last render without a render pass, unless something else changed too.
    void syncBoardBlocks(const VXArtboard &artboard);
    // See RenderEngineAPI::hideTextBlock().
    void hideTextBlock(const QUuid &artboardID, std::optional<QUuid> blockID);
    void unregisterBoard(const QUuid &artboardID);
    // Main thread, after a device's screen image was set or cleared.
    void reloadScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role);
    void invalidateScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role);
    // Main thread: the neighbours whose edge strips this board's picture shows.
    void setSpanSources(const QUuid &artboardID, const std::optional<QUuid> &left, const std::optional<QUuid> &right);
    void setSpanNeighborAspects(const QUuid &artboardID, std::optional<float> left, std::optional<float> right);
    // Main thread: an export's own aspects for its run, which count as no request.
    void overrideSpanNeighborAspects(const QUuid &artboardID, std::optional<float> left, std::optional<float> right);
    // Without the state lock: both extents follow the neighbour aspects; a change drops
    // the render target and queues the board.
    void refreshSpanExtents(RegisteredBoard &board, const QUuid &artboardID);
    using SpanSourcePair = std::pair<std::optional<QUuid>, std::optional<QUuid>>;
    // Without the state lock: the centre crop of the board's texture and its neighbours' strips.
    [[nodiscard]] SpanCompositeLayout spanCompositeLayout(
        const RegisteredBoard &board, int textureWidth, int textureHeight);
    // Without the state lock. `sampleLeftSide`: the source is the right neighbour and
    // lends the columns beyond its left edge.
    [[nodiscard]] std::optional<InboundSpanSource> inboundStripPlacement(
        const std::optional<QUuid> &sourceID, bool sampleLeftSide, int receiverWidthPx, int receiverHeightPx);
    [[nodiscard]] std::optional<LiveCompositor::SpanStrip> inboundSpanStrip(
        const std::optional<QUuid> &sourceID, bool sampleLeftSide, int receiverWidthPx, int receiverHeightPx);

    // Device hit testing
    // Main thread: the devices under a normalised point of the board's picture: the right
    // neighbour's, the left neighbour's, then the board's own, each group nearest first.
    [[nodiscard]] std::vector<CanvasDeviceHit> hitTestDevices(QPointF point, const QUuid &artboardID);
    // Main thread: where the device lies in its board's picture.
    [[nodiscard]] std::optional<CanvasDeviceGeometry> deviceGeometry(const QUuid &modelID, const QUuid &artboardID);
    // Main thread: made on first use, shared by hit tests and geometry.
    [[nodiscard]] CanvasDeviceMeshPicker &deviceMeshPicker();

    // Parking and shutdown
    // Main thread: empties the engine for reuse and pauses drawing.
    void park();
    // Main thread: cancels the loop once; boards, images, models and lighting go once it has exited.
    void shutdown();
    void restartIfShutDown();
    [[nodiscard]] bool hasShutDown() const;
    [[nodiscard]] bool isLightingTornDown() const;

    // Board render pass
    // Main thread: every board's render root hangs under the render volume; a board is
    // drawn through `camera` (perspective) or `orthoCamera`.
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &renderVolume();
    // Main thread: hangs a board's root under the volume, as registration does, takes it
    // off, and switches the part of the volume that holds it on or off.
    void hangBoardRoot(const std::shared_ptr<Scene3DEntity> &root);
    void unhangBoardRoot(const std::shared_ptr<Scene3DEntity> &root);
    void showBoardRootGroup(const Scene3DEntity &root, bool shown);
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &camera();
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &orthoCamera();
    // Main thread: the board whose render root is the enabled one.
    std::optional<QUuid> lastVisibleRenderRootID;

    // Compositing and export images
    // Runs a composite and hands its image, or none, back on the main thread.
    using CompositeRunner
        = std::function<void(CompositeRequest request, std::function<void(std::optional<QImage>)> resume)>;
    // Runs work on the main thread after a delay in seconds.
    using MainScheduler = std::function<void(double seconds, std::function<void()> work)>;
    // Set before boards are registered; the defaults use the composite queue and Qt timers.
    void setCompositeRunner(CompositeRunner runner);
    void setMainScheduler(MainScheduler scheduler);
    [[nodiscard]] LiveCompositor &liveCompositor();
    // Main thread: composites the board's latest readback off the main thread and publishes
    // it unless a newer composite got there first; `done` runs when it has ended.
    void refreshComposite(
        const QUuid &artboardID, const std::shared_ptr<ArtboardImageStore> &store, std::function<void()> done = {});
    void refreshComposite(const QUuid &artboardID, std::function<void()> done = {});
    // Main thread: as refreshComposite() after an edit of the board's blocks alone, which
    // someone waits to see: the overlay is drawn without waiting for equal requests to join.
    void recompositeBlocks(const QUuid &artboardID);
    // Main thread, synchronous: for drags and title edits.
    void recompositeNow(const QUuid &artboardID);
    // Main thread: still boards that were not shown lately let go of their full-size
    // readbacks (done after each composite; an export calls it as it ends).
    void releaseIdleReadbacks();
    // Main thread: the board composited for export at its nominal pixel size times `scale`.
    void composeExportImage(const QUuid &artboardID, bool includeBackground, bool includeTextAndImages, double scale,
        std::function<void(std::variant<QImage, LiveExportError>)> completion);

    // Settled frames for export
    // Main thread: ends with none once every board has drawn, read back and composited a
    // frame newer than the call, else with the error. `timeout` is the time allowed
    // without any of the boards completing a pass. Cancelling the result ends the wait
    // without calling `completion`. `boardSettled` hears of each board once, as soon as
    // that board alone is settled, so work on it can start while the others still draw.
    [[nodiscard]] Cancellable waitForSettledFrames(const QList<QUuid> &artboardIDs, double timeout,
        std::function<void(std::optional<LiveExportError>)> completion,
        std::function<void(const QUuid &)> boardSettled = {});
    // Main thread: `done` runs once no command buffer is pending, or after 2 s.
    void drainPendingCommandBuffers(std::function<void()> done);

    // Main thread, synchronous: the cached overlay while its key holds, else drawn on the
    // spot. A failed render answers with the previous overlay; no blocks, with none.
    std::optional<OverlayPicture> makeOverlayImage(RegisteredBoard &board);
    // Main thread: the same through the shared factory, which joins equal requests;
    // `completion` runs on the main thread, unless the engine has gone by then. `wanted`, as
    // the factory asks it.
    void overlayImage(const std::shared_ptr<RegisteredBoard> &board,
        std::function<void(std::optional<OverlayPicture>)> completion, bool interactive = false,
        std::function<bool()> wanted = {});
    // The board may hold pictures to let go of once idle: a drawn overlay or composited
    // readback pixels.
    void noteHeldPictures(const QUuid &artboardID);
    // Main thread: a composite of the board was applied, or counted as made; the exports
    // waiting for it look again.
    void noteCompositeApplied(const QUuid &artboardID);
    // Any thread: a pass of a board an export holds ended owing nothing more; the exports
    // waiting for it look again on the main thread.
    void notePassEnded(const QUuid &artboardID);

    // Board scene population
    // Where the population pass waits; the hook hears of each wait as it ends, before
    // the pass checks what changed meanwhile.
    enum class BoardSceneWait { deviceLoad, finishTextures, overlayPlane, foldableScreens, screenTexture };
    using BoardSceneWaitHook = std::function<void(BoardSceneWait, const RegisteredBoard &, const VXModelInstance &)>;
    // Main thread: brings the board's device entities in line with its models. `completion`
    // runs when the pass has ended, before this returns when nothing had to wait; a pass
    // still waiting when the engine goes is dropped without it.
    void populateBoardScene(const std::shared_ptr<RegisteredBoard> &board, std::function<void()> completion = {});
    void setBoardSceneWaitHook(BoardSceneWaitHook hook);
    // Main thread: moves the device to its target, gliding during a preset animation of
    // the visible board.
    void placeDevice(
        RegisteredBoard &board, const QUuid &modelID, Scene3DEntity &entity, const Scene3DTransform &target);

    // Device models
    // Main thread: the device's entity tree by asset name, or from `customURL` when given;
    // the caller owns it. Answers at once, so nothing the caller captured can change meanwhile.
    [[nodiscard]] DeviceModelLoadResult loadDeviceModel(
        const QString &assetName, const std::optional<QUrl> &customURL = std::nullopt);
    [[nodiscard]] DeviceModelCache &modelCache();

    // Main thread. Gives the device a screen overlay plane under its screen entity unless
    // it has one. When the screen image changes during the wait no plane is made and the
    // board is marked dirty; calling again then makes it. `board` must outlive the wait.
    QCoro::Task<void> syncOverlayPlane(
        std::shared_ptr<VXModelInstance> model, std::shared_ptr<Scene3DEntity> entity, RegisteredBoard &board);
    // Main thread. The device's screenshot, from the board's cache or read from its file
    // and cached; none without an image, for an unreadable file, or when the device's image
    // changed during the read.
    QCoro::Task<std::shared_ptr<const Scene3DTexture>> loadUserTexture(
        std::shared_ptr<VXModelInstance> model, RegisteredBoard &board);
    // Main thread. Brings an existing overlay plane in line with the device's overlay
    // configuration, style and screenshot (or placeholder); an unchanged plane is left alone.
    QCoro::Task<void> applyScreenTexture(std::shared_ptr<VXModelInstance> model, RegisteredBoard &board);

    // Device look: finish textures, image-based lighting and style materials
    // Main thread: the engine's one finish renderer; its caches live as long as the engine.
    [[nodiscard]] VXDeviceFinishRenderer &deviceFinishRenderer();
    // Main thread: made with the default lighting on first use and installed on the render
    // volume (the light arrives from a queued task); touch it once when the engine is made.
    [[nodiscard]] const std::shared_ptr<RenderLightingRig> &lightingRig();
    using EntityIDSet = std::unordered_set<std::uint64_t>;

private:
    [[nodiscard]] std::mutex &stateLock() const;
    [[nodiscard]] RenderEngineState &stateUnderLock();

    struct Private;
    std::unique_ptr<Private> d;
};
