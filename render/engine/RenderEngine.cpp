/*
 * Gives one document its hold on an engine core: board edits pass straight to the core, while
 * preset batching, temporary wake-ups and the image store are kept here. Preset changes reach the
 * core at once, or wait in a table until the outermost batch closes. Window activity follows
 * pause(), resume() and a count of temporary resumes, so begin and end calls must come in pairs.
 * The constructor stamps the core with this object's address, and the destructor offers it back to
 * RenderEngineService, which acts only while that stamp stands.
 */
#include "render/engine/RenderEngine.h"

#include "model/core/VXArtboard.h"
#include "platform/MainThread.h"
#include "platform/ThreadHandOff.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/BoardRegistry.h"
#include "render/core/OffscreenRenderPass.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngineService.h"
#include "render/export/VXLiveExportPipeline.h"
#include "render/export/VXRenderExporter.h"

#include <QGuiApplication>
#include <algorithm>

RenderEngine::RenderEngine(std::shared_ptr<RenderEngineCore> core)
    : m_artboardImageStore(std::make_shared<ArtboardImageStore>())
{
    m_core = core ? std::move(core) : RenderEngineService::makeCore();
    m_liveExport.setInitial(std::make_shared<VXLiveExportPipeline>(m_core, std::make_shared<VXRenderExporter>()));
    m_core->setArtboardImageStore(m_artboardImageStore);
    // A board shown wider than its reduced picture is composited again at that width,
    // after the paint that found it out, and drawn again first when it was drawn narrower.
    std::weak_ptr<RenderEngineCore> weakCore = m_core;
    // Weak, because the store keeps these callbacks: a strong pointer to the store inside them
    // would keep it alive for good.
    std::weak_ptr<ArtboardImageStore> weakStore = m_artboardImageStore;
    m_artboardImageStore->setWiderPictureWanted([weakCore, weakStore](const QUuid &artboardID) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weakCore, weakStore, artboardID] {
                const auto core = weakCore.lock();
                const auto store = weakStore.lock();
                // By the time the queued call runs, the core may have gone to another front end,
                // whose constructor gave it a different store; the request is then dropped.
                if (!core || !store || core->artboardImageStore() != store)
                    return;
                const bool narrower = core->withState([&](RenderEngineState &state) {
                    const auto board = state.registered.value(artboardID);
                    return board && OffscreenRenderPass::drawnNarrowerThan(*board, store->shownWidth(artboardID));
                });
                if (narrower)
                    core->markDirty(artboardID);
                else
                    core->refreshComposite(artboardID, store, {});
            },
            Qt::QueuedConnection);
    });
    m_artboardImageStore->setFirstShown([weakCore, weakStore](const QUuid &artboardID) {
        const auto core = weakCore.lock();
        if (core && core->artboardImageStore() == weakStore.lock())
            core->boardShown(artboardID);
    });
    m_liveExport.peek()->frontEnd = this;
    m_core->setOwnerToken(this);
}

RenderEngine::~RenderEngine()
{
    // The identity is only compared by the pool, never followed.
    m_liveExport.peek()->frontEnd = nullptr;
    const void *owner = this;
    std::shared_ptr<RenderEngineCore> core = m_core;
    if (RenderEngineService::isQuitting())
        return;
    if (!QCoreApplication::instance()) {
        RenderEngineService::reclaim(core, owner);
        return;
    }
    // Queued, so a release() made before the event loop gets here wins: it clears the owner token,
    // and reclaim() then finds no match and leaves the core alone.
    QMetaObject::invokeMethod(QCoreApplication::instance(),
        handedOver([core, owner] { RenderEngineService::reclaim(core, owner); }), Qt::QueuedConnection);
}

const std::shared_ptr<VXLiveExportPipeline> &RenderEngine::liveExport() const
{
    return m_liveExport.get();
}

int RenderEngine::temporaryResumeCount() const
{
    return m_temporaryResumeCount.get();
}

int RenderEngine::presetBatchDepth() const
{
    return m_presetBatchDepth.get();
}

QHash<QUuid, std::pair<std::shared_ptr<VXArtboard>, bool>> RenderEngine::pendingPresetDirty() const
{
    return m_pendingPresetDirty.get();
}

ArtboardImageStore &RenderEngine::artboardImageStore()
{
    return *m_artboardImageStore;
}

void RenderEngine::registerBoard(const std::shared_ptr<VXArtboard> &artboard, const std::optional<QUuid> &documentID)
{
    if (artboard)
        m_core->registerBoard(*artboard, documentID);
}

void RenderEngine::unregisterBoard(const QUuid &artboardID)
{
    m_core->unregisterBoard(artboardID);
}

void RenderEngine::syncBoard(const VXArtboard &artboard)
{
    m_core->syncBoard(artboard);
}

void RenderEngine::syncBoardBlocks(const VXArtboard &artboard)
{
    m_core->syncBoardBlocks(artboard);
}

void RenderEngine::hideTextBlock(const QUuid &artboardID, std::optional<QUuid> blockID)
{
    m_core->hideTextBlock(artboardID, blockID);
}

void RenderEngine::markDirty(const QUuid &artboardID)
{
    m_core->markDirty(artboardID);
}

void RenderEngine::markAllBoardsDirty()
{
    // keys() returns a list of its own, so the marking runs outside withState() and over ids that
    // no change to the registry can disturb.
    const QList<QUuid> ids = m_core->withState([](RenderEngineState &state) { return state.registered.keys(); });
    for (const QUuid &id : ids)
        m_core->markDirty(id);
}

void RenderEngine::reloadScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role)
{
    m_core->reloadScreenImage(modelID, artboardID, role);
}

void RenderEngine::invalidateScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role)
{
    m_core->invalidateScreenImage(modelID, artboardID, role);
}

void RenderEngine::setSpanNeighborAspects(
    const QUuid &artboardID, std::optional<float> left, std::optional<float> right)
{
    m_core->setSpanNeighborAspects(artboardID, left, right);
}

void RenderEngine::setSpanSources(
    const QUuid &artboardID, const std::optional<QUuid> &left, const std::optional<QUuid> &right)
{
    m_core->setSpanSources(artboardID, left, right);
}

// Needs a non-null artboard; markPresetDirty() turns null away before either path leads here.
void RenderEngine::syncPreset(const std::shared_ptr<VXArtboard> &artboard, bool disableAnimation)
{
    m_core->withState([&](RenderEngineState &state) { BoardRegistry::syncPreset(state, *artboard, disableAnimation); });
    m_core->setLastActiveTime(m_core->mediaTime());
}

void RenderEngine::markPresetDirty(const std::shared_ptr<VXArtboard> &artboard, bool disableAnimation)
{
    if (!artboard)
        return;
    if (m_presetBatchDepth.peek() < 1) {
        syncPreset(artboard, disableAnimation);
        return;
    }
    // A later change of the same artboard replaces the earlier; animation stays off once asked.
    m_pendingPresetDirty.mutate([&](PresetDirtyTable &pending) {
        // A first change creates an entry holding null and false. Marking the same artboard with
        // true and then false leaves true. The table shares ownership, so a waiting artboard stays
        // alive until it is synced.
        auto &entry = pending[artboard->id()];
        entry = { artboard, entry.second || disableAnimation };
    });
}

void RenderEngine::beginPresetBatch()
{
    m_presetBatchDepth.set(m_presetBatchDepth.peek() + 1);
}

void RenderEngine::endPresetBatch()
{
    if (m_presetBatchDepth.peek() < 1)
        return;
    m_presetBatchDepth.set(m_presetBatchDepth.peek() - 1);
    // Only the outermost end flushes: with two batches open, the first end takes the depth from 2
    // to 1 and returns here.
    if (m_presetBatchDepth.peek() != 0)
        return;
    PresetDirtyTable pending;
    // Emptied before any syncing, so the loop below walks a local table that changes marked
    // meanwhile cannot touch. It runs in hash order, not in the order of marking.
    m_pendingPresetDirty.mutate([&](PresetDirtyTable &stored) { pending = std::exchange(stored, {}); });
    for (const auto &[artboard, disableAnimation] : std::as_const(pending))
        syncPreset(artboard, disableAnimation);
}

void RenderEngine::pause()
{
    // A tool call or an export holding the engine awake wins over the window.
    if (m_temporaryResumeCount.peek() != 0)
        return;
    m_core->setWindowActive(false);
}

void RenderEngine::resume()
{
    // Lifts the hold that beginTemporaryResume() may have set before the core turns active, so the
    // returning window does not find its passes still held back.
    m_core->holdUnaskedPasses(false);
    m_core->setWindowActive(true);
}

void RenderEngine::beginTemporaryResume()
{
    m_temporaryResumeCount.set(m_temporaryResumeCount.peek() + 1);
    // Only the first of nested calls can wake the core, and only a sleeping one: with the window
    // already active no hold is placed on passes.
    if (m_temporaryResumeCount.peek() == 1 && !m_core->isWindowActive()) {
        // Awake for the caller's boards: what the paused window owes waits for the window,
        // or an agent's first edit of a large document paid for a pass of every board.
        m_core->holdUnaskedPasses(true);
        m_core->setWindowActive(true);
    }
}

void RenderEngine::endTemporaryResume()
{
    if (m_temporaryResumeCount.peek() <= 0)
        return;
    // After two begins the first end leaves 1 and the core awake; only the second, reaching 0, may
    // put it to sleep.
    m_temporaryResumeCount.set(m_temporaryResumeCount.peek() - 1);
    // While the application is active, the window services decide when to pause.
    if (m_temporaryResumeCount.peek() == 0 && !isApplicationActive())
        m_core->setWindowActive(false);
}

bool RenderEngine::owesPictures() const
{
    // One board is enough to answer true. A composite counts as owed while its issued and applied
    // numbers differ, for example 5 issued and 4 applied.
    return m_core->withState([](RenderEngineState &state) {
        return !state.dirtyQueue.isEmpty()
            || std::any_of(state.registered.cbegin(), state.registered.cend(), [](const auto &board) {
                   return board->renderPassInFlight || board->framesInFlight > 0
                       || board->compositeIssueSeq != board->compositeAppliedSeq;
               });
    });
}

void RenderEngine::restartIfShutDown()
{
    m_core->restartIfShutDown();
}

void RenderEngine::holdOffScreenBoards(bool hold)
{
    m_core->holdOffScreenBoards(hold);
}

void RenderEngine::beginDeviceManipulation(const QUuid &artboardID)
{
    // Comes first so that the core is active when asked to wake. It counts each call, so every
    // begin needs its own end, even for the same board.
    beginTemporaryResume();
    m_core->withState([&](RenderEngineState &state) { state.deviceManipulationBoards.insert(artboardID); });
    m_core->requestWake();
}

void RenderEngine::endDeviceManipulation(const QUuid &artboardID)
{
    m_core->withState([&](RenderEngineState &state) { state.deviceManipulationBoards.remove(artboardID); });
    m_core->requestWake();
    // Given up last, since this may put the core to sleep and the wake request above should reach
    // it while it is still active.
    endTemporaryResume();
}

bool RenderEngine::isApplicationActive() const
{
    if (m_applicationActivity)
        return m_applicationActivity();
    // The cast gives null both without an application object and for a plain QCoreApplication, so
    // a process without a GUI application counts as inactive.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
}
