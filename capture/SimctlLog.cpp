#include "capture/SimctlLog.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex &simctlLogMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::function<void(const QString &)> &simctlLogListener()
{
    static std::function<void(const QString &)> listener;
    return listener;
}
} // namespace

void SimctlLog::write(const QString &line)
{
    std::lock_guard lock(simctlLogMutex());
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (simctlLogListener())
        simctlLogListener()(line);
}

std::function<void(const QString &)> SimctlLog::setListener(std::function<void(const QString &)> listener)
{
    std::lock_guard lock(simctlLogMutex());
    return std::exchange(simctlLogListener(), std::move(listener));
}
