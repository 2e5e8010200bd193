#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Events when the system runs short of memory, from the kernel's pressure-stall
// information (/proc/pressure/memory): a warning when some tasks stall on memory for
// part of a window, critical when all do. Where the interface is missing or refuses a
// trigger, the source stays silent. Events arrive on the thread that created it.
class MemoryPressureSource final : public QObject
{
    Q_OBJECT

public:
    enum class Level { warning, critical };
    using Handler = std::function<void(Level level)>;

    static inline const QString defaultPath = QStringLiteral("/proc/pressure/memory");
    // "<some|full> <stall µs> <window µs>": 150 ms of stall within 2 s for a warning,
    // 100 ms of a full stall for critical. A window of whole seconds is what the kernel
    // allows a process without privileges.
    static inline const QByteArray warningTrigger = QByteArrayLiteral("some 150000 2000000");
    static inline const QByteArray criticalTrigger = QByteArrayLiteral("full 100000 2000000");

    explicit MemoryPressureSource(Handler handler, const QString &path = defaultPath, QObject *parent = nullptr);
    ~MemoryPressureSource() override;

    // Whether at least one trigger is armed.
    [[nodiscard]] bool isActive() const;

private:
    struct Trigger;
    void arm(const QString &path, const QByteArray &trigger, Level level);

    Handler m_handler;
    std::vector<std::unique_ptr<Trigger>> m_triggers;
};
