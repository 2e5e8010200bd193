/*
 * Counts a wait down in words: show() tells the line at once, and schedule() chains one-shot ticks
 * that tell it again until a second or less is left or stop() drops the tick.
 */
#include "appstore/ASCWaitNotice.h"

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

ASCWaitNotice::ASCWaitNotice(std::shared_ptr<Scheduler> scheduler, Tell tell)
    : m_scheduler(std::move(scheduler))
    , m_tell(std::move(tell))
{
}

double ASCWaitNotice::now() const
{
    // Without a scheduler the clock reads 0 and no tick follows, so the line is told once, with
    // `until` itself as the rest.
    return m_scheduler ? Clock::seconds(m_scheduler->now().time_since_epoch()) : 0;
}

void ASCWaitNotice::show(Words words, double until, bool clearAtEnd)
{
    m_words = std::move(words);
    m_until = until;
    m_clearAtEnd = clearAtEnd;
    if (m_tell)
        m_tell(m_words(std::max(m_until - now(), 0.0)));
    schedule();
}

void ASCWaitNotice::stop(bool clear)
{
    m_tick = {};
    const bool shown = std::exchange(m_words, Words {}) != nullptr;
    if (clear && shown && m_tell)
        m_tell(std::nullopt);
}

void ASCWaitNotice::schedule()
{
    m_tick = {};
    if (!m_scheduler || !m_tell)
        return;
    // The next whole second of what is left, so that the figure drops by one each time.
    const double left = m_until - now();
    if (left <= 1) {
        if (m_clearAtEnd)
            m_tick = m_scheduler->schedule(
                std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(std::max(left, 0.0))),
                [this] { stop(true); });
        return;
    }
    // With 3.4 s left the next tick comes after 0.4 s and tells 3.0, then 2.0 and 1.0. A fraction
    // of a millisecond or less counts as none, or the same figure would be told twice.
    const double fraction = left - std::floor(left);
    const double step = fraction > 0.001 ? fraction : 1.0;
    m_tick = m_scheduler->schedule(
        std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(step)), [this] {
            if (!m_words || !m_tell)
                return;
            m_tell(m_words(std::max(m_until - now(), 0.0)));
            schedule();
        });
}
