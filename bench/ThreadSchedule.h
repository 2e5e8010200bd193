#pragma once

// What the scheduler did with a thread, as the kernel counts it, for benchmarks that
// need to tell a thread that was busy from one that waited for a core and one that
// slept: /proc/thread-self/schedstat holds the thread's time on a core and its time
// runnable but waiting for one. Linux only; every figure is 0 where it is missing.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <fcntl.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace ThreadSchedule {

struct Times {
    qint64 runningNs = 0;
    qint64 waitingNs = 0;
};

// The calling thread's schedstat, opened once and read again on each call.
class CurrentThread
{
public:
    CurrentThread()
        : m_fd(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
    }
    ~CurrentThread()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CurrentThread(const CurrentThread &) = delete;
    CurrentThread &operator=(const CurrentThread &) = delete;

    [[nodiscard]] Times read() const
    {
        if (m_fd < 0)
            return {};
        char text[128];
        const ssize_t n = ::pread(m_fd, text, sizeof text - 1, 0);
        if (n <= 0)
            return {};
        text[n] = 0;
        long long running = 0;
        long long waiting = 0;
        if (std::sscanf(text, "%lld %lld", &running, &waiting) != 2)
            return {};
        return { running, waiting };
    }

private:
    int m_fd = -1;
};

// CPU time of every thread of the process together.
inline qint64 processCpuNs()
{
    timespec now {};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0)
        return 0;
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// How many of the process's threads are on a core or waiting for one right now.
inline int runnableThreads()
{
    int runnable = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The state follows the parenthesised name, which may itself hold spaces.
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && close + 2 < line.size() && line.at(close + 2) == 'R')
            ++runnable;
    }
    return runnable;
}

inline int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Cores this process may run on.
inline int allowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

} // namespace ThreadSchedule
