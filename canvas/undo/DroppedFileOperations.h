#pragma once

#include "model/core/FillMode.h"
#include "model/devices/VXScreenRole.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

class VXCanvasViewModel;
class VXModelInstance;

// Image files dropped on the canvas, on a screen well or on the background editor: the
// first file of the drop becomes a screen image, a new generic device showing it, or a
// background. Files are untrusted: an unsupported one is reported and changes nothing.
class DroppedFileOperations
{
public:
    explicit DroppedFileOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The longest side of a prepared background image, in pixels.
    static constexpr qint64 backgroundMaxPixels = 16384;

    // Which display of the device the image is for: the foldable's cover or inner
    // screen by pixel size, then by the words "cover" and "inner" in the name, then by
    // a closed-foldable preset; every other device has only its primary display.
    [[nodiscard]] static VXScreenRole inferScreenRole(
        const QUrl &image, const VXModelInstance &device, const std::optional<QString> &sizePresetID);

    // A screen well's drop; without a device (or one that is gone) the first device.
    void importDroppedScreenImage(const QList<QUrl> &urls, const std::optional<QUuid> &modelID, const QUuid &artboardID,
        const std::optional<VXScreenRole> &role);
    // A drop on an artboard: a device-less screenshot artboard first gets a generic device.
    void addDeviceForDroppedImage(const QList<QUrl> &urls, const QUuid &artboardID);
    void addGenericDevice(const QList<QUrl> &urls, const QUuid &artboardID);
    // `done` (may be empty) learns, on the main thread, whether the artboards got the
    // image: a caller that records the edit takes its after state only then.
    void setBackgroundImage(const QList<QUrl> &urls, const QList<QUuid> &artboardIDs, FillMode fillMode,
        std::function<void(bool applied)> done = {});
    void applyBackgroundImage(const QUrl &image, FillMode fillMode, const QList<QUuid> &artboardIDs);

private:
    // The drop's first file; an unsupported type is reported (when asked) and gives none.
    [[nodiscard]] std::optional<QUrl> chooseFile(const QList<QUrl> &urls, bool report) const;
    void runDroppedScreenTask(const QUrl &file, const std::optional<QUuid> &modelID, const QUuid &artboardID,
        const std::optional<VXScreenRole> &role);

    VXCanvasViewModel &m_viewModel;
};
