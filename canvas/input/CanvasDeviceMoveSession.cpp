/*
 * Maps pointer positions to device positions for one drag. drag() writes each usable sample
 * through DeviceOperations, while finish() either records start and end through DevicePoseEdits or
 * writes the start back. The finished flag closes both paths, so late pointer events change
 * nothing.
 */
#include "canvas/input/CanvasDeviceMoveSession.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/CanvasDeviceManipulators.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/DevicePoseEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <cmath>

CanvasDeviceMoveSession::CanvasDeviceMoveSession(const DeviceSelection &selection, Float3 initialPosition,
    QPointF pointerOrigin, QSizeF artboardSize, const CanvasDeviceProjection &projection,
    std::function<void()> endManipulation)
    : m_selection(selection)
    , m_initialPosition(initialPosition)
    , m_pointerOrigin(pointerOrigin)
    , m_artboardSize(artboardSize)
    , m_projection(projection)
    , m_endManipulation(std::move(endManipulation))
{
}

void CanvasDeviceMoveSession::drag(QPointF pointer, bool shift, VXCanvasViewModel &viewModel) const
{
    if (m_isFinished)
        return;
    QPointF delta = pointer - m_pointerOrigin;
    if (shift) {
        // Shift acts on the whole travel since the press: (30, -12) becomes (30, 0). Pressing it
        // midway therefore drops the sideways drift already made.
        if (std::fabs(delta.y()) <= std::fabs(delta.x()))
            delta.setY(0);
        else
            delta.setX(0);
    }
    const auto moved
        = CanvasDeviceManipulators::movedWorldPoint(m_projection, m_initialPosition, delta, m_artboardSize);
    // A sample without a result leaves the last stored position in place.
    if (moved)
        DeviceOperations(viewModel).setDevicePositionOffset(*moved, m_selection);
}

void CanvasDeviceMoveSession::finish(VXCanvasViewModel &viewModel, UndoCoordinator &coordinator, bool commit)
{
    if (m_isFinished)
        return;
    // Set before any outside call, so a nested drag() or finish() returns at once.
    m_isFinished = true;
    if (!commit) {
        DeviceOperations(viewModel).setDevicePositionOffset(m_initialPosition, m_selection);
    } else {
        // The samples already stored the position; the step only records it.
        if (const auto artboard = viewModel.artboard(m_selection.artboardID)) {
            // The end position is read from the model itself. If the artboard or model is gone, no
            // step is recorded, but the manipulation still ends below.
            for (const auto &model : artboard->models()) {
                if (model->id() == m_selection.modelID)
                    DevicePoseEdits(coordinator).moveDevice(m_selection, m_initialPosition, model->positionOffset());
            }
        }
    }
    if (m_endManipulation)
        m_endManipulation();
}
