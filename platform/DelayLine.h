#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// Hands each piece of work on once its delay is over, from one thread of its own that
// sleeps until the next is due: waiting costs no thread apiece, and starting a wait
// neither starts a thread nor wakes one unless the work is due before all the others.
// The work should be short, as handing it to a pool is. Thread-safe.
class DelayLine
{
public:
    // `name` names the thread (at most 15 characters are kept).
    explicit DelayLine(const std::string &name);
    // Runs what still waits at once, in the order it is due, then ends the thread.
    ~DelayLine();
    DelayLine(const DelayLine &) = delete;
    DelayLine &operator=(const DelayLine &) = delete;

    // Work due at one instant runs in the order it was started.
    void start(std::chrono::steady_clock::duration delay, std::function<void()> work);

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> m_waiting;
    bool m_ending = false;
    std::thread m_thread;
};
