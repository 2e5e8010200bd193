#include "render/export/RenderSessionGate.h"

#include "platform/ThreadHandOff.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <coroutine>

struct RenderSessionGate::WaitAwaiter {
    RenderSessionGate *gate = nullptr;
    qint64 id = 0;
    CancellationToken token;
    bool cancelled = false;

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> handle)
    {
        // Lives on the awaiting thread, so the resume is posted back there.
        auto *context = new QObject;
        const std::lock_guard guard(gate->m_lock);
        if (token.isCancelled()) {
            delete context;
            cancelled = true;
            return false;
        }
        gate->m_waiters.push_back({ id, [this, handle, context](bool wasCancelled) {
                                       QMetaObject::invokeMethod(context,
                                           handedOver([this, handle, context, wasCancelled] {
                                               cancelled = wasCancelled;
                                               context->deleteLater();
                                               handle.resume();
                                           }),
                                           Qt::QueuedConnection);
                                   } });
        return true;
    }

    void await_resume() const
    {
        if (cancelled)
            throw CancellationError();
    }
};

QCoro::Task<void> RenderSessionGate::acquire(CancellationToken token)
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
    WaitAwaiter awaiter { this, id, token };
    try {
        co_await awaiter;
    } catch (...) {
        token.removeHandler(handlerID);
        throw;
    }
    token.removeHandler(handlerID);
}

void RenderSessionGate::release()
{
    std::function<void(bool)> resume;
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
    resume(false);
}

void RenderSessionGate::cancelWaiter(qint64 id)
{
    std::function<void(bool)> resume;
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
        resume(true);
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
