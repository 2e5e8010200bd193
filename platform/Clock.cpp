/*
 * Supplies the real clock, one instance per process, and the clock moved by hand. ManualClock
 * stores only its monotonic time as changing state and derives the wall time from the distance
 * moved since construction, so the two cannot drift apart.
 */
#include "platform/Clock.h"

#include <ctime>

namespace {

class SystemClock final : public Clock
{
public:
    TimePoint now() const override { return Continuous::now(); }
    QDateTime wallNow() const override { return QDateTime::currentDateTimeUtc(); }
};

} // namespace

Clock::Continuous::time_point Clock::Continuous::now() noexcept
{
    timespec ts {};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

std::shared_ptr<Clock> Clock::system()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

// m_start is read from m_now, so m_now must stay declared before it.
ManualClock::ManualClock()
    : m_now(TimePoint {} + std::chrono::hours(1))
    , m_wallStart(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC))
    , m_start(m_now.load())
{
}

QDateTime ManualClock::wallNow() const
{
    // Whole milliseconds only: after an advance of 1.9 ms the wall time has moved by 1 ms.
    return m_wallStart.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(now() - m_start).count());
}

void ManualClock::advance(Duration d)
{
    TimePoint current = m_now.load();
    // A failed exchange reloads current, so the sum is formed again and advances from several
    // threads add up.
    while (!m_now.compare_exchange_weak(current, current + d)) { }
}

void ManualClock::advanceTo(TimePoint t)
{
    TimePoint current = m_now.load();
    // The reload on failure also ends the loop when another thread has meanwhile moved the clock
    // to t or beyond.
    while (current < t && !m_now.compare_exchange_weak(current, t)) { }
}
