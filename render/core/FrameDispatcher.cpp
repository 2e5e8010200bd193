#include "render/core/FrameDispatcher.h"

#include "render/RenderLogging.h"
#include "render/board/RegisteredBoard.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr double proactiveCleanupInterval = 2;
constexpr std::size_t proactiveCleanupPendingLimit = 5;
// Passes that draw nothing still cost the main thread a look at the board's scene.
constexpr int maxUndrawnPassesPerFrame = 8 * RenderEngineCore::maxJobsPerFrame;

} // namespace

FrameDispatcher::FrameDispatcher(RenderEngineCore &core)
    : m_core(core)
{
}

void FrameDispatcher::enqueueDirty(RenderEngineState &state, const QUuid &artboardID)
{
    const auto board = state.registered.value(artboardID);
    if (!board) {
        state.pendingPreRegistrationDirty.insert(artboardID);
        return;
    }
    board->drawsOnUnasked = false;
    if (state.holdsUnasked)
        state.askedWhileHeld.insert(artboardID);
    if (!state.dirtyQueue.contains(artboardID))
        state.dirtyQueue.append(artboardID);
}

void FrameDispatcher::completeRenderPass(RenderEngineState &state, RegisteredBoard &board, const QUuid &boardID)
{
    board.renderPassInFlight = false;
    const auto requeue = [&] {
        if (!state.dirtyQueue.contains(boardID))
            state.dirtyQueue.append(boardID);
    };
    if (board.settlePassesRemaining > 0) {
        // The pass queued here may be the last one owed, which finds the count spent: it
        // is still unasked, and shows an unchanged scene again rather than drawing it.
        --board.settlePassesRemaining;
        requeue();
        board.drawsOnUnasked = true;
    } else if (m_core.mediaTime() < board.animatingUntil) {
        requeue();
        board.drawsOnUnasked = true;
    } else if (board.isPresetAnimating) {
        board.isPresetAnimating = false;
        board.presetAnimationIssuedModelIDs.clear();
        board.settlePassesRemaining = std::max(board.settlePassesRemaining, 2);
        requeue();
    } else if (board.frameLeftUnread) {
        // Its move ended after the pass chose to skip the readback, as when the loop thread
        // waited for a core in between: the frame is read back by the pass queued here.
        requeue();
        board.drawsOnUnasked = true;
    }
    if (!state.dirtyQueue.contains(boardID))
        state.askedWhileHeld.remove(boardID);
}

int FrameDispatcher::jobLimit(const RenderEngineState &state)
{
    const auto pending = state.pendingCommandBuffers.size();
    if (pending > size_t(RenderEngineCore::maxPendingBuffers))
        return 0;
    if (pending >= size_t(RenderEngineCore::singleJobPendingBuffers))
        return 1;
    // A board exported above scale 1 is costly enough to draw alone.
    for (const auto &board : state.registered) {
        if (board->renderScaleOverride > 1)
            return 1;
    }
    return RenderEngineCore::maxJobsPerFrame;
}

qint64 FrameDispatcher::boardPixels(const RegisteredBoard &board, QSize &renderTargetSize)
{
    QSize size = RenderEngineCore::pixelSize(board.sizeMeters);
    if (board.renderScaleOverride != 1) {
        size = QSize(std::max(1, int(std::round(size.width() * board.renderScaleOverride))),
            std::max(1, int(std::round(size.height() * board.renderScaleOverride))));
    }
    const int width = std::max(1, size.width() + std::max(0, board.spanLeftPx) + std::max(0, board.spanRightPx));
    renderTargetSize = QSize(width, size.height());
    return qint64(width) * size.height();
}

bool FrameDispatcher::renderFrame()
{
    const int unfinished = m_core.compositesUnfinished();
    const int limit = m_core.withState([&](RenderEngineState &state) {
        // What is held back is not even ranked: a large document holds every board.
        if (state.holdsUnasked && state.askedWhileHeld.isEmpty())
            return 0;
        (void)prioritizeDirtyQueue(state, m_core.mediaTime());
        // Each board drawn holds a full-size picture until its composite ends, from the
        // frame still with the renderer on: a renderer faster than the compositor would
        // otherwise fill the queue with them. Frames in flight and composites not ended
        // together stay within what one frame may draw (or the queue's width, if wider),
        // which keeps the compositor fed.
        int owed = unfinished;
        for (const auto &board : std::as_const(state.registered))
            owed += board->framesInFlight;
        const int mostOwed = std::max(m_core.compositeBacklogLimit(), RenderEngineCore::maxJobsPerFrame);
        return std::min(jobLimit(state), std::max(0, mostOwed - owed));
    });

    int jobs = 0;
    int settledOnly = 0;
    qint64 pixels = 0;
    while (jobs < limit && settledOnly < maxUndrawnPassesPerFrame) {
        QUuid boardID;
        std::shared_ptr<RegisteredBoard> board;
        bool queueEmpty = false;
        bool owesNothing = false;
        std::uint64_t submitted = 0;
        m_core.withState([&](RenderEngineState &state) {
            // A board whose frames are still queued on the renderer stays queued itself. One
            // that no view shows yet is drawn only while nothing else waits, even for the
            // renderer: a document's boards off screen would hold up the edit of one in view.
            const auto next = nextToDraw(state, m_core.mediaTime());
            if (next == state.dirtyQueue.end()) {
                queueEmpty = true;
                return;
            }
            boardID = *next;
            state.dirtyQueue.erase(next);
            board = state.registered.value(boardID);
            if (board) {
                board->renderPassInFlight = true;
                owesNothing = board->settlePassesRemaining > 0 || board->drawsOnUnasked;
                submitted = board->framesSubmitted;
            }
        });
        if (queueEmpty)
            break;
        if (!board)
            continue;

        QSize renderTargetSize;
        const qint64 boardPixelCount
            = m_core.withState([&](RenderEngineState &) { return boardPixels(*board, renderTargetSize); });

        // The first board always draws, however large; later ones wait for the next frame.
        if (jobs > 0 && pixels + boardPixelCount > RenderEngineCore::framePixelBudget) {
            m_core.withState([&](RenderEngineState &state) {
                board->renderPassInFlight = false;
                state.dirtyQueue.removeAll(boardID);
                state.dirtyQueue.prepend(boardID);
            });
            break;
        }

        const bool started = m_boardRenderPass && m_boardRenderPass(board, renderTargetSize);
        if (!started) {
            // Not requeued: the next edit marks it dirty again.
            m_core.withState([&](RenderEngineState &state) {
                board->renderPassInFlight = false;
                state.askedWhileHeld.remove(boardID);
            });
            continue;
        }
        bool endedForExport = false;
        const bool drew = m_core.withState([&](RenderEngineState &state) {
            completeRenderPass(state, *board, boardID);
            endedForExport
                = board->exportHolds > 0 && board->settlePassesRemaining == 0 && !state.dirtyQueue.contains(boardID);
            return !owesNothing || board->framesSubmitted != submitted;
        });
        if (endedForExport)
            m_core.notePassEnded(boardID);
        if (m_boardRenderedHook)
            m_boardRenderedHook(boardID);
        // A settle pass that found its picture standing gave the renderer nothing: a large
        // document owes two a board once drawn, and counting them as draws held the engine
        // unsettled for half a minute after its last board was drawn.
        if (!drew) {
            ++settledOnly;
            continue;
        }
        ++jobs;
        pixels += boardPixelCount;
    }

    if (jobs > 0)
        qCDebug(lcRenderFrames, "RenderedFrame jobs=%d pixels=%lld", jobs, static_cast<long long>(pixels));
    runProactiveCleanupIfDue();
    return jobs > 0 || settledOnly > 0;
}

bool FrameDispatcher::drawsOnForNewnessAlone(const RegisteredBoard &board, double now)
{
    return board.drawsOnUnasked && board.settlePassesRemaining == 0 && !board.isPresetAnimating
        && !board.frameLeftUnread && now < board.animatingUntil && board.animatingUntil <= board.newUntil;
}

QList<QUuid>::iterator FrameDispatcher::nextToDraw(RenderEngineState &state, double now)
{
    auto &queue = state.dirtyQueue;
    auto unseen = queue.end();
    auto again = queue.end();
    bool seenWaits = false;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (state.isHeldBack(*it))
            continue;
        // Looked at in place: a long queue is walked for every board a frame draws.
        const auto found = state.registered.constFind(*it);
        if (found == state.registered.cend())
            return it;
        const RegisteredBoard *board = found.value().get();
        const bool ready = board->framesInFlight < RenderEngineCore::maxFramesInFlightPerBoard;
        const bool mayDrawUnseen = !board->isUnseen() || !state.holdsUnseen;
        if (drawsOnForNewnessAlone(*board, now)) {
            // Nobody waits for the passes of a board's first second: a board in view drawing
            // them would otherwise keep those off screen from their first picture that long.
            if (ready && again == queue.end() && mayDrawUnseen)
                again = it;
        } else if (!board->isUnseen()) {
            if (ready)
                return it;
            seenWaits = true;
        } else if (ready && unseen == queue.end() && mayDrawUnseen) {
            unseen = it;
        }
    }
    if (seenWaits)
        return queue.end();
    return unseen != queue.end() ? unseen : again;
}

int FrameDispatcher::prioritizeDirtyQueue(RenderEngineState &state, double now)
{
    // Ranked from the queued boards alone: an edit queues one board of a large document,
    // and each frame looked at every board it holds.
    auto &queue = state.dirtyQueue;
    std::vector<std::pair<int, QUuid>> ranked;
    ranked.reserve(size_t(queue.size()));
    int animating = 0;
    bool inOrder = true;
    for (const QUuid &id : std::as_const(queue)) {
        const auto found = state.registered.constFind(id);
        const RegisteredBoard *board = found == state.registered.cend() ? nullptr : found.value().get();
        const bool animates = board && board->animatingUntil > now;
        animating += animates ? 1 : 0;
        // A board no view shows yet comes after every one that is waited for, whatever it holds.
        const int rank = (!board || board->isUnseen() ? 8 : 0) + (state.deviceManipulationBoards.contains(id) ? 0 : 4)
            + (animates ? 0 : 2) + (board && board->isBaseLanguage ? 0 : 1);
        inOrder = inOrder && (ranked.empty() || ranked.back().first <= rank);
        ranked.emplace_back(rank, id);
    }
    if (inOrder)
        return animating;
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < queue.size(); ++i)
        queue[i] = ranked[size_t(i)].second;
    return animating;
}

void FrameDispatcher::proactiveCleanup()
{
    const std::size_t pending
        = m_core.withState([](RenderEngineState &state) { return state.pendingCommandBuffers.size(); });
    if (pending > proactiveCleanupPendingLimit)
        return;
    // Idle boards keep their textures: releasing them would only cost a new allocation
    // when they are next drawn.
}

void FrameDispatcher::runProactiveCleanupIfDue()
{
    const double now = m_core.mediaTime();
    if (now - m_lastProactiveCleanup < proactiveCleanupInterval)
        return;
    proactiveCleanup();
    m_lastProactiveCleanup = now;
}
