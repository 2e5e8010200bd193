#pragma once

#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

// How long the threads of a process have been running or waiting for a core, thread by
// thread, from the kernel's scheduler statistics. A wait bounded by it tells work that is
// slow on a busy machine, whose threads are runnable all along, from work that is stuck,
// whose threads sleep.
class RunnableTime
{
public:
    RunnableTime() = default;
    // Nanoseconds by thread identifier, for a sampler that counts otherwise.
    explicit RunnableTime(std::map<qint64, std::uint64_t> nanoseconds)
        : m_nanoseconds(std::move(nanoseconds))
    {
    }

    // Every thread of this process but the calling one, which is the one that waits.
    [[nodiscard]] static RunnableTime ofThisProcessButCaller();
    // Every thread of the process `pid`; nothing once it has ended.
    [[nodiscard]] static RunnableTime ofProcess(qint64 pid);

    // Seconds the threads seen in both spent runnable since `earlier`, plus all that threads
    // begun since spent; threads that ended meanwhile count nothing.
    [[nodiscard]] double secondsSince(const RunnableTime &earlier) const;

private:
    std::map<qint64, std::uint64_t> m_nanoseconds;
};

// A bound on a wait that moves on while the work makes progress: it runs out only when
// the work was runnable for less than a tenth of the bound over the whole bound. Progress
// is sampled when the bound starts and then only as it passes, so a wait that ends in time
// reads the statistics once.
class ProgressBound
{
public:
    using Sample = std::function<RunnableTime()>;
    // A bound that makes so little progress is stuck.
    static constexpr double stuckShare = 0.1;

    ProgressBound(double bound, double now, Sample sample);

    // Whether the work made no progress for the whole bound up to `now`; otherwise the bound
    // starts again from `now` whenever it passes.
    [[nodiscard]] bool hasRunOut(double now);
    // The work made progress of its own kind at `now`: the whole bound starts again. The
    // statistics are read again only once half a bound has passed since they last were,
    // so a wait told of progress often reads them seldom.
    void restart(double now);
    [[nodiscard]] double bound() const { return m_bound; }

private:
    double m_bound = 0;
    double m_deadline = 0;
    double m_sampledAt = 0;
    Sample m_sample;
    RunnableTime m_atStart;
};
