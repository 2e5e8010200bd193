/*
 * Keeps a flag and a table of handlers behind one mutex, in a state that copies of a token share.
 * onCancel() and cancel() both decide under that mutex, so a handler is either stored before the
 * flag is set and run by cancel(), or sees the flag and is run by its own caller.
 */
#include "platform/CancellationToken.h"

#include <map>
#include <mutex>

struct CancellationToken::State {
    std::mutex lock;
    bool cancelled = false;
    // Starts at 1 because onCancel() returns 0 for a handler it ran instead of storing. Rising IDs
    // make the map's order the order of adding.
    HandlerID nextID = 1;
    std::map<HandlerID, std::function<void()>> handlers;
};

CancellationToken::CancellationToken()
    : m_state(std::make_shared<State>())
{
}

void CancellationToken::cancel() const
{
    std::map<HandlerID, std::function<void()>> handlers;
    {
        const std::lock_guard guard(m_state->lock);
        if (m_state->cancelled)
            return;
        m_state->cancelled = true;
        // From here on removeHandler() finds nothing to erase, so it no longer holds back a
        // handler taken by this call.
        handlers.swap(m_state->handlers);
    }
    // Outside the lock: a handler may well remove itself or look at the flag.
    for (auto &[id, handler] : handlers)
        handler();
}

bool CancellationToken::isCancelled() const
{
    const std::lock_guard guard(m_state->lock);
    return m_state->cancelled;
}

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled())
        throw CancellationError();
}

CancellationToken::HandlerID CancellationToken::onCancel(std::function<void()> handler) const
{
    {
        const std::lock_guard guard(m_state->lock);
        if (!m_state->cancelled) {
            const HandlerID id = m_state->nextID++;
            m_state->handlers.emplace(id, std::move(handler));
            return id;
        }
    }
    handler();
    return 0;
}

void CancellationToken::removeHandler(HandlerID id) const
{
    const std::lock_guard guard(m_state->lock);
    m_state->handlers.erase(id);
}
