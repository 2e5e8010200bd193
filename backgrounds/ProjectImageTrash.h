#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Moves a project image to the trash and back. Only files of the application's own
// folders may go: a background the user picked from anywhere else is never touched,
// and nothing is ever removed outright.
class ProjectImageTrash
{
public:
    // The imported-images folder and the agent staging folder; a document adds the
    // temporary copy of its "Assets".
    [[nodiscard]] static QStringList applicationFolders();
    // A regular file (not a link) whose canonical path lies below one of the folders.
    [[nodiscard]] static bool isTrashable(const QString &path, const QStringList &folders);
    // Where the trash keeps the file; none when the file may not go or the move failed.
    [[nodiscard]] static std::optional<QString> moveToTrash(const QString &path, const QStringList &folders);
    // Moves a trashed file back when it is still in the trash and nothing took its place.
    static bool putBack(const QString &trashedPath, const QString &originalPath);
};
