#pragma once

#include "canvas/input/CanvasDeviceMoveTarget.h"
#include "canvas/input/CanvasDeviceRotationKind.h"
#include "canvas/input/CanvasDeviceRotationTarget.h"
#include "platform/Observed.h"
#include "platform/SimdTypes.h"
#include "render/devices/DeviceSelection.h"

#include <QPointF>
#include <functional>
#include <optional>
#include <vector>

class UndoCoordinator;
class VXCanvasViewModel;

// One drag of a device's spin or tilt handle. A spin turns the z angle by the angle the
// pointer sweeps around the pivot; a tilt turns the device about the screen's vertical
// and horizontal axes, half a degree per point. Shift snaps to 15°. Every sample starts
// from the rotation at the press, so only the total sweep or travel counts.
class CanvasDeviceRotationSession
{
public:
    struct Start {
        DeviceSelection selection;
        CanvasDeviceRotationKind kind = CanvasDeviceRotationKind::spin;
        Float3 initialRotation;
        QPointF pivot;
        CanvasDeviceMoveTarget moveTarget;
        std::vector<CanvasDeviceRotationTarget> targets;
        QPointF pointerOrigin;
        Quatf baseRotation;
    };
    // endManipulation ends the engine's fast device mode; it runs once, at finish.
    explicit CanvasDeviceRotationSession(Start start, std::function<void()> endManipulation = {});

    void update(QPointF pointer, bool shift, VXCanvasViewModel &viewModel);
    // Ends the session once: commit registers "Rotate Device" or "Tilt Device" when the
    // rotation changed, cancel restores the start.
    void finish(VXCanvasViewModel &viewModel, UndoCoordinator &coordinator, bool commit);

    // The stored Euler rotation (x mirrored) turned by h degrees about the vertical axis
    // and v degrees about the horizontal one, whatever the device's pose; the asset's
    // base orientation is taken into account. Also the keyboard's tilt step.
    [[nodiscard]] static Float3 rotation(
        Float3 base, float horizontalDegrees, float verticalDegrees, Quatf baseRotation);

    [[nodiscard]] const DeviceSelection &selection() const { return m_start.selection; }
    [[nodiscard]] CanvasDeviceRotationKind kind() const { return m_start.kind; }
    [[nodiscard]] const CanvasDeviceMoveTarget &moveTarget() const { return m_start.moveTarget; }
    [[nodiscard]] const std::vector<CanvasDeviceRotationTarget> &targets() const { return m_start.targets; }
    [[nodiscard]] Float3 initialRotation() const { return m_start.initialRotation; }
    // Observable, so views that show the session follow its angles; a change is announced
    // only when the value differs, but every accumulating spin sample is announced.
    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }
    [[nodiscard]] std::optional<double> lastAngle() const;
    [[nodiscard]] double accumulatedRadians() const;
    [[nodiscard]] bool isFinished() const;
    // Tilt: the horizontal and vertical tilt; spin: the device's z angle and 0. Degrees.
    [[nodiscard]] float horizontalDegrees() const;
    [[nodiscard]] float verticalDegrees() const;

private:
    [[nodiscard]] Float3 spin(QPointF pointer, bool shift);

    Start m_start;
    std::function<void()> m_endManipulation;
    mutable ObservationRegistrar m_registrar;
    Observed<std::optional<double>> m_lastAngle { m_registrar, "lastAngle" };
    Observed<double> m_accumulatedRadians { m_registrar, "accumulatedRadians" };
    Observed<bool> m_isFinished { m_registrar, "isFinished" };
    Observed<float> m_horizontalDegrees { m_registrar, "horizontalDegrees" };
    Observed<float> m_verticalDegrees { m_registrar, "verticalDegrees" };
};
