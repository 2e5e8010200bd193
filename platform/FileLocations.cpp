#include "platform/FileLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QString xdgFolder(const char *variable, const char *fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackBelowHome));
}

} // namespace

QString FileLocations::applicationSupport() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }
QString FileLocations::caches() { return xdgFolder("XDG_CACHE_HOME", ".cache"); }
QString FileLocations::config() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }
QString FileLocations::appFolder() { return applicationSupport() + QStringLiteral("/Glimmet"); }
QString FileLocations::appCachesFolder() { return caches() + QStringLiteral("/Glimmet"); }
QString FileLocations::appGroupContainer() { return applicationSupport() + QStringLiteral("/group.app.glimmet"); }
QString FileLocations::logs() { return appFolder() + QStringLiteral("/Logs"); }
QString FileLocations::temporary() { return QDir::tempPath(); }

QString FileLocations::resources()
{
    const QString env = qEnvironmentVariable("GLIMMET_RESOURCES");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    if (QCoreApplication::instance()) {
        const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                                  + QStringLiteral("/../share/glimmet/resources"));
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
    if (!QDir().mkpath(path))
        return false;
    return ::chmod(QFile::encodeName(path).constData(), S_IRWXU) == 0;
}

bool FileLocations::isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String(".") && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}
