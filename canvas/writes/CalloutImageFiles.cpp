/*
 * Gives callouts their crop files, either cut anew from a screen image or copied from the crop a
 * callout already has, with cutting as the fallback when copying fails.
 */
#include "canvas/writes/CalloutImageFiles.h"

#include "canvas/blocks/CalloutCropTracker.h"
#include "model/devices/VXCallout.h"

#include <QFile>
#include <QFileInfo>

std::optional<QUrl> CalloutImageFiles::writeCalloutImage(const std::optional<QUrl> &screenImage, const QRectF &rect)
{
    return screenImage ? CalloutCropTracker::writeCalloutImage(*screenImage, rect) : std::nullopt;
}

std::optional<QUrl> CalloutImageFiles::writeCalloutImage(
    const std::optional<QUrl> &screenImage, const QRectF &rect, const QString &owner)
{
    return screenImage ? CalloutCropTracker::writeCalloutImage(*screenImage, rect, owner) : std::nullopt;
}

VXCallout CalloutImageFiles::copyCalloutImages(const VXCallout &callout, const std::optional<QUrl> &screenImage)
{
    VXCallout copy = callout;
    copy.imageURL.reset();
    if (callout.imageURL && callout.imageURL->isLocalFile()) {
        const QFileInfo source(callout.imageURL->toLocalFile());
        // A link in place of a crop is not followed.
        if (source.isFile() && !source.isSymLink()) {
            const auto target = VXCallout::makeImageURL();
            // QFile::copy does not overwrite: it fails when the target exists, and the callout
            // then gets a fresh crop below.
            if (target && QFile::copy(source.filePath(), target->toLocalFile())) {
                // A plain file copy does not pass through the tracker, so the new file is recorded
                // here by hand.
                CalloutCropTracker::record(*target);
                copy.imageURL = target;
                return copy;
            }
        }
    }
    copy.imageURL = writeCalloutImage(screenImage, callout.sourceRect);
    return copy;
}
