#include "platform/ExclusiveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool isValid() const { return m_fd >= 0; }
    // Closes now, so a failure to close (a full disk on a network file system) is seen.
    bool close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd = -1;
};

// New files get 0666 less the umask, as any program's do: exports are the user's to share.
constexpr mode_t newFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

bool writeAll(Descriptor &file, const QByteArray &data)
{
    const char *next = data.constData();
    size_t left = size_t(data.size());
    while (left > 0) {
        const ssize_t written = ::write(file.get(), next, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        left -= size_t(written);
    }
    // On disk before it gets its name, so a crash never leaves a truncated file there.
    return ::fsync(file.get()) == 0 && file.close();
}

// Creates `name` in `folder`, failing when anything has the name; a link is not followed.
int createExclusively(int folder, const char *name)
{
    return ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode);
}

// A temporary file of our own in `folder`, its name short enough beside any name the
// folder allows; empty when none can be made.
QByteArray createTemporary(int folder, int &fd)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = ".glimmet-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
        fd = createExclusively(folder, name.constData());
        if (fd >= 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// What file systems without an exclusive rename, or without hard links, answer.
bool isUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

// The last resort on file systems with neither: the bytes are written once more to a
// file created exclusively under the name.
ExclusiveFile::Outcome writeInPlace(int folder, const char *name, const QByteArray &data)
{
    Descriptor file(createExclusively(folder, name));
    if (!file.isValid())
        return errno == EEXIST ? ExclusiveFile::Outcome::nameTaken : ExclusiveFile::Outcome::failed;
    if (writeAll(file, data))
        return ExclusiveFile::Outcome::written;
    ::unlinkat(folder, name, 0);
    return ExclusiveFile::Outcome::failed;
}

// Gives the written temporary file its name without replacing anything there: an
// exclusive rename, else a hard link, else a second write.
ExclusiveFile::Outcome placeTemporary(int folder, const char *temporary, const char *name, const QByteArray &data)
{
    if (::renameat2(folder, temporary, folder, name, RENAME_NOREPLACE) == 0)
        return ExclusiveFile::Outcome::written;
    ExclusiveFile::Outcome outcome = ExclusiveFile::Outcome::failed;
    if (errno == EEXIST) {
        outcome = ExclusiveFile::Outcome::nameTaken;
    } else if (isUnsupported(errno)) {
        if (::linkat(folder, temporary, folder, name, 0) == 0)
            outcome = ExclusiveFile::Outcome::written;
        else if (errno == EEXIST)
            outcome = ExclusiveFile::Outcome::nameTaken;
        else if (isUnsupported(errno))
            outcome = writeInPlace(folder, name, data);
    }
    ::unlinkat(folder, temporary, 0);
    return outcome;
}

// The folder that would hold `path`, and the entry's name in it; no folder for a name that
// cannot be one.
int openFolderOf(const QString &path, QByteArray &name)
{
    const QFileInfo info(path);
    name = QFile::encodeName(info.fileName());
    if (name.isEmpty() || name.contains('\0'))
        return -1;
    return ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

ExclusiveFile::Outcome ExclusiveFile::write(const QByteArray &data, const QString &path)
{
    QByteArray name;
    const Descriptor folder(openFolderOf(path, name));
    if (!folder.isValid())
        return Outcome::failed;
    int fd = -1;
    const QByteArray temporary = createTemporary(folder.get(), fd);
    if (temporary.isEmpty())
        return Outcome::failed;
    Descriptor file(fd);
    if (!writeAll(file, data)) {
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return Outcome::failed;
    }
    return placeTemporary(folder.get(), temporary.constData(), name.constData(), data);
}

ExclusiveFile::Outcome ExclusiveFile::move(const QString &source, const QString &path)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(path);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Outcome::written;
    if (errno == EEXIST)
        return Outcome::nameTaken;
    if (errno != EXDEV && !isUnsupported(errno))
        return Outcome::failed;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::failed;
    const QByteArray data = file.readAll();
    file.close();
    const Outcome outcome = write(data, path);
    if (outcome == Outcome::written)
        QFile::remove(source);
    return outcome;
}

ExclusiveFile::Outcome ExclusiveFile::replace(const QString &source, const QString &path)
{
    QByteArray name;
    const Descriptor folder(openFolderOf(path, name));
    if (!folder.isValid())
        return Outcome::failed;
    struct stat entry {
    };
    if (::fstatat(folder.get(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(entry.st_mode))
        return Outcome::nameTaken;
    // A name of our own beside the target first, so that the last step is one rename in
    // one folder whichever file system the source is on.
    int fd = -1;
    const QByteArray temporary = createTemporary(folder.get(), fd);
    if (temporary.isEmpty())
        return Outcome::failed;
    Descriptor placeholder(fd);
    const auto giveUp = [&] {
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return Outcome::failed;
    };
    if (::renameat(AT_FDCWD, QFile::encodeName(source).constData(), folder.get(), temporary.constData()) == 0) {
        placeholder.close();
    } else {
        if (errno != EXDEV)
            return giveUp();
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return giveUp();
        const QByteArray data = file.readAll();
        file.close();
        if (!writeAll(placeholder, data))
            return giveUp();
        QFile::remove(source);
    }
    if (::renameat(folder.get(), temporary.constData(), folder.get(), name.constData()) != 0)
        return giveUp();
    return Outcome::written;
}

bool ExclusiveFile::isNameTaken(const QString &path)
{
    struct stat entry {
    };
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 || errno != ENOENT;
}
