/*
 * Sets up the engine and keeps its bookkeeping: preview quality, owner, activity, wake flag and
 * dirty queue. Work enters through markDirty, completeRenderPass decides after a started pass
 * whether the board is queued again, and removal takes it out. Methods that are handed a
 * RenderEngineState rely on the caller holding the state lock and must not call withState, as its
 * mutex is not recursive.
 */
#include "render/RenderEngineCore.h"

#include "model/core/SceneUnits.h"
#include "render/RegisteredBoard.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

// The preview quality is read by every engine without locking.
std::atomic<bool> g_highRenderQuality{true};

// Never below 1, so an empty or tiny board still gets a valid texture size: 0.3 rounds to 0 and
// becomes 1.
int roundedSide(double value)
{
    return std::max(1, int(std::round(value)));
}

} // namespace

RenderEngineCore::RenderEngineCore()
    : RenderEngineCore(Environment{})
{
}

RenderEngineCore::RenderEngineCore(Environment environment)
    : m_environment(std::move(environment))
{
    if (!m_environment.clock)
        m_environment.clock = Clock::system();
    if (!m_environment.sleep)
        m_environment.sleep = [this](Clock::Duration d) { sleepFor(d); };

    const int processors =
        m_environment.activeProcessors > 0 ? m_environment.activeProcessors : QThread::idealThreadCount();
    m_compositeQueue = std::make_unique<QThreadPool>();
    m_compositeQueue->setObjectName(QStringLiteral("com.oriel.Glimmet.VXLiveComposite"));
    m_compositeQueue->setMaxThreadCount(compositeQueueWidth(processors));

    const double now = mediaTime();
    m_lastActiveTime.store(now);
    m_lastTickTime = now;

    // Comes last because the loop thread may use the clock, the sleeper and the time stamps as
    // soon as it runs.
    if (m_environment.startLoop)
        startRenderLoop();
}

RenderEngineCore::~RenderEngineCore()
{
    cancelRenderLoop();
}

int RenderEngineCore::compositeQueueWidth(int activeProcessors)
{
    // Keeps two processors free within a range of 2 to 4 threads: 1 or 4 processors give 2, 5 give
    // 3, 6 or more give 4.
    return std::min(4, std::max(2, activeProcessors - 2));
}

QSize RenderEngineCore::pixelSize(Float2 meters)
{
    const double perMeter = isHighRenderQuality() ? kPixelsPerSceneUnit : kLowQualityPixelsPerSceneUnit;
    // std::round rounds halves away from zero.
    return {roundedSide(double(meters.x) * perMeter), roundedSide(double(meters.y) * perMeter)};
}

void RenderEngineCore::setHighRenderQuality(bool high)
{
    // Applies to all engines at once, but queues no board; a new size shows only where pixelSize
    // is asked again.
    g_highRenderQuality.store(high);
}

bool RenderEngineCore::isHighRenderQuality()
{
    return g_highRenderQuality.load();
}

void RenderEngineCore::setOwnerToken(const void *owner)
{
    const std::lock_guard guard(m_ownerLock);
    m_ownerToken = owner;
}

// Compares and clears under one lock. If B has replaced A as owner, A's late release returns false
// and leaves B in place.
bool RenderEngineCore::releaseOwner(const void *owner)
{
    const std::lock_guard guard(m_ownerLock);
    if (m_ownerToken != owner)
        return false;
    m_ownerToken = nullptr;
    return true;
}

const void *RenderEngineCore::ownerToken() const
{
    const std::lock_guard guard(m_ownerLock);
    return m_ownerToken;
}

double RenderEngineCore::mediaTime() const
{
    return Clock::seconds(m_environment.clock->now().time_since_epoch());
}

bool RenderEngineCore::isWindowActive() const
{
    const std::lock_guard guard(m_activityLock);
    return m_isWindowActive;
}

void RenderEngineCore::setWindowActive(bool active)
{
    const std::lock_guard guard(m_activityLock);
    m_isWindowActive = active;
}

void RenderEngineCore::requestWake()
{
    const std::lock_guard guard(m_wakeLock);
    m_wakeRequested = true;
}

bool RenderEngineCore::isWakeRequested() const
{
    const std::lock_guard guard(m_wakeLock);
    return m_wakeRequested;
}

void RenderEngineCore::markDirty(const QUuid &artboardID)
{
    // Queued before the wake is requested, so a loop that sees the request finds the board. The
    // state lock is released before the wake lock is taken.
    withState([&](RenderEngineState &state) { enqueueDirty(state, artboardID); });
    m_lastActiveTime.store(mediaTime());
    requestWake();
}

void RenderEngineCore::enqueueDirty(RenderEngineState &state, const QUuid &artboardID)
{
    if (!state.registered.contains(artboardID)) {
        state.pendingPreRegistrationDirty.insert(artboardID);
        return;
    }
    // A board already queued keeps its place, so marking it twice still gives one pass.
    if (!state.dirtyQueue.contains(artboardID))
        state.dirtyQueue.append(artboardID);
}

void RenderEngineCore::completeRenderPass(RenderEngineState &state, RegisteredBoard &board, const QUuid &boardID)
{
    board.renderPassInFlight = false;
    const auto requeue = [&] {
        if (!state.dirtyQueue.contains(boardID))
            state.dirtyQueue.append(boardID);
    };
    // Settling passes come first, and the animation checks wait until they are used up.
    if (board.settlePassesRemaining > 0) {
        --board.settlePassesRemaining;
        requeue();
    } else if (mediaTime() < board.animatingUntil) {
        requeue();
    } else if (board.isPresetAnimating) {
        board.isPresetAnimating = false;
        board.presetAnimationIssuedModelIDs.clear();
        // The end of a preset animation leads to three more passes: this requeue brings the first,
        // which lowers the count to 1, the second lowers it to 0 and requeues once more, and the
        // third finds nothing left to do.
        board.settlePassesRemaining = std::max(board.settlePassesRemaining, 2);
        board.boundsDirty = true;
        requeue();
    }
}

void RenderEngineCore::removeRegisteredBoard(RenderEngineState &state, const QUuid &artboardID)
{
    const auto it = state.registered.find(artboardID);
    if (it == state.registered.end())
        return;
    // Holds the board through the erase below, which drops the map's own reference.
    const std::shared_ptr<RegisteredBoard> board = it.value();
    if (board->lowLevelTexture && board->textureResource)
        m_textureShelf.returnRenderTarget({board->lowLevelTexture, board->textureResource},
                                          board->textureSize.width(), board->textureSize.height());
    std::vector<std::shared_ptr<ReadbackTexture>> readbacks = board->readbackSpares;
    if (board->readbackTexture)
        readbacks.push_back(board->readbackTexture);
    {
        // Taken while the caller holds the state lock. Taking the state lock under the shelf lock
        // anywhere would reverse the order and could deadlock.
        const std::lock_guard shelfGuard(m_textureShelf.lock());
        m_textureShelf.returnReadbacks(readbacks);
    }
    state.registered.erase(it);
    // Without this the queue would still name a board that is no longer registered.
    state.dirtyQueue.removeAll(artboardID);
}
