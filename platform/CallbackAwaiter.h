/*
 * Turns a callback into something a coroutine can await: await_suspend() runs the starter, and the
 * value travels through a state that the awaiter and the callback share, so the callback may
 * outlive the awaiter. The state has no lock, so delivery belongs on the awaiting thread.
 */
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Suspends a coroutine until a callback delivers a value. The callback may come before
// the suspension; one that arrives after the awaiting frame is gone is dropped.
template <typename T> class CallbackAwaiter
{
public:
    using Deliver = std::function<void(T)>;
    using Starter = std::function<void(Deliver)>;

    explicit CallbackAwaiter(Starter start)
        : m_start(std::move(start))
    {
    }
    CallbackAwaiter(CallbackAwaiter &&) noexcept = default;
    CallbackAwaiter &operator=(CallbackAwaiter &&) = delete;
    ~CallbackAwaiter()
    {
        // A moved-from awaiter has no state left to mark.
        if (m_state) {
            m_state->alive = false;
            m_state->handle = {};
        }
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        const auto state = m_state;
        m_start([state](T value) {
            if (!state->alive || state->result)
                return;
            state->result = std::move(value);
            // The handle is cleared before resuming, because the resumed coroutine may destroy
            // this awaiter.
            if (auto waiting = std::exchange(state->handle, {}))
                waiting.resume();
        });
        // A value delivered while the starter ran found no handle to resume; returning false lets
        // the coroutine continue at once.
        if (m_state->result)
            return false;
        m_state->handle = handle;
        return true;
    }
    T await_resume() { return std::move(*m_state->result); }

private:
    struct State {
        bool alive = true;
        std::optional<T> result;
        std::coroutine_handle<> handle;
    };
    Starter m_start;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
