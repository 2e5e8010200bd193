/*
 * Cuts callout crops out of screen images into PNG files and remembers their paths for the life of
 * the process, so that crops no longer named can be deleted. The cleanup considers recorded paths
 * only and relies on its caller for the names still in use.
 */
#include "canvas/CalloutCropTracker.h"

#include "canvas/VXCanvasViewModel.h"
#include "model/catalogs/ImageDecoder.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXModelInstance.h"

#include <QFile>
#include <QImage>
#include <QRectF>
#include <sys/stat.h>

namespace {
QSet<QString> &recorded()
{
    static QSet<QString> paths;
    return paths;
}
} // namespace

std::optional<QUrl> CalloutCropTracker::writeCalloutImage(const QUrl &screenImage, const QRectF &sourceRect)
{
    if (!screenImage.isLocalFile())
        return std::nullopt;
    const auto decoded = ImageDecoder::loadImage(screenImage.toLocalFile());
    if (!decoded)
        return std::nullopt;
    const QImage &image = *decoded;
    // The source rectangle is in fractions of the image. At 1000 pixels wide, x 0.9 with width 0.2
    // spans 900 to 1100 and is cut back to the last 100 pixels.
    const QRect area = QRectF(sourceRect.x() * image.width(), sourceRect.y() * image.height(),
        sourceRect.width() * image.width(), sourceRect.height() * image.height())
                           .toAlignedRect()
                           .intersected(image.rect());
    if (area.isEmpty())
        return std::nullopt;
    const auto url = VXCallout::makeImageURL();
    if (!url || !image.copy(area).save(url->toLocalFile(), "PNG"))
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
    return recorded();
}

QSet<QString> CalloutCropTracker::namedCrops(const VXCanvasViewModel &viewModel)
{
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

// The record is shared by all documents while namedCrops covers one view model, so stillNamed must
// join the names of each document whose crops are to stay.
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
        // lstat does not follow symbolic links, so a link or folder at the path is left in place.
        if (::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && QFile::remove(*it))
            ++removed;
        // The path is forgotten even when nothing was deleted; only real deletions are counted.
        it = paths.erase(it);
    }
    return removed;
}
