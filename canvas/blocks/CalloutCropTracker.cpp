/*
 * Cuts callout pictures out of screen images, writes them as PNG files and remembers their paths
 * in one set shared by the whole process. Both public writers end in writeCrop(), which records a
 * file only once it is in place. For the clean-up, the caller gathers namedCrops() from every open
 * document, joins the sets and passes them to removeUnnamedCrops(); a document left out loses the
 * recorded crops that only it names.
 */
#include "canvas/blocks/CalloutCropTracker.h"

#include "canvas/VXCanvasViewModel.h"
#include "model/catalogs/ImageDecoder.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXModelInstance.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRectF>
#include <QSaveFile>
#include <sys/stat.h>

namespace {
// Names the crops made again for the same owner, screen and rectangle.
const QUuid cropNamespace { QStringLiteral("{6c1d1e0a-5a43-4a5f-9f0e-4f3b8c2d7e61}") };

// A function-local static, built on first use; the reference lets callers change the one shared
// set.
QSet<QString> &recorded()
{
    static QSet<QString> paths;
    return paths;
}
} // namespace

std::optional<QUrl> CalloutCropTracker::writeCalloutImage(const QUrl &screenImage, const QRectF &sourceRect)
{
    return writeCrop(screenImage, sourceRect, VXCallout::makeImageURL());
}

std::optional<QUrl> CalloutCropTracker::writeCalloutImage(
    const QUrl &screenImage, const QRectF &sourceRect, const QString &owner)
{
    if (!screenImage.isLocalFile())
        return std::nullopt;
    const QFileInfo screen(screenImage.toLocalFile());
    // The screen's size and time stand for its pixels: another picture under the same
    // path gives another crop.
    const QString key = owner + u'|' + screen.absoluteFilePath() + u'|' + QString::number(screen.size()) + u'|'
        + QString::number(screen.lastModified().toMSecsSinceEpoch()) + u'|'
        + QString::asprintf(
            "%.9g,%.9g,%.9g,%.9g", sourceRect.x(), sourceRect.y(), sourceRect.width(), sourceRect.height());
    // A version 5 UUID is a hash of namespace and key, so equal keys give the same UUID. The
    // rectangle enters the key with nine significant digits: an x of 0.1 and one of 0.10000000001
    // count as the same.
    const auto url = VXCallout::makeImageURL(QUuid::createUuidV5(cropNamespace, key.toUtf8()));
    if (!url)
        return std::nullopt;
    const QByteArray native = QFile::encodeName(url->toLocalFile());
    struct stat info {
    };
    // Only a regular file counts as the crop made earlier; lstat looks at the name itself, so a
    // link there does not pass and the crop is written anew.
    if (::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode)) {
        // The file may stem from an earlier run, so it is recorded here as well; otherwise the
        // clean-up would not know of it.
        record(*url);
        return url;
    }
    return writeCrop(screenImage, sourceRect, url);
}

std::optional<QUrl> CalloutCropTracker::writeCrop(
    const QUrl &screenImage, const QRectF &sourceRect, const std::optional<QUrl> &url)
{
    if (!screenImage.isLocalFile())
        return std::nullopt;
    const auto decoded = ImageDecoder::loadImage(screenImage.toLocalFile());
    if (!decoded)
        return std::nullopt;
    const QImage &image = *decoded;
    // Fractions become pixels: on an image 1000 wide, x 0.1 and width 0.25 cover 100 to 350.
    // toAlignedRect() rounds outwards so that partly covered pixels are kept, and the intersection
    // cuts off what lies beyond the image.
    const QRect area = QRectF(sourceRect.x() * image.width(), sourceRect.y() * image.height(),
        sourceRect.width() * image.width(), sourceRect.height() * image.height())
                           .toAlignedRect()
                           .intersected(image.rect());
    // A rectangle without area, or one wholly outside the image, ends here before a file is
    // opened.
    if (area.isEmpty())
        return std::nullopt;
    if (!url)
        return std::nullopt;
    // Written beside its name and renamed into place, so that a failed write leaves no
    // half file a callout could name.
    QSaveFile file(url->toLocalFile());
    // The order matters: commit() runs only after the whole picture was saved, and without it
    // QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || !image.copy(area).save(&file, "PNG") || !file.commit())
        return std::nullopt;
    record(*url);
    return url;
}

void CalloutCropTracker::record(const QUrl &crop)
{
    if (crop.isLocalFile())
        recorded().insert(crop.toLocalFile());
}

QSet<QString> CalloutCropTracker::recordedPaths()
{
    // Returned by value, so the caller holds a snapshot that later writes do not change.
    return recorded();
}

QSet<QString> CalloutCropTracker::namedCrops(const VXCanvasViewModel &viewModel)
{
    // A set, so a crop shared by copied devices is listed once; callouts with no image or a remote
    // one are passed over.
    QSet<QString> named;
    for (const auto &artboard : viewModel.artboards()) {
        for (const auto &model : artboard->models()) {
            for (const auto &callout : model->callouts()) {
                if (callout.imageURL && callout.imageURL->isLocalFile())
                    named.insert(callout.imageURL->toLocalFile());
            }
        }
    }
    return named;
}

int CalloutCropTracker::removeUnnamedCrops(const QSet<QString> &stillNamed)
{
    int removed = 0;
    auto &paths = recorded();
    for (auto it = paths.begin(); it != paths.end();) {
        if (stillNamed.contains(*it)) {
            ++it;
            continue;
        }
        struct stat info {
        };
        const QByteArray native = QFile::encodeName(*it);
        // Counts only files that were really deleted; a path that has vanished meanwhile fails
        // lstat and is not counted.
        if (::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && QFile::remove(*it))
            ++removed;
        // The path is forgotten whether or not the deletion worked, so a second call does not try
        // it again. erase() returns the next position, which keeps the loop valid while the set
        // shrinks.
        it = paths.erase(it);
    }
    return removed;
}
