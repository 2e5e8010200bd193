#pragma once

#include "platform/SimdTypes.h"
#include "render/devices/DeviceSelection.h"

#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class UndoCoordinator;
class VXModelInstance;

// Undo of one device property or pose: the finish ("Device Finish"), the camera cutout
// ("Camera Cutout"), the hinge ("Hinge Angle"), canvas moves ("Move Device") and turns
// ("Tilt Device", "Rotate Device"), pose presets (the preset's name) and the agent's
// device edit ("Edit Device"). Each step holds the two values and swaps them.
class DevicePoseEdits
{
public:
    struct Pose {
        Float3 rotationEuler {};
        std::optional<float> hingeAngleDeg;
        friend bool operator==(const Pose &, const Pose &) = default;
    };

    explicit DevicePoseEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // Verbs: apply and register.
    void changeDeviceFinish(const QUuid &artboardID, const QUuid &modelID, const std::optional<QString> &finish);
    void changeCameraCutout(const QUuid &artboardID, const QUuid &modelID, const std::optional<bool> &shows);

    // For changes the caller has already made.
    void moveDevice(const DeviceSelection &device, Float3 before, Float3 after);
    void rotateDevice(const DeviceSelection &device, Float3 from, Float3 to, bool isTilt);
    void registerHingeAngleChange(
        const QUuid &modelID, const QUuid &artboardID, std::optional<float> from, std::optional<float> to);
    void registerDevicePoseChange(const DeviceSelection &device, const QString &assetName, bool hingeApplies,
        const Pose &before, const Pose &after, const QString &actionName);
    // Copies of the device before and after (same identifier).
    void editDevice(const QUuid &artboardID, const std::shared_ptr<VXModelInstance> &before,
        const std::shared_ptr<VXModelInstance> &after);

    // Without undo: only finishes the asset offers, only a device with a cutout, only the
    // foldable's hinge (clamped to 0…180; a non-finite angle changes nothing).
    static void setDeviceFinish(
        UndoCoordinator &c, const std::optional<QString> &finish, const QUuid &modelID, const QUuid &artboardID);
    static void setCameraCutout(
        UndoCoordinator &c, const std::optional<bool> &shows, const QUuid &modelID, const QUuid &artboardID);
    static void setHingeAngle(
        UndoCoordinator &c, std::optional<float> angle, const QUuid &modelID, const QUuid &artboardID);

private:
    [[nodiscard]] std::shared_ptr<VXModelInstance> device(const QUuid &artboardID, const QUuid &modelID) const;

    UndoCoordinator &m_coordinator;
};
