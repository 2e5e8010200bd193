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
    // Whether a session more urgent than `urgency` queues: background work that holds the
    // gate gives it up at its next pause.
    [[nodiscard]] bool hasWaiterMoreUrgentThan(RenderUrgency urgency) const;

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

    mutable std::mutex m_lock;
    bool m_isHeld = false;
    std::deque<Waiter> m_waiters;
    qint64 m_nextWaiterID = 0;
};
