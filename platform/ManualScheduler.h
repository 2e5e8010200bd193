#pragma once

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QtGlobal>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

// A scheduler whose time moves only when a test says so: advance() runs the work that
// comes due, moving its manual clock to each one's instant on the way. Work may be
// scheduled and cancelled from any thread; it runs on the thread that calls advance().
class ManualScheduler final : public Scheduler
{
public:
    explicit ManualScheduler(std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>());
    ~ManualScheduler() override;

    [[nodiscard]] Cancellable scheduleAt(TimePoint when, std::function<void()> work) override;
    void runSoon(std::function<void()> work) override;

    [[nodiscard]] const std::shared_ptr<ManualClock> &manualClock() const { return m_manualClock; }
    // Runs everything due up to now + d, including work scheduled while running, then
    // leaves the clock at now + d.
    void advance(Duration d);
    // Runs what is due now, such as work posted to run soon.
    void runPending() { advance(Duration::zero()); }
    [[nodiscard]] std::size_t pendingCount() const;

private:
    using Key = std::pair<TimePoint, quint64>; // due, then the order of scheduling
    struct Queue {
        std::mutex lock;
        std::map<Key, std::function<void()>> entries;
        quint64 nextSequence = 0;
    };

    Key enqueue(TimePoint when, std::function<void()> work);

    std::shared_ptr<ManualClock> m_manualClock;
    std::shared_ptr<Queue> m_queue = std::make_shared<Queue>();
};
