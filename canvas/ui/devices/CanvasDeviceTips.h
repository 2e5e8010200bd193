#pragma once

#include "canvas/input/CanvasDeviceMoveTarget.h"
#include "canvas/input/CanvasDeviceRotationTarget.h"

#include <optional>
#include <vector>

class CanvasDeviceInteraction;
class CanvasInputRouter;
class QHelpEvent;
class QWidget;

// The device handles the last frame drew: handed to the input rules, so that a press or a
// key finds them, and explained by a tip under the pointer. The canvas view owns one.
// Main thread only.
class CanvasDeviceTips
{
public:
    CanvasDeviceTips(CanvasDeviceInteraction &devices, CanvasInputRouter &input, QWidget &view);

    // After each frame.
    void update();
    // The tip of the handle under the event's point; without a handle there the tip hides
    // and the event is ignored.
    void show(QHelpEvent &help);

private:
    CanvasDeviceInteraction &m_devices;
    CanvasInputRouter &m_input;
    QWidget &m_view;
    std::optional<CanvasDeviceMoveTarget> m_moveTarget;
    std::vector<CanvasDeviceRotationTarget> m_rotationTargets;
};
