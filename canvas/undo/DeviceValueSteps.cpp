/*
 * Writes one number of a device on several artboards as a single undo step. Each change verb
 * checks the value and calls its revert verb with the two numbers swapped. The revert verb writes
 * its `before` and registers a step that calls it again with the numbers exchanged, so doing,
 * undoing and redoing share one path.
 */
#include "canvas/undo/DeviceValueSteps.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <cmath>

namespace {

// Axis 0 is x and 1 is y; any other number selects z.
void setComponent(Float3 &v, int axis, float value)
{
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
}

// `before` comes from the caller and is not read from the device. The comparison is exact, so the
// smallest difference counts.
bool changes(float before, float value)
{
    return std::isfinite(value) && value != before;
}

} // namespace

void DeviceValueSteps::changeDeviceComponent(
    Vector vector, const QList<QUuid> &artboardIDs, const QUuid &modelID, int axis, float before, float value)
{
    // The step's inverse is this verb's write: the two directions are one function.
    if (changes(before, value))
        revertDeviceComponent(vector, artboardIDs, modelID, axis, value, before);
}

void DeviceValueSteps::changeDeviceScale(
    const QList<QUuid> &artboardIDs, const QUuid &modelID, float before, float value)
{
    if (changes(before, value))
        revertDeviceScale(artboardIDs, modelID, value, before);
}

void DeviceValueSteps::changeDeviceCornerRadius(
    const QList<QUuid> &artboardIDs, const QUuid &modelID, float before, float value)
{
    if (changes(before, value))
        revertDeviceCornerRadius(artboardIDs, modelID, value, before);
}

// `before` is the value to write now. A change from 0 to 0.5 arrives as before 0.5 and after 0; it
// writes 0.5, and its step writes 0.
void DeviceValueSteps::revertDeviceComponent(
    Vector vector, const QList<QUuid> &artboardIDs, const QUuid &modelID, int axis, float before, float after)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    for (const QUuid &id : artboardIDs) {
        UndoViewModelBridge(*viewModel).updateDevice(id, modelID, [&](VXModelInstance &device) {
            // Starts from each device's current vector, so the other axes stay as they are on each
            // board. Writing 5 to axis 1 turns {1, 2, 3} into {1, 5, 3}.
            Float3 value = vector == Vector::rotation ? device.rotationEuler() : device.positionOffset();
            setComponent(value, axis, before);
            if (vector == Vector::rotation)
                device.setRotationEuler(value);
            else
                device.setPositionOffset(value);
        });
    }
    // Registered once after the loop, so one undo covers the whole list of artboards.
    m_coordinator.registerStep(
        vector == Vector::rotation ? QStringLiteral("Rotate Device") : QStringLiteral("Offset Device"),
        [vector, artboardIDs, modelID, axis, before, after](UndoCoordinator &c, VXCanvasViewModel &) {
            DeviceValueSteps(c).revertDeviceComponent(vector, artboardIDs, modelID, axis, after, before);
        });
}

void DeviceValueSteps::revertDeviceScale(
    const QList<QUuid> &artboardIDs, const QUuid &modelID, float before, float after)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    for (const QUuid &id : artboardIDs)
        UndoViewModelBridge(*viewModel).updateDevice(id, modelID, [&](VXModelInstance &device) {
            device.setScale({ before, before, before });
        });
    m_coordinator.registerStep(
        QStringLiteral("Scale Device"), [artboardIDs, modelID, before, after](UndoCoordinator &c, VXCanvasViewModel &) {
            DeviceValueSteps(c).revertDeviceScale(artboardIDs, modelID, after, before);
        });
}

void DeviceValueSteps::revertDeviceCornerRadius(
    const QList<QUuid> &artboardIDs, const QUuid &modelID, float before, float after)
{
    // The setter below has the same guard, but without this one a step would be registered with
    // nothing written.
    if (!m_coordinator.viewModel())
        return;
    setDeviceCornerRadiusFactor(artboardIDs, modelID, before);
    m_coordinator.registerStep(QStringLiteral("Corner Radius"),
        [artboardIDs, modelID, before, after](UndoCoordinator &c, VXCanvasViewModel &) {
            DeviceValueSteps(c).revertDeviceCornerRadius(artboardIDs, modelID, after, before);
        });
}

void DeviceValueSteps::setDeviceCornerRadiusFactor(const QList<QUuid> &artboardIDs, const QUuid &modelID, float value)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    for (const QUuid &id : artboardIDs) {
        // The setter announces only a real change; the board is synced and announced anyway.
        const auto artboard = m_coordinator.findArtboard(id);
        // A missing artboard is skipped and the remaining ones are still written.
        if (!artboard)
            continue;
        for (const auto &device : artboard->models()) {
            if (device->id() != modelID)
                continue;
            device->setUiOnlyOverlayCornerRadiusFactor(value);
            m_coordinator.syncAndPublish(*artboard);
            // An identifier is taken to occur once per artboard, so the search stops at the first
            // match.
            break;
        }
    }
}
