#pragma once

#include <QDateTime>

#include <chrono>
#include <memory>

// The time source of every rule that depends on time, so tests can move it by hand.
class Clock
{
public:
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    [[nodiscard]] virtual TimePoint now() const = 0;
    [[nodiscard]] virtual QDateTime wallNow() const = 0;

    // Seconds between two instants, as the design's intervals are written.
    [[nodiscard]] static double seconds(Duration d) { return std::chrono::duration<double>(d).count(); }
    [[nodiscard]] static Duration fromSeconds(double s)
    {
        return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
    }

    // The real clock, shared by the process.
    static std::shared_ptr<Clock> system();
};

class ManualClock : public Clock
{
public:
    ManualClock();
    TimePoint now() const override { return m_now; }
    QDateTime wallNow() const override;
    void advance(Duration d) { m_now += d; }
    void advanceSeconds(double s) { advance(fromSeconds(s)); }

private:
    TimePoint m_now;
    QDateTime m_wallStart;
    TimePoint m_start;
};
