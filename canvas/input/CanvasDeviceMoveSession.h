#pragma once

#include "platform/SimdTypes.h"
#include "render/devices/CanvasDeviceProjection.h"
#include "render/devices/DeviceSelection.h"

#include <QPointF>
#include <QSizeF>
#include <functional>

class UndoCoordinator;
class VXCanvasViewModel;

// One drag of a device by its move handle or its body: the device follows the pointer
// at its own depth, mouse-up leaves one "Move Device" step and Escape puts it back.
// Every sample starts from the values at the press, so rounding never accumulates.
class CanvasDeviceMoveSession
{
public:
    // endManipulation ends the engine's fast device mode that the creator began; it runs
    // once, when the session finishes, and may hold the engine alive until then.
    CanvasDeviceMoveSession(const DeviceSelection &selection, Float3 initialPosition, QPointF pointerOrigin,
        QSizeF artboardSize, const CanvasDeviceProjection &projection, std::function<void()> endManipulation = {});

    // Shift keeps the move on its longer axis (horizontal on a tie).
    void drag(QPointF pointer, bool shift, VXCanvasViewModel &viewModel) const;
    // Ends the session once: commit registers the move, cancel restores the start.
    void finish(VXCanvasViewModel &viewModel, UndoCoordinator &coordinator, bool commit);

    [[nodiscard]] const DeviceSelection &selection() const { return m_selection; }
    [[nodiscard]] Float3 initialPosition() const { return m_initialPosition; }
    [[nodiscard]] bool isFinished() const { return m_isFinished; }

private:
    DeviceSelection m_selection;
    Float3 m_initialPosition;
    QPointF m_pointerOrigin;
    QSizeF m_artboardSize;
    CanvasDeviceProjection m_projection;
    std::function<void()> m_endManipulation;
    bool m_isFinished = false;
};
