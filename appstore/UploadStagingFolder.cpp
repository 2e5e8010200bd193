/*
 * Names, creates and cleans up the staging folders of uploads, which sit directly under one
 * private working folder and share a name prefix. Both removal paths rely on that layout: the
 * sweep by age finds its candidates by the prefix and passes each to removeUploadStagingFolder(),
 * which checks place and name again before deleting.
 */
#include "appstore/UploadStagingFolder.h"

#include "appstore/ASCAPIClient.h"
#include "model/core/LanguageRegistry.h"
#include "platform/FileLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <sys/stat.h>

QString uploadStagingRoot()
{
    return FileLocations::privateWorkingFolder();
}

QString makeUploadStagingFolder()
{
    const QString name = uploadStagingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return FileLocations::privateWorkingFolder(name);
}

QString uploadFileTag(const QString &code)
{
    // Keeps ASCII letters, digits, '.', '_' and '-' so that the tag fits in a file name; a
    // normalized "a/b" becomes "a_b".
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

void removeUploadStagingFolder(const QString &path)
{
    const QString parent = uploadStagingRoot();
    if (parent.isEmpty() || path.isEmpty())
        return;
    // Drops a trailing slash and resolves "..", without which the name and parent compared below
    // could be wrong.
    const QString folder = QDir::cleanPath(path);
    const QFileInfo info(folder);
    // Deletes only a direct child of the root that carries the prefix; other paths are silently
    // left alone.
    if (QDir::cleanPath(info.path()) != QDir::cleanPath(parent) || !info.fileName().startsWith(uploadStagingPrefix))
        return;
    removeTemporaryUploadFile(folder);
}

int removeUploadStagingFoldersOlderThan(const QDateTime &cutoff)
{
    const QString parent = uploadStagingRoot();
    if (parent.isEmpty())
        return 0;
    int removed = 0;
    const QStringList names = QDir(parent).entryList({ uploadStagingPrefix + QLatin1Char('*') },
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = parent + QLatin1Char('/') + name;
        // The item's own times, not those of what a link points at.
        struct stat status {
        };
        // An item that vanished since the listing is skipped and not counted.
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        const QDateTime changed = QDateTime::fromSecsSinceEpoch(qint64(status.st_mtime));
        if (changed >= cutoff)
            continue;
        // A removal that fails is counted all the same: the clean-up reports what it went through.
        removeUploadStagingFolder(path);
        ++removed;
    }
    return removed;
}
