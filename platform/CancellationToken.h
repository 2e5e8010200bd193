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
// work: copies share one state; cancelling is one-way and may come from any thread.
class CancellationToken
{
public:
    using HandlerID = quint64;

    CancellationToken();

    void cancel();
    [[nodiscard]] bool isCancelled() const;
    // Throws CancellationError once cancelled.
    void throwIfCancelled() const;

    // Runs on the cancelling thread, or at once (on this thread) when already cancelled;
    // a handler runs at most once. Handlers must not call back into this token.
    HandlerID onCancel(std::function<void()> handler);
    void removeHandler(HandlerID id);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
