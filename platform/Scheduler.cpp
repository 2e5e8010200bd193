#include "platform/Scheduler.h"

#include "platform/MainThread.h"
#include "platform/ThreadHandOff.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <optional>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// Work due now, or waiting on a timer of its own where the shared one cannot be made:
// deleting it drops its timer and any call already posted.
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
    }

    [[nodiscard]] bool hasFired() const { return m_fired; }

    void post()
    {
        QMetaObject::invokeMethod(this, handedOver([this] { fire(); }), Qt::QueuedConnection);
    }

    void arm(Clock::TimePoint when)
    {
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
        deleteLater(); // we may be inside our timer's signal
        work();
    }

    std::function<void()> m_work;
    bool m_fired = false;
};

// The main thread's work in the future, on one boot-time timer armed for the earliest:
// a timer file and a notifier made and closed for each piece of work cost more than
// most of the work waits for. A child of the application: what still waits when it
// goes is dropped with it.
class TimerQueue final : public QObject
{
public:
    using Key = std::pair<Clock::TimePoint, quint64>;

    explicit TimerQueue(QObject *application)
        : QObject(application)
        , m_fd(::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        if (m_fd < 0)
            return;
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { fireDue(); });
        m_late.setSingleShot(true);
        m_late.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_late, &QTimer::timeout, this, [this] { fireDue(); });
    }
    ~TimerQueue() override
    {
        // Dropped outside the table: a piece of work may hold the handle of another.
        auto waiting = std::exchange(m_waiting, {});
        waiting.clear();
        delete m_notifier;
        if (m_fd >= 0)
            ::close(m_fd);
    }

    [[nodiscard]] bool isValid() const { return m_fd >= 0; }

    Key add(Clock::TimePoint when, std::function<void()> work)
    {
        const Key key { when, m_nextOrder++ };
        m_waiting.emplace(key, std::move(work));
        arm();
        return key;
    }

    void cancel(const Key &key)
    {
        auto node = m_waiting.extract(key);
        if (node.empty())
            return;
        arm();
        // `node` drops the work last, when the table is whole again.
    }

private:
    void fireDue()
    {
        std::uint64_t expirations = 0;
        [[maybe_unused]] const auto read = ::read(m_fd, &expirations, sizeof expirations);
        // An expired timer is disarmed.
        m_armedFor.reset();
        m_late.stop();
        const auto now = Clock::Continuous::now();
        while (!m_waiting.empty() && m_waiting.begin()->first.first <= now) {
            auto node = m_waiting.extract(m_waiting.begin());
            // Armed for the rest first, so that an event loop the work turns goes on with it.
            arm();
            node.mapped()();
        }
        arm();
    }

    void arm()
    {
        if (m_waiting.empty()) {
            if (m_armedFor) {
                const itimerspec off {};
                ::timerfd_settime(m_fd, 0, &off, nullptr);
                m_armedFor.reset();
            }
            return;
        }
        const Clock::TimePoint when = m_waiting.begin()->first.first;
        if (m_armedFor == when)
            return;
        m_armedFor = when;
        itimerspec wake {};
        // A zero value would disarm the timer.
        const auto target = std::max(when.time_since_epoch(), Clock::Duration(1));
        const auto whole = std::chrono::duration_cast<std::chrono::seconds>(target);
        wake.it_value.tv_sec = time_t(whole.count());
        wake.it_value.tv_nsec = long((target - whole).count());
        if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &wake, nullptr) == 0)
            return;
        // A time the timer file refuses still ends, on an ordinary timer.
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::Continuous::now());
        m_late.start(std::max(std::chrono::milliseconds::zero(), remaining));
    }

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_late;
    std::map<Key, std::function<void()>> m_waiting;
    quint64 m_nextOrder = 0;
    std::optional<Clock::TimePoint> m_armedFor;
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
        // Posted calls keep their order; only work in the future needs a timer.
        const bool due = when <= now();
        if (!due) {
            if (TimerQueue *queue = timerQueue()) {
                const auto key = queue->add(when, std::move(work));
                return Cancellable([queue = QPointer<TimerQueue>(queue), key] {
                    if (queue)
                        queue->cancel(key);
                });
            }
        }
        auto *pending = new PendingWork(std::move(work));
        if (due)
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

private:
    // The application's, made on first use; none without an application or a timer file.
    TimerQueue *timerQueue()
    {
        QCoreApplication *application = QCoreApplication::instance();
        if (!application)
            return nullptr;
        if (!m_queue || m_queue->parent() != application)
            m_queue = new TimerQueue(application);
        return m_queue->isValid() ? m_queue.data() : nullptr;
    }

    QPointer<TimerQueue> m_queue;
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
