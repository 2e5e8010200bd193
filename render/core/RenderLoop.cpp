/*
 * Paces a thread that alternates between drawing a frame through the core and sleeping out what is
 * left of that frame's budget. Other threads reach it through the wake flag, the atomic activity
 * time and the activity flag, while the budget is chosen from engine state read under the core's
 * lock. Marking a board dirty queues it, stamps activity and then wakes the loop, so the woken
 * frame finds the board. Ending takes a cancel, which cuts the current sleep short, followed by a
 * join.
 */
#include "render/core/RenderLoop.h"

#include "platform/ThreadPriority.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/FrameDispatcher.h"

#include <algorithm>

RenderLoop::RenderLoop(RenderEngineCore &core, RenderEngineCore::Environment environment)
    : m_core(core)
    , m_environment(std::move(environment))
{
    // Must come before the first mediaTime() call below, which reads through this clock.
    if (!m_environment.clock)
        m_environment.clock = Clock::system();
    if (!m_environment.sleep)
        m_environment.sleep = [this](Clock::Duration d) { sleepFor(d); };
    const double now = mediaTime();
    m_lastActiveTime.store(now);
}

RenderLoop::~RenderLoop()
{
    // The thread uses this object's members, and destroying a joinable std::thread terminates the
    // program, so the loop is joined first.
    cancel();
}

double RenderLoop::mediaTime() const
{
    return Clock::seconds(m_environment.clock->now().time_since_epoch());
}

bool RenderLoop::isWindowActive() const
{
    const std::lock_guard guard(m_activityLock);
    return m_isWindowActive;
}

void RenderLoop::setWindowActive(bool active)
{
    const std::lock_guard guard(m_activityLock);
    m_isWindowActive = active;
}

void RenderLoop::requestWake()
{
    {
        const std::lock_guard guard(m_wakeLock);
        m_wakeRequested = true;
    }
    // The slice being slept ends now: the frame asked for does not wait out up to 16 ms.
    m_sleep.wake();
}

bool RenderLoop::isWakeRequested() const
{
    const std::lock_guard guard(m_wakeLock);
    return m_wakeRequested;
}

void RenderLoop::markDirty(const QUuid &artboardID)
{
    m_core.withState([&](RenderEngineState &state) { FrameDispatcher::enqueueDirty(state, artboardID); });
    m_lastActiveTime.store(mediaTime());
    requestWake();
}

void RenderLoop::start()
{
    // A thread that has ended but was not joined is still joinable, so a restart needs join() or
    // cancel() first.
    if (m_loopThread.joinable())
        return;
    // Clears an earlier cancel; otherwise the new thread would leave its loop at the first check.
    m_sleep.reset();
    m_renderLoopExited.store(false);
    m_loopThread = std::thread([this] {
        lowerCurrentThreadPriority();
        runRenderLoop();
        m_renderLoopExited.store(true);
    });
}

void RenderLoop::cancel()
{
    requestCancel();
    join();
}

void RenderLoop::requestCancel()
{
    m_sleep.cancel();
}

bool RenderLoop::isCancelled()
{
    return m_sleep.isCancelled();
}

void RenderLoop::join()
{
    if (m_loopThread.joinable())
        m_loopThread.join();
}

void RenderLoop::runRenderLoop()
{
    for (;;) {
        if (m_sleep.isCancelled())
            return;
        runOneIteration();
    }
}

void RenderLoop::sleepFor(Clock::Duration duration)
{
    // A cancelled loop stops sleeping at once; its next check ends it.
    m_sleep.sleepFor(duration);
}

void RenderLoop::runOneIteration()
{
    using Core = RenderEngineCore;
    // Nothing is drawn while inactive. The dirty queue and the wake flag stay as they are for the
    // first active iteration.
    if (!isWindowActive()) {
        m_environment.sleep(Clock::fromSeconds(Core::inactivePoll));
        return;
    }

    const double frameStart = mediaTime();
    if (m_core.renderFrame())
        setLastActiveTime(mediaTime());

    // Read again after drawing, so the frame's own time counts against the budget and a frame that
    // has just stamped activity counts as interactive.
    const double now = mediaTime();
    const bool interactive = now - lastActiveTime() < Core::interactiveGrace;
    const double budget = m_core.withState([&](RenderEngineState &state) {
        // While unasked boards are held back, the queue may stay non-empty with nothing to draw,
        // so only the boards asked for keep deep idle away.
        const bool owesPasses = state.holdsUnasked ? !state.askedWhileHeld.isEmpty() : !state.dirtyQueue.isEmpty();
        if (owesPasses || interactive || !state.pendingCommandBuffers.empty())
            m_deepIdleStart.reset();
        else if (!m_deepIdleStart)
            m_deepIdleStart = now;
        // The first match wins: device manipulation, then a queued board with an export hold, then
        // recent activity, then idle.
        if (!state.deviceManipulationBoards.isEmpty())
            return Core::manipulationFrameDuration;
        // An export waits for the passes its boards still owe; the next boards it draws
        // wait for them to end.
        if (std::any_of(state.dirtyQueue.cbegin(), state.dirtyQueue.cend(), [&](const QUuid &id) {
                const auto board = state.registered.constFind(id);
                return board != state.registered.cend() && board.value()->exportHolds > 0;
            }))
            return Core::manipulationFrameDuration;
        return interactive ? Core::interactiveFrameDuration : Core::idleFrameDuration;
    });

    // With a budget of 16 ms, a frame that took 5 ms leaves 11 ms to sleep; one that took 20 ms
    // leaves 0, not a negative time.
    double remaining = std::max(0.0, budget - (now - frameStart));
    // Deep idle can only lengthen the sleep, never shorten it.
    if (m_deepIdleStart && now - *m_deepIdleStart >= Core::deepIdleThreshold && remaining <= Core::deepIdleSleep)
        remaining = Core::deepIdleSleep;

    auto left = Clock::fromSeconds(remaining);
    // The flag is checked before each slice, so a wake requested during the frame skips the sleep
    // entirely.
    while (left > Clock::Duration::zero()) {
        {
            const std::lock_guard guard(m_wakeLock);
            if (m_wakeRequested) {
                m_wakeRequested = false;
                // Seen here, it leaves the next frame's sleep its whole length.
                m_sleep.forgetWake();
                break;
            }
        }
        const auto slice = std::min(left, Core::sleepSlice);
        m_environment.sleep(slice);
        left -= slice;
    }
}
