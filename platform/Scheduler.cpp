#include "platform/Scheduler.h"

#include "platform/MainThread.h"
#include "platform/ThreadHandOff.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// Work waiting to run: deleting it drops its timer and any call already posted.
class PendingWork final : public QObject
{
public:
    explicit PendingWork(std::function<void()> work)
        : QObject(QCoreApplication::instance())
        , m_work(std::move(work))
    {
    }
    ~PendingWork() override
    {
        // Dropping the work may drop the handle that cancels it: it must find nothing to do.
        m_fired = true;
        m_work = {};
        if (m_fd >= 0)
            ::close(m_fd);
    }

    [[nodiscard]] bool hasFired() const { return m_fired; }

    void post()
    {
        QMetaObject::invokeMethod(this, handedOver([this] { fire(); }), Qt::QueuedConnection);
    }

    void arm(Clock::TimePoint when)
    {
        m_fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        itimerspec wake {};
        // A zero value would disarm the timer.
        const auto target = std::max(when.time_since_epoch(), Clock::Duration(1));
        const auto whole = std::chrono::duration_cast<std::chrono::seconds>(target);
        wake.it_value.tv_sec = time_t(whole.count());
        wake.it_value.tv_nsec = long((target - whole).count());
        if (m_fd >= 0 && ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &wake, nullptr) == 0) {
            auto *notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
            QObject::connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
                notifier->setEnabled(false);
                fire();
            });
            return;
        }
        // Without a boot-time timer, a monotonic one is the next best.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::Continuous::now());
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, this, [this] { fire(); });
        timer->start(std::max(std::chrono::milliseconds::zero(), remaining));
    }

private:
    void fire()
    {
        if (m_fired)
            return;
        m_fired = true;
        auto work = std::move(m_work);
        deleteLater(); // we may be inside our notifier's signal
        work();
    }

    std::function<void()> m_work;
    int m_fd = -1;
    bool m_fired = false;
};

class MainThreadScheduler final : public Scheduler
{
public:
    MainThreadScheduler()
        : Scheduler(Clock::system())
    {
    }

    Cancellable scheduleAt(TimePoint when, std::function<void()> work) override
    {
        GM_ASSERT_MAIN_THREAD();
        auto *pending = new PendingWork(std::move(work));
        // Posted calls keep their order; only work in the future needs a timer.
        if (when <= now())
            pending->post();
        else
            pending->arm(when);
        return Cancellable([pending = QPointer<PendingWork>(pending)] {
            if (pending && !pending->hasFired())
                delete pending.data();
        });
    }

    void runSoon(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), handedOver(std::move(work)), Qt::QueuedConnection);
    }
};

} // namespace

Scheduler::Scheduler(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
{
}

void Scheduler::sleepUntil(TimePoint when, const CancellationToken &token, std::function<void(bool)> done)
{
    struct Sleep {
        CancellationToken token;
        CancellationToken::HandlerID handler = 0;
        Cancellable timer;
        std::function<void(bool)> done;

        // Whichever of the timer and the cancellation comes first ends the sleep.
        void end(bool elapsed)
        {
            auto finish = std::exchange(done, {});
            if (!finish)
                return;
            token.removeHandler(handler);
            timer.cancel();
            finish(elapsed && !token.isCancelled());
        }
    };
    auto sleep = std::make_shared<Sleep>();
    sleep->token = token;
    sleep->done = std::move(done);
    if (token.isCancelled()) {
        runSoon([sleep] { sleep->end(false); });
        return;
    }
    // The pending timer holds the sleep; the cancellation only looks it up.
    sleep->timer = scheduleAt(when, [sleep] { sleep->end(true); });
    const std::weak_ptr<Sleep> weakSleep = sleep;
    const std::weak_ptr<Scheduler> weakScheduler = weak_from_this();
    sleep->handler = token.onCancel([weakScheduler, weakSleep] {
        if (const auto scheduler = weakScheduler.lock()) {
            scheduler->runSoon([weakSleep] {
                if (const auto sleep = weakSleep.lock())
                    sleep->end(false);
            });
        }
    });
}

std::shared_ptr<Scheduler> Scheduler::mainThread()
{
    static const auto scheduler = std::make_shared<MainThreadScheduler>();
    return scheduler;
}
