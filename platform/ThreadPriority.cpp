/*
 * Moves helper threads from the normal scheduling policy to the batch one and asks for a shorter
 * slice for the main thread. Helpers are found by name through /proc/self/task or lower
 * themselves, both by way of makeBatch(). The main thread is told apart by its thread id, which
 * equals the process id.
 */
#include "platform/ThreadPriority.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdint>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The kernel's sched_attr, first version: its header clashes with <sched.h>.
struct SchedAttributes {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;
    std::uint64_t deadline;
    std::uint64_t period;
};
constexpr std::uint64_t resetOnFork = 0x01;

bool makeBatch(pid_t tid)
{
    // Neither needs a privilege; a thread whose policy was chosen otherwise keeps it.
    const int policy = sched_getscheduler(tid);
    // A failed query gives -1, which ends here as false too.
    if (policy != SCHED_OTHER)
        return policy == SCHED_BATCH;
    const sched_param batch {};
    return sched_setscheduler(tid, SCHED_BATCH, &batch) == 0;
}

} // namespace

int lowerPriorityOfThreadsNamed(const QString &prefix)
{
    int changed = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &entry : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const int tid = entry.toInt(&isNumber);
        if (!isNumber || tid == getpid())
            continue;
        QFile comm(tasks.filePath(entry + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || !QString::fromUtf8(comm.readAll()).startsWith(prefix))
            continue;
        // makeBatch() answers true for a thread that is batch already, so the policy is looked at
        // first to count only real changes.
        if (sched_getscheduler(pid_t(tid)) == SCHED_OTHER && makeBatch(pid_t(tid)))
            ++changed;
    }
    return changed;
}

int countThreadsNamed(const QString &prefix)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &entry : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(entry + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).startsWith(prefix))
            ++count;
    }
    return count;
}

bool lowerCurrentThreadPriority()
{
    thread_local bool lowered = false;
    if (lowered)
        return true;
    const pid_t self = gettid();
    if (self == getpid())
        return false;
    // Only success is remembered for the thread; after a failure the next call tries again.
    lowered = makeBatch(self);
    return lowered;
}

bool shortenMainThreadSlice()
{
    if (gettid() != getpid())
        return false;
    // What the program was started with (nice, chrt -b) stays: only the slice changes.
    const int policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    if (policy != SCHED_OTHER && policy != SCHED_BATCH)
        return false;
    // -1 is a valid nice value as well as the error answer, so only errno tells them apart.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0)
        return false;
    SchedAttributes attributes {};
    attributes.size = sizeof attributes;
    // The call sets policy and nice value along with the slice, so both are passed back as read.
    attributes.policy = std::uint32_t(policy);
    attributes.nice = nice;
    // Threads started later keep the default slice.
    attributes.flags = resetOnFork;
    // For the fair policies the runtime field carries the slice in nanoseconds: 300000 is 0.3 ms.
    attributes.runtime = mainThreadSliceNs;
    return syscall(SYS_sched_setattr, 0, &attributes, 0) == 0;
}
