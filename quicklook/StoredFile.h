#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace QuickLook {

// The whole of a regular file inside a package, or nothing. A package comes from anywhere,
// so a pipe, a device or a folder in a file's place reads as missing instead of blocking.
std::optional<QByteArray> readStoredFile(const QString &path);

// Larger files are refused: the stored previews are a few megabytes at most.
inline constexpr qint64 maxStoredFileBytes = 256LL * 1024 * 1024;

} // namespace QuickLook
