/*
 * Holds an export back until its boards have been drawn anew, and lets a caller wait for the
 * pending command buffers to empty. A wait notes each board's sequence numbers, marks the boards
 * dirty, then repeats one step that compares the engine state with those numbers and either ends
 * the wait or schedules the next look. A board that moves on brings that look forward. A wait is
 * owned by its own completion until it ends or is cancelled, while the member list only observes
 * it. State is read under the core's lock, and the caller's callbacks run after it is released.
 */
#include "render/core/FrameSettling.h"

#include "platform/Cancellable.h"
#include "platform/MainThread.h"
#include "render/board/LiveExportBaseline.h"
#include "render/board/LiveExportFrameCheck.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/EngineLifeline.h"

#include <memory>
#include <vector>

// One settle wait of an export, stepped every 50 ms on the main thread and soon after a
// board of it moves on.
struct SettleWait {
    QList<QUuid> artboardIDs;
    // What each board had reached when the wait began or when it was last found stale; only a
    // frame beyond these numbers counts.
    QHash<QUuid, LiveExportBaseline> baselines;
    // Times each board was found with a replaced texture. A board without an entry counts from
    // zero.
    QHash<QUuid, int> attempts;
    // The time allowed without progress, and the passes completed when it last restarted.
    std::optional<ProgressBound> bound;
    std::uint64_t completedPasses = 0;
    // Set by end() and by cancelling. Callbacks can do either, so it is read again after boards
    // are told.
    bool ended = false;
    // Boards already told to `boardSettled`.
    QSet<QUuid> announced;
    std::function<void(const QUuid &)> boardSettled;
    std::function<void(std::optional<LiveExportError>)> completion;
    std::function<void()> step;
    // Numbers the scheduled looks: a look taken early, as a board of the wait moved on,
    // starts the interval again, and the look it overtook is dropped.
    std::uint64_t looks = 0;
    bool lookPosted = false;

    // The first call wins: `ended` is set before the completion runs, so a completion that comes
    // back here changes nothing.
    void end(std::optional<LiveExportError> error)
    {
        if (ended)
            return;
        ended = true;
        // Moved out first, so the callable no longer belongs to the wait that running it lets go.
        auto done = std::move(completion);
        // This may destroy the closure now running, so the step returns right after end() and uses
        // nothing but its locals.
        step = nullptr;
        if (done)
            done(std::move(error));
    }
};

namespace {

constexpr double settlePollInterval = 0.05;
// The fifth stale look at one board ends the wait, so a board gets at most four new baselines.
constexpr int settleRestartLimit = 5;
// Seconds until draining gives up; with looks 0.016 s apart that is about 125 looks at most.
constexpr double drainLimit = 2;
constexpr double drainPollInterval = 0.016;

// Used for boards that are not registered, whose name cannot be looked up.
QString settlingUuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Tells each board once; stops when a board told ends the wait.
void announceSettled(SettleWait &wait, const QList<QUuid> &artboardIDs)
{
    for (const QUuid &id : artboardIDs) {
        // Checked for each board, since the handler just called may have ended or cancelled the
        // wait.
        if (wait.ended || !wait.boardSettled)
            return;
        if (wait.announced.contains(id))
            continue;
        // Noted before the call, so a handler that leads back here does not hear of the same board
        // twice.
        wait.announced.insert(id);
        // A copy: the board told may cancel the wait, which drops the handler.
        const auto told = wait.boardSettled;
        told(id);
    }
}

} // namespace

FrameSettling::FrameSettling(
    RenderEngineCore &core, EngineLifeline &lifeline, std::function<RunnableTime()> drawingProgress)
    : m_core(core)
    , m_lifeline(lifeline)
    , m_drawingProgress(std::move(drawingProgress))
{
}

// An empty list succeeds at once; an unregistered board or unavailable rendering fails at once.
// These cases return an empty Cancellable. The first step also runs before this returns, so the
// completion can be called before the caller has its handle.
Cancellable FrameSettling::waitForSettledFrames(const QList<QUuid> &artboardIDs, double timeout,
    std::function<void(std::optional<LiveExportError>)> completion, std::function<void(const QUuid &)> boardSettled)
{
    GM_ASSERT_MAIN_THREAD();
    if (artboardIDs.isEmpty()) {
        completion(std::nullopt);
        return {};
    }
    const std::optional<QUuid> unregistered = m_core.withState([&](RenderEngineState &state) -> std::optional<QUuid> {
        for (const QUuid &id : artboardIDs)
            if (!state.registered.contains(id))
                return id;
        return std::nullopt;
    });
    if (unregistered) {
        completion(LiveExportError::boardNotRegistered(settlingUuidText(*unregistered)));
        return {};
    }
    if (m_core.withState([](RenderEngineState &state) { return state.renderingUnavailable; })) {
        completion(LiveExportError::renderingUnavailable());
        return {};
    }

    auto wait = std::make_shared<SettleWait>();
    wait->artboardIDs = artboardIDs;
    wait->completion = std::move(completion);
    wait->boardSettled = std::move(boardSettled);
    // Taken before the boards are marked dirty, so the passes this wait asks for count as newer
    // than the baselines.
    wait->baselines
        = m_core.withState([&](RenderEngineState &state) { return liveExportBaselines(state, artboardIDs); });
    for (const QUuid &id : artboardIDs)
        m_core.markDirty(id);
    wait->bound.emplace(timeout, m_core.mediaTime(), m_drawingProgress);
    wait->completedPasses
        = m_core.withState([&](RenderEngineState &state) { return completedPasses(state, artboardIDs); });

    // The step is stored in the wait itself; a strong pointer in it would keep the wait alive for
    // good.
    std::weak_ptr<SettleWait> weakWait = wait;
    wait->step = [this, weakWait] {
        // This local reference keeps the wait alive to the end of the call, even when end() drops
        // the owning one.
        const auto wait = weakWait.lock();
        if (!wait || wait->ended)
            return;
        // The export renders even for a window that is not the active one.
        if (!m_core.isWindowActive())
            m_core.setWindowActive(true);
        // Read in one go under the lock, so the verdict, the pass count and the flag describe the
        // same moment.
        const auto [check, passes, unavailable] = m_core.withState([&](RenderEngineState &state) {
            return std::tuple(liveExportFrameCheck(state, wait->artboardIDs, wait->baselines),
                completedPasses(state, wait->artboardIDs), state.renderingUnavailable);
        });
        if (unavailable) {
            wait->end(LiveExportError::renderingUnavailable());
            return;
        }
        // A chunk that keeps drawing is slow, not stuck: only time without progress counts.
        if (passes != wait->completedPasses) {
            wait->completedPasses = passes;
            wait->bound->restart(m_core.mediaTime());
        }
        // Boards not told earlier are told now, so the handler hears of each board before the
        // completion reports success.
        if (std::holds_alternative<LiveExportFrameCheck::Ready>(check.value)) {
            announceSettled(*wait, wait->artboardIDs);
            if (!wait->ended)
                wait->end(std::nullopt);
            return;
        }
        // While some boards are still waited for, those already done are announced one by one.
        // They are collected under the lock and told after it, and the search is skipped when
        // nobody listens.
        if (std::holds_alternative<LiveExportFrameCheck::Waiting>(check.value) && wait->boardSettled) {
            const QList<QUuid> settled = m_core.withState([&](RenderEngineState &state) {
                QList<QUuid> ready;
                for (const QUuid &id : wait->artboardIDs) {
                    if (!wait->announced.contains(id)
                        && std::holds_alternative<LiveExportFrameCheck::Ready>(
                            liveExportFrameCheck(state, { id }, wait->baselines).value))
                        ready.append(id);
                }
                return ready;
            });
            announceSettled(*wait, settled);
            // A board told may have ended the wait.
            if (wait->ended)
                return;
        }
        // One board unregistered during the wait fails the whole wait.
        if (const auto *missing = std::get_if<LiveExportFrameCheck::Missing>(&check.value)) {
            wait->end(LiveExportError::boardNotRegistered(missing->artboardID));
            return;
        }
        if (const auto *stale = std::get_if<LiveExportFrameCheck::Stale>(&check.value)) {
            for (const QUuid &id : stale->artboardIDs) {
                if (++wait->attempts[id] >= settleRestartLimit) {
                    const QString name = m_core.withState([&](RenderEngineState &state) {
                        const auto board = state.registered.value(id);
                        return board ? board->name : QStringLiteral("unknown");
                    });
                    // A board whose texture keeps being rebuilt never shows a current frame.
                    wait->end(LiveExportError::staleFrame(name));
                    return;
                }
            }
            // Without new baselines these boards would be stale at each look. Marking them dirty
            // asks for a pass on the new texture. The time bound is not tested on this path; the
            // attempt count limits it.
            m_core.withState([&](RenderEngineState &state) { rebaseline(state, stale->artboardIDs, wait->baselines); });
            for (const QUuid &id : stale->artboardIDs)
                m_core.markDirty(id);
        } else if (wait->bound->hasRunOut(m_core.mediaTime())) {
            // Nothing drew for the whole wait: a pass slowed by a busy machine keeps its
            // threads runnable, and moves the bound on.
            wait->end(LiveExportError::settleTimeout(std::get<LiveExportFrameCheck::Waiting>(check.value).boardName));
            return;
        }
        // Suppose look 3 is scheduled and a board moves on: the early step schedules look 4, and
        // when look 3 fires its number no longer matches and it does nothing.
        m_lifeline.scheduleOnMain(settlePollInterval, [weakWait, look = ++wait->looks] {
            if (const auto wait = weakWait.lock(); wait && wait->step && wait->looks == look)
                wait->step();
        });
    };
    // Finished waits leave the list only here, when a new wait begins.
    std::erase_if(m_waits, [](const std::weak_ptr<SettleWait> &kept) { return kept.expired(); });
    m_waits.push_back(wait);
    // The wait keeps itself alive until it ends or is cancelled.
    auto keepAlive = std::make_shared<std::shared_ptr<SettleWait>>(wait);
    // The wait owns this completion, the completion owns the cell, and the cell owns the wait.
    // That ring keeps the wait alive, and emptying the cell breaks it before the caller's
    // completion runs.
    wait->completion = [keepAlive, completion = std::move(wait->completion)](std::optional<LiveExportError> error) {
        keepAlive->reset();
        if (completion)
            completion(std::move(error));
    };
    wait->step();
    // Cancelling drops the completion without calling it. After the wait has ended this has no
    // effect on the caller.
    return Cancellable([keepAlive, weakWait] {
        if (const auto wait = weakWait.lock()) {
            wait->ended = true;
            wait->step = nullptr;
            wait->completion = nullptr;
            wait->boardSettled = nullptr;
        }
        keepAlive->reset();
    });
}

void FrameSettling::boardMovedOn(const QUuid &artboardID)
{
    GM_ASSERT_MAIN_THREAD();
    // Looked at on the next turn rather than at the next poll: an export holds a few boards
    // at a time, and waiting out the interval for each left the cores idle.
    for (const std::weak_ptr<SettleWait> &kept : m_waits) {
        const auto wait = kept.lock();
        // Several boards moving on in one turn share a single posted look per wait.
        if (!wait || wait->ended || wait->lookPosted || !wait->artboardIDs.contains(artboardID))
            continue;
        wait->lookPosted = true;
        m_lifeline.scheduleOnMain(0, [weakWait = std::weak_ptr(wait)] {
            const auto wait = weakWait.lock();
            if (!wait)
                return;
            // Cleared before the step, so a board that moves on during it can post another look.
            wait->lookPosted = false;
            if (wait->step)
                wait->step();
        });
    }
}

// Unregistered boards add nothing. Boards at 4 and 6 passes give 10; one more pass on either gives
// 11, so progress on one board extends the time for all.
std::uint64_t FrameSettling::completedPasses(const RenderEngineState &state, const QList<QUuid> &artboardIDs)
{
    std::uint64_t passes = 0;
    for (const QUuid &id : artboardIDs)
        if (const auto board = state.registered.value(id))
            passes += board->completedPasses;
    return passes;
}

QHash<QUuid, LiveExportBaseline> FrameSettling::liveExportBaselines(
    const RenderEngineState &state, const QList<QUuid> &artboardIDs)
{
    QHash<QUuid, LiveExportBaseline> baselines;
    rebaseline(state, artboardIDs, baselines);
    return baselines;
}

// Replaces the entry of each registered board; a board no longer registered keeps whatever entry
// it had.
void FrameSettling::rebaseline(
    const RenderEngineState &state, const QList<QUuid> &artboardIDs, QHash<QUuid, LiveExportBaseline> &baselines)
{
    for (const QUuid &id : artboardIDs) {
        if (const auto board = state.registered.value(id))
            baselines.insert(id, { board->compositeAppliedSeq, board->textureGeneration, board->readbackEncodeSeq });
    }
}

// A missing board is reported at once. Otherwise stale boards outrank waiting ones, and all stale
// boards are gathered so that one restart covers them. An empty list is ready.
LiveExportFrameCheck FrameSettling::liveExportFrameCheck(
    const RenderEngineState &state, const QList<QUuid> &artboardIDs, const QHash<QUuid, LiveExportBaseline> &baselines)
{
    QList<QUuid> stale;
    std::optional<QString> waiting;
    for (const QUuid &id : artboardIDs) {
        const auto board = state.registered.value(id);
        if (!board)
            return { LiveExportFrameCheck::Missing { settlingUuidText(id) } };
        const auto baseline = baselines.constFind(id);
        // Without a baseline there is nothing to compare with, so the board does not hold up the
        // others.
        if (baseline == baselines.cend())
            continue;
        // Tested before readiness: a new generation means the texture was replaced after the
        // baseline was taken.
        if (board->textureGeneration != baseline->gen) {
            stale.append(id);
            continue;
        }
        // With baseline enc 4 and seq 7, encode 5, publish 5 and composite 8 meet the sequence
        // tests. Publish 4 would mean the newest readback has not arrived. The other tests rule
        // out work still queued, running or failed.
        const bool ready = board->readbackTexture && baseline->enc < board->readbackEncodeSeq
            && board->readbackEncodeSeq <= board->readbackPublishSeq && baseline->seq < board->compositeAppliedSeq
            && board->settlePassesRemaining == 0 && !state.dirtyQueue.contains(id) && !board->renderPassInFlight
            && !board->lastRenderEncodeFailed;
        // Only the first waiting board is named, and a timeout reports that name.
        if (!ready && !waiting)
            waiting = board->name;
    }
    if (!stale.isEmpty())
        return { LiveExportFrameCheck::Stale { stale } };
    if (waiting)
        return { LiveExportFrameCheck::Waiting { *waiting } };
    return { LiveExportFrameCheck::Ready {} };
}

// Calls `done` once nothing is pending or the limit has passed, without saying which. With nothing
// pending it is called before this returns.
void FrameSettling::drainPendingCommandBuffers(std::function<void()> done)
{
    GM_ASSERT_MAIN_THREAD();
    const double start = m_core.mediaTime();
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, start, done = std::move(done), weakStep = std::weak_ptr<std::function<void()>>(step)] {
        const bool empty
            = m_core.withState([](RenderEngineState &state) { return state.pendingCommandBuffers.empty(); });
        if (empty || m_core.mediaTime() - start >= drainLimit) {
            if (done)
                done();
            return;
        }
        // The scheduled look holds the only lasting strong reference to the step, which itself
        // holds a weak one; when no look follows, the step is freed.
        m_lifeline.scheduleOnMain(drainPollInterval, [strong = weakStep.lock()] {
            if (strong && *strong)
                (*strong)();
        });
    };
    // Each scheduled look holds the step; the first look runs now.
    const auto first = step;
    (*first)();
}
