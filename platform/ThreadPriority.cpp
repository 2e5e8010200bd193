#include "platform/ThreadPriority.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

int lowerPriorityOfThreadsNamed(const QString &prefix, int steps)
{
    errno = 0;
    const int mainNice = getpriority(PRIO_PROCESS, id_t(getpid()));
    if (errno != 0)
        return 0;
    const int wanted = std::min(mainNice + steps, 19);
    int changed = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &entry : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const int tid = entry.toInt(&isNumber);
        if (!isNumber)
            continue;
        QFile comm(tasks.filePath(entry + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || !QString::fromUtf8(comm.readAll()).startsWith(prefix))
            continue;
        errno = 0;
        const int current = getpriority(PRIO_PROCESS, id_t(tid));
        if (errno != 0 || current >= wanted)
            continue;
        if (setpriority(PRIO_PROCESS, id_t(tid), wanted) == 0)
            ++changed;
    }
    return changed;
}
