#pragma once

#include "platform/Clock.h"
#include "model/devices/VXScreenRole.h"
#include "platform/SimdTypes.h"
#include "render/LiveExportError.h"
#include "render/DeviceModelCache.h"
#include "render/LiveCompositor.h"
#include "platform/scene3d/Scene3DMaterial.h"
#include "render/TextureShelf.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QSize>
#include <QUuid>

#include <qcoro/qcorofwd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_set>
#include <utility>
#include <variant>

class ArtboardImageStore;
class CanvasDeviceMeshPicker;
struct CanvasDeviceGeometry;
struct CanvasDeviceHit;
struct InboundSpanSource;
struct SpanCompositeLayout;
class VXArtboard;
class VXDuoRuntime;
class Scene3DTexture;
struct PhysicallyBasedMaterial;
struct ModelComponent;
struct CanvasDeviceProjection;
class Cancellable;
class LiveCompositor;
class QThreadPool;
class RenderLightingRig;
class VXDeviceFinishRenderer;
enum class VXDeviceStyle;
class Scene3DEntity;
struct CompositeRequest;
struct LiveExportBaseline;
struct LiveExportFrameCheck;
struct BoardSceneDeviceCapture;
struct RegisteredBoard;
struct MultiOverlayKey;
struct VXTextBlock;
struct VXImageBlock;
struct Scene3DTransform;
class VXModelInstance;

// Engine state shared between the render loop, the main thread and GPU completions;
// reached only through RenderEngineCore::withState, which holds the state lock.
struct RenderEngineState {
    QHash<QUuid, std::shared_ptr<RegisteredBoard>> registered;
    // Front first; an identifier is never queued twice.
    QList<QUuid> dirtyQueue;
    QSet<QUuid> deviceManipulationBoards;
    // Identities of command buffers committed and not yet completed.
    std::set<const void *> pendingCommandBuffers;
    QSet<QUuid> pendingPreRegistrationDirty;
};

// The offscreen renderer of one document: its boards, the dirty queue, the render loop
// that paces frames, and the locks that guard them. Drawing itself happens behind the
// board render pass; this core decides when and which boards are drawn.
//
// Locks: the state lock (withState), the activity lock (window active), the wake lock
// and the owner lock are each held only briefly. The only nesting is the texture
// shelf's lock taken while the state lock is held.
class RenderEngineCore
{
public:
    // Runs one board's render pass at the given render-target size. Returns false when
    // the pass could not be started (no texture, no command buffer).
    using BoardRenderPass =
        std::function<bool(const std::shared_ptr<RegisteredBoard> &board, QSize renderTargetSize, double deltaTime)>;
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
    static constexpr double interactiveDeltaCap = 1.0 / 12;
    static constexpr double idleDeltaCap = 0.5;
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

    template<typename F>
    decltype(auto) withState(F &&f)
    {
        const std::lock_guard guard(m_stateLock);
        return std::forward<F>(f)(m_state);
    }

    [[nodiscard]] TextureShelf &textureShelf() { return m_textureShelf; }
    [[nodiscard]] QThreadPool &compositeQueue() { return *m_compositeQueue; }
    [[nodiscard]] std::shared_ptr<ArtboardImageStore> artboardImageStore() const { return m_artboardImageStore; }
    void setArtboardImageStore(std::shared_ptr<ArtboardImageStore> store) { m_artboardImageStore = std::move(store); }

    void setOwnerToken(const void *owner);
    // Clears the owner only when it is the given one; reports whether it was.
    bool releaseOwner(const void *owner);
    [[nodiscard]] const void *ownerToken() const;

    [[nodiscard]] double mediaTime() const;
    [[nodiscard]] bool isWindowActive() const;
    void setWindowActive(bool active);
    [[nodiscard]] double lastActiveTime() const { return m_lastActiveTime.load(); }
    void setLastActiveTime(double time) { m_lastActiveTime.store(time); }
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
    void setBoardRenderPass(BoardRenderPass pass) { m_boardRenderPass = std::move(pass); }
    void setBoardRenderedHook(BoardRenderedHook hook) { m_boardRenderedHook = std::move(hook); }

    // The loop: started by construction unless the environment says otherwise.
    void startRenderLoop();
    void cancelRenderLoop();
    [[nodiscard]] bool isRenderLoopRunning() const { return m_loopThread.joinable(); }
    // One pass of the loop: a poll while inactive, else a frame and the sleep after it.
    void runOneIteration();
    bool renderFrame(double deltaTime);
    // With the state lock held: manipulated, then animating, then base-language boards
    // first (stable); returns how many registered boards animate at `now`.
    int prioritizeDirtyQueue(RenderEngineState &state, double now);

    [[nodiscard]] std::optional<double> deepIdleStart() const { return m_deepIdleStart; }
    [[nodiscard]] double lastTickTime() const { return m_lastTickTime; }

    // Board registration, spans and shutdown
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
    // Main thread: the neighbours whose edge strips this board's picture shows.
    void setSpanSources(const QUuid &artboardID, const std::optional<QUuid> &left, const std::optional<QUuid> &right);
    void setSpanNeighborAspects(const QUuid &artboardID, std::optional<float> left, std::optional<float> right);
    // Main thread, after a device's screen image was set or cleared.
    void reloadScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role);
    void invalidateScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role);
    // Without the state lock: both extents follow the neighbour aspects; a change drops
    // the render target and queues the board.
    void refreshSpanExtents(RegisteredBoard &board, const QUuid &artboardID);
    // With the state lock held; reports whether either source changed.
    static bool applySpanSources(RenderEngineState &state, const QUuid &artboardID, const std::optional<QUuid> &left,
                                 const std::optional<QUuid> &right);
    // The board's identifier when its picture shows a strip of `source`.
    [[nodiscard]] static std::optional<QUuid> spanDependentID(const QUuid &boardID, const RegisteredBoard &board,
                                                              const QUuid &source);
    // With the state lock held: the boards and, after each, its direct span sources, once each.
    [[nodiscard]] static QList<QUuid> spanLinkedBoardIDs(const RenderEngineState &state,
                                                         const QList<QUuid> &artboardIDs);
    using SpanSourcePair = std::pair<std::optional<QUuid>, std::optional<QUuid>>;
    // With the state lock held: (left, right) sources of each registered board asked for.
    [[nodiscard]] static QHash<QUuid, SpanSourcePair> spanSources(const RenderEngineState &state,
                                                                  const QList<QUuid> &artboardIDs);
    // Without the state lock: the centre crop of the board's texture and its neighbours' strips.
    [[nodiscard]] SpanCompositeLayout spanCompositeLayout(const RegisteredBoard &board, int textureWidth,
                                                          int textureHeight);
    // Without the state lock. `sampleLeftSide`: the source is the right neighbour and
    // lends the columns beyond its left edge.
    [[nodiscard]] std::optional<InboundSpanSource> inboundStripPlacement(const std::optional<QUuid> &sourceID,
                                                                         bool sampleLeftSide, int receiverWidthPx,
                                                                         int receiverHeightPx);
    [[nodiscard]] std::optional<LiveCompositor::SpanStrip> inboundSpanStrip(const std::optional<QUuid> &sourceID,
                                                                            bool sampleLeftSide, int receiverWidthPx,
                                                                            int receiverHeightPx);
    // Main thread: the devices under a normalised point of the board's picture: the right
    // neighbour's, the left neighbour's, then the board's own, each group nearest first.
    [[nodiscard]] std::vector<CanvasDeviceHit> hitTestDevices(QPointF point, const QUuid &artboardID);
    // Main thread: where the device lies in its board's picture.
    [[nodiscard]] std::optional<CanvasDeviceGeometry> deviceGeometry(const QUuid &modelID, const QUuid &artboardID);
    // Main thread: made on first use, shared by hit tests and geometry.
    [[nodiscard]] CanvasDeviceMeshPicker &deviceMeshPicker();
    // Off the main thread, without the state lock: the loop's periodic cleanup hook.
    void proactiveCleanup();
    // Main thread: empties the engine for reuse and pauses drawing.
    void park();
    // Main thread: cancels the loop once; boards, images, models and lighting go once it has exited.
    void shutdown();
    void restartIfShutDown();
    [[nodiscard]] bool hasShutDown() const { return m_hasShutDown; }
    [[nodiscard]] bool isLightingTornDown() const { return m_lightingTornDown; }

    // Board render pass, compositing and export images
    // Main thread: every board's render root hangs under the render volume; a board is
    // drawn through `camera` (perspective) or `orthoCamera`.
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &renderVolume();
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &camera();
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &orthoCamera();
    // Main thread: the board whose render root is the enabled one.
    std::optional<QUuid> lastVisibleRenderRootID;
    // Whether the loop has been asked to end; a loop waiting on the main thread gives up.
    [[nodiscard]] bool isRenderLoopCancelled();
    // Runs a composite and hands its image, or none, back on the main thread.
    using CompositeRunner =
        std::function<void(CompositeRequest request, std::function<void(std::optional<QImage>)> resume)>;
    // Runs work on the main thread after a delay in seconds.
    using MainScheduler = std::function<void(double seconds, std::function<void()> work)>;
    // Set before boards are registered; the defaults use the composite queue and Qt timers.
    void setCompositeRunner(CompositeRunner runner) { m_compositeRunner = std::move(runner); }
    void setMainScheduler(MainScheduler scheduler) { m_mainScheduler = std::move(scheduler); }
    [[nodiscard]] LiveCompositor &liveCompositor();
    // Main thread: composites the board's latest readback off the main thread and publishes
    // it unless a newer composite got there first; `done` runs when it has ended.
    void refreshComposite(const QUuid &artboardID, const std::shared_ptr<ArtboardImageStore> &store,
                          std::function<void()> done = {});
    void refreshComposite(const QUuid &artboardID, std::function<void()> done = {});
    // Main thread, synchronous: for drags and title edits.
    void recompositeNow(const QUuid &artboardID);
    // Main thread: ends with none once every board has drawn, read back and composited a
    // frame newer than the call, else with the error. Cancelling the result ends the wait
    // without calling `completion`.
    [[nodiscard]] Cancellable waitForSettledFrames(const QList<QUuid> &artboardIDs, double timeout,
                                                   std::function<void(std::optional<LiveExportError>)> completion);
    // Main thread: the board composited for export at its nominal pixel size times `scale`.
    void composeExportImage(const QUuid &artboardID, bool includeBackground, bool includeTextAndImages, double scale,
                            std::function<void(std::variant<QImage, LiveExportError>)> completion);
    // An image within 4 pixels of the target in each side is redrawn to it; others fail.
    [[nodiscard]] static std::variant<QImage, LiveExportError> fitExportImage(const QImage &image,
                                                                              const QString &boardName, double width,
                                                                              double height);
    // With the state lock held.
    [[nodiscard]] static QHash<QUuid, LiveExportBaseline> liveExportBaselines(const RenderEngineState &state,
                                                                             const QList<QUuid> &artboardIDs);
    [[nodiscard]] static LiveExportFrameCheck liveExportFrameCheck(const RenderEngineState &state,
                                                                   const QList<QUuid> &artboardIDs,
                                                                   const QHash<QUuid, LiveExportBaseline> &baselines);
    static void rebaseline(const RenderEngineState &state, const QList<QUuid> &artboardIDs,
                           QHash<QUuid, LiveExportBaseline> &baselines);
    // Main thread: `done` runs once no command buffer is pending, or after 2 s.
    void drainPendingCommandBuffers(std::function<void()> done);

    // Board overlay image
    // The board's text and image blocks as one overlay request at its content size.
    [[nodiscard]] static MultiOverlayKey overlayKey(const RegisteredBoard &board);
    [[nodiscard]] static MultiOverlayKey overlayKey(const std::vector<VXTextBlock> &textBlocks,
                                                    const std::vector<VXImageBlock> &imageBlocks, QSize textureSize,
                                                    int spanLeftPx, int spanRightPx, Float2 sizeMeters);
    // Main thread, synchronous: the cached overlay while its key holds, else drawn on the
    // spot. A failed render answers with the previous overlay; no blocks, with none.
    std::optional<QImage> makeOverlayImage(RegisteredBoard &board);
    // Main thread: the same through the shared factory, which joins equal requests;
    // `completion` runs on the main thread.
    void overlayImage(const std::shared_ptr<RegisteredBoard> &board,
                      std::function<void(std::optional<QImage>)> completion);

    // Board scene population
    // Where the population pass waits; the hook hears of each wait as it ends, before
    // the pass checks what changed meanwhile.
    enum class BoardSceneWait { deviceLoad, finishTextures, overlayPlane, foldableScreens, screenTexture };
    using BoardSceneWaitHook = std::function<void(BoardSceneWait, const RegisteredBoard &, const VXModelInstance &)>;
    enum class DeviceRebuild { keep, rebuild, rebuildWithScreenReset };
    static constexpr double presetAnimationDuration = 0.6;
    static constexpr float placeholderEdge = 0.8f;
    // Main thread: brings the board's device entities in line with its models. `completion`
    // runs when the pass has ended, before this returns when nothing had to wait.
    void populateBoardScene(const std::shared_ptr<RegisteredBoard> &board, std::function<void()> completion = {});
    void setBoardSceneWaitHook(BoardSceneWaitHook hook) { m_boardSceneWaitHook = std::move(hook); }
    // The steps of one device, in pass order.
    DeviceRebuild deviceRebuild(RegisteredBoard &board, const VXModelInstance &model,
                                const BoardSceneDeviceCapture &captured);
    // Does not throw: a foldable runtime that cannot be made becomes a placeholder.
    QCoro::Task<bool> acquireDeviceEntity(RegisteredBoard &board, std::shared_ptr<VXModelInstance> model,
                                          BoardSceneDeviceCapture &captured);
    // False when the device changed while its finish loaded: the entity is then dropped.
    bool applyDeviceFinish(RegisteredBoard &board, const VXModelInstance &model, const BoardSceneDeviceCapture &captured,
                           const std::shared_ptr<Scene3DEntity> &entity);
    static void registerDisplayCutout(RegisteredBoard &board, const QUuid &modelID, const QString &assetName,
                                      const Scene3DEntity &entity);
    [[nodiscard]] static std::shared_ptr<Scene3DEntity> makePlaceholderEntity();
    void placeDevice(RegisteredBoard &board, const QUuid &modelID, Scene3DEntity &entity,
                     const Scene3DTransform &target);
    // Does not throw.
    QCoro::Task<bool> applyScreenImages(RegisteredBoard &board, std::shared_ptr<VXModelInstance> model,
                                        const BoardSceneDeviceCapture &captured, std::shared_ptr<Scene3DEntity> entity);
    static void updateDisplayCutoutVisibility(RegisteredBoard &board, const VXModelInstance &model);
    void updateCallouts(RegisteredBoard &board, const VXModelInstance &model,
                        const std::shared_ptr<Scene3DEntity> &entity);
    static void recordDevice(RegisteredBoard &board, const VXModelInstance &model,
                             const BoardSceneDeviceCapture &captured);
    void pruneDepartedDevices(RegisteredBoard &board, const QSet<QUuid> &seen);

    // Device models
    // Main thread: the device's entity tree by asset name, or from `customURL` when given;
    // the caller owns it. Answers at once, so nothing the caller captured can change meanwhile.
    [[nodiscard]] DeviceModelLoadResult loadDeviceModel(const QString &assetName,
                                                        const std::optional<QUrl> &customURL = std::nullopt);
    [[nodiscard]] DeviceModelCache &modelCache() { return m_modelCache; }
    static void stripPunctualLights(Scene3DEntity &entity) { DeviceModelCache::stripPunctualLights(entity); }

    // Device transforms and screen planes
    // The pose the scene shows a device at: the document's pose mirrored in x (x offset
    // negated, y and z angles negated), after the asset's base scale and rotation. A
    // foldable device with its runtime has neither. Main thread: reads observed values.
    [[nodiscard]] static Scene3DTransform targetTransform(const VXModelInstance &model);
    [[nodiscard]] static CanvasDeviceProjection deviceProjection(const RegisteredBoard &board, double cropX,
                                                                 double cropWidth);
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
    // Does not throw.
    QCoro::Task<void> syncOverlayPlane(std::shared_ptr<VXModelInstance> model, std::shared_ptr<Scene3DEntity> entity,
                                       RegisteredBoard &board);
    // Main thread. The device's screenshot, from the board's cache or read from its file
    // and cached; none without an image, for an unreadable file, or when the device's image
    // changed during the read. Does not throw.
    QCoro::Task<std::shared_ptr<const Scene3DTexture>> loadUserTexture(std::shared_ptr<VXModelInstance> model,
                                                                       RegisteredBoard &board);
    // Main thread. Brings an existing overlay plane in line with the device's overlay
    // configuration, style and screenshot (or placeholder); an unchanged plane is left alone.
    // Does not throw.
    QCoro::Task<void> applyScreenTexture(std::shared_ptr<VXModelInstance> model, RegisteredBoard &board);
    [[nodiscard]] static bool needsUnlitMaterial(const ModelComponent &component);
    [[nodiscard]] static bool isTransparentUnlit(const ModelComponent &component);
    // The entities a device's material walks and unlit search leave alone: its overlay
    // plane and its callout and callout-border entities.
    [[nodiscard]] static QSet<std::uint64_t> deviceExclusionSet(const RegisteredBoard &board, const QUuid &modelID);
    // Depth first; skips excluded entities with their subtrees and the screen, fill and
    // camera slots of the foldable runtime's rig.
    static void findUnlitMaterial(const Scene3DEntity &entity, bool &found, const QSet<std::uint64_t> &excluding,
                                  const VXDuoRuntime *duo);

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
    // Every model entity from `root` down; an excluded entity's whole subtree is skipped.
    static void applyMaterialToHierarchy(const Scene3DMaterial &material, Scene3DEntity &root,
                                         const EntityIDSet &excluding);
    // Every model entity from `root` down whose own id is not excluded; list lengths are kept.
    static void applyMaterialToModelsUnder(const Scene3DMaterial &material, Scene3DEntity &root,
                                           const EntityIDSet &excluding);
    static void setGenericDevicePartsEnabled(bool enabled, Scene3DEntity &root);
    [[nodiscard]] static PhysicallyBasedMaterial clayMaterial(const Color &clayColor);
    [[nodiscard]] static PhysicallyBasedMaterial uiOnlyMaterial();

private:
    void runRenderLoop();
    void sleepFor(Clock::Duration duration);
    int jobLimit(const RenderEngineState &state) const;
    qint64 boardPixels(const RegisteredBoard &board, QSize &renderTargetSize) const;

    Environment m_environment;
    std::shared_ptr<ArtboardImageStore> m_artboardImageStore;
    std::unique_ptr<QThreadPool> m_compositeQueue;

    mutable std::mutex m_stateLock;
    RenderEngineState m_state;

    mutable std::mutex m_activityLock;
    bool m_isWindowActive = true;

    TextureShelf m_textureShelf;

    mutable std::mutex m_ownerLock;
    const void *m_ownerToken = nullptr;

    std::atomic<double> m_lastActiveTime;
    double m_lastTickTime = 0;
    std::optional<double> m_deepIdleStart;

    mutable std::mutex m_wakeLock;
    bool m_wakeRequested = false;

    BoardRenderPass m_boardRenderPass;
    BoardRenderedHook m_boardRenderedHook;

    std::mutex m_cancelLock;
    std::condition_variable m_cancelled;
    bool m_isCancelled = false;
    std::thread m_loopThread;

    // Board scene population. Neither task throws, so populateBoardScene's completion always runs.
    QCoro::Task<void> populateBoard(std::shared_ptr<RegisteredBoard> board);
    QCoro::Task<void> populateDevice(std::shared_ptr<RegisteredBoard> board, std::shared_ptr<VXModelInstance> model);
    void installDeviceEntity(RegisteredBoard &board, const QUuid &modelID, const BoardSceneDeviceCapture &captured,
                             const std::shared_ptr<Scene3DEntity> &entity);
    void installPlaceholder(RegisteredBoard &board, const QUuid &modelID, const Scene3DTransform &target);
    void removeDeviceEntity(RegisteredBoard &board, const QUuid &modelID);
    void notifyBoardSceneWait(BoardSceneWait wait, const RegisteredBoard &board, const VXModelInstance &model) const;
    BoardSceneWaitHook m_boardSceneWaitHook;

    // Board render pass, compositing and export images
    std::shared_ptr<Scene3DEntity> m_renderVolume;
    std::shared_ptr<Scene3DEntity> m_camera;
    std::shared_ptr<Scene3DEntity> m_orthoCamera;
    std::shared_ptr<LiveCompositor> m_liveCompositor;
    CompositeRunner m_compositeRunner;
    MainScheduler m_mainScheduler;
    // Work queued for the main thread holds this weakly: gone means the engine is gone.
    std::shared_ptr<int> m_lifeline = std::make_shared<int>(0);
    void scheduleOnMain(double seconds, std::function<void()> work);
    // Main thread: the composite runs off the main thread; `resume` gets its image back here.
    void runCompositeOffMain(CompositeRequest request, std::function<void(std::optional<QImage>)> resume);

    // Device models
    DeviceModelCache m_modelCache;

    // Board registration, spans and shutdown
    void runProactiveCleanupIfDue();
    void awaitLoopExitThenFinishShutdown(quint64 generation);
    void finishShutdown(quint64 generation);
    std::shared_ptr<CanvasDeviceMeshPicker> m_deviceMeshPicker;
    bool m_hasShutDown = false;
    bool m_lightingTornDown = false;
    // A restart that came while the cancelled loop was still finishing its iteration.
    bool m_startLoopAfterExit = false;
    bool m_awaitingLoopExit = false;
    // Each shutdown request has its own number; only the newest tears down.
    quint64 m_shutdownGeneration = 0;
    std::atomic<bool> m_renderLoopExited{false};
    // Loop thread only.
    double m_lastProactiveCleanup = 0;

    // Device look
    std::shared_ptr<VXDeviceFinishRenderer> m_deviceFinishRenderer;
    std::shared_ptr<RenderLightingRig> m_lightingRig;
};
