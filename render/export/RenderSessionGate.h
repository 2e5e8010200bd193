#pragma once

#include "platform/CancellationToken.h"

#include <QString>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace QCoro {
template <typename T> class Task;
}

// Who waits for a render session: work someone waits for now (an export, what a window
// shows, an agent's call) goes before work that only keeps something ready.
enum class RenderUrgency {
    waitedFor,
    background,
};

// What a session is, for the gate's order: a background session that names a source is
// superseded by a later one of the same source while both still queue.
struct RenderSessionKind {
    RenderUrgency urgency = RenderUrgency::waitedFor;
    std::optional<QString> source;
    // A session that gave way and queues again: a later one of its source that queues
    // already takes its place at once, never the other way round.
    bool rejoins = false;
};

// Thrown by acquire() when a later session of the same source took the waiter's place:
// that one draws the source as it is then, so this one would only draw an older state.
class SessionSupersededError : public CancellationError
{
public:
    const char *what() const noexcept override { return "superseded by a later session"; }
};

// One process-wide gate for render sessions: export runs hold it for the whole run, live
// previews for one chunk at a time. Sessions someone waits for are handed the gate first,
// in arrival order; background sessions come after them, in arrival order. Thread-safe; a
// waiter is resumed on the thread it awaited on, which must run an event loop.
class RenderSessionGate
{
public:
    RenderSessionGate() = default;
    RenderSessionGate(const RenderSessionGate &) = delete;
    RenderSessionGate &operator=(const RenderSessionGate &) = delete;

    // Completes once the caller owns the gate; throws CancellationError when the token
    // is cancelled before or while waiting, and SessionSupersededError when a later
    // background session of the same source queues meanwhile.
    QCoro::Task<void> acquire(CancellationToken token = CancellationToken(), RenderSessionKind kind = {});
    // Hands the gate to the first waiter in order, or frees it.
    void release();
    // Drops a still-queued waiter; its acquire throws CancellationError.
    void cancelWaiter(qint64 id);

    [[nodiscard]] bool isHeld() const;
    [[nodiscard]] int waiterCount() const;

    // Runs `giveWay` once a session more urgent than `urgency` queues, at once when one does
    // already, on the thread that queued it: background work that holds the gate gives it up
    // without waiting for its next pause. Returns what stopWatching() takes.
    qint64 watchForMoreUrgent(RenderUrgency urgency, std::function<void()> giveWay);
    void stopWatching(qint64 watch);

    // The one gate of the process.
    [[nodiscard]] static RenderSessionGate &shared();

private:
    enum class Outcome {
        handedOver,
        cancelled,
        superseded,
    };
    struct Waiter {
        qint64 id = 0;
        RenderSessionKind kind;
        // Resumes the suspended acquire, on its own thread.
        std::function<void(Outcome)> resume;
    };
    struct WaitAwaiter;

    // The waiters a newcomer of `kind` takes the place of; removed from the queue.
    std::vector<std::function<void(Outcome)>> takeSupersededLocked(const RenderSessionKind &kind);

    struct Watch {
        qint64 id = 0;
        RenderUrgency urgency = RenderUrgency::background;
        std::function<void()> giveWay;
    };
    // Whether a background session of the source of `kind` queues.
    [[nodiscard]] bool queuesLaterOfLocked(const RenderSessionKind &kind) const;
    // The watches a newcomer of `urgency` fires; removed from the list.
    std::vector<std::function<void()>> takeWatchesLocked(RenderUrgency urgency);

    mutable std::mutex m_lock;
    std::vector<Watch> m_watches;
    qint64 m_nextWatchID = 1;
    bool m_isHeld = false;
    std::deque<Waiter> m_waiters;
    qint64 m_nextWaiterID = 0;
};
