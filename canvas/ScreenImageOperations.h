#pragma once

#include "canvas/ScreenImportTarget.h"
#include "canvas/ScreenshotFolderBinding.h"
#include "model/devices/VXScreenRole.h"

#include <QString>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class ScreenshotFolderScanning;
class VXCanvasViewModel;
struct ScreenImageSnapshot;

// The images on device screens: setting them, imports where the newest request for a
// display wins, snapshots for undo, and the refresh from the linked screenshots folder.
class ScreenImageOperations
{
public:
    explicit ScreenImageOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Starts an import: its new token replaces any earlier one of the display.
    [[nodiscard]] QUuid beginScreenImport(const ScreenImportTarget &target);
    // Ends an import: applies the image only while the token is still the display's own,
    // and releases the token. True when the image was applied.
    bool completeScreenImport(const ScreenImportTarget &target, const QUuid &token, const std::optional<QUrl> &url);
    // Sets or clears one display's image; drops a pending import of that display.
    void setScreenImage(
        const std::optional<QUrl> &url, const QUuid &modelID, const QUuid &artboardID, VXScreenRole role);
    // Every display link, artboards in canvas order, devices in order, then the roles in order.
    [[nodiscard]] std::vector<ScreenImageSnapshot> captureScreenImageSnapshots(
        const std::vector<VXScreenRole> &roles) const;
    // Refreshes the linked screenshots folder in the background; the whole change is one
    // undo step, "Link Screenshots". Nothing happens without a linked folder.
    void applyLinkedScreenshotsFolder(const std::optional<QString> &languageCode, bool showSummary);

private:
    void runLinkedFolderRefresh(const std::shared_ptr<ScreenshotFolderScanning> &manager,
        const std::optional<QString> &languageCode, bool showSummary);
    void finishLinkedFolderRefresh(
        std::vector<ScreenImageSnapshot> before, QString summary, ScreenshotScanDetails details, bool showSummary);

    VXCanvasViewModel &m_viewModel;
};
