#pragma once

#include "platform/Cancellable.h"
#include "platform/MemoryPressureSource.h"
#include "platform/Scheduler.h"
#include "platform/gui/DesktopColorScheme.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class UserPreferences;

// The application's life: the launch sequence, bringing document windows forward when
// the application becomes active, and the purge of transient caches on memory pressure
// and when the last document window closes. One per process; main thread only.
//
// The document windows belong to the document controller, which wires the members below;
// unwired, there are no documents and no welcome window.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    static inline const QString memoryPressureReason = QStringLiteral("memory pressure");
    static inline const QString criticalMemoryPressureReason = QStringLiteral("critical memory pressure");
    static inline const QString lastWindowClosedReason = QStringLiteral("last document window closed");
    // Files of the agent staging folder older than this go at launch (three days).
    static constexpr qint64 agentStagingMaxAgeSeconds = 259'200;
    // The quiet update check runs this long after launch.
    static constexpr Clock::Duration updateCheckDelay = std::chrono::seconds(10);

    explicit AppDelegate(UserPreferences &preferences, std::shared_ptr<Scheduler> scheduler = Scheduler::mainThread(),
        QObject *parent = nullptr);
    ~AppDelegate() override;

    // The windows of the open documents, in document order, each once.
    std::function<QList<QWidget *>()> documentWindows;
    // How many documents are open.
    std::function<int()> openDocumentCount;
    // Asks every open document, in order, to show its windows.
    std::function<void()> showDocuments;
    // Opens the packages named on the command line, each in its own window; a path that
    // cannot be opened is reported to the user by the controller.
    std::function<void(const QStringList &paths)> openDocuments;
    std::function<void()> showWelcome;
    // Offers the recovery of screenshot publishes that were stopped half-way.
    std::function<void()> recoverInterruptedPublishes;
    // Discards the cached font catalog and rebuilds it in the background; by default the
    // shared font catalog loader's refresh.
    std::function<void()> reloadFontCatalog;
    // Caches of other areas that the purge empties, in order; the overlay image cache is
    // always emptied.
    std::vector<std::function<void()>> transientCachePurges;
    // The application's caches of decoded pictures, in the purge's order: backgrounds, the
    // template thumbnails in memory, the template library's tiles and the project images.
    [[nodiscard]] static std::vector<std::function<void()>> standardCachePurges();

    // The launch sequence, once: theme, font catalog, agent staging clean-up, analytics
    // person properties, the memory-pressure source and the delayed update check; then the
    // packages in `documentPaths` open, and with no document open the welcome window shows.
    void applicationDidFinishLaunching(const QStringList &documentPaths = {});
    // Follows the application's state: becoming active queues showDocumentWindowIfNeeded().
    void watchApplicationState();
    void applicationDidBecomeActive();

    // One main-queue turn after activation: with no key window and no visible document
    // window but documents open, every document shows its windows and the first one comes
    // to the front.
    void showDocumentWindowIfNeeded();
    void showDocumentWindows();

    // The memory-pressure source's event handler: purges on the next turn of the main loop.
    void handleMemoryPressure(MemoryPressureSource::Level level);
    // Empties the transient caches, gives free heap memory back to the system and logs
    // "Purged transient caches (<reason>)".
    void purgeTransientCaches(const QString &reason);

    [[nodiscard]] const MemoryPressureSource *memoryPressureSource() const { return m_memoryPressureSource.get(); }
    // For tests: /proc/pressure/memory is replaced by this file when set before launch.
    void setMemoryPressurePath(const QString &path) { m_memoryPressurePath = path; }

    // Deletes the regular files directly in `folder` last modified before `cutoff` and
    // closes the folder to others (0700); links, folders and anything that cannot be read
    // are left alone, and so are hidden files when `keepHidden`. Does nothing when `folder`
    // is a link or not the user's own folder.
    static void pruneAgentStaging(const QString &folder, const QDateTime &cutoff, bool keepHidden = false);

private:
    UserPreferences &m_preferences;
    std::shared_ptr<Scheduler> m_scheduler;
    std::unique_ptr<MemoryPressureSource> m_memoryPressureSource;
    std::unique_ptr<DesktopColorSchemeWatcher> m_desktopScheme;
    QString m_memoryPressurePath = MemoryPressureSource::defaultPath;
    Cancellable m_updateCheck;
    bool m_launched = false;
};
