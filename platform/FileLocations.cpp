/*
 * Works out where the application's folders lie and makes the private ones ready to write into.
 * The plain getters only build a path from the environment and never touch the disk, except that
 * `resources()` looks for an installed folder. The private getters pass their path through
 * `ensurePrivateDirectory()` and return an empty string when it refuses, so a caller must test for
 * empty before writing. Nothing is cached: a changed environment variable shows in the next call.
 */
#include "platform/FileLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString xdgFolder(const char *variable, const char *fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // A relative value counts as unset: "data" gives the fallback below the home folder, while
    // "/tmp/x/" gives "/tmp/x".
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackBelowHome));
}

// A real directory, not a link to one, and the user's own.
bool isOwnDirectory(const struct stat &seen)
{
    // `seen` must come from lstat: stat would describe a link's target, and a link to a directory
    // would pass.
    return S_ISDIR(seen.st_mode) && seen.st_uid == ::geteuid();
}

// Makes `path` (its parent must exist) or takes the one there, as long as it is a real
// directory owned by the user; then restricts it to the user.
bool ownPrivateDirectory(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing entry of any kind gets past this; the lstat below decides whether it is
    // acceptable. The mode given here is still narrowed by the umask, so the final mode is settled
    // by fchmod.
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat link {
    };
    if (::lstat(native.constData(), &link) != 0 || !isOwnDirectory(link))
        return false;
    // Opened without following links, so what is checked and restricted is what lstat saw.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {
    };
    // Equal device and inode numbers show that the opened directory is the one checked above, not
    // another put at the path in between.
    bool ok = ::fstat(fd, &opened) == 0 && opened.st_dev == link.st_dev && opened.st_ino == link.st_ino;
    // The mask takes in the set-id and sticky bits too, so 0755 and 02700 are both reset to 0700.
    // Working on the descriptor keeps the change on the directory just compared.
    if (ok && (opened.st_mode & 07777) != S_IRWXU)
        ok = ::fchmod(fd, S_IRWXU) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString FileLocations::applicationSupport()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}
QString FileLocations::caches()
{
    return xdgFolder("XDG_CACHE_HOME", ".cache");
}
QString FileLocations::config()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}
QString FileLocations::appFolder()
{
    return applicationSupport() + QStringLiteral("/Glimmet");
}
QString FileLocations::appCachesFolder()
{
    return caches() + QStringLiteral("/Glimmet");
}
QString FileLocations::appGroupContainer()
{
    return applicationSupport() + QStringLiteral("/group.app.glimmet");
}
QString FileLocations::logs()
{
    return appFolder() + QStringLiteral("/Logs");
}
QString FileLocations::temporary()
{
    return QDir::tempPath();
}
QString FileLocations::importedImages()
{
    return appFolder() + QStringLiteral("/ImportedImages");
}
QString FileLocations::privateImportedImages()
{
    const QString path = importedImages();
    return ensurePrivateDirectory(path) ? path : QString();
}
// Application Support/(bundle identifier)/Screenshots.
QString FileLocations::capturedScreenshots()
{
    return applicationSupport() + QStringLiteral("/app.glimmet/Screenshots");
}
QString FileLocations::agentStaging()
{
    return appGroupContainer() + QStringLiteral("/MCPAssets");
}

QString FileLocations::privateWorkingFolder()
{
    const QString path = appCachesFolder() + QStringLiteral("/Working");
    return ensurePrivateDirectory(path) ? path : QString();
}

QString FileLocations::privateWorkingFolder(const QString &name)
{
    if (!isPlainFileName(name))
        return {};
    // The outer folder is made private first, because making the inner one restricts only the last
    // component of its path.
    const QString root = privateWorkingFolder();
    if (root.isEmpty())
        return {};
    const QString path = root + QLatin1Char('/') + name;
    return ensurePrivateDirectory(path) ? path : QString();
}

QString FileLocations::resources()
{
    const QString env = qEnvironmentVariable("GLIMMET_RESOURCES");
    // The variable's value is taken without looking whether the folder exists.
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    // The program's folder is known only through an application object. A program in /usr/bin
    // gives /usr/share/glimmet/resources.
    if (QCoreApplication::instance()) {
        const QString installed
            = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/glimmet/resources"));
        if (QFileInfo(installed).isDir())
            return installed;
    }
    return QStringLiteral(GLIMMET_SOURCE_RESOURCES);
}

QString FileLocations::resourcePath(const QString &name)
{
    if (!isPlainFileName(name))
        return {};
    const QString path = resources() + QLatin1Char('/') + name;
    return QFileInfo(path).isFile() ? path : QString();
}

bool FileLocations::ensurePrivateDirectory(const QString &path)
{
    // Cleaning drops a trailing slash, with which lstat would follow a link: "/a/b/" becomes
    // "/a/b".
    const QString folder = QDir::cleanPath(path);
    if (folder.isEmpty())
        return false;
    // Already the user's own folder and closed to others, as it is on every call but the
    // first (the agent log asks before each line): nothing to make or restrict.
    struct stat seen {
    };
    if (::lstat(QFile::encodeName(folder).constData(), &seen) == 0 && isOwnDirectory(seen)
        && (seen.st_mode & 07777) == S_IRWXU)
        return true;
    // Only the parents are made here, with default permissions. The last component is left to
    // `ownPrivateDirectory()`, which creates it closed to others from the start.
    if (!QDir().mkpath(QFileInfo(folder).path()))
        return false;
    return ownPrivateDirectory(folder);
}

bool FileLocations::isPlainFileName(const QString &name)
{
    // Stricter than it may look: "a..b" is refused here though `isFileName()` accepts it.
    return isFileName(name) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String(".."));
}

bool FileLocations::isFileName(const QString &name)
{
    // A NUL is refused because system calls end the path there, and would reach a shorter name
    // than the one checked.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}
