/*
 * Moves files to and from the trash after checking what a path really is on disk. moveToTrash asks
 * isTrashable first, and the caller must keep the path it returns, since putBack needs it to find
 * the file again.
 */
#include "backgrounds/ProjectImageTrash.h"

#include "platform/FileLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList ProjectImageTrash::applicationFolders()
{
    return { FileLocations::importedImages(), FileLocations::agentStaging() };
}

bool ProjectImageTrash::isTrashable(const QString &path, const QStringList &folders)
{
    const QFileInfo file(path);
    // A link inside the folder may point anywhere: its target is not ours to trash.
    if (path.isEmpty() || file.isSymLink() || !file.isFile())
        return false;
    // Resolves links and ".." in the parent folders too, so a path that only looks as if it lay
    // inside a folder does not pass.
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString root = QFileInfo(folder).canonicalFilePath();
        // A missing folder has an empty canonical path, which would make the prefix "/" and match
        // every file. The added slash keeps "/a/Images2/x.png" from matching "/a/Images".
        if (!root.isEmpty() && canonical.startsWith(root + u'/'))
            return true;
    }
    return false;
}

std::optional<QString> ProjectImageTrash::moveToTrash(const QString &path, const QStringList &folders)
{
    if (!isTrashable(path, folders))
        return std::nullopt;
    QString trashed;
    if (!QFile::moveToTrash(path, &trashed) || trashed.isEmpty())
        return std::nullopt;
    return trashed;
}

bool ProjectImageTrash::putBack(const QString &trashedPath, const QString &originalPath)
{
    const QFileInfo trashed(trashedPath);
    if (trashedPath.isEmpty() || trashed.isSymLink() || !trashed.isFile() || QFileInfo::exists(originalPath))
        return false;
    if (!QDir().mkpath(QFileInfo(originalPath).absolutePath()) || !QFile::rename(trashedPath, originalPath))
        return false;
    // The freedesktop trash keeps a note beside the file; without the file it is stale.
    const QDir files = trashed.absoluteDir();
    const QString info = QDir::cleanPath(
        files.absoluteFilePath(QStringLiteral("../info/") + trashed.fileName() + QStringLiteral(".trashinfo")));
    // Only a parent folder named "files" points to this layout: "Trash/files/a.png" leads to
    // "Trash/info/a.png.trashinfo".
    if (files.dirName() == QLatin1String("files") && QFileInfo(info).isFile() && !QFileInfo(info).isSymLink())
        QFile::remove(info);
    return true;
}
