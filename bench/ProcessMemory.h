#pragma once

// The process's resident memory as the kernel counts it, for benchmarks that report
// what a run holds rather than how long it takes.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ProcessMemory {

// A "Vm…:   1234 kB" line of /proc/self/status, or of another process's status, in MiB;
// negative when it is missing.
inline double statusMiB(const char *field, qint64 pid = 0)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

inline double residentMiB()
{
    return statusMiB("VmRSS");
}

// The highest resident size since the start or the last resetPeak().
inline double peakResidentMiB()
{
    return statusMiB("VmHWM");
}

// Starts the peak over from the present size; false where the kernel does not allow it.
inline bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace ProcessMemory
