/*
 * Lets one render session at a time hold the engine. A free gate is taken at once under the lock;
 * otherwise acquire() suspends in a WaitAwaiter, which queues a resume callback in order of
 * urgency. release(), cancelWaiter() or a newcomer of the same source takes that callback out of
 * the queue and calls it with an outcome, so whoever removes a waiter is the one that resumes it.
 * Callbacks are moved out under the lock and called after it is dropped, because the mutex is not
 * recursive and a callback may call the gate again.
 */
#include "render/export/RenderSessionGate.h"

#include "platform/ThreadHandOff.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <coroutine>

struct RenderSessionGate::WaitAwaiter {
    RenderSessionGate *gate = nullptr;
    qint64 id = 0;
    CancellationToken token;
    RenderSessionKind kind;
    Outcome outcome = Outcome::handedOver;

    bool await_ready() const noexcept { return false; }

    // Returning false goes on at once with the outcome set here; returning true leaves the
    // coroutine suspended until its queued callback runs.
    bool await_suspend(std::coroutine_handle<> handle)
    {
        // Lives on the awaiting thread, so the resume is posted back there.
        auto *context = new QObject;
        std::vector<std::function<void(Outcome)>> superseded;
        std::vector<std::function<void()>> giveWay;
        {
            const std::lock_guard guard(gate->m_lock);
            // The cancel handler was added before this waiter queues, so a cancel in between finds
            // no waiter to drop. Asking again under the lock catches it.
            if (token.isCancelled()) {
                delete context;
                outcome = Outcome::cancelled;
                return false;
            }
            // Comes before takeSupersededLocked(): a session that rejoins would otherwise throw
            // out the later one that should replace it.
            if (kind.rejoins && gate->queuesLaterOfLocked(kind)) {
                delete context;
                outcome = Outcome::superseded;
                return false;
            }
            // Taken before the newcomer is inserted, or it would match its own source and
            // supersede itself.
            superseded = gate->takeSupersededLocked(kind);
            giveWay = gate->takeWatchesLocked(kind.urgency);
            Waiter waiter { id, kind, [this, handle, context](Outcome result) {
                               QMetaObject::invokeMethod(context, handedOver([this, handle, context, result] {
                                   outcome = result;
                                   context->deleteLater();
                                   // Comes last, as the resumed coroutine may end the frame this
                                   // awaiter lives in.
                                   handle.resume();
                               }),
                                   Qt::QueuedConnection);
                           } };
            // Behind every waiter of its urgency, ahead of every less urgent one.
            const auto before = std::find_if(gate->m_waiters.begin(), gate->m_waiters.end(),
                [&](const Waiter &queued) { return queued.kind.urgency > kind.urgency; });
            // With two waited-for sessions and one background session queued, a waited-for
            // newcomer becomes third and a background one fourth.
            gate->m_waiters.insert(before, std::move(waiter));
        }
        for (const auto &resume : superseded)
            resume(Outcome::superseded);
        for (const auto &watch : giveWay)
            watch();
        return true;
    }

    // Also runs when await_suspend() returned false. Returning without a throw means the caller
    // now owns the gate.
    void await_resume() const
    {
        if (outcome == Outcome::superseded)
            throw SessionSupersededError();
        if (outcome == Outcome::cancelled)
            throw CancellationError();
    }
};

std::vector<std::function<void(RenderSessionGate::Outcome)>> RenderSessionGate::takeSupersededLocked(
    const RenderSessionKind &kind)
{
    std::vector<std::function<void(Outcome)>> taken;
    // Waited-for sessions and those without a source replace nobody.
    if (kind.urgency != RenderUrgency::background || !kind.source)
        return taken;
    for (auto it = m_waiters.begin(); it != m_waiters.end();) {
        if (it->kind.urgency == RenderUrgency::background && it->kind.source == kind.source) {
            taken.push_back(std::move(it->resume));
            it = m_waiters.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

bool RenderSessionGate::queuesLaterOfLocked(const RenderSessionKind &kind) const
{
    return kind.urgency == RenderUrgency::background && kind.source
        && std::any_of(m_waiters.begin(), m_waiters.end(), [&](const Waiter &queued) {
               return queued.kind.urgency == RenderUrgency::background && queued.kind.source == kind.source;
           });
}

// A watch fires once, as it leaves the list here. A background newcomer fires none, since no
// urgency ranks below it.
std::vector<std::function<void()>> RenderSessionGate::takeWatchesLocked(RenderUrgency urgency)
{
    std::vector<std::function<void()>> taken;
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (urgency < it->urgency) {
            taken.push_back(std::move(it->giveWay));
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

// The check and the insertion share one lock, so no waiter can queue unseen between them. The
// answer 0 means `giveWay` has already run; real ids start at 1, so stopWatching(0) removes
// nothing.
qint64 RenderSessionGate::watchForMoreUrgent(RenderUrgency urgency, std::function<void()> giveWay)
{
    {
        const std::lock_guard guard(m_lock);
        // The most urgent waiter queues first.
        if (m_waiters.empty() || !(m_waiters.front().kind.urgency < urgency)) {
            const qint64 id = m_nextWatchID++;
            m_watches.push_back({ id, urgency, std::move(giveWay) });
            return id;
        }
    }
    giveWay();
    return 0;
}

// A watch that a newcomer has already taken out is not called back: its `giveWay` may still run
// after this returns.
void RenderSessionGate::stopWatching(qint64 watch)
{
    const std::lock_guard guard(m_lock);
    std::erase_if(m_watches, [&](const Watch &kept) { return kept.id == watch; });
}

QCoro::Task<void> RenderSessionGate::acquire(CancellationToken token, RenderSessionKind kind)
{
    token.throwIfCancelled();
    qint64 id = 0;
    {
        const std::lock_guard guard(m_lock);
        if (!m_isHeld) {
            m_isHeld = true;
            co_return;
        }
        id = m_nextWaiterID++;
    }
    const auto handlerID = token.onCancel([this, id] { cancelWaiter(id); });
    WaitAwaiter awaiter { this, id, token, std::move(kind) };
    try {
        co_await awaiter;
    } catch (...) {
        // The handler goes on both ways out, so that a later cancel does not look for a waiter
        // that has left.
        token.removeHandler(handlerID);
        throw;
    }
    token.removeHandler(handlerID);
}

void RenderSessionGate::release()
{
    std::function<void(Outcome)> resume;
    {
        const std::lock_guard guard(m_lock);
        if (m_waiters.empty()) {
            m_isHeld = false;
            return;
        }
        // Ownership passes straight on: the gate stays held so no newcomer slips in.
        resume = std::move(m_waiters.front().resume);
        m_waiters.pop_front();
    }
    resume(Outcome::handedOver);
}

// A waiter that was handed the gate or superseded is no longer queued, so a late cancel changes
// nothing and its first outcome stands.
void RenderSessionGate::cancelWaiter(qint64 id)
{
    std::function<void(Outcome)> resume;
    {
        const std::lock_guard guard(m_lock);
        for (auto it = m_waiters.begin(); it != m_waiters.end(); ++it) {
            if (it->id == id) {
                resume = std::move(it->resume);
                m_waiters.erase(it);
                break;
            }
        }
    }
    if (resume)
        resume(Outcome::cancelled);
}

bool RenderSessionGate::isHeld() const
{
    const std::lock_guard guard(m_lock);
    return m_isHeld;
}

int RenderSessionGate::waiterCount() const
{
    const std::lock_guard guard(m_lock);
    return int(m_waiters.size());
}

RenderSessionGate &RenderSessionGate::shared()
{
    static RenderSessionGate gate;
    return gate;
}
