/*
 * Delivers named notifications to observers, directly on the posting thread or through a
 * scheduler. Registrations live in a shared state under a mutex. The cancellables hold it weakly,
 * so cancelling after the center is gone does nothing.
 */
#include "platform/NotificationCenter.h"

#include "platform/Scheduler.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

struct NotificationCenter::State {
    // Marked on cancelling, so a post under way passes it by: its owner may be gone.
    struct Observer {
        explicit Observer(Handler handler)
            : handler(std::move(handler))
        {
        }
        Handler handler;
        std::atomic<bool> cancelled = false;
    };
    struct Entry {
        unsigned long long id;
        QString name;
        const void *sender;
        // Shared with posts under way, which keeps the handler alive after its entry is erased.
        std::shared_ptr<Observer> observer;
    };
    std::mutex mutex;
    unsigned long long nextId = 0;
    std::vector<Entry> entries;
};

NotificationCenter::NotificationCenter()
    : m_state(std::make_shared<State>())
{
}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

Cancellable NotificationCenter::addObserver(const QString &name, const void *sender, Handler handler)
{
    unsigned long long id;
    {
        std::lock_guard lock(m_state->mutex);
        id = ++m_state->nextId;
        m_state->entries.push_back({ id, name, sender, std::make_shared<State::Observer>(std::move(handler)) });
    }
    std::weak_ptr<State> weak = m_state;
    return Cancellable([weak, id] {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            auto &entries = state->entries;
            const auto found
                = std::find_if(entries.begin(), entries.end(), [id](const State::Entry &e) { return e.id == id; });
            // Cancelling again finds no entry and changes nothing, since ids are not reused.
            if (found != entries.end()) {
                found->observer->cancelled = true;
                entries.erase(found);
            }
        }
    });
}

Cancellable NotificationCenter::addQueuedObserver(
    const QString &name, const void *sender, std::shared_ptr<Scheduler> scheduler, Handler handler)
{
    // Covers deliveries already queued on the scheduler, which removing the observer cannot take
    // back.
    auto alive = std::make_shared<std::atomic<bool>>(true);
    auto shared = std::make_shared<Handler>(std::move(handler));
    Cancellable observation = addObserver(name, sender, [alive, shared, scheduler](const Notification &note) {
        scheduler->runSoon([alive, shared, note] {
            if (alive->load())
                (*shared)(note);
        });
    });
    return Cancellable([alive, observation = std::make_shared<Cancellable>(std::move(observation))] {
        // Two steps: the flag silences what is queued, then the cancel stops new posts from
        // queueing more.
        alive->store(false);
        observation->cancel();
    });
}

void NotificationCenter::post(const QString &name, const void *sender, const QVariantMap &userInfo)
{
    // Targets are copied under the lock and called after it is released, so a handler may add or
    // cancel observers, or post again, without deadlock. An observer added by a handler first
    // hears the next post.
    std::vector<std::shared_ptr<State::Observer>> targets;
    {
        std::lock_guard lock(m_state->mutex);
        // An empty name in an entry matches every post, and a null sender matches any sender. A
        // post with a null sender reaches only entries whose sender is null too.
        for (const auto &e : m_state->entries)
            if ((e.name.isEmpty() || e.name == name) && (!e.sender || e.sender == sender))
                targets.push_back(e.observer);
    }
    const Notification note { name, sender, userInfo };
    for (const auto &target : targets)
        if (!target->cancelled)
            target->handler(note);
}
