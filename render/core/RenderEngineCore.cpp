/*
 * Builds the parts of one document's renderer, ties them together and passes most calls straight
 * to the part in charge. Work enters through markDirty(), which goes to the loop; frames are drawn
 * by the dispatcher, composited by the compositor, and waits for settled frames are told through
 * noteCompositeApplied() and notePassEnded(). The code that stays here is mostly about order: it
 * changes shared state inside withState(), lets go of the lock, and only then wakes the loop or
 * calls another part. The parts are made after the core exists but before its pointer to them is
 * set, so calls into the core work only once construction has come that far.
 */
#include "render/core/RenderEngineCore.h"

#include "model/core/SceneUnits.h"
#include "platform/Cancellable.h"
#include "platform/ThreadHandOff.h"
#include "platform/scene3d/PhysicallyBasedMaterial.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"
#include "platform/scene3d/Scene3DTransform.h"
#include "render/board/BoardRenderScene.h"
#include "render/board/DeviceSceneGeometry.h"
#include "render/board/InboundSpanSource.h"
#include "render/board/LiveExportBaseline.h"
#include "render/board/LiveExportFrameCheck.h"
#include "render/board/RegisteredBoard.h"
#include "render/board/SpanCompositeLayout.h"
#include "render/board/TextureShelf.h"
#include "render/core/BoardCompositor.h"
#include "render/core/BoardDeviceEntities.h"
#include "render/core/BoardHitTester.h"
#include "render/core/BoardPopulator.h"
#include "render/core/BoardRegistry.h"
#include "render/core/BoardSpans.h"
#include "render/core/DeviceScreenPlanes.h"
#include "render/core/EngineLifecycle.h"
#include "render/core/EngineLifeline.h"
#include "render/core/FrameDispatcher.h"
#include "render/core/FrameSettling.h"
#include "render/core/LightingAndMaterials.h"
#include "render/core/RenderLoop.h"
#include "render/devices/CanvasDeviceGeometry.h"
#include "render/devices/CanvasDeviceHit.h"
#include "render/devices/CanvasDeviceProjection.h"
#include "render/devices/DeviceModelCache.h"
#include "render/overlay/MultiOverlayKey.h"
#include "render/overlay/OverlayRenderer.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <qcoro/qcorotask.h>

namespace {

// The preview quality is read by every engine without locking.
std::atomic<bool> g_highRenderQuality { true };

// Rounds to whole pixels but never below one, so a tiny or empty board still gets a picture that
// can be allocated: 0.3 rounds to 0 and becomes 1, while 2.5 becomes 3.
int roundedSide(double value)
{
    return std::max(1, int(std::round(value)));
}

// Zero or a negative count falls back to what Qt reports for the machine; a positive one is taken
// as given, so a caller can make a large machine behave like one with a single core.
int processorCount(const RenderEngineCore::Environment &environment)
{
    return environment.activeProcessors > 0 ? environment.activeProcessors : QThread::idealThreadCount();
}

} // namespace

// The parts hold references to the core and to each other; none of them calls back
// into the core while it is being made.
struct RenderEngineCore::Private {
    // While this runs the core's own pointer to its parts is still null, so a part may keep the
    // reference it is given, but a call through it would dereference null. Members are made in the
    // order they are declared, not in the order of this list: a part that takes another one has to
    // be declared below it, as the registry is below the hit tester. The environment is read for
    // the processor count and the progress function before the loop takes it by move, so the loop
    // has to stay after both.
    Private(RenderEngineCore &core, Environment environment)
        : look(core)
        , hitTester(core)
        , registry(core, hitTester)
        , spans(core, lifeline)
        , processors(processorCount(environment))
        , compositor(core, lifeline, processors)
        , settling(core, lifeline, environment.drawingProgress)
        , entities(core)
        , screens(core, lifeline)
        , populator(core, lifeline, entities, screens, look)
        , frames(core)
        , loop(core, std::move(environment))
        , lifecycle(core, loop, registry, look, modelCache, lifeline)
    {
    }

    // Guards the state below, and is taken through withState(). It is not recursive: a function
    // run inside withState() must not call a method that takes the lock again, such as
    // noteHeldPictures().
    std::mutex stateLock;
    RenderEngineState state;

    // Separate from the state lock, so asking for or changing the owner never waits for work on
    // the boards.
    mutable std::mutex ownerLock;
    // Only an identity: it is stored, compared and handed back here, but never dereferenced or
    // freed. Null means that nobody owns the engine.
    const void *ownerToken = nullptr;

    // Used by the composites that name no store of their own. No lock is taken when it is set or
    // read here.
    std::shared_ptr<ArtboardImageStore> artboardImageStore;
    // May be empty, in which case there is nothing to release.
    std::function<void()> rendererMemoryRelease;
    TextureShelf textureShelf;
    DeviceModelCache modelCache;
    // Declared above the parts that keep a reference to it, so it is made before them and
    // destroyed after them.
    EngineLifeline lifeline;

    BoardRenderScene scene;
    LightingAndMaterials look;
    BoardHitTester hitTester;
    BoardRegistry registry;
    BoardSpans spans;
    // Has to stay above the compositor, which is given this value while it is made; declared
    // below, it would be read before it was set.
    const int processors;
    BoardCompositor compositor;
    FrameSettling settling;
    BoardDeviceEntities entities;
    DeviceScreenPlanes screens;
    BoardPopulator populator;
    FrameDispatcher frames;
    // Last but one, so that a loop still running is stopped before the parts it uses go.
    RenderLoop loop;
    // Destroyed first, while the loop, registry, look, model cache and lifeline it refers to still
    // exist.
    EngineLifecycle lifecycle;
};

// With the default environment the render loop is already started when this returns.
RenderEngineCore::RenderEngineCore()
    : RenderEngineCore(Environment {})
{
}

RenderEngineCore::RenderEngineCore(Environment environment)
{
    // Boards are drawn, read back and composited in pictures of tens of megabytes: what an
    // export or a closed document frees must leave the process, not its allocator's arenas.
    Scene3DPictureBuffers::mapLargeBlocksAlone();
    // Read before the environment is moved away on the next line.
    const bool startLoop = environment.startLoop;
    // The pointer is set only when every part has been made. Starting the loop has to wait for
    // that, because the loop is itself reached through this pointer.
    d = std::make_unique<Private>(*this, std::move(environment));
    if (startLoop)
        startRenderLoop();
}

RenderEngineCore::~RenderEngineCore()
{
    // Cancelled while the core and all its parts are still whole, before the members are
    // destroyed.
    cancelRenderLoop();
}

std::mutex &RenderEngineCore::stateLock() const
{
    return d->stateLock;
}

// Takes no lock itself; the caller must already hold the state lock, as withState() does, and must
// not keep the reference after letting go of it.
RenderEngineState &RenderEngineCore::stateUnderLock()
{
    return d->state;
}

int RenderEngineCore::compositeQueueWidth(int activeProcessors)
{
    return BoardCompositor::queueWidth(activeProcessors);
}

int RenderEngineCore::exportComposeLookahead() const
{
    if (d->processors < 2)
        return 1;
    // A queue two wide gives 2, one eight wide is cut to 3, which bounds how many composed
    // pictures an export has in hand at once.
    return std::min(compositeQueueWidth(d->processors), maxExportComposeLookahead);
}

QSize RenderEngineCore::pixelSize(Float2 meters)
{
    // The quality is read once for both sides, so a change from another thread in between can't
    // give a picture with one side at each scale. A board of 1.5 by 2 units is 1200 by 1600 pixels
    // at high quality and 600 by 800 at low.
    const double perMeter = isHighRenderQuality() ? kPixelsPerSceneUnit : kLowQualityPixelsPerSceneUnit;
    // std::round rounds halves away from zero.
    return { roundedSide(double(meters.x) * perMeter), roundedSide(double(meters.y) * perMeter) };
}

// Applies to all engines in the process, since the flag belongs to none of them. Nothing is queued
// or woken here: sizes already worked out stay as they are until pixelSize() is asked again, so a
// caller that wants boards redrawn has to mark them dirty.
void RenderEngineCore::setHighRenderQuality(bool high)
{
    g_highRenderQuality.store(high);
}

bool RenderEngineCore::isHighRenderQuality()
{
    return g_highRenderQuality.load();
}

TextureShelf &RenderEngineCore::textureShelf()
{
    return d->textureShelf;
}

QThreadPool &RenderEngineCore::compositeQueue()
{
    return d->compositor.compositeQueue();
}

int RenderEngineCore::compositesUnfinished() const
{
    return d->compositor.compositesUnfinished();
}

int RenderEngineCore::compositeBacklogLimit() const
{
    return d->compositor.compositeBacklogLimit();
}

std::shared_ptr<ArtboardImageStore> RenderEngineCore::artboardImageStore() const
{
    return d->artboardImageStore;
}

// Composites asked for without a store read this one at the time of the call, so a new store
// counts for later requests only.
void RenderEngineCore::setArtboardImageStore(std::shared_ptr<ArtboardImageStore> store)
{
    d->artboardImageStore = std::move(store);
}

// Replaces whatever owner was set, without asking whether it has let go.
void RenderEngineCore::setOwnerToken(const void *owner)
{
    const std::lock_guard guard(d->ownerLock);
    d->ownerToken = owner;
}

bool RenderEngineCore::releaseOwner(const void *owner)
{
    // Comparing and clearing happen under one hold of the lock, so an old owner can't wipe out a
    // new one. If A is set and then B, a release by A returns false and B stays; a release by B
    // returns true and leaves null.
    const std::lock_guard guard(d->ownerLock);
    if (d->ownerToken != owner)
        return false;
    d->ownerToken = nullptr;
    return true;
}

// The answer may be out of date as soon as the lock is released. To give up ownership use
// releaseOwner() rather than comparing this value first.
const void *RenderEngineCore::ownerToken() const
{
    const std::lock_guard guard(d->ownerLock);
    return d->ownerToken;
}

// Render loop and pacing

double RenderEngineCore::mediaTime() const
{
    return d->loop.mediaTime();
}

bool RenderEngineCore::isWindowActive() const
{
    return d->loop.isWindowActive();
}

void RenderEngineCore::setWindowActive(bool active)
{
    d->loop.setWindowActive(active);
}

void RenderEngineCore::holdUnaskedPasses(bool hold)
{
    withState([&](RenderEngineState &state) {
        state.holdsUnasked = hold;
        // The record of what was asked for belongs to one hold; emptied at its end, it can't let
        // passes through during the next.
        if (!hold)
            state.askedWhileHeld.clear();
    });
    // Called after the state lock is released, because the wake lock is not to be taken inside it.
    // It wakes the loop when a hold begins as well as when it ends.
    requestWake();
}

double RenderEngineCore::lastActiveTime() const
{
    return d->loop.lastActiveTime();
}

void RenderEngineCore::setLastActiveTime(double time)
{
    d->loop.setLastActiveTime(time);
}

void RenderEngineCore::requestWake()
{
    d->loop.requestWake();
}

bool RenderEngineCore::isWakeRequested() const
{
    return d->loop.isWakeRequested();
}

void RenderEngineCore::markDirty(const QUuid &artboardID)
{
    d->loop.markDirty(artboardID);
}

void RenderEngineCore::boardShown(const QUuid &artboardID)
{
    const bool queued = withState([&](RenderEngineState &state) {
        const auto board = state.registered.value(artboardID);
        // An unregistered board, or one already known to be shown, changes nothing and needs no
        // wake, so views may report the same board repeatedly.
        if (!board || board->shown)
            return false;
        board->shown = true;
        // A board with no pass due only gets its mark. One already in the queue may have been
        // waiting behind the boards in view, so the loop is woken to look at it again.
        return state.dirtyQueue.contains(artboardID);
    });
    if (queued)
        requestWake();
}

void RenderEngineCore::holdOffScreenBoards(bool hold)
{
    // Asks whether anything at all is queued, not whether a held board is. Ending a hold may
    // therefore wake the loop for boards that were never held back, which costs one look at the
    // queue.
    const bool owed = withState([&](RenderEngineState &state) {
        state.holdsUnseen = hold;
        return !state.dirtyQueue.isEmpty();
    });
    if (!hold && owed)
        requestWake();
}

// The state is passed in because the caller already holds its lock; going through withState() on
// this path would lock the same mutex twice. The same holds for removeRegisteredBoard().
void RenderEngineCore::completeRenderPass(RenderEngineState &state, RegisteredBoard &board, const QUuid &boardID)
{
    d->frames.completeRenderPass(state, board, boardID);
}

void RenderEngineCore::removeRegisteredBoard(RenderEngineState &state, const QUuid &artboardID)
{
    d->registry.removeRegisteredBoard(state, artboardID);
}

void RenderEngineCore::setRendererMemoryRelease(std::function<void()> release)
{
    d->rendererMemoryRelease = std::move(release);
}

void RenderEngineCore::releaseRendererMemory()
{
    // Calling an empty std::function throws, so an engine without a release function has to be
    // caught here.
    if (d->rendererMemoryRelease)
        d->rendererMemoryRelease();
}

void RenderEngineCore::setBoardRenderPass(BoardRenderPass pass)
{
    d->frames.setBoardRenderPass(std::move(pass));
}

void RenderEngineCore::setBoardRenderedHook(BoardRenderedHook hook)
{
    d->frames.setBoardRenderedHook(std::move(hook));
}

void RenderEngineCore::startRenderLoop()
{
    d->loop.start();
}

void RenderEngineCore::cancelRenderLoop()
{
    d->loop.cancel();
}

bool RenderEngineCore::isRenderLoopRunning() const
{
    return d->loop.isRunning();
}

bool RenderEngineCore::isRenderLoopCancelled()
{
    return d->loop.isCancelled();
}

void RenderEngineCore::runOneIteration()
{
    d->loop.runOneIteration();
}

bool RenderEngineCore::renderFrame()
{
    return d->frames.renderFrame();
}

int RenderEngineCore::prioritizeDirtyQueue(RenderEngineState &state, double now)
{
    return FrameDispatcher::prioritizeDirtyQueue(state, now);
}

std::optional<double> RenderEngineCore::deepIdleStart() const
{
    return d->loop.deepIdleStart();
}

// Board registration and spans

QSize RenderEngineCore::effectivePixelSize(const RegisteredBoard &board)
{
    return d->registry.effectivePixelSize(board);
}

void RenderEngineCore::registerBoard(const VXArtboard &artboard, const std::optional<QUuid> &documentID)
{
    d->registry.registerBoard(artboard, documentID);
}

void RenderEngineCore::syncBoard(const VXArtboard &artboard)
{
    d->registry.syncBoard(artboard);
}

void RenderEngineCore::syncBoardBlocks(const VXArtboard &artboard)
{
    // Follows the same path as syncBoard(); the narrower scope alone tells the registry that only
    // blocks were edited.
    d->registry.syncBoard(artboard, BoardRegistry::SyncScope::blocks);
}

// Changes only the record of hidden blocks, by board; without a block the board's entry is taken
// out. No pass or composite is asked for here, so the caller has to request one for the change to
// be seen.
void RenderEngineCore::hideTextBlock(const QUuid &artboardID, std::optional<QUuid> blockID)
{
    withState([&](RenderEngineState &state) {
        if (blockID)
            state.hiddenTextBlocks.insert(artboardID, *blockID);
        else
            state.hiddenTextBlocks.remove(artboardID);
    });
}

void RenderEngineCore::unregisterBoard(const QUuid &artboardID)
{
    d->registry.unregisterBoard(artboardID);
}

void RenderEngineCore::reloadScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role)
{
    d->registry.reloadScreenImage(modelID, artboardID, role);
}

void RenderEngineCore::invalidateScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role)
{
    d->registry.invalidateScreenImage(modelID, artboardID, role);
}

void RenderEngineCore::setSpanSources(
    const QUuid &artboardID, const std::optional<QUuid> &left, const std::optional<QUuid> &right)
{
    d->spans.setSpanSources(artboardID, left, right);
}

void RenderEngineCore::setSpanNeighborAspects(
    const QUuid &artboardID, std::optional<float> left, std::optional<float> right)
{
    d->spans.setSpanNeighborAspects(artboardID, left, right);
}

void RenderEngineCore::overrideSpanNeighborAspects(
    const QUuid &artboardID, std::optional<float> left, std::optional<float> right)
{
    // Goes to the writing step directly instead of through setSpanNeighborAspects(), so an
    // export's temporary values are not taken for a request by the window.
    d->spans.writeSpanNeighborAspects(artboardID, left, right);
}

void RenderEngineCore::refreshSpanExtents(RegisteredBoard &board, const QUuid &artboardID)
{
    d->spans.refreshSpanExtents(board, artboardID);
}

SpanCompositeLayout RenderEngineCore::spanCompositeLayout(
    const RegisteredBoard &board, int textureWidth, int textureHeight)
{
    return d->spans.spanCompositeLayout(board, textureWidth, textureHeight);
}

std::optional<InboundSpanSource> RenderEngineCore::inboundStripPlacement(
    const std::optional<QUuid> &sourceID, bool sampleLeftSide, int receiverWidthPx, int receiverHeightPx)
{
    return d->spans.inboundStripPlacement(sourceID, sampleLeftSide, receiverWidthPx, receiverHeightPx);
}

std::optional<LiveCompositor::SpanStrip> RenderEngineCore::inboundSpanStrip(
    const std::optional<QUuid> &sourceID, bool sampleLeftSide, int receiverWidthPx, int receiverHeightPx)
{
    return d->spans.inboundSpanStrip(sourceID, sampleLeftSide, receiverWidthPx, receiverHeightPx);
}

// Device hit testing

std::vector<CanvasDeviceHit> RenderEngineCore::hitTestDevices(QPointF point, const QUuid &artboardID)
{
    return d->hitTester.hitTestDevices(point, artboardID);
}

std::optional<CanvasDeviceGeometry> RenderEngineCore::deviceGeometry(const QUuid &modelID, const QUuid &artboardID)
{
    return d->hitTester.deviceGeometry(modelID, artboardID);
}

CanvasDeviceMeshPicker &RenderEngineCore::deviceMeshPicker()
{
    return d->hitTester.deviceMeshPicker();
}

// Parking and shutdown

void RenderEngineCore::park()
{
    d->lifecycle.park();
}

void RenderEngineCore::shutdown()
{
    d->lifecycle.shutdown();
}

void RenderEngineCore::restartIfShutDown()
{
    d->lifecycle.restartIfShutDown();
}

bool RenderEngineCore::hasShutDown() const
{
    return d->lifecycle.hasShutDown();
}

bool RenderEngineCore::isLightingTornDown() const
{
    return d->lifecycle.isLightingTornDown();
}

// Board render pass

const std::shared_ptr<Scene3DEntity> &RenderEngineCore::renderVolume()
{
    return d->scene.renderVolume();
}

void RenderEngineCore::hangBoardRoot(const std::shared_ptr<Scene3DEntity> &root)
{
    d->scene.hangBoardRoot(root);
}

void RenderEngineCore::unhangBoardRoot(const std::shared_ptr<Scene3DEntity> &root)
{
    d->scene.unhangBoardRoot(root);
}

void RenderEngineCore::showBoardRootGroup(const Scene3DEntity &root, bool shown)
{
    d->scene.showGroupOf(root, shown);
}

const std::shared_ptr<Scene3DEntity> &RenderEngineCore::camera()
{
    return d->scene.camera();
}

const std::shared_ptr<Scene3DEntity> &RenderEngineCore::orthoCamera()
{
    return d->scene.orthoCamera();
}

// Compositing and export images

void RenderEngineCore::setCompositeRunner(CompositeRunner runner)
{
    d->compositor.setCompositeRunner(std::move(runner));
}

void RenderEngineCore::setMainScheduler(MainScheduler scheduler)
{
    // Kept in the lifeline rather than in one part, because several parts share that lifeline for
    // work that comes back later.
    d->lifeline.setMainScheduler(std::move(scheduler));
}

LiveCompositor &RenderEngineCore::liveCompositor()
{
    return d->compositor.liveCompositor();
}

void RenderEngineCore::refreshComposite(
    const QUuid &artboardID, const std::shared_ptr<ArtboardImageStore> &store, std::function<void()> done)
{
    d->compositor.refreshComposite(artboardID, store, std::move(done));
}

void RenderEngineCore::refreshComposite(const QUuid &artboardID, std::function<void()> done)
{
    // The engine's store is read now and passed along, so replacing it while the composite is
    // under way doesn't redirect this request.
    d->compositor.refreshComposite(artboardID, d->artboardImageStore, std::move(done));
}

void RenderEngineCore::recompositeBlocks(const QUuid &artboardID)
{
    // The empty callback means nobody is told when the composite ends. The last argument is all
    // that sets this apart from refreshComposite().
    d->compositor.refreshComposite(artboardID, d->artboardImageStore, {}, true);
}

void RenderEngineCore::recompositeNow(const QUuid &artboardID)
{
    d->compositor.recompositeNow(artboardID);
}

void RenderEngineCore::releaseIdleReadbacks()
{
    d->compositor.releaseIdleReadbacks();
}

void RenderEngineCore::composeExportImage(const QUuid &artboardID, bool includeBackground, bool includeTextAndImages,
    double scale, std::function<void(std::variant<QImage, LiveExportError>)> completion)
{
    d->compositor.composeExportImage(artboardID, includeBackground, includeTextAndImages, scale, std::move(completion));
}

// Settled frames for export

Cancellable RenderEngineCore::waitForSettledFrames(const QList<QUuid> &artboardIDs, double timeout,
    std::function<void(std::optional<LiveExportError>)> completion, std::function<void(const QUuid &)> boardSettled)
{
    // Besides its own poll, the wait is prompted by boardMovedOn(), which noteCompositeApplied()
    // calls directly and notePassEnded() calls through the event loop. Leaving out either notice
    // would delay the end of an export's wait.
    return d->settling.waitForSettledFrames(artboardIDs, timeout, std::move(completion), std::move(boardSettled));
}

void RenderEngineCore::drainPendingCommandBuffers(std::function<void()> done)
{
    d->settling.drainPendingCommandBuffers(std::move(done));
}

// Board overlay image

std::optional<OverlayPicture> RenderEngineCore::makeOverlayImage(RegisteredBoard &board)
{
    std::optional<OverlayPicture> overlay = OverlayRenderer::makeOverlayImage(board);
    // Noted whether or not an overlay came back, since a failed render may leave the board with
    // its previous one.
    noteHeldPictures(board.artboardID);
    return overlay;
}

void RenderEngineCore::overlayImage(const std::shared_ptr<RegisteredBoard> &board,
    std::function<void(std::optional<OverlayPicture>)> completion, bool interactive, std::function<bool()> wanted)
{
    // The completion comes back later from the shared factory: not after the engine went.
    // The board may keep the overlay it answers with. An export waits for the overlays of
    // the boards it holds, and for a window's composites of them, which settle them: no
    // burst of edits asks for those again, so they are drawn at once, joining an equal one
    // under way.
    const bool exporting = withState([&](RenderEngineState &) { return board->exportHolds > 0; });
    // The hold is read once, when the overlay is asked for; an export that takes the board later
    // doesn't change this request. With an export holding the board both flags are true, even if
    // the caller passed false for interactive; without one, only the caller's choice counts.
    OverlayRenderer::overlayImage(board,
        d->lifeline.guarded([this, artboardID = board->artboardID, completion = std::move(completion)](
                                std::optional<OverlayPicture> overlay) {
            // Noted before the caller's completion runs, so whatever that does already finds the
            // board recorded. Only the identifier is captured, so this callback doesn't keep the
            // board alive.
            noteHeldPictures(artboardID);
            completion(std::move(overlay));
        }),
        interactive || exporting, std::move(wanted), exporting);
}

void RenderEngineCore::noteCompositeApplied(const QUuid &artboardID)
{
    d->settling.boardMovedOn(artboardID);
}

void RenderEngineCore::notePassEnded(const QUuid &artboardID)
{
    // The pass's work on the main thread ends before the loop thread takes the pass off
    // the board: a look in between finds it under way, and nothing else would look again
    // before the wait's next poll, with the cores idle.
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no main event loop to post to, so the notice is
    // dropped and the wait has to rely on its poll.
    if (!app)
        return;
    // Guarded because the engine may be gone by the time the event loop gets to it; the look is
    // then skipped instead of touching freed parts.
    std::function<void()> look = d->lifeline.guarded([this, artboardID] { d->settling.boardMovedOn(artboardID); });
    // The application object lives on the main thread, so the look runs there whichever thread
    // calls this. A queued connection puts it off even when the caller is already on the main
    // thread, so it never runs inside the pass's own work.
    QMetaObject::invokeMethod(app, handedOver(std::move(look)), Qt::QueuedConnection);
}

// Takes the state lock, so it must not be called with that lock held. Boards are recorded by
// identifier, and noting one again does no harm.
void RenderEngineCore::noteHeldPictures(const QUuid &artboardID)
{
    withState([&](RenderEngineState &state) { state.holdingPictures.insert(artboardID); });
}

// Board scene population

void RenderEngineCore::populateBoardScene(
    const std::shared_ptr<RegisteredBoard> &board, std::function<void()> completion)
{
    d->populator.populateBoardScene(board, std::move(completion));
}

void RenderEngineCore::setBoardSceneWaitHook(BoardSceneWaitHook hook)
{
    d->populator.setBoardSceneWaitHook(std::move(hook));
}

void RenderEngineCore::placeDevice(
    RegisteredBoard &board, const QUuid &modelID, Scene3DEntity &entity, const Scene3DTransform &target)
{
    d->entities.placeDevice(board, modelID, entity, target);
}

// Device models

DeviceModelLoadResult RenderEngineCore::loadDeviceModel(const QString &assetName, const std::optional<QUrl> &customURL)
{
    return d->modelCache.load(assetName, customURL);
}

DeviceModelCache &RenderEngineCore::modelCache()
{
    return d->modelCache;
}

// Device transforms and screen planes

QCoro::Task<void> RenderEngineCore::syncOverlayPlane(
    std::shared_ptr<VXModelInstance> model, std::shared_ptr<Scene3DEntity> entity, RegisteredBoard &board)
{
    // Not a coroutine itself: the part's task is returned as it is, so there is no second frame to
    // keep alive. The model and entity are moved along as shared pointers, while the board goes as
    // a plain reference. The two texture methods below work the same way.
    return d->screens.syncOverlayPlane(std::move(model), std::move(entity), board);
}

QCoro::Task<std::shared_ptr<const Scene3DTexture>> RenderEngineCore::loadUserTexture(
    std::shared_ptr<VXModelInstance> model, RegisteredBoard &board)
{
    return d->screens.loadUserTexture(std::move(model), board);
}

QCoro::Task<void> RenderEngineCore::applyScreenTexture(std::shared_ptr<VXModelInstance> model, RegisteredBoard &board)
{
    return d->screens.applyScreenTexture(std::move(model), board);
}

// Device look

VXDeviceFinishRenderer &RenderEngineCore::deviceFinishRenderer()
{
    return d->look.deviceFinishRenderer();
}

const std::shared_ptr<RenderLightingRig> &RenderEngineCore::lightingRig()
{
    return d->look.lightingRig();
}
