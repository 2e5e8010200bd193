#pragma once

#include "platform/Cancellable.h"

#include <algorithm>
#include <atomic>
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
        m_state->handlers.push_back({ id, std::make_shared<Subscriber>(std::move(handler)) });
        std::weak_ptr<State> weak = m_state;
        return Cancellable([weak, id] {
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                auto &handlers = state->handlers;
                const auto found
                    = std::find_if(handlers.begin(), handlers.end(), [id](const Entry &e) { return e.id == id; });
                if (found != handlers.end()) {
                    found->subscriber->cancelled = true;
                    handlers.erase(found);
                }
            }
        });
    }

    void send(const T &value) const
    {
        std::vector<std::shared_ptr<Subscriber>> current;
        {
            std::lock_guard lock(m_state->mutex);
            current.reserve(m_state->handlers.size());
            for (const auto &e : m_state->handlers)
                current.push_back(e.subscriber);
        }
        // Called outside the lock so a handler may subscribe or cancel; one cancelled by an
        // earlier handler is passed by, as its owner may be gone.
        for (const auto &subscriber : current)
            if (!subscriber->cancelled)
                subscriber->handler(value);
    }

    [[nodiscard]] size_t subscriberCount() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->handlers.size();
    }

private:
    struct Subscriber {
        explicit Subscriber(Handler handler)
            : handler(std::move(handler))
        {
        }
        Handler handler;
        std::atomic<bool> cancelled = false;
    };
    struct Entry {
        unsigned long long id;
        std::shared_ptr<Subscriber> subscriber;
    };
    struct State {
        std::mutex mutex;
        unsigned long long nextId = 0;
        std::vector<Entry> handlers;
    };
    std::shared_ptr<State> m_state;
};
