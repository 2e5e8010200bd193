/*
 * Sums how long threads were runnable, from the per-thread files under /proc, and uses that to
 * decide whether a wait has stalled. A snapshot maps thread identifiers to nanoseconds; two
 * snapshots are compared by secondsSince(). ProgressBound keeps the snapshot from its start and
 * takes another when the deadline passes, then either gives up or moves the deadline on.
 */
#include "platform/RunnableTime.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A field of digits alone, as the kernel writes them, from `at` up to the next space.
std::optional<std::uint64_t> decimalField(const char *&at, const char *end)
{
    while (at < end && *at == ' ')
        ++at;
    const char *const first = at;
    std::uint64_t value = 0;
    for (; at < end && *at >= '0' && *at <= '9'; ++at) {
        const auto digit = std::uint64_t(*at - '0');
        // Tests before multiplying, so the value cannot wrap: after 1844674407370955161 a digit 5
        // still fits the 64-bit maximum, while a 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // Needs at least one digit and a clean end, so "12a" is refused. `at` stays on the delimiter,
    // where the next call goes on.
    if (at == first || (at < end && *at != ' ' && *at != '\n'))
        return std::nullopt;
    return value;
}

// The first two fields of a task's schedstat: nanoseconds on a core, then waiting for one.
std::optional<std::uint64_t> runnableNanoseconds(int tasks, const char *tid)
{
    char path[64];
    if (std::snprintf(path, sizeof path, "%s/schedstat", tid) >= int(sizeof path))
        return std::nullopt;
    // Opened relative to the task folder. A thread that ended since it was listed fails here and
    // is left out.
    const int file = ::openat(tasks, path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    char text[128];
    const ssize_t size = ::read(file, text, sizeof text);
    ::close(file);
    if (size <= 0)
        return std::nullopt;
    const char *at = text;
    const char *const end = text + size;
    const auto running = decimalField(at, end);
    const auto waiting = running ? decimalField(at, end) : std::nullopt;
    if (!waiting)
        return std::nullopt;
    return *running + *waiting;
}

// Read with the system's calls alone: an export samples them for every board it waits
// on, and Qt's listing and files took a twentieth of a text board's time.
std::map<qint64, std::uint64_t> tasksOf(const QString &processFolder, qint64 leftOut)
{
    std::map<qint64, std::uint64_t> tasks;
    const QByteArray folder = QFile::encodeName(processFolder + QStringLiteral("/task"));
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return tasks;
    // From here the listing owns the descriptor and closedir() closes it; only when this fails
    // must it be closed by hand.
    DIR *const listing = ::fdopendir(descriptor);
    if (!listing) {
        ::close(descriptor);
        return tasks;
    }
    while (const dirent *entry = ::readdir(listing)) {
        const char *at = entry->d_name;
        const char *const end = at + std::strlen(at);
        const auto tid = decimalField(at, end);
        // Also passes over "." and "..", which hold no digits.
        if (!tid || at != end || *tid > std::uint64_t(std::numeric_limits<qint64>::max()) || qint64(*tid) == leftOut)
            continue;
        if (const auto nanoseconds = runnableNanoseconds(descriptor, entry->d_name))
            tasks.emplace(qint64(*tid), *nanoseconds);
    }
    ::closedir(listing);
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
    // No thread has the identifier -1, so none is left out.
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
        // A count below the earlier one, as when an identifier is reused, is skipped; the unsigned
        // subtraction would wrap to a huge number.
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
    // The time is summed over threads: with a bound of 10 s the work needs 1 s in all, so four
    // threads with 0.3 s each are enough to go on.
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
    // With a bound of 10 sampled at 0, a restart at 4 only moves the deadline to 14; one at 5 also
    // takes a new sample.
    if (m_sample && now - m_sampledAt >= m_bound / 2) {
        m_atStart = m_sample();
        m_sampledAt = now;
    }
}
