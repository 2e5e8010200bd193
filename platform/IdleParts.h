#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

// Gives the calling thread the highest nice value, so that it runs mostly where a core has
// nothing else to do: for a helper whose work someone can finish without it (IdleParts),
// never for one that others wait for. False when it stays as it was; never the main thread.
bool makeCurrentThreadIdle();

// Work of independent parts whose results are wanted only later, such as what opening a
// document reads for its modified state. A helper thread does the parts while a core is
// idle, so it never slows the way to the first window; take() does the parts still left
// on the calling thread and waits for no more than the one the helper is in, which even a
// thread of the lowest priority finishes soon on a busy machine.
template <typename Result> class IdleParts
{
public:
    IdleParts(std::size_t parts, std::function<Result(std::size_t)> work)
        : m_state(std::make_shared<State>(parts, std::move(work)))
    {
        try {
            m_helper = std::thread([state = m_state] {
                makeCurrentThreadIdle();
                state->drain();
            });
        } catch (const std::system_error &) {
            // take() does every part.
        }
    }
    // Stops the helper after its current part.
    ~IdleParts()
    {
        if (m_helper.joinable()) {
            m_state->next.store(m_state->results.size());
            m_helper.join();
        }
    }
    IdleParts(const IdleParts &) = delete;
    IdleParts &operator=(const IdleParts &) = delete;

    // Every part's result, in order; once.
    [[nodiscard]] std::vector<Result> take()
    {
        m_state->drain();
        if (m_helper.joinable())
            m_helper.join();
        return std::move(m_state->results);
    }

private:
    struct State {
        State(std::size_t parts, std::function<Result(std::size_t)> work)
            : results(parts)
            , work(std::move(work))
        {
        }
        void drain()
        {
            for (std::size_t i = next.fetch_add(1); i < results.size(); i = next.fetch_add(1))
                results[i] = work(i);
        }
        std::vector<Result> results;
        const std::function<Result(std::size_t)> work;
        std::atomic<std::size_t> next { 0 };
    };

    std::shared_ptr<State> m_state;
    std::thread m_helper;
};
