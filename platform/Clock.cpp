#include "platform/Clock.h"

namespace {

class SystemClock final : public Clock
{
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    QDateTime wallNow() const override { return QDateTime::currentDateTimeUtc(); }
};

} // namespace

std::shared_ptr<Clock> Clock::system()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

ManualClock::ManualClock()
    : m_now(TimePoint{} + std::chrono::hours(1))
    , m_wallStart(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC))
    , m_start(m_now)
{
}

QDateTime ManualClock::wallNow() const
{
    return m_wallStart.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(m_now - m_start).count());
}
