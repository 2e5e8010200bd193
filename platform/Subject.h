#pragma once

#include "platform/Cancellable.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A pass-through event stream: each sent value reaches, at once and on the
// sending thread, the subscribers present at that moment. Nothing is kept.
template <typename T> class Subject
{
public:
    using Handler = std::function<void(const T &)>;

    Subject()
        : m_state(std::make_shared<State>())
    {
    }
    Subject(const Subject &) = delete;
    Subject &operator=(const Subject &) = delete;

    [[nodiscard]] Cancellable subscribe(Handler handler)
    {
        std::lock_guard lock(m_state->mutex);
        const unsigned long long id = ++m_state->nextId;
        m_state->handlers.push_back({ id, std::make_shared<Handler>(std::move(handler)) });
        std::weak_ptr<State> weak = m_state;
        return Cancellable([weak, id] {
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                std::erase_if(state->handlers, [id](const Entry &e) { return e.id == id; });
            }
        });
    }

    void send(const T &value) const
    {
        std::vector<std::shared_ptr<Handler>> current;
        {
            std::lock_guard lock(m_state->mutex);
            current.reserve(m_state->handlers.size());
            for (const auto &e : m_state->handlers)
                current.push_back(e.handler);
        }
        // Called outside the lock so a handler may subscribe or cancel.
        for (const auto &h : current)
            (*h)(value);
    }

    [[nodiscard]] size_t subscriberCount() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->handlers.size();
    }

private:
    struct Entry {
        unsigned long long id;
        std::shared_ptr<Handler> handler;
    };
    struct State {
        std::mutex mutex;
        unsigned long long nextId = 0;
        std::vector<Entry> handlers;
    };
    std::shared_ptr<State> m_state;
};
