#pragma once

#include "platform/CancellationToken.h"

#include <QtGlobal>
#include <deque>
#include <functional>
#include <mutex>

namespace QCoro {
template <typename T> class Task;
}

// One process-wide first-in, first-out gate for render sessions: export runs hold it for
// the whole run, live previews for one chunk at a time, so sessions of every window
// render one after another in arrival order. Thread-safe; a waiter is resumed on the
// thread it awaited on, which must run an event loop.
class RenderSessionGate
{
public:
    RenderSessionGate() = default;
    RenderSessionGate(const RenderSessionGate &) = delete;
    RenderSessionGate &operator=(const RenderSessionGate &) = delete;

    // Completes once the caller owns the gate; throws CancellationError when the token
    // is cancelled before or while waiting.
    QCoro::Task<void> acquire(CancellationToken token = CancellationToken());
    // Hands the gate to the longest waiter, or frees it.
    void release();
    // Drops a still-queued waiter; its acquire throws CancellationError.
    void cancelWaiter(qint64 id);

    [[nodiscard]] bool isHeld() const;
    [[nodiscard]] int waiterCount() const;

    // The one gate of the process.
    [[nodiscard]] static RenderSessionGate &shared();

private:
    struct Waiter {
        qint64 id = 0;
        // Resumes the suspended acquire, on its own thread; true when cancelled.
        std::function<void(bool)> resume;
    };
    struct WaitAwaiter;

    mutable std::mutex m_lock;
    bool m_isHeld = false;
    std::deque<Waiter> m_waiters;
    qint64 m_nextWaiterID = 0;
};
