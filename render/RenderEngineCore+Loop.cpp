/*
 * Runs the render thread, which draws dirty boards and then sleeps for the rest of the frame's
 * time budget. Each iteration sorts the dirty queue, draws boards up to a job and pixel limit, and
 * picks its next sleep from how recently something was drawn. The queue and board flags are
 * touched under the state lock, which is released while a board is drawn.
 */
#include "render/RenderEngineCore.h"

#include "render/RegisteredBoard.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace {

// Frame records are for tracing only, so they stay quiet unless asked for.
Q_LOGGING_CATEGORY(lcRenderCoordinator, "com.oriel.Glimmet.VXRenderCoordinator", QtInfoMsg)

} // namespace

void RenderEngineCore::startRenderLoop()
{
    if (m_loopThread.joinable())
        return;
    {
        const std::lock_guard guard(m_cancelLock);
        // Cleared before the thread starts, or a loop restarted after a cancel would end at its
        // first check.
        m_isCancelled = false;
    }
    m_renderLoopExited.store(false);
    m_loopThread = std::thread([this] {
        runRenderLoop();
        m_renderLoopExited.store(true);
    });
}

// Waits for the current iteration to finish, so it must not be called from the render thread,
// which would then join itself.
void RenderEngineCore::cancelRenderLoop()
{
    {
        const std::lock_guard guard(m_cancelLock);
        m_isCancelled = true;
    }
    m_cancelled.notify_all();
    if (m_loopThread.joinable())
        m_loopThread.join();
}

void RenderEngineCore::runRenderLoop()
{
    for (;;) {
        {
            const std::lock_guard guard(m_cancelLock);
            if (m_isCancelled)
                return;
        }
        runOneIteration();
    }
}

void RenderEngineCore::sleepFor(Clock::Duration duration)
{
    // A cancelled loop stops sleeping at once; its next check ends it.
    std::unique_lock lock(m_cancelLock);
    // The predicate also catches a cancel that came before the wait began.
    m_cancelled.wait_for(lock, duration, [this] { return m_isCancelled; });
}

void RenderEngineCore::runOneIteration()
{
    if (!isWindowActive()) {
        m_environment.sleep(Clock::fromSeconds(inactivePoll));
        return;
    }

    const double frameStart = mediaTime();
    const double deltaCap = frameStart - lastActiveTime() < interactiveGrace ? interactiveDeltaCap : idleDeltaCap;
    // The cap keeps animations from jumping after a long pause, such as an inactive window during
    // which m_lastTickTime stands still. A clock step backwards gives 0.
    const double deltaTime = std::min(deltaCap, std::max(0.0, frameStart - m_lastTickTime));

    if (renderFrame(deltaTime))
        setLastActiveTime(mediaTime());

    const double now = mediaTime();
    const bool interactive = now - lastActiveTime() < interactiveGrace;
    const double budget = withState([&](RenderEngineState &state) {
        // Deep idle is timed from the first quiet iteration, and any queued board, recent drawing
        // or pending buffer starts it over.
        if (!state.dirtyQueue.isEmpty() || interactive || !state.pendingCommandBuffers.empty())
            m_deepIdleStart.reset();
        else if (!m_deepIdleStart)
            m_deepIdleStart = now;
        if (!state.deviceManipulationBoards.isEmpty())
            return manipulationFrameDuration;
        return interactive ? interactiveFrameDuration : idleFrameDuration;
    });

    double remaining = std::max(0.0, budget - (now - frameStart));
    // The long sleep only ever lengthens the remaining time, never shortens it.
    if (m_deepIdleStart && now - *m_deepIdleStart >= deepIdleThreshold && remaining <= deepIdleSleep)
        remaining = deepIdleSleep;

    auto left = Clock::fromSeconds(remaining);
    // Sleeps in slices so that a wake request is noticed within one slice. If the frame used up
    // its budget, the loop is skipped and the request stays set for a later iteration.
    while (left > Clock::Duration::zero()) {
        {
            const std::lock_guard guard(m_wakeLock);
            if (m_wakeRequested) {
                m_wakeRequested = false;
                break;
            }
        }
        const auto slice = std::min(left, sleepSlice);
        m_environment.sleep(slice);
        left -= slice;
    }

    // Stores the start of the frame, so the next delta also covers this frame's drawing and sleep.
    m_lastTickTime = frameStart;
}

// Lowers the number of boards per frame as command buffers pile up, down to 0, which leaves the
// queue untouched for that frame.
int RenderEngineCore::jobLimit(const RenderEngineState &state) const
{
    const auto pending = state.pendingCommandBuffers.size();
    if (pending > size_t(maxPendingBuffers))
        return 0;
    if (pending >= size_t(singleJobPendingBuffers))
        return 1;
    // A board exported above scale 1 is costly enough to draw alone.
    for (const auto &board : state.registered) {
        if (board->renderScaleOverride > 1)
            return 1;
    }
    return maxJobsPerFrame;
}

qint64 RenderEngineCore::boardPixels(const RegisteredBoard &board, QSize &renderTargetSize) const
{
    QSize size = pixelSize(board.sizeMeters);
    if (board.renderScaleOverride != 1) {
        size = QSize(std::max(1, int(std::round(size.width() * board.renderScaleOverride))),
                     std::max(1, int(std::round(size.height() * board.renderScaleOverride))));
    }
    // Span columns are added after scaling and negative ones count as 0: a width of 100 at scale 2
    // with spans 10 and -5 gives 210.
    const int width = std::max(1, size.width() + std::max(0, board.spanLeftPx) + std::max(0, board.spanRightPx));
    renderTargetSize = QSize(width, size.height());
    // Widened before multiplying so that large boards do not overflow int.
    return qint64(width) * size.height();
}

bool RenderEngineCore::renderFrame(double deltaTime)
{
    int animatingCount = 0;
    const int limit = withState([&](RenderEngineState &state) {
        animatingCount = prioritizeDirtyQueue(state, mediaTime());
        return jobLimit(state);
    });

    // Splits the time between the animating boards that fit in one frame: 0.03 s with 3 animating
    // and a limit of 2 gives 0.015 s each. The inner max avoids dividing by zero when the limit is
    // 0.
    const double perBoardDelta = animatingCount == 0 ? 0 : deltaTime / std::min(animatingCount, std::max(1, limit));
    int jobs = 0;
    qint64 pixels = 0;
    while (jobs < limit) {
        QUuid boardID;
        std::shared_ptr<RegisteredBoard> board;
        bool queueEmpty = false;
        withState([&](RenderEngineState &state) {
            if (state.dirtyQueue.isEmpty()) {
                queueEmpty = true;
                return;
            }
            boardID = state.dirtyQueue.takeFirst();
            board = state.registered.value(boardID);
            // Set in the same lock section that takes the id off the queue, so
            // liveExportFrameCheck cannot see the board as neither queued nor in flight.
            if (board)
                board->renderPassInFlight = true;
        });
        if (queueEmpty)
            break;
        // The id of a board unregistered while queued is dropped and uses up no job.
        if (!board)
            continue;

        QSize renderTargetSize;
        double animatingUntil = 0;
        const qint64 boardPixelCount = withState([&](RenderEngineState &) {
            animatingUntil = board->animatingUntil;
            return boardPixels(*board, renderTargetSize);
        });

        // The first board always draws, however large; later ones wait for the next frame.
        if (jobs > 0 && pixels + boardPixelCount > framePixelBudget) {
            // Goes back to the front to be taken up next. The id is removed first because it may
            // have been marked dirty again, which would leave it in the queue twice.
            withState([&](RenderEngineState &state) {
                board->renderPassInFlight = false;
                state.dirtyQueue.removeAll(boardID);
                state.dirtyQueue.prepend(boardID);
            });
            break;
        }

        const double boardDelta = mediaTime() < animatingUntil ? perBoardDelta : 0;
        const bool started = m_boardRenderPass && m_boardRenderPass(board, renderTargetSize, boardDelta);
        if (!started) {
            // Not requeued: the next edit marks it dirty again.
            withState([&](RenderEngineState &) { board->renderPassInFlight = false; });
            continue;
        }
        withState([&](RenderEngineState &state) { completeRenderPass(state, *board, boardID); });
        if (m_boardRenderedHook)
            m_boardRenderedHook(boardID);
        ++jobs;
        pixels += boardPixelCount;
    }

    if (jobs > 0)
        qCDebug(lcRenderCoordinator, "RenderedFrame jobs=%d pixels=%lld", jobs, static_cast<long long>(pixels));
    runProactiveCleanupIfDue();
    return jobs > 0;
}

// Sorts the queue by rank, lowest first, and keeps the order of equal ranks. The weights 4, 2 and
// 1 make each trait outweigh the lesser ones together: a manipulated board with neither other
// trait ranks 3, ahead of an animating base-language board at 4. The returned count covers all
// animating registered boards, queued or not.
int RenderEngineCore::prioritizeDirtyQueue(RenderEngineState &state, double now)
{
    QSet<QUuid> animating;
    QSet<QUuid> baseLanguage;
    for (auto it = state.registered.cbegin(); it != state.registered.cend(); ++it) {
        if (it.value()->animatingUntil > now)
            animating.insert(it.key());
        if (it.value()->isBaseLanguage)
            baseLanguage.insert(it.key());
    }
    const auto rank = [&](const QUuid &id) {
        return (state.deviceManipulationBoards.contains(id) ? 0 : 4) + (animating.contains(id) ? 0 : 2)
            + (baseLanguage.contains(id) ? 0 : 1);
    };
    std::stable_sort(state.dirtyQueue.begin(), state.dirtyQueue.end(),
                     [&](const QUuid &a, const QUuid &b) { return rank(a) < rank(b); });
    return int(animating.size());
}
