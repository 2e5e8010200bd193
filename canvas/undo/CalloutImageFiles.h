#pragma once

#include <QRectF>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

struct VXCallout;

// The cropped images callouts show: files "callout-<UUID>.png" in the per-user private
// working folder "Glimmet_Callouts". A crop that a callout no longer names is kept, since
// undo can bring that callout back; at quit the crops this process made that no open
// document names are removed.
class CalloutImageFiles
{
public:
    CalloutImageFiles() = delete;

    // Crops the rectangle (fractions of the image) out of the screen image; none when
    // there is no image, it cannot be read, the crop is under a pixel or cannot be written.
    [[nodiscard]] static std::optional<QUrl> writeCalloutImage(
        const std::optional<QUrl> &screenImage, const QRectF &rect);
    // The callout with an image file of its own: a copy of its current one, else a crop
    // made again from the screen image; without an image when neither works.
    [[nodiscard]] static VXCallout copyCalloutImages(const VXCallout &callout, const std::optional<QUrl> &screenImage);

    // The crops this process has written so far.
    [[nodiscard]] static QSet<QString> madeByThisProcess();
    // Removes the crops this process made that are not among `stillNamed` (local file
    // paths); never follows a symbolic link. Called when the application quits.
    static void removeUnnamed(const QSet<QString> &stillNamed);

private:
    [[nodiscard]] static std::optional<QString> newFilePath();
};
