/*
 * Decides which files an agent may name and where its copies and exports go. A path is made
 * canonical one component at a time, compared with the import and staging folders, then opened and
 * checked once more before it is handed back. There is no state of its own: both folders are
 * looked up again on every call, so a changed setting or a removed folder counts at once. Refusals
 * end in a text for the agent that names a folder it can use instead.
 */
#include "agent/MCPAgentFiles.h"

#include "model/catalogs/ImageImportProcessor.h"
#include "platform/FileLocations.h"
#include "platform/UserDefaults.h"
#include "render/export/VXRenderExporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString newUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A leading dot would hide a folder on Linux, and with dots trimmed neither "." nor ".." can come
// out as a name.
bool isTrimmedAway(QChar c)
{
    return c.isSpace() || c == QLatin1Char('.');
}

} // namespace

std::optional<QString> MCPAgentFiles::importFolder()
{
    // The setting may be held as bytes or as text; bytes are read as UTF-8. An unset value becomes
    // an empty string and so gives none.
    const QVariant stored = UserDefaults::standard().value(importFolderKey);
    QString path
        = stored.typeId() == QMetaType::QByteArray ? QString::fromUtf8(stored.toByteArray()) : stored.toString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
        return std::nullopt;
    return canonical;
}

// The folder has to exist before it is made canonical, because canonicalFilePath is empty for a
// missing one. Asking for the folder can therefore create it.
std::optional<QString> MCPAgentFiles::stagingFolder()
{
    const QString folder = FileLocations::agentStaging();
    if (folder.isEmpty() || !FileLocations::ensurePrivateDirectory(folder))
        return std::nullopt;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    return canonical;
}

// Walks the path from "/" and keeps `current` free of links after each step. With /a/link pointing
// to /x/y, "/a/link/../b" goes /a, /x/y, /x and ends as /x/b, where a purely textual clean-up
// would give /a/b.
QString MCPAgentFiles::canonicalPath(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    QString current = QStringLiteral("/");
    // The root already ends in a slash, so joining "/" and "srv" must give "/srv", not "//srv".
    const auto join = [](const QString &folder, const QString &name) {
        return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
    };
    for (const QString &component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            // `current` has no links left in it, so its textual parent is the real one.
            current = QFileInfo(current).path();
            continue;
        }
        const QString candidate = join(current, component);
        const QFileInfo info(candidate);
        if (info.isSymLink()) {
            // A dangling link would let a later write land wherever it points.
            const QString target = info.canonicalFilePath();
            if (target.isEmpty())
                return {};
            current = target;
        } else {
            current = candidate;
        }
    }
    return current;
}

bool MCPAgentFiles::isInside(const QString &path, const QString &folder)
{
    const QString file = canonicalPath(path);
    const QString root = canonicalPath(folder);
    if (file.isEmpty() || root.isEmpty())
        return false;
    // The root needs its own case, since the prefix test below would look for "//" and match
    // nothing.
    if (root == QLatin1String("/") || file == root)
        return true;
    // The added slash makes the match end at a whole component: /data/import2 is not inside
    // /data/import.
    return file.startsWith(root + QLatin1Char('/'));
}

bool MCPAgentFiles::isInsideAgentFolders(const QString &path)
{
    if (const auto folder = importFolder(); folder && isInside(path, *folder))
        return true;
    const auto staging = stagingFolder();
    return staging && isInside(path, *staging);
}

bool MCPAgentFiles::isReadableAllowedFile(const QString &canonical)
{
    if (canonical.isEmpty() || !isInsideAgentFolders(canonical))
        return false;
    // Opened to prove it can be read, without reading it, without following a link and
    // without waiting on a pipe that took the file's place; the opened file is checked
    // again by the path the kernel knows it by, so a link swapped into the path meanwhile
    // leads nowhere.
    const int fd
        = ::open(QFile::encodeName(canonical).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The open descriptor is examined, not the path, so the answer is about the file that was
    // really opened. A directory opens read-only without error too; S_ISREG turns it away along
    // with pipes and devices.
    struct stat info {
    };
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // Must be read before the descriptor is closed, as the /proc entry goes away with it.
    const QString opened = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
    ::close(fd);
    return regular && !opened.isEmpty() && isInsideAgentFolders(opened);
}

// A path that cannot be resolved arrives at the check as an empty string and is refused there.
// Missing, outside and unreadable files get the same text, with the path as the agent wrote it.
MCPAgentFiles::Resolved MCPAgentFiles::resolveImagePath(const QString &path)
{
    const QString canonical = canonicalPath(path);
    if (!isReadableAllowedFile(canonical))
        return { {}, unreadableFileText(path) };
    return { canonical, std::nullopt };
}

MCPAgentFiles::Resolved MCPAgentFiles::resolveScreenshotPath(const QString &path)
{
    return resolveImagePath(path);
}

// The copy reads from the file already opened, not from the path again; `sourcePath` only lends
// its suffix. The shared pointer moves into the worker, which keeps the file alive until the copy
// is done and then closes it. Without a staging folder the returned future is already finished and
// holds none.
QFuture<std::optional<QString>> MCPAgentFiles::stageScreenshot(std::shared_ptr<QFile> source, const QString &sourcePath)
{
    const auto staging = stagingFolder();
    if (!staging)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    const QString copy = QDir(*staging).filePath(newUuidText() + QLatin1Char('.') + QFileInfo(sourcePath).suffix());
    return QtConcurrent::run([source = std::move(source), copy]() -> std::optional<QString> {
        const auto failed = ImageImportProcessor::copySource(*source, copy);
        source->close();
        // copySource reports a failure by returning something, so a set value means there is no
        // copy to use.
        if (failed)
            return std::nullopt;
        return copy;
    });
}

// "shot.final.png" becomes "shot.final-<UUID>.png"; the fresh UUID lets the same file be imported
// repeatedly without a name clash. A source without a suffix gets no trailing dot.
QString MCPAgentFiles::stagingFileName(const QString &sourcePath)
{
    const QFileInfo info(sourcePath);
    QString name = info.completeBaseName() + QLatin1Char('-') + newUuidText();
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    return name;
}

// Only composes the path; the subfolder itself is not created here.
std::optional<QString> MCPAgentFiles::defaultExportFolder()
{
    if (const auto folder = importFolder())
        return QDir(*folder).filePath(QStringLiteral("Glimmet Exports"));
    if (const auto staging = stagingFolder())
        return QDir(*staging).filePath(QStringLiteral("Exports"));
    return std::nullopt;
}

// Slashes and colons turn into dashes first, then spaces and dots are cut from both ends: "
// .a/b:c. " gives "a-b-c".
QString MCPAgentFiles::exportFolderName(const std::optional<QString> &documentName)
{
    QString name = documentName.value_or(QString());
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    qsizetype start = 0;
    qsizetype end = name.size();
    // Testing the bounds first stops a name made only of dots and spaces at an empty range, which
    // ends as "Untitled".
    while (start < end && isTrimmedAway(name.at(start)))
        ++start;
    while (end > start && isTrimmedAway(name.at(end - 1)))
        --end;
    // Kept to one name Linux accepts, with nothing in it that hides or reorders the rest.
    name = VXRenderExporter::truncatedToBudget(
        VXRenderExporter::replacingControlCharacters(name.mid(start, end - start)), VXRenderExporter::maxFileNameBytes);
    return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

QString MCPAgentFiles::stagingPathText()
{
    return stagingFolder().value_or(fallbackStagingPathText);
}

QString MCPAgentFiles::writeAccessHint()
{
    const auto folder = importFolder();
    return QStringLiteral("Glimmet is sandboxed and can write inside the Agent Import Folder (")
        + folder.value_or(QStringLiteral("not configured; the user can pick one in Glimmet Settings > AI Agents (MCP)"))
        + QStringLiteral(") or the staging directory (") + stagingPathText() + QStringLiteral(").");
}

std::optional<QString> MCPAgentFiles::checkWriteAccess(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder \u201C%1\u201D could not be created.").arg(folder);
    // Really creating a file tells more than permission bits, for instance on a read-only mount.
    // NewOnly with a fresh UUID means that no existing file can be opened or truncated. The folder
    // stays behind after the check, the probe does not.
    QFile probe(QDir(folder).filePath(QStringLiteral(".glimmet-write-check-") + newUuidText()));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return probe.errorString();
    probe.close();
    probe.remove();
    return std::nullopt;
}

QString MCPAgentFiles::unreadableFileText(const QString &path)
{
    const QString staging = stagingPathText();
    QString hint;
    // Goes by the stored display text and not by importFolder(), so a configured folder that is
    // currently missing is still named.
    if (const QString display = UserDefaults::standard().stringValue(importFolderDisplayKey); !display.isEmpty()) {
        hint = QStringLiteral("The configured import folder is ") + display
            + QStringLiteral(" \u2014 place files there, or use the staging directory: ") + staging;
    } else {
        hint = QStringLiteral("Configure an Agent Import Folder in Glimmet Settings > AI Agents (MCP) to grant file "
                              "access, or copy images into the staging directory first:\n  cp \"")
            + path + QStringLiteral("\" \"") + staging + QStringLiteral("/\"\nStaging directory: ") + staging;
    }
    return QStringLiteral("Cannot read file: ") + path + QStringLiteral(". ") + hint;
}
