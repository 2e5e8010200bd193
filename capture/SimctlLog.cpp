/*
 * Sends each line to the log category and then to an optional listener. One mutex covers both and
 * the exchange of the listener, which runs with it held and so must not call write or setListener
 * itself.
 */
#include "capture/SimctlLog.h"

#include "capture/CaptureLogging.h"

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
    qCInfo(lcSimctl).noquote() << line;
    if (simctlLogListener())
        simctlLogListener()(line);
}

std::function<void(const QString &)> SimctlLog::setListener(std::function<void(const QString &)> listener)
{
    std::lock_guard lock(simctlLogMutex());
    return std::exchange(simctlLogListener(), std::move(listener));
}
