#pragma once

#include "platform/CallbackAwaiter.h"
#include "platform/CancellationToken.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Runs `total` asynchronous jobs on one thread with at most `limit` in flight: a new one
// starts only when the caller asks after taking a finished one, results are kept by
// index, and the first failure cancels the jobs still running. Jobs get a token of their
// own that the parent token also cancels.
template <typename T> class BoundedTaskGroup
{
public:
    using Done = std::function<void(std::exception_ptr failure, std::optional<T> value)>;
    using Start = std::function<void(std::size_t index, CancellationToken token, Done done)>;

    struct Completion {
        std::size_t index = 0;
        std::exception_ptr failure;
    };

    BoundedTaskGroup(std::size_t total, std::size_t limit, Start start, CancellationToken parent)
        : m_state(std::make_shared<State>())
    {
        m_state->total = total;
        m_state->start = std::move(start);
        m_state->results.resize(total);
        m_parent = parent;
        m_parentHandler = parent.onCancel([token = m_state->token] { token.cancel(); });
        for (std::size_t i = 0; i < std::min(total, limit); ++i)
            startNext();
    }
    ~BoundedTaskGroup()
    {
        m_parent.removeHandler(m_parentHandler);
        m_state->token.cancel();
    }
    BoundedTaskGroup(const BoundedTaskGroup &) = delete;
    BoundedTaskGroup &operator=(const BoundedTaskGroup &) = delete;

    [[nodiscard]] std::size_t started() const { return m_state->started; }
    [[nodiscard]] std::size_t total() const { return m_state->total; }
    [[nodiscard]] const CancellationToken &token() const { return m_state->token; }

    // Starts the next job, when one is left.
    void startNext()
    {
        const auto state = m_state;
        if (state->started >= state->total)
            return;
        const std::size_t index = state->started++;
        ++state->running;
        state->start(index, state->token, [state, index](std::exception_ptr failure, std::optional<T> value) {
            if (value)
                state->results[index] = std::move(value);
            state->finished.push_back({ index, failure });
            if (auto waiting = std::exchange(state->deliver, {}))
                waiting(takeFinished(*state));
        });
    }

    // The next finished job, none once every started job has been taken.
    CallbackAwaiter<std::optional<Completion>> next()
    {
        const auto state = m_state;
        return CallbackAwaiter<std::optional<Completion>>(
            [state](typename CallbackAwaiter<std::optional<Completion>>::Deliver deliver) {
                if (!state->finished.empty() || state->running == 0) {
                    deliver(takeFinished(*state));
                    return;
                }
                state->deliver = std::move(deliver);
            });
    }

    void cancelAll() { m_state->token.cancel(); }
    [[nodiscard]] std::optional<T> &result(std::size_t index) { return m_state->results[index]; }
    // The values present, in job order.
    [[nodiscard]] std::vector<T> orderedResults() const
    {
        std::vector<T> ordered;
        for (const auto &value : m_state->results) {
            if (value)
                ordered.push_back(*value);
        }
        return ordered;
    }

private:
    struct State {
        std::size_t total = 0;
        std::size_t started = 0;
        std::size_t running = 0;
        Start start;
        CancellationToken token;
        std::vector<std::optional<T>> results;
        std::vector<Completion> finished;
        std::function<void(std::optional<Completion>)> deliver;
    };
    static std::optional<Completion> takeFinished(State &state)
    {
        if (state.finished.empty())
            return std::nullopt;
        Completion completion = state.finished.front();
        state.finished.erase(state.finished.begin());
        --state.running;
        return completion;
    }

    std::shared_ptr<State> m_state;
    CancellationToken m_parent;
    CancellationToken::HandlerID m_parentHandler = 0;
};
