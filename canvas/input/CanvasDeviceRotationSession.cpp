/*
 * Turns pointer samples from one handle drag into Euler rotations. A tilt is computed from the
 * total travel since the press, while a spin adds up signed angle changes around the pivot, so it
 * depends on the previous sample and can pass a full turn. update() writes the result to the view
 * model, and finish() records or reverts it once. The observed values serve both as working state
 * and as the readout for views.
 */
#include "canvas/input/CanvasDeviceRotationSession.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/CanvasDeviceManipulators.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/DevicePoseEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float pi = CanvasDeviceManipulators::pi;
// Inside this distance from the pivot the pointer's angle is too jumpy to follow.
constexpr double deadZone = 12;

float snapped(float degrees)
{
    // Halves round away from zero: 22.5 gives 30 and -22.5 gives -30.
    return std::round(degrees / 15) * 15;
}

} // namespace

CanvasDeviceRotationSession::CanvasDeviceRotationSession(Start start, std::function<void()> endManipulation)
    : m_start(std::move(start))
    , m_endManipulation(std::move(endManipulation))
{
    const QPointF d = m_start.pointerOrigin - m_start.pivot;
    m_lastAngle.setInitial(std::atan2(d.y(), d.x()));
    // The spin readout starts at the device's present z angle, not at 0, to match what spin()
    // publishes later.
    if (m_start.kind == CanvasDeviceRotationKind::spin)
        m_horizontalDegrees.setInitial(m_start.initialRotation.z * 180 / pi);
}

void CanvasDeviceRotationSession::update(QPointF pointer, bool shift, VXCanvasViewModel &viewModel)
{
    if (!std::isfinite(pointer.x()) || !std::isfinite(pointer.y()) || m_isFinished.peek())
        return;
    Float3 rotation;
    if (m_start.kind == CanvasDeviceRotationKind::tilt) {
        // Half a degree per point: 50 points give 25°, which Shift snaps to 30°.
        float h = float(pointer.x() - m_start.pointerOrigin.x()) * 0.5f;
        float v = float(pointer.y() - m_start.pointerOrigin.y()) * 0.5f;
        if (shift) {
            h = snapped(h);
            v = snapped(v);
        }
        m_horizontalDegrees.set(h);
        m_verticalDegrees.set(v);
        rotation = CanvasDeviceRotationSession::rotation(m_start.initialRotation, h, v, m_start.baseRotation);
    } else {
        const QPointF d = pointer - m_start.pivot;
        if (std::hypot(d.x(), d.y()) < deadZone) {
            // Forgetting the angle makes the next sample outside the zone a new reference that
            // adds no sweep. A pointer entering at 10° and leaving at 170° thus does not swing the
            // device by 160°; the sweep gathered before is kept.
            m_lastAngle.set(std::nullopt);
            return;
        }
        rotation = spin(pointer, shift);
    }
    DeviceOperations(viewModel).setDeviceRotationEuler(rotation, m_start.selection);
}

Float3 CanvasDeviceRotationSession::spin(QPointF pointer, bool shift)
{
    const QPointF d = pointer - m_start.pivot;
    const double angle = std::atan2(d.y(), d.x());
    if (const std::optional<double> &last = m_lastAngle.peek()) {
        // atan2 jumps at ±180°, so the difference is brought back to the shorter way round: from
        // 179° to -179° the raw -358° becomes +2°. This relies on the pointer sweeping less than
        // half a turn between samples.
        double delta = angle - *last;
        if (delta > std::numbers::pi)
            delta -= 2 * std::numbers::pi;
        if (delta < -std::numbers::pi)
            delta += 2 * std::numbers::pi;
        m_accumulatedRadians.mutate([&](double &radians) { radians += delta; });
    }
    m_lastAngle.set(angle);
    Float3 rotation = m_start.initialRotation;
    const float sweep = float(m_accumulatedRadians.peek()) * 180 / pi;
    // With no sweep the rotation at the press is returned untouched, even with Shift held.
    if (sweep != 0 && std::isfinite(sweep)) {
        float z = rotation.z * 180 / pi + sweep;
        // Snaps the resulting angle, not the sweep: a start of 10° plus a sweep of 12° is 22° and
        // snaps to 15°.
        if (shift)
            z = snapped(z);
        rotation.z = CanvasDeviceManipulators::foldedTurn(z * pi / 180);
    }
    // Published after snapping and folding, so the readout matches the stored angle.
    m_horizontalDegrees.set(rotation.z * 180 / pi);
    return rotation;
}

std::optional<double> CanvasDeviceRotationSession::lastAngle() const
{
    return m_lastAngle.get();
}

double CanvasDeviceRotationSession::accumulatedRadians() const
{
    return m_accumulatedRadians.get();
}

bool CanvasDeviceRotationSession::isFinished() const
{
    return m_isFinished.get();
}

float CanvasDeviceRotationSession::horizontalDegrees() const
{
    return m_horizontalDegrees.get();
}

float CanvasDeviceRotationSession::verticalDegrees() const
{
    return m_verticalDegrees.get();
}

Float3 CanvasDeviceRotationSession::rotation(
    Float3 base, float horizontalDegrees, float verticalDegrees, Quatf baseRotation)
{
    // Returning base itself matters because a trip through quaternions could give different Euler
    // angles for the same pose.
    if (!std::isfinite(horizontalDegrees) || !std::isfinite(verticalDegrees)
        || (horizontalDegrees == 0 && verticalDegrees == 0))
        return base;
    // The scene's convention mirrors x, which turns the y and z angles round.
    const Quatf pose = baseRotation * Quatf::fromEulerRadians(base.x, -base.y, -base.z);
    const Quatf h = Quatf::axisAngle({ 0, 1, 0 }, horizontalDegrees * pi / 180);
    const Quatf v = Quatf::axisAngle({ 1, 0, 0 }, verticalDegrees * pi / 180);
    // Dividing the conjugate by the squared length gives a true inverse even when baseRotation is
    // not of unit length; it must not be zero.
    const float lengthSquared = baseRotation.dot(baseRotation);
    const Quatf c = baseRotation.conjugate();
    const Quatf inverse { c.x / lengthSquared, c.y / lengthSquared, c.z / lengthSquared, c.w / lengthSquared };
    // Multiplying h * v on the left of the full pose turns it about fixed axes instead of the
    // device's own. The inverse then takes the base orientation out again, since the stored angles
    // exclude it. The sign flips on return undo those made when building pose.
    const Float3 e = (inverse * h * v * pose).eulerAngles();
    return { e.x, -e.y, -e.z };
}

void CanvasDeviceRotationSession::finish(VXCanvasViewModel &viewModel, UndoCoordinator &coordinator, bool commit)
{
    if (m_isFinished.peek())
        return;
    // Marked first, so a nested update() or finish() does nothing.
    m_isFinished.set(true);
    if (!commit) {
        DeviceOperations(viewModel).setDeviceRotationEuler(m_start.initialRotation, m_start.selection);
    } else {
        if (const auto artboard = viewModel.artboard(m_start.selection.artboardID)) {
            for (const auto &model : artboard->models()) {
                // The end value comes from the model, which already holds the last sample; the
                // final argument tells a tilt from a spin.
                if (model->id() == m_start.selection.modelID)
                    DevicePoseEdits(coordinator)
                        .rotateDevice(m_start.selection, m_start.initialRotation, model->rotationEuler(),
                            m_start.kind == CanvasDeviceRotationKind::tilt);
            }
        }
    }
    if (m_endManipulation)
        m_endManipulation();
}
