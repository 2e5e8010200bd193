#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Thrown into a waiting population pass whose engine went before the answer came:
// the pass unwinds without touching the engine, and its caller drops it.
struct BoardSceneAbandoned {
};

// Waits for an operation that answers through a callback, at once or later. The
// callback must be called once, on the main thread; later calls are ignored.
template <typename T> class BoardSceneReply
{
public:
    using Reply = std::function<void(T)>;
    using Start = std::function<void(Reply)>;

    // `engineAlive` expires with the engine the waiting pass belongs to.
    BoardSceneReply(Start start, std::weak_ptr<const void> engineAlive)
        : m_start(std::move(start))
        , m_engineAlive(std::move(engineAlive))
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
    T await_resume()
    {
        if (m_engineAlive.expired())
            throw BoardSceneAbandoned {};
        return std::move(*m_state->value);
    }

private:
    struct State {
        std::coroutine_handle<> handle;
        std::optional<T> value;
        bool suspended = false;
    };
    Start m_start;
    std::weak_ptr<const void> m_engineAlive;
    std::shared_ptr<State> m_state;
};
