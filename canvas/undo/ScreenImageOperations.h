#pragma once

#include "canvas/ScreenImportTarget.h"
#include "canvas/ScreenshotFolderBinding.h"
#include "canvas/ports/ScreenshotFolderScanning.h"
#include "model/catalogs/ImageImportProcessor.h"
#include "model/devices/VXScreenRole.h"

#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VXCanvasViewModel;
struct ScreenImageSnapshot;

// The images on device screens: imports where the newest request for a display wins,
// snapshots for undo, and the refresh from the linked screenshots folder. Setting one
// display's image is a write below the undo layer (ScreenImageWrites).
class ScreenImageOperations
{
public:
    explicit ScreenImageOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The longest side of a prepared screen image, in pixels.
    static constexpr qint64 screenImageMaxPixels = 4096;

    // Copies the file into the imported-images folder under a new name and prepares it
    // (type, size, pixel size) off the main thread; `done` runs on the main thread with
    // the file to use or the reason it was refused.
    void importImageFile(
        const QUrl &source, qint64 maxPixelDimension, std::function<void(ImageImportProcessor::Result)> done);
    // The display as it is now to one side of an assignment.
    using Assigned = std::function<void(const ScreenImageSnapshot &before, const ScreenImageSnapshot &after)>;
    // Imports the file as one display's image, turned to the display's orientation;
    // applied only while no newer request for that display came. `done` (may be empty)
    // gets true when the display shows the image, set now or found identical; `assigned`
    // (may be empty) gets the display just before and after the image is set.
    void importScreenImage(const QUrl &source, const QUuid &modelID, const QUuid &artboardID, VXScreenRole role,
        bool skipIfUnchanged, std::function<void(bool)> done = {}, Assigned assigned = {});
    // Releases the display's entry when it still holds this token.
    void finishScreenImportRequest(const ScreenImportTarget &target, const QUuid &token);

    // Starts an import: its new token replaces any earlier one of the display.
    [[nodiscard]] QUuid beginScreenImport(const ScreenImportTarget &target);
    // Ends an import: applies the image only while the token is still the display's own,
    // and releases the token. True when the image was applied.
    bool completeScreenImport(const ScreenImportTarget &target, const QUuid &token, const std::optional<QUrl> &url);
    // Every display link, artboards in canvas order, devices in order, then the roles in order.
    [[nodiscard]] std::vector<ScreenImageSnapshot> captureScreenImageSnapshots(
        const std::vector<VXScreenRole> &roles) const;
    // One display link; none when the artboard or the device is gone.
    [[nodiscard]] std::optional<ScreenImageSnapshot> captureScreenImageSnapshot(
        const QUuid &artboardID, const QUuid &modelID, VXScreenRole role) const;
    // Refreshes the linked screenshots folder in the background; what it assigns is one
    // undo step, "Link Screenshots", which leaves alone the displays it did not assign.
    // Nothing happens without a linked folder. `fileCheck` (when set) is asked about every
    // file before it is imported.
    void applyLinkedScreenshotsFolder(const std::optional<QString> &assetName, bool showSummary,
        std::function<bool(const QString &path)> fileCheck = {});

private:
    void runLinkedFolderRefresh(const std::shared_ptr<ScreenshotFolderScanning> &manager,
        const std::optional<QString> &assetName, bool showSummary);
    void finishLinkedFolderRefresh(
        const QByteArray &bookmarkData, ScreenshotFolderScanning::Result result, bool showSummary);

    VXCanvasViewModel &m_viewModel;
};
