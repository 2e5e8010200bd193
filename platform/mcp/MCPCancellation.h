#pragma once

#include <functional>
#include <memory>

// A shared cancellation flag with handlers, copied into every step of one
// asynchronous operation. Handlers run once, synchronously, at cancel().
class MCPCancellation
{
public:
    MCPCancellation();

    [[nodiscard]] bool isCancelled() const;
    void cancel() const;
    // Returns a key for removeHandler; a handler added after cancel() runs at once.
    int addHandler(std::function<void()> handler) const;
    void removeHandler(int key) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
