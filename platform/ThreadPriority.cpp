#include "platform/ThreadPriority.h"

#include <QDir>
#include <QFile>
#include <sched.h>
#include <unistd.h>

namespace {

bool makeBatch(pid_t tid)
{
    // Neither needs a privilege; a thread whose policy was chosen otherwise keeps it.
    const int policy = sched_getscheduler(tid);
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
    lowered = makeBatch(self);
    return lowered;
}
