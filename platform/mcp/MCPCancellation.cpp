/*
 * Keeps the flag and the handlers in one State that copies of the object share, so cancelling
 * through one copy is seen by the others.
 */
#include "platform/mcp/MCPCancellation.h"

#include <map>

struct MCPCancellation::State {
    bool cancelled = false;
    int nextKey = 1;
    std::map<int, std::function<void()>> handlers;
};

MCPCancellation::MCPCancellation() : m_state(std::make_shared<State>()) {}

bool MCPCancellation::isCancelled() const
{
    return m_state->cancelled;
}

void MCPCancellation::cancel() const
{
    if (m_state->cancelled)
        return;
    // Set before the handlers run, so a handler that calls cancel() again returns at once.
    m_state->cancelled = true;
    auto handlers = std::move(m_state->handlers);
    m_state->handlers.clear();
    for (auto &[key, handler] : handlers)
        handler();
}

int MCPCancellation::addHandler(std::function<void()> handler) const
{
    if (m_state->cancelled) {
        handler();
        // Keys start at 1, so removeHandler(0) removes nothing.
        return 0;
    }
    const int key = m_state->nextKey++;
    m_state->handlers.emplace(key, std::move(handler));
    return key;
}

void MCPCancellation::removeHandler(int key) const
{
    m_state->handlers.erase(key);
}
