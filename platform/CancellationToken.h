#pragma once

#include <QtGlobal>
#include <exception>
#include <functional>
#include <memory>

// Thrown by work that noticed its cancellation.
class CancellationError : public std::exception
{
public:
    [[nodiscard]] const char *what() const noexcept override { return "cancelled"; }
};

// A shared cancellation flag in place of the cancellation of the task that runs some
// work, copied into every step of one operation: copies share one state, so a const
// copy can cancel too. Cancelling is one-way and may come from any thread.
class CancellationToken
{
public:
    using HandlerID = quint64;

    CancellationToken();

    void cancel() const;
    [[nodiscard]] bool isCancelled() const;
    // Throws CancellationError once cancelled.
    void throwIfCancelled() const;

    // Runs once, on the cancelling thread in the order the handlers were added, or at
    // once (on this thread) when already cancelled; then the returned ID is 0. Handlers
    // run outside the token's lock, so they may use the token themselves.
    HandlerID onCancel(std::function<void()> handler) const;
    // A handler that another thread has already started may still be running.
    void removeHandler(HandlerID id) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
