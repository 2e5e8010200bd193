/*
 * Keeps work in a map ordered by due time, then by order of scheduling, and runs it from
 * `advance()`. The mutex guards the map and the sequence counter, and is released before work
 * runs, so that work can schedule or cancel more.
 */
#include "platform/ManualScheduler.h"

ManualScheduler::ManualScheduler(std::shared_ptr<ManualClock> clock)
    : Scheduler(clock)
    , m_manualClock(std::move(clock))
{
}

ManualScheduler::~ManualScheduler()
{
    // Dropped outside the lock: dropping work may cancel other work.
    std::map<Key, std::function<void()>> dropped;
    const std::lock_guard guard(m_queue->lock);
    dropped.swap(m_queue->entries);
}

ManualScheduler::Key ManualScheduler::enqueue(TimePoint when, std::function<void()> work)
{
    const std::lock_guard guard(m_queue->lock);
    // The sequence number keeps keys unique, so two pieces of work due at the same instant both
    // stay and run in the order they were added.
    const Key key { when, m_queue->nextSequence++ };
    m_queue->entries.emplace(key, std::move(work));
    return key;
}

Cancellable ManualScheduler::scheduleAt(TimePoint when, std::function<void()> work)
{
    const Key key = enqueue(when, std::move(work));
    // The weak pointer makes cancelling after the scheduler is gone do nothing.
    return Cancellable([weak = std::weak_ptr<Queue>(m_queue), key] {
        const auto queue = weak.lock();
        if (!queue)
            return;
        // Declared before the guard, hence destroyed after the lock is released.
        std::function<void()> dropped;
        const std::lock_guard guard(queue->lock);
        if (const auto it = queue->entries.find(key); it != queue->entries.end()) {
            dropped = std::move(it->second);
            queue->entries.erase(it);
        }
    });
}

void ManualScheduler::runSoon(std::function<void()> work)
{
    enqueue(now(), std::move(work));
}

void ManualScheduler::advance(Duration d)
{
    const TimePoint until = now() + d;
    for (;;) {
        std::function<void()> work;
        {
            const std::lock_guard guard(m_queue->lock);
            const auto first = m_queue->entries.begin();
            // The first entry is looked up afresh each round. In `advance(10)` from 0, work due at
            // 3 that schedules more for 7 sees it run in the same call; work due at 12 stays.
            if (first == m_queue->entries.end() || first->first.first > until)
                break;
            m_manualClock->advanceTo(first->first.first);
            work = std::move(first->second);
            m_queue->entries.erase(first);
        }
        work();
    }
    m_manualClock->advanceTo(until);
}

std::size_t ManualScheduler::pendingCount() const
{
    const std::lock_guard guard(m_queue->lock);
    return m_queue->entries.size();
}
