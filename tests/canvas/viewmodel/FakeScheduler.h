#pragma once

#include "canvas/CanvasScheduler.h"

#include <algorithm>
#include <memory>
#include <vector>

// A scheduler whose time moves only when a test says so. Work due at the same instant
// runs in the order it was scheduled.
class FakeScheduler final : public CanvasScheduler
{
public:
    Cancellable schedule(Duration delay, std::function<void()> work) override
    {
        auto entry = std::make_shared<Entry>(Entry{m_now + delay, m_nextSequence++, std::move(work)});
        m_entries.push_back(entry);
        std::weak_ptr<Entry> weak = entry;
        return Cancellable([this, weak] {
            if (auto e = weak.lock())
                std::erase(m_entries, e);
        });
    }

    // Runs everything due up to now + d, including work scheduled while running.
    void advance(Duration d)
    {
        const auto until = m_now + d;
        while (auto next = nextDue(until)) {
            m_now = std::max(m_now, next->due);
            std::erase(m_entries, next);
            auto work = std::move(next->work);
            work();
        }
        m_now = until;
    }
    // Runs what is due now (zero-delay work).
    void runPending() { advance(Duration::zero()); }

    [[nodiscard]] Duration now() const { return m_now; }
    [[nodiscard]] size_t pendingCount() const { return m_entries.size(); }

private:
    struct Entry {
        Duration due;
        unsigned long long sequence;
        std::function<void()> work;
    };
    std::shared_ptr<Entry> nextDue(Duration until) const
    {
        std::shared_ptr<Entry> best;
        for (const auto &e : m_entries) {
            if (e->due <= until && (!best || e->due < best->due || (e->due == best->due && e->sequence < best->sequence)))
                best = e;
        }
        return best;
    }

    Duration m_now{0};
    unsigned long long m_nextSequence = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};
