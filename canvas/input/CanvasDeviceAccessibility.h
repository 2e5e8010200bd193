#pragma once

#include "canvas/CanvasAccessibilityElement.h"
#include "canvas/input/CanvasDeviceMoveTarget.h"
#include "canvas/input/CanvasDeviceRotationKind.h"
#include "canvas/input/CanvasDeviceRotationTarget.h"

#include <QCoreApplication>
#include <functional>
#include <optional>
#include <vector>

// The accessibility elements of the selected device's handles: the move handle, then
// each rotation handle in order. A press gives the handle the keyboard focus; the named
// actions nudge by unit steps (points for the move, degrees for a spin or tilt).
struct CanvasDeviceAccessibility {
    Q_DECLARE_TR_FUNCTIONS(CanvasDeviceAccessibility)

public:
    struct Actions {
        std::function<void()> focusMove;
        std::function<void(CanvasDeviceRotationKind)> focusRotation;
        std::function<void(double dx, double dy)> nudge;
        std::function<void(CanvasDeviceRotationKind, double dx, double dy)> nudgeRotation;
    };

    [[nodiscard]] static std::vector<CanvasAccessibilityElement> elements(
        const std::optional<CanvasDeviceMoveTarget> &move, const std::vector<CanvasDeviceRotationTarget> &rotations,
        const Actions &actions);
};
