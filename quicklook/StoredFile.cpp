/*
 * Opens the folder, then the file relative to that descriptor, and checks the opened file rather
 * than its path, so a name swapped between the steps cannot change which file is judged and read.
 */
#include "StoredFile.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuickLook {

std::optional<QByteArray> readStoredFile(const QString &packagePath, const char *name, qint64 maxBytes)
{
    const QByteArray folderPath = QFile::encodeName(QDir(packagePath).filePath(QStringLiteral("QuickLook")));
    const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return std::nullopt;
    // O_NONBLOCK keeps a pipe without a writer from stalling the open; fstat then rejects it.
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    ::close(folder);
    if (fd < 0)
        return std::nullopt;
    struct stat info {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    // Once open succeeds, the QFile closes fd on every return.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // The extra byte reveals a file that grew past the limit after fstat.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

} // namespace QuickLook
