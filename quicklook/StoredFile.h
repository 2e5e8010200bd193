#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace QuickLook {

// Larger files are refused: the stored previews are a few megabytes at most.
inline constexpr qint64 maxStoredFileBytes = 256LL * 1024 * 1024;

// The whole of the regular file `name` in the package's "QuickLook" folder, or nothing. A
// package comes from anywhere: a link in the folder's or the file's place could point out
// of the package, and a pipe, a device or a folder could block, so each reads as missing.
std::optional<QByteArray> readStoredFile(
    const QString &packagePath, const char *name, qint64 maxBytes = maxStoredFileBytes);

} // namespace QuickLook
