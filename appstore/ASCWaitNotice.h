#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;

// A line that says what a publish waits for and what is left of the wait, told again each
// second as it drops, on the scheduler's clock. Main thread.
class ASCWaitNotice
{
public:
    // The line for so many seconds left.
    using Words = std::function<QString(double remaining)>;
    using Tell = std::function<void(const std::optional<QString> &line)>;

    ASCWaitNotice(std::shared_ptr<Scheduler> scheduler, Tell tell);
    ASCWaitNotice(const ASCWaitNotice &) = delete;
    ASCWaitNotice &operator=(const ASCWaitNotice &) = delete;

    // Tells the line for the time left until `until` (seconds of the clock's uptime), then
    // again each second; at the end of the wait it goes when `clearAtEnd`, else keeps its
    // last figure until stopped.
    void show(Words words, double until, bool clearAtEnd = false);
    // No more ticks; `clear` also takes the line away.
    void stop(bool clear);
    [[nodiscard]] bool showing() const { return bool(m_words); }
    [[nodiscard]] double until() const { return m_until; }
    [[nodiscard]] double now() const;

private:
    void schedule();

    std::shared_ptr<Scheduler> m_scheduler;
    Tell m_tell;
    Words m_words;
    double m_until = 0;
    bool m_clearAtEnd = false;
    // Last: dropped first, so that no tick outlives what it reads.
    Cancellable m_tick;
};
