#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>

// The entries of a folder of the linked screenshots folder that a refresh may use: real
// folders and regular files only, each told apart with lstat. A symbolic link (to a file or
// a folder anywhere), a pipe, a socket or a device is left out, so a refresh never reads
// outside the folder the user linked. Hidden entries are left out; a folder that cannot be
// read lists nothing. Any thread.
[[nodiscard]] QList<QFileInfo> screenshotFolderEntries(const QString &folder);
