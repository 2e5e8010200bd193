#include "appstore/UploadStagingFolder.h"

#include "appstore/ASCAPIClient.h"
#include "model/core/LanguageRegistry.h"
#include "platform/FileLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <sys/stat.h>

namespace UploadStagingFolder {

QString root()
{
    return FileLocations::privateWorkingFolder();
}

QString make()
{
    const QString name = prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString made = FileLocations::privateWorkingFolder(name);
    if (!made.isEmpty())
        return made;
    const QString parent = root();
    return (parent.isEmpty() ? QDir::tempPath() + QStringLiteral("/Glimmet-unavailable") : parent) + QLatin1Char('/')
        + name;
}

QString fileTag(const QString &code)
{
    QString tag = LanguageRegistry::normalize(code);
    for (QChar &c : tag) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')
            || u == u'.' || u == u'_' || u == u'-';
        if (!allowed)
            c = QLatin1Char('_');
    }
    return tag.isEmpty() ? QStringLiteral("base") : tag;
}

void remove(const QString &path)
{
    const QString parent = root();
    if (parent.isEmpty() || path.isEmpty())
        return;
    const QString folder = QDir::cleanPath(path);
    const QFileInfo info(folder);
    if (QDir::cleanPath(info.path()) != QDir::cleanPath(parent) || !info.fileName().startsWith(prefix))
        return;
    removeTemporaryUploadFile(folder);
}

int removeOlderThan(const QDateTime &cutoff)
{
    const QString parent = root();
    if (parent.isEmpty())
        return 0;
    int removed = 0;
    const QStringList names = QDir(parent).entryList(
        { prefix + QLatin1Char('*') }, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = parent + QLatin1Char('/') + name;
        // The item's own times, not those of what a link points at.
        struct stat status {
        };
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        const QDateTime changed = QDateTime::fromSecsSinceEpoch(qint64(status.st_mtime));
        if (changed >= cutoff)
            continue;
        remove(path);
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            ++removed;
    }
    return removed;
}

} // namespace UploadStagingFolder
