/*
 * Counts running accesses per path in one table for the whole process, guarded by a mutex. Paths
 * are compared as text, so two spellings of one folder are counted apart.
 */
#include "capture/SecurityScopedAccess.h"

#include <QHash>
#include <mutex>

namespace {
struct ScopedAccessCounts {
    std::mutex mutex;
    QHash<QString, int> counts;
};
ScopedAccessCounts &scopedAccessCounts()
{
    static ScopedAccessCounts counts;
    return counts;
}
} // namespace

bool SecurityScopedAccess::start(const QString &path)
{
    if (path.isEmpty())
        return false;
    auto &c = scopedAccessCounts();
    std::lock_guard lock(c.mutex);
    ++c.counts[path];
    return true;
}

void SecurityScopedAccess::stop(const QString &path)
{
    auto &c = scopedAccessCounts();
    std::lock_guard lock(c.mutex);
    auto it = c.counts.find(path);
    // A stop without a matching start is ignored, so a count cannot go below zero.
    if (it == c.counts.end())
        return;
    // After two starts the first stop leaves 1 and the second removes the entry.
    if (--it.value() <= 0)
        c.counts.erase(it);
}

int SecurityScopedAccess::runningCount(const QString &path)
{
    auto &c = scopedAccessCounts();
    std::lock_guard lock(c.mutex);
    if (!path.isEmpty())
        return c.counts.value(path);
    int total = 0;
    for (int n : std::as_const(c.counts))
        total += n;
    return total;
}

// m_path is declared before m_started, so it is already set when start reads it.
SecurityScopedAccess::Scope::Scope(QString path)
    : m_path(std::move(path))
    , m_started(SecurityScopedAccess::start(m_path))
{
}

SecurityScopedAccess::Scope::~Scope()
{
    if (m_started)
        SecurityScopedAccess::stop(m_path);
}
