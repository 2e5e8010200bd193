#pragma once

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

// The time source of every rule that depends on time, so tests can move it by hand.
class Clock
{
public:
    // Monotonic, and counting on while the computer sleeps (CLOCK_BOOTTIME): a pause
    // that spans a suspend ends when it would have without one.
    struct Continuous {
        using rep = std::int64_t;
        using period = std::nano;
        using duration = std::chrono::nanoseconds;
        using time_point = std::chrono::time_point<Continuous>;
        static constexpr bool is_steady = true;
        static time_point now() noexcept;
    };

    using Duration = std::chrono::nanoseconds;
    using TimePoint = Continuous::time_point;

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

// A clock that moves only when a test moves it. Its wall time starts at
// 2026-01-01 00:00 UTC and moves with it. Reading and moving are thread-safe, so a
// worker thread may read it while the test moves it.
class ManualClock : public Clock
{
public:
    ManualClock();
    TimePoint now() const override { return m_now.load(); }
    QDateTime wallNow() const override;
    void advance(Duration d);
    void advanceSeconds(double s) { advance(fromSeconds(s)); }
    // Moves to `t` unless the clock is already past it; a clock never goes back.
    void advanceTo(TimePoint t);

private:
    std::atomic<TimePoint> m_now;
    QDateTime m_wallStart;
    TimePoint m_start;
};
