/*
 * Writes callout crops as PNG files under fresh names and keeps the path of each one written in a
 * process-wide set. writeCalloutImage and copyCalloutImages add a path once its file is on disk;
 * removeUnnamed works through that set, so crops left by an earlier run are not touched here. One
 * mutex guards the set, and madeByThisProcess hands out a copy of it.
 */
#include "canvas/undo/CalloutImageFiles.h"

#include "model/devices/VXCallout.h"
#include "platform/FileLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QUuid>
#include <cmath>
#include <sys/stat.h>

namespace {

QMutex made_lock;
QSet<QString> &madeFiles()
{
    static QSet<QString> files;
    return files;
}

void remember(const QString &path)
{
    QMutexLocker locker(&made_lock);
    madeFiles().insert(path);
}

} // namespace

std::optional<QString> CalloutImageFiles::newFilePath()
{
    const QString folder = FileLocations::privateWorkingFolder(QStringLiteral("Glimmet_Callouts"));
    if (folder.isEmpty())
        return std::nullopt;
    return QDir(folder).filePath(QStringLiteral("callout-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
}

std::optional<QUrl> CalloutImageFiles::writeCalloutImage(const std::optional<QUrl> &screenImage, const QRectF &rect)
{
    if (!screenImage || !screenImage->isLocalFile())
        return std::nullopt;
    const QImage image(screenImage->toLocalFile());
    if (image.isNull())
        return std::nullopt;
    // Fractions are scaled to pixels, grown outward to whole pixels, then cut to the image. On a
    // 1001 pixel wide image, x 0.25 and width 0.5 span 250.25 to 750.75, which becomes 501 pixels
    // from column 250. A rectangle wholly outside the image ends up empty and yields none.
    const QRect crop = QRectF(rect.x() * image.width(), rect.y() * image.height(), rect.width() * image.width(),
        rect.height() * image.height())
                           .toAlignedRect()
                           .intersected(image.rect());
    if (crop.width() < 1 || crop.height() < 1)
        return std::nullopt;
    const auto path = newFilePath();
    if (!path || !image.copy(crop).save(*path, "PNG"))
        return std::nullopt;
    remember(*path);
    return QUrl::fromLocalFile(*path);
}

VXCallout CalloutImageFiles::copyCalloutImages(const VXCallout &callout, const std::optional<QUrl> &screenImage)
{
    VXCallout copy = callout;
    // Cleared first, so that when both the copy and the new crop fail, the result does not share
    // the original's file.
    copy.imageURL.reset();
    if (callout.imageURL && callout.imageURL->isLocalFile()) {
        const QString source = callout.imageURL->toLocalFile();
        const QFileInfo info(source);
        const auto path = newFilePath();
        if (path && info.isFile() && !info.isSymLink() && QFile::copy(source, *path)) {
            remember(*path);
            copy.imageURL = QUrl::fromLocalFile(*path);
            return copy;
        }
    }
    copy.imageURL = writeCalloutImage(screenImage, callout.sourceRect);
    return copy;
}

QSet<QString> CalloutImageFiles::madeByThisProcess()
{
    QMutexLocker locker(&made_lock);
    return madeFiles();
}

void CalloutImageFiles::removeUnnamed(const QSet<QString> &stillNamed)
{
    QMutexLocker locker(&made_lock);
    for (auto it = madeFiles().begin(); it != madeFiles().end();) {
        if (stillNamed.contains(*it)) {
            ++it;
            continue;
        }
        struct stat st {
        };
        // Only a plain file of our own goes; a link put in its place is left alone.
        if (::lstat(QFile::encodeName(*it).constData(), &st) == 0 && S_ISREG(st.st_mode))
            QFile::remove(*it);
        // The path is forgotten whether or not a file was deleted. erase returns the next entry,
        // so the loop header does not advance.
        it = madeFiles().erase(it);
    }
}
