#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace TestSupport {

// Runs `rescue` on a thread of its own unless disarmed within the time given, so a test
// whose code under test would block for good (a write to a peer that never reads) fails
// instead of hanging. The rescue unblocks it, for example by draining or closing the peer.
class Watchdog
{
public:
    Watchdog(std::chrono::milliseconds limit, std::function<void()> rescue)
        : m_thread([this, limit, rescue = std::move(rescue)] {
            std::unique_lock lock(m_mutex);
            if (m_condition.wait_for(lock, limit, [this] { return m_disarmed; }))
                return;
            m_fired = true;
            lock.unlock();
            rescue();
        })
    {
    }
    ~Watchdog() { disarm(); }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    void disarm()
    {
        {
            const std::lock_guard guard(m_mutex);
            m_disarmed = true;
        }
        m_condition.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    [[nodiscard]] bool fired() const { return m_fired; }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_disarmed = false;
    std::atomic<bool> m_fired { false };
    std::thread m_thread;
};

} // namespace TestSupport
