/*
 * Watches one folder and keeps an observable list of its PNG entries. A change event starts a
 * short wait, the wait ends in a load, the load lists the folder on a background thread, and the
 * result goes back through the scheduler to be published. Only that last step stores the new list,
 * so observers see it together with the loading flag and the error. The count from the last
 * publish or deletion decides whether a notification is due.
 */
#include "capture/ScreenshotManager.h"

#include "platform/Scheduler.h"
#include "platform/UserNotificationSink.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QThreadPool>
#include <QUuid>

namespace {

constexpr double screenshotDebounceSeconds = 0.5;

// The folder's PNG files, newest first; files without a readable birth time come last.
std::optional<QStringList> listScreenshotFolder(const QString &folder, QString *error)
{
    QDir dir(folder);
    if (!dir.exists()) {
        *error = QStringLiteral("The folder “%1” doesn’t exist.").arg(QFileInfo(folder).fileName());
        return std::nullopt;
    }
    struct Entry {
        QString path;
        QDateTime created;
    };
    std::vector<Entry> entries;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
        if (info.suffix().toLower() != QLatin1String("png"))
            continue;
        // Not every file system records a birth time; the metadata change time then stands in so
        // that the file still gets a place by age.
        QDateTime created = info.birthTime();
        if (!created.isValid())
            created = info.metadataChangeTime();
        entries.push_back({ info.filePath(), created });
    }
    // Entries with a time come before those without. Two without one compare equal, and the stable
    // sort leaves them in listing order, which keeps the comparison a valid ordering.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (!a.created.isValid() || !b.created.isValid())
            return a.created.isValid() && !b.created.isValid();
        return a.created > b.created;
    });
    QStringList paths;
    for (const Entry &e : entries)
        paths << e.path;
    return paths;
}

} // namespace

// The constructor is private, so std::make_shared cannot reach it. Shared ownership is required,
// because the callbacks rely on weak_from_this and shared_from_this.
std::shared_ptr<ScreenshotManager> ScreenshotManager::make(Environment environment)
{
    return std::shared_ptr<ScreenshotManager>(new ScreenshotManager(std::move(environment)));
}

ScreenshotManager::ScreenshotManager(Environment environment)
    : m_env(std::move(environment))
{
}

// Defined here because the header only forward declares QFileSystemWatcher, and the unique_ptr
// needs the full type to delete it.
ScreenshotManager::~ScreenshotManager() = default;

const QStringList &ScreenshotManager::screenshotURLs() const
{
    return m_urls.get();
}

bool ScreenshotManager::isLoading() const
{
    return m_loading.get();
}

const std::optional<QString> &ScreenshotManager::errorMessage() const
{
    return m_error.get();
}

// Does nothing when there is no folder to watch. A second call replaces the watcher, and neither
// call loads the list; that is up to loadScreenshots.
void ScreenshotManager::startMonitoring()
{
    const std::optional<QString> folder = m_env.folder ? m_env.folder() : std::nullopt;
    if (!folder || !QFileInfo(*folder).isDir())
        return;
    auto watcher = std::make_unique<QFileSystemWatcher>();
    if (!watcher->addPath(*folder))
        return;
    // The manager owns the watcher, so a strong reference in its callback would be a cycle and
    // neither would be freed.
    std::weak_ptr<ScreenshotManager> weak = weak_from_this();
    QObject::connect(watcher.get(), &QFileSystemWatcher::directoryChanged, watcher.get(), [weak] {
        if (auto self = weak.lock())
            self->folderDidChange();
    });
    m_watcher = std::move(watcher);
}

// Storing the new wait in m_debounce gives up the old one. Events at 0.0 s and 0.3 s lead to one
// load at 0.8 s.
void ScreenshotManager::folderDidChange()
{
    std::weak_ptr<ScreenshotManager> weak = weak_from_this();
    m_debounce = m_env.scheduler->schedule(Clock::fromSeconds(screenshotDebounceSeconds), [weak] {
        if (auto self = weak.lock())
            self->loadScreenshots();
    });
}

// Returns before the list is ready; results arrive through publish. Without a folder it reports
// the error at once and starts no work.
void ScreenshotManager::loadScreenshots()
{
    const std::optional<QString> folder = m_env.folder ? m_env.folder() : std::nullopt;
    if (!folder) {
        m_error.replace(QStringLiteral("Screenshots directory not found."));
        m_urls.mutate([](QStringList &urls) { urls.clear(); });
        return;
    }
    m_loading.replace(true);
    // Every store announces, so the error is cleared only when one is set.
    if (m_error.peek())
        m_error.replace(std::nullopt);
    // The listing keeps the manager alive until it has published.
    auto self = shared_from_this();
    // The folder path is copied into the work, so the background thread does not call the
    // environment's folder function.
    auto work = [self, path = *folder] {
        QString error;
        std::optional<QStringList> list = listScreenshotFolder(path, &error);
        self->m_env.scheduler->runSoon([self, list = std::move(list), error] { self->publish(list, error); });
    };
    if (m_env.runInBackground)
        m_env.runInBackground(std::move(work));
    else
        QThreadPool::globalInstance()->start(std::move(work));
}

// Stores the outcome of one load. Notifications need an earlier count above zero: 0 to 5 is
// silent, 5 to 7 reports two new files, 7 to 6 is silent. A failed load empties the list but keeps
// the count, so the next good load is compared with the last known one.
void ScreenshotManager::publish(std::optional<QStringList> list, const QString &error)
{
    if (!list) {
        m_error.replace(QStringLiteral("Error loading screenshots: ") + error);
        m_urls.mutate([](QStringList &urls) { urls.clear(); });
        m_loading.replace(false);
        return;
    }
    const int previous = m_lastScreenshotCount;
    m_urls.replace(*list);
    m_loading.replace(false);
    m_lastScreenshotCount = int(m_urls.peek().size());
    if (previous > 0 && m_lastScreenshotCount > previous)
        notifyNewScreenshots(m_lastScreenshotCount - previous);
}

void ScreenshotManager::deleteScreenshot(const QString &path)
{
    QFile file(path);
    if (!file.remove()) {
        m_error.replace(QStringLiteral("Error deleting screenshot: ") + file.errorString());
        return;
    }
    // A path that is not listed still has its file removed; there is just nothing to update.
    const qsizetype index = m_urls.peek().indexOf(path);
    if (index < 0)
        return;
    m_urls.mutate([&](QStringList &urls) { urls.removeAt(index); });
    // Lowering the count here keeps the next comparison right: with 5 files, one deleted and one
    // added, the reload sees 4 to 5 and reports the new file.
    m_lastScreenshotCount = int(m_urls.peek().size());
}

void ScreenshotManager::notifyNewScreenshots(int count)
{
    if (!m_env.notifications)
        return;
    UserNotification n;
    n.identifier = QStringLiteral("screenshot-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    n.title = QStringLiteral("Screenshot Added");
    n.body = count == 1 ? QStringLiteral("New screenshot saved")
                        : QString::number(count) + QStringLiteral(" new screenshots saved");
    m_env.notifications->add(n);
}
