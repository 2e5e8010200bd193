#pragma once

#include "canvas/ScreenImageSnapshot.h"
#include "canvas/ScreenshotFolderBinding.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VXCanvasViewModel;

// The matcher of a linked screenshots folder, made afresh for each refresh. It resolves
// the binding's bookmark, scans the folder off the main thread, sets the matched images
// on the devices through the view model (held weakly) and then reports on the main
// thread. The capture area installs the real matcher through CanvasServices.
class ScreenshotFolderScanning
{
public:
    struct Result {
        QString summary;
        ScreenshotScanDetails details;
        // The displays the refresh assigned, recorded as it assigned them: each as it was
        // just before its first assignment and as its last one left it, in one order.
        std::vector<ScreenImageSnapshot> replaced;
        std::vector<ScreenImageSnapshot> assigned;

        // Records one assignment; a display assigned again keeps its first `before`.
        void recordAssignment(const ScreenImageSnapshot &before, const ScreenImageSnapshot &after);
    };

    // Whether a planned file may be imported, asked on the main thread just before its
    // import; files it refuses are left out. An agent's refresh takes only files inside
    // the agent folders.
    using FileCheck = std::function<bool(const QString &path)>;

    virtual ~ScreenshotFolderScanning() = default;

    // An unresolvable bookmark reports "Folder authorization needed" with no images and
    // changes nothing. A device asset name limits the images of artboards that carry that
    // device to those devices.
    virtual void refreshLinkedFolder(const ScreenshotFolderBinding &binding, const std::optional<QString> &assetName,
        std::function<void(Result)> completion)
        = 0;

    // Makes the matcher for one refresh; none until one is installed.
    [[nodiscard]] static std::shared_ptr<ScreenshotFolderScanning> make(std::weak_ptr<VXCanvasViewModel> viewModel);

    // Every file is taken unless a check is set.
    void setFileCheck(FileCheck check) { m_fileCheck = std::move(check); }
    [[nodiscard]] bool acceptsFile(const QString &path) const { return !m_fileCheck || m_fileCheck(path); }

private:
    FileCheck m_fileCheck;
};
