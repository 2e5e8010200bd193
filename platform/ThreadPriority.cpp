#include "platform/ThreadPriority.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The main thread's nice value plus `steps`, at most 19; nullopt when it cannot be read.
std::optional<int> niceBelowMain(int steps)
{
    errno = 0;
    // On Linux the process id names the main thread alone.
    const int mainNice = getpriority(PRIO_PROCESS, id_t(getpid()));
    if (errno != 0)
        return std::nullopt;
    return std::min(mainNice + steps, 19);
}

bool lowerThread(pid_t tid, int wanted)
{
    // A batch thread is never chosen over a running one when it wakes; the nice value
    // keeps the kernel's own policy for the rest. Neither needs a privilege to set.
    const sched_param batch {};
    if (sched_getscheduler(tid) == SCHED_OTHER)
        sched_setscheduler(tid, SCHED_BATCH, &batch);
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, id_t(tid));
    if (errno != 0)
        return false;
    if (current >= wanted)
        return true;
    return setpriority(PRIO_PROCESS, id_t(tid), wanted) == 0;
}

} // namespace

int lowerPriorityOfThreadsNamed(const QString &prefix, int steps)
{
    const std::optional<int> wanted = niceBelowMain(steps);
    if (!wanted)
        return 0;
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
        errno = 0;
        const int current = getpriority(PRIO_PROCESS, id_t(tid));
        if (errno != 0 || current >= *wanted)
            continue;
        if (lowerThread(pid_t(tid), *wanted))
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
    const std::optional<int> wanted = niceBelowMain(backgroundNiceSteps);
    if (!wanted)
        return false;
    lowered = lowerThread(self, *wanted);
    return lowered;
}
