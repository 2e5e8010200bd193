#pragma once

#include "platform/Cancellable.h"
#include "platform/Observed.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;
class Scheduler;
class UserNotificationSink;

// The screenshots folder as a list: its PNG files newest first, reloaded 0.5 s after the
// folder stops changing, with a notification when new files arrived. Main thread only.
class ScreenshotManager : public std::enable_shared_from_this<ScreenshotManager>
{
public:
    struct Environment {
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<UserNotificationSink> notifications;
        // The folder; none when it cannot be found or made.
        std::function<std::optional<QString>()> folder;
        // Runs the listing off the main thread; none: the global thread pool.
        std::function<void(std::function<void()>)> runInBackground = {};
    };

    [[nodiscard]] static std::shared_ptr<ScreenshotManager> make(Environment environment);
    ~ScreenshotManager();

    [[nodiscard]] const QStringList &screenshotURLs() const;
    [[nodiscard]] bool isLoading() const;
    [[nodiscard]] const std::optional<QString> &errorMessage() const;
    [[nodiscard]] ObservationRegistrar &observation() { return m_observation; }

    void startMonitoring();
    void loadScreenshots();
    void deleteScreenshot(const QString &path);
    void notifyNewScreenshots(int count);
    // One event of the folder watch: (re)starts the 0.5 s wait before a reload.
    void folderDidChange();
    [[nodiscard]] bool isMonitoring() const { return m_watcher != nullptr; }

private:
    explicit ScreenshotManager(Environment environment);
    void publish(std::optional<QStringList> list, const QString &error);

    Environment m_env;
    ObservationRegistrar m_observation;
    // Every store announces, changed or not.
    Observed<QStringList> m_urls { m_observation, "screenshotURLs" };
    Observed<bool> m_loading { m_observation, "isLoading" };
    Observed<std::optional<QString>> m_error { m_observation, "errorMessage" };
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    Cancellable m_debounce;
    int m_lastScreenshotCount = 0;
};
