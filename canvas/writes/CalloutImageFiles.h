#pragma once

#include <QRectF>
#include <QString>
#include <QUrl>
#include <optional>

struct VXCallout;

// The crop files the undo steps and the writes give callouts, written and recorded through
// CalloutCropTracker: a replaced crop stays until the application quits, since undo can
// bring back a callout that names it.
class CalloutImageFiles
{
public:
    CalloutImageFiles() = delete;

    // A new crop of the rectangle (fractions of the image) out of the screen image; none
    // when there is no image or it cannot be cropped.
    [[nodiscard]] static std::optional<QUrl> writeCalloutImage(
        const std::optional<QUrl> &screenImage, const QRectF &rect);
    // The same, the crop named after its owner, screen and rectangle, so that cropping
    // again gives the same file (CalloutCropTracker).
    [[nodiscard]] static std::optional<QUrl> writeCalloutImage(
        const std::optional<QUrl> &screenImage, const QRectF &rect, const QString &owner);
    // The callout with an image file of its own: a copy of its current one, else a crop
    // made again from the screen image; without an image when neither works.
    [[nodiscard]] static VXCallout copyCalloutImages(const VXCallout &callout, const std::optional<QUrl> &screenImage);
};
