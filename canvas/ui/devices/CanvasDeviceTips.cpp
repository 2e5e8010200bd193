/*
 * Keeps the device handles of the last frame as a snapshot that serves two readers: the input
 * router, which is handed the targets for presses and keys, and the tooltip lookup, which
 * hit-tests the same rectangles. update() has to run after the handles change, because show()
 * looks only at the stored targets and never asks the devices again.
 */
#include "canvas/ui/devices/CanvasDeviceTips.h"

#include "canvas/input/CanvasDeviceManipulators.h"
#include "canvas/input/CanvasInputRouter.h"
#include "canvas/ui/devices/CanvasDeviceInteraction.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

CanvasDeviceTips::CanvasDeviceTips(CanvasDeviceInteraction &devices, CanvasInputRouter &input, QWidget &view)
    : m_devices(devices)
    , m_input(input)
    , m_view(view)
{
}

void CanvasDeviceTips::update()
{
    m_moveTarget = m_devices.moveTarget();
    m_rotationTargets = m_devices.rotationTargets();
    m_input.setDeviceMoveTarget(m_moveTarget);
    m_input.setRotationTargets(m_rotationTargets);
}

void CanvasDeviceTips::show(QHelpEvent &help)
{
    // The move handle is tested first, so it wins where it overlaps a rotation ring; among
    // overlapping rings the first in the list wins. The event's point is relative to the widget,
    // so the screen rectangles must be in the view's coordinates. Passing the rectangle to Qt also
    // hides the tip once the pointer leaves the handle.
    if (m_moveTarget && m_moveTarget->screenRect.contains(help.pos())) {
        // Translated in the canvas's own context, where it has always been.
        QToolTip::showText(help.globalPos(),
            QCoreApplication::translate("VXCanvasExperimental",
                "Drag to move. Hold Shift to move only horizontally or vertically. Arrow keys nudge; Shift moves "
                "farther. Escape cancels a drag."),
            &m_view, m_moveTarget->screenRect.toAlignedRect());
    } else if (const auto ring = std::find_if(m_rotationTargets.begin(), m_rotationTargets.end(),
                   [&](const auto &target) { return target.screenRect.contains(help.pos()); });
               ring != m_rotationTargets.end()) {
        QToolTip::showText(
            help.globalPos(), CanvasDeviceManipulators::hint(ring->kind), &m_view, ring->screenRect.toAlignedRect());
    } else {
        QToolTip::hideText();
        help.ignore();
    }
}
