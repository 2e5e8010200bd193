#pragma once

#include <QDateTime>
#include <QString>

// The staging folders of a publish run: "GlimmetUpload-" and a UUID in the per-user
// private working folder (0700), one subfolder of rendered PNG files per language.
inline const QString uploadStagingPrefix = QStringLiteral("GlimmetUpload-");

// Where staging folders live; empty when the private folder cannot be had.
[[nodiscard]] QString uploadStagingRoot();
// A new staging folder, private to the user; empty when it cannot be made, and then no
// language renders (never into a shared folder instead).
[[nodiscard]] QString makeUploadStagingFolder();
// A language code as a file name: letters, digits, ".", "_" and "-" only; "base" when
// nothing is left.
[[nodiscard]] QString uploadFileTag(const QString &code);
// Removes `path` with everything in it when it is a staging folder directly in uploadStagingRoot();
// anything else stays. A link is unlinked, never followed. Never fails.
void removeUploadStagingFolder(const QString &path);
// Removes the staging folders (or links so named) last changed before `cutoff`; answers
// how many it went through, a failed removal included.
int removeUploadStagingFoldersOlderThan(const QDateTime &cutoff);

// A run's staging folder, removed as above whichever way the run ends.
struct UploadStagingFolderRemoval {
    QString path;
    UploadStagingFolderRemoval() = default;
    UploadStagingFolderRemoval(const UploadStagingFolderRemoval &) = delete;
    UploadStagingFolderRemoval &operator=(const UploadStagingFolderRemoval &) = delete;
    ~UploadStagingFolderRemoval()
    {
        if (!path.isEmpty())
            removeUploadStagingFolder(path);
    }
};
