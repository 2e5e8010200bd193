/*
 * Lists a folder and keeps an entry only after lstat shows what the name itself is, not what it
 * points to.
 */
#include "capture/ScreenshotFolderEntries.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

QList<QFileInfo> screenshotFolderEntries(const QString &folder)
{
    const QDir dir(folder);
    QList<QFileInfo> entries;
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        const QString path = dir.filePath(name);
        struct stat info {
        };
        // An entry that vanished since the listing fails here and is skipped.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
            entries.append(QFileInfo(path));
    }
    return entries;
}
