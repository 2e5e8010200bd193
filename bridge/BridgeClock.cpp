/*
 * Reads the boot-time clock and waits on it without blocking the Qt event loop, which has to run
 * for a wait to elapse. Each wait is one shared state, ended either by its timer (a watched
 * descriptor, or a QTimer where that fails) or by a cancellation handler. Both ways meet in one
 * function, which frees the resources and lets only the first ending report.
 */
#include "bridge/BridgeClock.h"

#include "platform/mcp/MCPCancellation.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <ctime>
#include <memory>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

struct Sleep {
    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    QTimer *fallback = nullptr;
    MCPCancellation cancellation;
    int cancelKey = 0;
    std::function<void(bool)> done;
    bool over = false;
};

void endSleep(const std::shared_ptr<Sleep> &sleep, bool elapsed)
{
    if (sleep->over)
        return;
    sleep->over = true;
    sleep->cancellation.removeHandler(sleep->cancelKey);
    if (sleep->notifier) {
        // Disabled before the descriptor is closed below, or Qt would go on polling a number that
        // is closed or already reused.
        sleep->notifier->setEnabled(false);
        sleep->notifier->deleteLater(); // we may be inside its signal
        sleep->notifier = nullptr;
    }
    if (sleep->fallback) {
        sleep->fallback->stop();
        sleep->fallback->deleteLater();
        sleep->fallback = nullptr;
    }
    if (sleep->fd >= 0) {
        ::close(sleep->fd);
        sleep->fd = -1;
    }
    // An elapsed wait reports directly, as it already runs from the event loop. A cancelled one
    // can end inside sleepUntil() itself, so its report is put off to a later turn and the caller
    // is never re-entered.
    auto done = std::move(sleep->done);
    if (elapsed)
        done(true);
    else
        BridgeClock::runSoon([done = std::move(done)] { done(false); });
}

} // namespace

BridgeClock::Instant BridgeClock::now()
{
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

void BridgeClock::sleepUntil(Instant instant, const MCPCancellation &cancellation, std::function<void(bool)> done)
{
    auto sleep = std::make_shared<Sleep>();
    sleep->cancellation = cancellation;
    sleep->done = std::move(done);
    if (cancellation.isCancelled()) {
        endSleep(sleep, false);
        return;
    }

    sleep->fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    itimerspec wake{};
    const auto target = std::max(instant, Instant(1)); // a zero value would disarm the timer
    // The absolute instant is split in two: 5.25 s gives tv_sec 5 and tv_nsec 250000000. An
    // instant already past fires at once.
    wake.it_value.tv_sec = time_t(std::chrono::duration_cast<std::chrono::seconds>(target).count());
    wake.it_value.tv_nsec = long((target - std::chrono::seconds(wake.it_value.tv_sec)).count());
    if (sleep->fd >= 0 && ::timerfd_settime(sleep->fd, TFD_TIMER_ABSTIME, &wake, nullptr) == 0) {
        sleep->notifier = new QSocketNotifier(sleep->fd, QSocketNotifier::Read);
        QObject::connect(sleep->notifier, &QSocketNotifier::activated, sleep->notifier,
                         [sleep] { endSleep(sleep, true); });
    } else {
        // Without a boot-time timer, a monotonic one is the next best.
        if (sleep->fd >= 0)
            ::close(sleep->fd);
        sleep->fd = -1;
        // Rounded up so that the timer is not set short: 1.2 ms left becomes 2 ms. A past instant
        // gives a negative rest, raised to 0 below.
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(instant - now());
        sleep->fallback = new QTimer;
        sleep->fallback->setSingleShot(true);
        sleep->fallback->setTimerType(Qt::PreciseTimer);
        QObject::connect(sleep->fallback, &QTimer::timeout, sleep->fallback, [sleep] { endSleep(sleep, true); });
        sleep->fallback->start(int(std::max<std::chrono::milliseconds::rep>(0, remaining.count())));
    }
    // The timer's connection holds the strong reference that keeps the wait alive. The handler's
    // weak one does not prolong it.
    const std::weak_ptr<Sleep> weak = sleep;
    sleep->cancelKey = cancellation.addHandler([weak] {
        if (auto s = weak.lock())
            endSleep(s, false);
    });
}

void BridgeClock::runSoon(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}
