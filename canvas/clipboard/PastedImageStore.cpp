/*
 * Names and writes the file a pasted image ends up in. fileExtension turns an attachment key into
 * a checked extension, and storeImportedImage checks whatever extension its caller passes once
 * more, so neither depends on the other having run. The file is complete on disk before its
 * background check starts, and a failure to create the folder or write the file comes back as a
 * processingFailed result with a message.
 */
#include "canvas/clipboard/PastedImageStore.h"

#include "platform/FileLocations.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>
#include <algorithm>

namespace {

// Large pasted images are redrawn at this longest side by the background check.
constexpr qint64 maxPastedPixelSize = 4096;

bool isSafeExtension(const QString &extension)
{
    if (extension.isEmpty() || extension.size() > 10)
        return false;
    return std::ranges::all_of(extension,
        [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); });
}

} // namespace

QString PastedImageStore::fileExtension(const QString &attachmentKey, bool lowercase)
{
    // Just the text after the last dot counts: "a.b.JPG" gives "JPG", or "jpg" when lower-cased,
    // while "photo" and "photo." leave an empty extension and get "png".
    const qsizetype dot = attachmentKey.lastIndexOf(u'.');
    QString extension = dot < 0 ? QString() : attachmentKey.mid(dot + 1);
    if (lowercase)
        extension = extension.toLower();
    return isSafeExtension(extension) ? extension : QStringLiteral("png");
}

ImageImportProcessor::Result PastedImageStore::storeImportedImage(
    const QByteArray &bytes, const QString &fileExtension, const QString &folder)
{
    const QString directory = folder.isEmpty() ? FileLocations::privateImportedImages() : folder;
    if (directory.isEmpty() && folder.isEmpty())
        return ImageProcessingError::processingFailed(
            QStringLiteral("Could not create the folder “%1”.").arg(FileLocations::importedImages()));
    if (!QDir().mkpath(directory) || !QFileInfo(directory).isDir())
        return ImageProcessingError::processingFailed(
            QStringLiteral("Could not create the folder “%1”.").arg(directory));
    const QString extension = isSafeExtension(fileExtension) ? fileExtension : QStringLiteral("png");
    const QString path
        = QDir(directory).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.' + extension);
    // The owner-only permissions are set before the first byte is written, and commit puts the
    // finished file under its name; a return before that leaves nothing at path.
    QSaveFile file(path);
    // Pasted pictures are the user's own.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.commit())
        return ImageProcessingError::processingFailed(file.errorString());
    const QUrl url = QUrl::fromLocalFile(path);
    // Nothing waits for the check: the written file is usable as it stands.
    (void)ImageImportProcessor::prepareImport(url, maxPastedPixelSize);
    return url;
}
