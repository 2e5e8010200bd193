/*
 * Stores access grants as bookmarks in the user defaults and turns them back into paths. There are
 * two ways to read one: the plain resolve leaves an access running for the caller and never
 * touches the stored value, while the completion form repairs or removes the stored value and ends
 * with no access of its own running.
 */
#include "capture/SecurityManager.h"

#include "canvas/SecurityScopedBookmark.h"
#include "capture/SecurityScopedAccess.h"
#include "capture/SimctlLog.h"
#include "platform/UserDefaults.h"

SecurityManager &SecurityManager::shared()
{
    // Allocated and never deleted, so it stays usable while other statics are destroyed at exit.
    static SecurityManager *manager = new SecurityManager;
    return *manager;
}

// A stale bookmark is accepted as it is; refreshing is left to resolveBookmark. Once this returns
// a path, one start is counted for it.
std::optional<QString> SecurityManager::resolveWithAccess(const QString &key)
{
    const QByteArray data = UserDefaults::standard().dataValue(key);
    if (data.isEmpty())
        return std::nullopt;
    const auto resolved = SecurityScopedBookmark::resolve(data);
    if (!resolved || !SecurityScopedAccess::start(resolved->path))
        return std::nullopt;
    return resolved->path;
}

std::optional<QString> SecurityManager::resolveXcodeURL()
{
    return resolveWithAccess(xcodeBookmarkKey);
}

std::optional<QString> SecurityManager::resolveDeveloperFolderURL()
{
    return resolveWithAccess(developerFolderBookmarkKey);
}

void SecurityManager::saveBookmark(const QString &path, const QString &key)
{
    // Writes only when a bookmark was made, so a failure cannot overwrite a working grant.
    if (const auto data = SecurityScopedBookmark::create(path))
        UserDefaults::standard().setValue(key, *data);
}

void SecurityManager::resolveBookmark(const QString &key, const std::function<void(std::optional<QString>)> &completion)
{
    auto &defaults = UserDefaults::standard();
    const QByteArray data = defaults.dataValue(key);
    if (data.isEmpty()) {
        completion(std::nullopt);
        return;
    }
    QString error;
    const auto resolved = SecurityScopedBookmark::resolve(data, &error);
    if (!resolved) {
        SimctlLog::write(
            QStringLiteral("Error resolving bookmark for key '%1': %2. Removing invalid bookmark.").arg(key, error));
        defaults.remove(key);
        completion(std::nullopt);
        return;
    }
    // A bookmark that is still current needs no access and no write.
    if (!resolved->isStale) {
        completion(resolved->path);
        return;
    }
    const QString &path = resolved->path;
    SimctlLog::write(QStringLiteral("Bookmark for key '%1' at %2 is stale. Attempting to refresh.").arg(key, path));
    // Access must run while the new bookmark is made. From here on, each exit after a successful
    // start has to stop it once.
    if (!SecurityScopedAccess::start(path)) {
        SimctlLog::write(
            QStringLiteral("Failed to start access for refreshing stale bookmark: %1. Removing bookmark.").arg(path));
        defaults.remove(key);
        completion(std::nullopt);
        return;
    }
    const auto fresh = SecurityScopedBookmark::create(path);
    if (!fresh) {
        SimctlLog::write(
            QStringLiteral("Failed to create fresh bookmark data for stale URL: %1. Removing bookmark.").arg(path));
        defaults.remove(key);
        completion(std::nullopt);
        SecurityScopedAccess::stop(path);
        return;
    }
    // The fresh bookmark is stored before completion runs, so a callback that reads the key again
    // finds the new value.
    defaults.setValue(key, *fresh);
    SimctlLog::write(QStringLiteral("Successfully refreshed stale bookmark for key: ") + key);
    SecurityScopedAccess::stop(path);
    completion(path);
}
