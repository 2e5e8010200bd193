#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The one reader for files from outside (documents, templates): the file is opened without
// following a link in its own place and without blocking, must be a regular file, and is
// read only up to `maxBytes`. A pipe or device named like the file cannot hold the thread,
// and a link to /dev/zero or to a file elsewhere is not read.
namespace GuardedFile {

struct Result {
    std::optional<QByteArray> bytes;
    // Why there are no bytes, for a log line ("not a regular file").
    QString failure;
};

[[nodiscard]] Result read(const QString &path, qint64 maxBytes);

} // namespace GuardedFile
