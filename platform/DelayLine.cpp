/*
 * One thread sleeps on a map ordered by due time and runs each entry when its time comes. start()
 * inserts under the lock; the destructor sets m_ending, which makes run() treat every entry as due
 * and return once the map is empty.
 */
#include "platform/DelayLine.h"

#include "platform/ThreadPriority.h"

#include <pthread.h>

// The thread starts in the initializer and uses the other members at once, so m_thread must stay
// declared last. Linux refuses thread names longer than 15 bytes, hence the cut.
DelayLine::DelayLine(const std::string &name)
    : m_thread([this, name] {
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        lowerCurrentThreadPriority();
        run();
    })
{
}

DelayLine::~DelayLine()
{
    {
        const std::lock_guard guard(m_lock);
        m_ending = true;
    }
    m_changed.notify_one();
    m_thread.join();
}

void DelayLine::start(std::chrono::steady_clock::duration delay, std::function<void()> work)
{
    bool first = false;
    {
        const std::lock_guard guard(m_lock);
        const auto at = m_waiting.emplace(std::chrono::steady_clock::now() + delay, std::move(work));
        // An equal time is inserted after those already there, so work that ties with the earliest
        // is not first: the thread already wakes for that instant.
        first = at == m_waiting.begin();
    }
    // Waking the thread on every start cost each of an agent's edits a wake-up of another core.
    if (first)
        m_changed.notify_one();
}

void DelayLine::run()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        if (m_waiting.empty()) {
            if (m_ending)
                return;
            m_changed.wait(guard);
            continue;
        }
        const auto next = m_waiting.begin();
        if (!m_ending && std::chrono::steady_clock::now() < next->first) {
            // Only this thread erases entries, so next stays valid while the wait releases the
            // lock. Afterwards the loop looks again, as an earlier entry may have arrived or the
            // wake-up may be spurious.
            m_changed.wait_until(guard, next->first);
            continue;
        }
        // Taken out of the map before unlocking, so the work runs without the lock and may itself
        // call start().
        std::function<void()> work = std::move(next->second);
        m_waiting.erase(next);
        guard.unlock();
        work();
        guard.lock();
    }
}
