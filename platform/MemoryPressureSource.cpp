/*
 * Arms one kernel trigger per level and turns each signal on its descriptor into a call of the
 * handler. A trigger lives as long as its descriptor is open, so the source keeps both descriptors
 * until it is destroyed.
 */
#include "platform/MemoryPressureSource.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

struct MemoryPressureSource::Trigger {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    ~Trigger()
    {
        // The notifier must go while the descriptor is still open, or the event loop would be
        // watching a closed number.
        notifier.reset();
        if (fd >= 0)
            ::close(fd);
    }
};

MemoryPressureSource::MemoryPressureSource(Handler handler, const QString &path, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    arm(path, warningTrigger, Level::warning);
    arm(path, criticalTrigger, Level::critical);
}

MemoryPressureSource::~MemoryPressureSource() = default;

bool MemoryPressureSource::isActive() const
{
    return !m_triggers.empty();
}

void MemoryPressureSource::arm(const QString &path, const QByteArray &trigger, Level level)
{
    // One trigger per open file: the kernel signals it as an exceptional condition.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    // From here `armed` owns the descriptor, so the early return after a refused write closes it.
    auto armed = std::make_unique<Trigger>();
    armed->fd = fd;
    // The kernel wants the terminating zero.
    if (::write(fd, trigger.constData(), size_t(trigger.size()) + 1) < 0)
        return;
    armed->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Exception);
    connect(armed->notifier.get(), &QSocketNotifier::activated, this, [this, level] {
        if (m_handler)
            m_handler(level);
    });
    m_triggers.push_back(std::move(armed));
}
