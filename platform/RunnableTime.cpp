#include "platform/RunnableTime.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The first two fields of a task's schedstat: nanoseconds on a core, then waiting for one.
std::optional<std::uint64_t> runnableNanoseconds(const QString &taskFolder)
{
    QFile file(taskFolder + QStringLiteral("/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    bool runningRead = false;
    bool waitingRead = false;
    const std::uint64_t running = fields.at(0).toULongLong(&runningRead);
    const std::uint64_t waiting = fields.at(1).toULongLong(&waitingRead);
    if (!runningRead || !waitingRead)
        return std::nullopt;
    return running + waiting;
}

std::map<qint64, std::uint64_t> tasksOf(const QString &processFolder, qint64 leftOut)
{
    std::map<qint64, std::uint64_t> tasks;
    const QString folder = processFolder + QStringLiteral("/task");
    const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool isNumber = false;
        const qint64 tid = name.toLongLong(&isNumber);
        if (!isNumber || tid == leftOut)
            continue;
        if (const auto nanoseconds = runnableNanoseconds(folder + QLatin1Char('/') + name))
            tasks.emplace(tid, *nanoseconds);
    }
    return tasks;
}

} // namespace

RunnableTime RunnableTime::ofThisProcessButCaller()
{
    RunnableTime time;
    time.m_nanoseconds = tasksOf(QStringLiteral("/proc/self"), qint64(::syscall(SYS_gettid)));
    return time;
}

RunnableTime RunnableTime::ofProcess(qint64 pid)
{
    RunnableTime time;
    if (pid > 0)
        time.m_nanoseconds = tasksOf(QStringLiteral("/proc/%1").arg(pid), -1);
    return time;
}

double RunnableTime::secondsSince(const RunnableTime &earlier) const
{
    std::uint64_t sum = 0;
    for (const auto &[tid, nanoseconds] : m_nanoseconds) {
        const auto before = earlier.m_nanoseconds.find(tid);
        const std::uint64_t start = before == earlier.m_nanoseconds.end() ? 0 : before->second;
        if (nanoseconds > start)
            sum += nanoseconds - start;
    }
    return double(sum) / 1e9;
}

ProgressBound::ProgressBound(double bound, double now, Sample sample)
    : m_bound(bound)
    , m_deadline(now + bound)
    , m_sampledAt(now)
    , m_sample(std::move(sample))
{
    if (m_sample)
        m_atStart = m_sample();
}

bool ProgressBound::hasRunOut(double now)
{
    if (now < m_deadline)
        return false;
    if (!m_sample || m_bound <= 0)
        return true;
    RunnableTime sample = m_sample();
    if (sample.secondsSince(m_atStart) < m_bound * stuckShare)
        return true;
    m_atStart = std::move(sample);
    m_sampledAt = now;
    m_deadline = now + m_bound;
    return false;
}

void ProgressBound::restart(double now)
{
    m_deadline = now + m_bound;
    if (m_sample && now - m_sampledAt >= m_bound / 2) {
        m_atStart = m_sample();
        m_sampledAt = now;
    }
}
