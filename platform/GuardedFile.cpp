/*
 * Reads a whole file in one call, taking every check from the open descriptor rather than from the
 * path, so the file examined is the file read.
 */
#include "platform/GuardedFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace GuardedFile {

Result read(const QString &path, qint64 maxBytes)
{
    // O_NONBLOCK lets the open of a pipe without a writer return at once, so that the type check
    // can refuse it.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return { std::nullopt,
            errno == ELOOP ? QStringLiteral("a symbolic link") : QString::fromLocal8Bit(std::strerror(errno)) };
    struct stat info {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return { std::nullopt, QStringLiteral("not a regular file") };
    }
    // A file of exactly `maxBytes` is accepted.
    if (info.st_size > maxBytes) {
        ::close(fd);
        return { std::nullopt, QStringLiteral("larger than %1 bytes").arg(maxBytes) };
    }
    QFile file;
    // On success the QFile owns the descriptor and closes it on every later return; on failure it
    // is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return { std::nullopt, file.errorString() };
    }
    // Bounded again: the file may grow while it is read.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return { std::nullopt, file.errorString() };
    // With a limit of 100, up to 101 bytes are asked for; getting the 101st proves the file too
    // large.
    if (bytes.size() > maxBytes)
        return { std::nullopt, QStringLiteral("larger than %1 bytes").arg(maxBytes) };
    return { std::move(bytes), QString() };
}

} // namespace GuardedFile
