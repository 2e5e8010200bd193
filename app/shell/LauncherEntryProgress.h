#pragma once

#include <QDBusMessage>
#include <QString>
#include <functional>
#include <optional>

// The export's progress on the application's launcher icon, through the Unity
// LauncherEntry signal that docks and task managers of several desktops listen for.
// Sent only where one of them runs on the session bus; a bus that is missing or refuses
// the signal is ignored, so an export never fails because of it.
class LauncherEntryProgress
{
public:
    // The session bus, replaced in tests.
    struct Bus {
        // Whether a launcher that listens for the signal is running.
        std::function<bool()> hasListener;
        std::function<void(const QDBusMessage &)> send;
    };

    // The bus names of the shells that show launcher progress.
    [[nodiscard]] static const QStringList &listenerNames();
    [[nodiscard]] static Bus sessionBus();
    // "application://<desktop file>", from the application's desktop file name.
    [[nodiscard]] static QString applicationURI();

    explicit LauncherEntryProgress(
        Bus bus = sessionBus(), QString applicationURI = LauncherEntryProgress::applicationURI());

    // 0 to 1 while an export runs; 0 again (the bar hidden) when it ends. Repeats of the
    // last value send nothing.
    void update(double progress);

    // The signal for a progress value: "Update" of "com.canonical.Unity.LauncherEntry"
    // with the URI and {"progress", "progress-visible"}.
    [[nodiscard]] static QDBusMessage message(const QString &applicationURI, double progress);

private:
    Bus m_bus;
    QString m_applicationURI;
    double m_last = 0;
    std::optional<bool> m_listening;
};
