#pragma once

#include "model/devices/VXScreenRole.h"
#include "platform/Clock.h"
#include "platform/SimdTypes.h"
#include "render/DeviceModelLibrary.h"
#include "render/LiveCompositor.h"
#include "render/LiveExportError.h"
#include "render/RenderEngineState.h"
#include "render/TextureShelf.h"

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
    static constexpr qint64 framePixelBudget = 4096LL * 4096LL;

    RenderEngineCore();
    explicit RenderEngineCore(Environment environment);
    ~RenderEngineCore();
    RenderEngineCore(const RenderEngineCore &) = delete;
    RenderEngineCore &operator=(const RenderEngineCore &) = delete;

    [[nodiscard]] static int compositeQueueWidth(int activeProcessors);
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
    [[nodiscard]] double lastActiveTime() const;
    void setLastActiveTime(double time);
    void requestWake();
    [[nodiscard]] bool isWakeRequested() const;

    // The only road of work into the loop: queue once, stamp activity, wake the loop.
    void markDirty(const QUuid &artboardID);
    // With the state lock held: queue a registered board once, else remember it for
    // its registration.
    static void enqueueDirty(RenderEngineState &state, const QUuid &artboardID);
    // With the state lock held, after each started pass: requeue while settling or animating.
    void completeRenderPass(RenderEngineState &state, RegisteredBoard &board, const QUuid &boardID);
    // With the state lock held: hands the board's textures to the shelf and forgets it.
    void removeRegisteredBoard(RenderEngineState &state, const QUuid &artboardID);

    // Set both before any board is queued: the loop thread reads them without a lock.
    void setBoardRenderPass(BoardRenderPass pass);
    void setBoardRenderedHook(BoardRenderedHook hook);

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
    // first (stable); returns how many registered boards animate at `now`.
    int prioritizeDirtyQueue(RenderEngineState &state, double now);
    [[nodiscard]] std::optional<double> deepIdleStart() const;

    // Board registration and spans
    // The board's render pixels now: its scene size at the preview quality, times its
    // render scale override. Takes the state lock.
    [[nodiscard]] QSize effectivePixelSize(const RegisteredBoard &board);
    // With the state lock held; identifiers without a board are skipped. Marks nothing dirty.
    static void setRenderScaleOverride(RenderEngineState &state, double scale, const QList<QUuid> &artboardIDs);
    // With the state lock held: the artboard's size preset changed; its size follows with syncBoard.
    static void syncPreset(RenderEngineState &state, const VXArtboard &artboard, bool disableAnimation);
    // Main thread. Registering an artboard twice keeps the first board.
    void registerBoard(const VXArtboard &artboard, const std::optional<QUuid> &documentID);
    // Main thread, after every edit; ignored for an artboard that is not registered.
    void syncBoard(const VXArtboard &artboard);
    void unregisterBoard(const QUuid &artboardID);
    // Main thread, after a device's screen image was set or cleared.
    void reloadScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role);
    void invalidateScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role);
    // Main thread: the neighbours whose edge strips this board's picture shows.
    void setSpanSources(const QUuid &artboardID, const std::optional<QUuid> &left, const std::optional<QUuid> &right);
    void setSpanNeighborAspects(const QUuid &artboardID, std::optional<float> left, std::optional<float> right);
    // Without the state lock: both extents follow the neighbour aspects; a change drops
    // the render target and queues the board.
    void refreshSpanExtents(RegisteredBoard &board, const QUuid &artboardID);
    // With the state lock held; reports whether either source changed.
    static bool applySpanSources(RenderEngineState &state, const QUuid &artboardID, const std::optional<QUuid> &left,
        const std::optional<QUuid> &right);
    // The board's identifier when its picture shows a strip of `source`.
    [[nodiscard]] static std::optional<QUuid> spanDependentID(
        const QUuid &boardID, const RegisteredBoard &board, const QUuid &source);
    // With the state lock held: the boards and, after each, its direct span sources, once each.
    [[nodiscard]] static QList<QUuid> spanLinkedBoardIDs(
        const RenderEngineState &state, const QList<QUuid> &artboardIDs);
    using SpanSourcePair = std::pair<std::optional<QUuid>, std::optional<QUuid>>;
    // With the state lock held: (left, right) sources of each registered board asked for.
    [[nodiscard]] static QHash<QUuid, SpanSourcePair> spanSources(
        const RenderEngineState &state, const QList<QUuid> &artboardIDs);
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
    // Main thread, synchronous: for drags and title edits.
    void recompositeNow(const QUuid &artboardID);
    // Main thread: the board composited for export at its nominal pixel size times `scale`.
    void composeExportImage(const QUuid &artboardID, bool includeBackground, bool includeTextAndImages, double scale,
        std::function<void(std::variant<QImage, LiveExportError>)> completion);
    // An image within 4 pixels of the target in each side is redrawn to it; others fail.
    [[nodiscard]] static std::variant<QImage, LiveExportError> fitExportImage(
        const QImage &image, const QString &boardName, double width, double height);

    // Settled frames for export
    // Main thread: ends with none once every board has drawn, read back and composited a
    // frame newer than the call, else with the error. `timeout` is the time allowed
    // without any of the boards completing a pass. Cancelling the result ends the wait
    // without calling `completion`.
    [[nodiscard]] Cancellable waitForSettledFrames(const QList<QUuid> &artboardIDs, double timeout,
        std::function<void(std::optional<LiveExportError>)> completion);
    // With the state lock held.
    [[nodiscard]] static QHash<QUuid, LiveExportBaseline> liveExportBaselines(
        const RenderEngineState &state, const QList<QUuid> &artboardIDs);
    [[nodiscard]] static LiveExportFrameCheck liveExportFrameCheck(const RenderEngineState &state,
        const QList<QUuid> &artboardIDs, const QHash<QUuid, LiveExportBaseline> &baselines);
    // Main thread: `done` runs once no command buffer is pending, or after 2 s.
    void drainPendingCommandBuffers(std::function<void()> done);

    // Board overlay image
    // The board's text and image blocks as one overlay request at its content size.
    [[nodiscard]] static MultiOverlayKey overlayKey(const RegisteredBoard &board);
    [[nodiscard]] static MultiOverlayKey overlayKey(const std::vector<VXTextBlock> &textBlocks,
        const std::vector<VXImageBlock> &imageBlocks, QSize textureSize, int spanLeftPx, int spanRightPx,
        Float2 sizeMeters);
    // Main thread, synchronous: the cached overlay while its key holds, else drawn on the
    // spot. A failed render answers with the previous overlay; no blocks, with none.
    std::optional<QImage> makeOverlayImage(RegisteredBoard &board);
    // Main thread: the same through the shared factory, which joins equal requests;
    // `completion` runs on the main thread, unless the engine has gone by then.
    void overlayImage(
        const std::shared_ptr<RegisteredBoard> &board, std::function<void(std::optional<QImage>)> completion);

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

    // Device transforms and screen planes
    // The pose the scene shows a device at: the document's pose mirrored in x (x offset
    // negated, y and z angles negated), after the asset's base scale and rotation. A
    // foldable device with its runtime has neither. Main thread: reads observed values.
    [[nodiscard]] static Scene3DTransform targetTransform(const VXModelInstance &model);
    [[nodiscard]] static CanvasDeviceProjection deviceProjection(
        const RegisteredBoard &board, double cropX, double cropWidth);
    // The common base of the emissive screen materials; their emissive source and
    // blending are left to the caller.
    static void configureEmissiveScreenBase(PhysicallyBasedMaterial &material);
    // The rotation that turns +z onto `normal`.
    [[nodiscard]] static Quatf rotationFromZ(Float3 normal);
    // The device's descendant named "display", "screen", "Screen" or "Display", searched
    // in that order; else the device itself.
    [[nodiscard]] static std::shared_ptr<Scene3DEntity> screenEntity(const std::shared_ptr<Scene3DEntity> &device);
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
    [[nodiscard]] static bool needsUnlitMaterial(const ModelComponent &component);
    [[nodiscard]] static bool isTransparentUnlit(const ModelComponent &component);

    // Device look: finish textures, image-based lighting and style materials
    // Main thread: the engine's one finish renderer; its caches live as long as the engine.
    [[nodiscard]] VXDeviceFinishRenderer &deviceFinishRenderer();
    // Main thread: made with the default lighting on first use and installed on the render
    // volume (the light arrives from a queued task); touch it once when the engine is made.
    [[nodiscard]] const std::shared_ptr<RenderLightingRig> &lightingRig();
    using EntityIDSet = std::unordered_set<std::uint64_t>;
    // Main thread: gives a device's entity the look of its style. The device's screen
    // overlay plane and its callouts keep their own materials. Realistic writes nothing.
    static void applyDeviceStyleMaterials(VXDeviceStyle style, Scene3DEntity &entity, const Color &clayColor,
        const RegisteredBoard &board, const QUuid &modelID);
    static void applyDeviceStyleMaterials(VXDeviceStyle style, Scene3DEntity &entity, const Color &clayColor,
        const EntityIDSet &excluded, bool hasOverlayPlane);
    static void setGenericDevicePartsEnabled(bool enabled, Scene3DEntity &root);
    [[nodiscard]] static PhysicallyBasedMaterial clayMaterial(const Color &clayColor);
    [[nodiscard]] static PhysicallyBasedMaterial uiOnlyMaterial();
    // The entities a device's material walks and unlit search leave alone: its overlay
    // plane and its callout and callout-border entities.
    [[nodiscard]] static QSet<std::uint64_t> deviceExclusionSet(const RegisteredBoard &board, const QUuid &modelID);
    // Depth first; skips excluded entities with their subtrees and the screen, fill and
    // camera slots of the foldable runtime's rig.
    static void findUnlitMaterial(
        const Scene3DEntity &entity, bool &found, const QSet<std::uint64_t> &excluding, const VXDuoRuntime *duo);

private:
    [[nodiscard]] std::mutex &stateLock() const;
    [[nodiscard]] RenderEngineState &stateUnderLock();

    struct Private;
    std::unique_ptr<Private> d;
};
