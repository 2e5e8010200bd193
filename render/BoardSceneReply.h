#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Waits for an operation that answers through a callback, at once or later. The
// callback must be called once, on the main thread; later calls are ignored.
template <typename T> class BoardSceneReply
{
public:
    using Reply = std::function<void(T)>;
    using Start = std::function<void(Reply)>;

    explicit BoardSceneReply(Start start)
        : m_start(std::move(start))
    {
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        m_state = std::make_shared<State>();
        m_state->handle = handle;
        m_start([state = m_state](T value) {
            if (state->value)
                return;
            state->value = std::move(value);
            if (state->suspended)
                state->handle.resume();
        });
        if (m_state->value)
            return false;
        m_state->suspended = true;
        return true;
    }
    T await_resume() { return std::move(*m_state->value); }

private:
    struct State {
        std::coroutine_handle<> handle;
        std::optional<T> value;
        bool suspended = false;
    };
    Start m_start;
    std::shared_ptr<State> m_state;
};
