#pragma once

#include "model/devices/VXDevicePosePreset.h"
#include "platform/SimdTypes.h"
#include "render/devices/DeviceSelection.h"

#include <QSize>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class UndoCoordinator;
class VXCanvasViewModel;

// Named poses of devices and the turn of the foldable to a captured screenshot.
class DevicePoseOperations
{
public:
    explicit DevicePoseOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Turns the device into the preset as one undo step; false when nothing changed.
    bool applyPosePreset(const QString &presetID, const DeviceSelection &device,
        const std::shared_ptr<UndoCoordinator> &undoCoordinator);
    // The guarded setter of a device's rotation (radians) and, with applyHinge, its hinge.
    // True when either changed.
    bool setDevicePose(std::optional<float> hingeAngleDeg, const DeviceSelection &device, const QString &assetName,
        bool applyHinge, Float3 rotationEuler);
    // Whether setDevicePose takes a pose for the device at all: a device of a base artboard,
    // still of the asset, and the foldable when a hinge comes with it.
    [[nodiscard]] bool acceptsPose(const DeviceSelection &device, const QString &assetName, bool applyHinge) const;
    // Turns the one foldable of an open paired-screen artboard to the screenshot's
    // orientation while it still sits where the application put it; the applied preset.
    std::optional<VXDevicePosePreset> fitDuoDevice(const QUuid &artboardID, QSize screenshotPixelSize);

private:
    VXCanvasViewModel &m_viewModel;
};
