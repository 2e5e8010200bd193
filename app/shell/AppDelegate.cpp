/*
 * Runs the launch steps once, brings document windows back when the application becomes active,
 * and frees memory under pressure. The functions it calls to open, list and show documents may be
 * unset and are tested before use. Activation and memory pressure pass their work to the
 * scheduler, guarded by a QPointer so that it does nothing once the delegate is gone. The staging
 * clean-up stands apart and works through a folder descriptor.
 */
#include "app/shell/AppDelegate.h"

#include "app/services/AppLogging.h"
#include "app/settings/AppearanceCoordinator.h"
#include "app/settings/UserPreferences.h"
#include "app/shell/UpdateController.h"
#include "backgrounds/ProjectImageThumbCache.h"
#include "inspector/templates/TemplateThumbnailLookup.h"
#include "model/fonts/FontCatalogLoader.h"
#include "platform/AppAnalytics.h"
#include "platform/FileLocations.h"
#include "platform/MainThread.h"
#include "render/board/BackgroundImageCache.h"
#include "render/overlay/OverlayTextureFactory.h"
#include "templates/ThumbnailCache.h"

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

AppDelegate::AppDelegate(UserPreferences &preferences, std::shared_ptr<Scheduler> scheduler, QObject *parent)
    : QObject(parent)
    , reloadFontCatalog([] { FontCatalogLoader::shared()->refresh(); })
    , m_preferences(preferences)
    , m_scheduler(std::move(scheduler))
{
}

AppDelegate::~AppDelegate() = default;

// The order matters: the theme is applied before any window is opened here, and documents are
// opened before the welcome window, which appears only if the open count is then zero or cannot be
// asked.
void AppDelegate::applicationDidFinishLaunching(const QStringList &documentPaths)
{
    GM_ASSERT_MAIN_THREAD();
    if (m_launched)
        return;
    // Set before the work starts, so a call made from within one of the steps below returns at
    // once.
    m_launched = true;

    AppearanceCoordinator::apply(m_preferences.theme());
    // The system theme follows the desktop while the program runs, not only at launch.
    m_desktopScheme = std::make_unique<DesktopColorSchemeWatcher>();
    QObject::connect(m_desktopScheme.get(), &DesktopColorSchemeWatcher::changed, m_desktopScheme.get(), [this] {
        // The preference is read at each change, so switching to light or dark stops the following
        // without disconnecting anything.
        if (m_preferences.theme() == UserPreferences::Theme::system)
            AppearanceCoordinator::apply(UserPreferences::Theme::system);
    });
    if (reloadFontCatalog)
        reloadFontCatalog();
    pruneAgentStaging(
        FileLocations::agentStaging(), m_scheduler->clock()->wallNow().addSecs(-agentStagingMaxAgeSeconds));
    AppAnalytics::registerSuperProperties();

    QPointer<AppDelegate> self(this);
    m_memoryPressureSource = std::make_unique<MemoryPressureSource>(
        [self](MemoryPressureSource::Level level) {
            if (self)
                self->handleMemoryPressure(level);
        },
        m_memoryPressurePath);

    m_updateCheck = m_scheduler->schedule(updateCheckDelay, [] {
        UpdateController &updates = UpdateController::shared();
        // Asked when the delay is over, so a setting changed in the meantime counts.
        if (updates.automaticallyChecksForUpdates())
            updates.checkForUpdatesInBackground();
    });

    if (openDocuments && !documentPaths.isEmpty())
        openDocuments(documentPaths);
    if (showWelcome && (!openDocumentCount || openDocumentCount() == 0))
        showWelcome();
    if (recoverInterruptedPublishes)
        recoverInterruptedPublishes();
}

void AppDelegate::watchApplicationState()
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationDidBecomeActive();
    });
}

void AppDelegate::applicationDidBecomeActive()
{
    QPointer<AppDelegate> self(this);
    m_scheduler->runSoon([self] {
        if (self)
            self->showDocumentWindowIfNeeded();
    });
}

// Goes on only when no window is active, no document window is in view and documents are open, for
// instance when all their windows are minimised.
void AppDelegate::showDocumentWindowIfNeeded()
{
    GM_ASSERT_MAIN_THREAD();
    if (QApplication::activeWindow())
        return;
    // A document window in view stands in for a main window: the user already has one.
    const QList<QWidget *> windows = documentWindows ? documentWindows() : QList<QWidget *>();
    for (const QWidget *window : windows) {
        if (window && window->isVisible() && !window->isMinimized())
            return;
    }
    if (!openDocumentCount || openDocumentCount() == 0)
        return;
    showDocumentWindows();
}

void AppDelegate::showDocumentWindows()
{
    GM_ASSERT_MAIN_THREAD();
    if (showDocuments)
        showDocuments();
    const QList<QWidget *> windows = documentWindows ? documentWindows() : QList<QWidget *>();
    // Only the first window in the list that is not null is restored and activated; the return
    // ends the loop there.
    for (QWidget *window : windows) {
        if (!window)
            continue;
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
        return;
    }
}

// The level changes only the reason that is logged; both levels purge the same caches.
void AppDelegate::handleMemoryPressure(MemoryPressureSource::Level level)
{
    const QString reason
        = level == MemoryPressureSource::Level::critical ? criticalMemoryPressureReason : memoryPressureReason;
    QPointer<AppDelegate> self(this);
    m_scheduler->runSoon([self, reason] {
        if (self)
            self->purgeTransientCaches(reason);
    });
}

void AppDelegate::purgeTransientCaches(const QString &reason)
{
    GM_ASSERT_MAIN_THREAD();
    for (const auto &purge : transientCachePurges) {
        if (purge)
            purge();
    }
    // Render threads share the overlay pictures; the cache is emptied after this returns,
    // on a later turn, so a purge never waits for a render that holds it.
    m_scheduler->runSoon([] { OverlayTextureFactory::imageCache().removeAllObjects(); });
    malloc_trim(0);
    qCInfo(lcMemoryHousekeeping, "Purged transient caches (%s)", qUtf8Printable(reason));
}

std::vector<std::function<void()>> AppDelegate::standardCachePurges()
{
    return { [] { BackgroundImageCache::shared().purge(); }, [] { ThumbnailCache::shared().purgeMemory(); },
        [] { TemplateThumbnailLookup::forgetMemoised(); }, [] { ProjectImageThumbCache::shared().purge(); } };
}

// Deletes regular files directly in the folder that were last modified before the cutoff, hidden
// ones too unless keepHidden is set. A failed check ends the clean-up or skips the entry without a
// report.
void AppDelegate::pruneAgentStaging(const QString &folder, const QDateTime &cutoff, bool keepHidden)
{
    if (folder.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(folder);
    struct stat folderInfo {
    };
    // Only a real folder of the user's own is cleaned: a link, or someone else's folder, is
    // left alone, so the clean-up never reaches outside its own folder.
    if (::lstat(path.constData(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode) || folderInfo.st_uid != ::geteuid())
        return;
    // Everything below goes through this descriptor, so a folder swapped for a link after
    // the check is never followed.
    const int folderFD = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFD < 0)
        return;
    struct stat opened {
    };
    // Device and inode together identify a folder, so this confirms that the opened one is the one
    // examined above.
    if (::fstat(folderFD, &opened) != 0 || opened.st_dev != folderInfo.st_dev || opened.st_ino != folderInfo.st_ino) {
        ::close(folderFD);
        return;
    }
    // Narrows access to the owner: 0755 becomes 0700. A failure is ignored and the clean-up goes
    // on.
    if ((opened.st_mode & 07777) != S_IRWXU)
        (void)::fchmod(folderFD, S_IRWXU);
    // On success the listing owns the descriptor and closedir closes it, which is why only the
    // failure path closes it by hand.
    DIR *listing = ::fdopendir(folderFD);
    if (!listing) {
        ::close(folderFD);
        return;
    }
    const qint64 cutoffSeconds = cutoff.toSecsSinceEpoch();
    while (const dirent *entry = ::readdir(listing)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || (keepHidden && name[0] == '.'))
            continue;
        struct stat info {
        };
        // A link is never followed, whatever it points at; folders stay with what is in them.
        if (::fstatat(folderFD, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Whole seconds are compared: with a cutoff of 1000, a file from 999 is deleted and one
        // from 1000 is kept. A file that cannot be deleted simply stays.
        if (qint64(info.st_mtim.tv_sec) < cutoffSeconds)
            ::unlinkat(folderFD, name, 0);
    }
    ::closedir(listing);
}
