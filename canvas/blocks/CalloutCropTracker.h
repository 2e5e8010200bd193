#pragma once

#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

class QRectF;
class VXCanvasViewModel;

// The callout crops this process wrote. A replaced crop is not deleted at once: undo can
// bring back a device whose callouts name it, and copied devices may share it. At quit
// the crops that no open document names any more are removed. Main thread only.
class CalloutCropTracker
{
public:
    CalloutCropTracker() = delete;

    // Crops the part of the screen image that the normalised rectangle covers and writes
    // it as a new PNG in the callout folder; none when the image or folder is unusable.
    [[nodiscard]] static std::optional<QUrl> writeCalloutImage(const QUrl &screenImage, const QRectF &sourceRect);
    // The same crop under a name that `owner` (what the crop is made for), the screen
    // image and the rectangle decide: made again, it is the same file, which is kept
    // rather than written once more.
    [[nodiscard]] static std::optional<QUrl> writeCalloutImage(
        const QUrl &screenImage, const QRectF &sourceRect, const QString &owner);
    static void record(const QUrl &crop);
    [[nodiscard]] static QSet<QString> recordedPaths();
    // Every callout crop file the document's devices name.
    [[nodiscard]] static QSet<QString> namedCrops(const VXCanvasViewModel &viewModel);
    // Deletes the recorded crops not in `stillNamed` (file paths). Only regular files
    // are removed; a symbolic link is never followed nor removed. Returns how many went.
    static int removeUnnamedCrops(const QSet<QString> &stillNamed);

private:
    [[nodiscard]] static std::optional<QUrl> writeCrop(
        const QUrl &screenImage, const QRectF &sourceRect, const std::optional<QUrl> &url);
};
