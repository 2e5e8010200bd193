#pragma once

#include "canvas/input/CanvasDeviceMoveTarget.h"
#include "canvas/input/CanvasDeviceRotationKind.h"
#include "canvas/input/CanvasDeviceRotationTarget.h"
#include "platform/SimdTypes.h"
#include "render/devices/CanvasDeviceGeometry.h"
#include "render/devices/CanvasDeviceProjection.h"
#include "render/devices/DeviceSelection.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

// Where the selected device's handles go on screen, and how screen travel turns into a
// stored device position. Pure arithmetic, so the canvas, its keyboard nudges and the
// drag sessions all agree.
struct CanvasDeviceManipulators {
    // π as the single-precision constant rounded toward zero, as stored angles expect.
    static constexpr float pi = 3.1415925f;
    static constexpr double handleSize = 36;

    // The stored position (x mirrored against the scene) moved by a screen delta at its
    // own depth, for an artboard tile of the given on-screen size; none when the camera
    // does not see that depth or a size is degenerate.
    [[nodiscard]] static std::optional<Float3> movedWorldPoint(
        const CanvasDeviceProjection &projection, Float3 position, QPointF delta, QSizeF viewSize);

    // The device's projected box in view points.
    [[nodiscard]] static QRectF deviceRect(const CanvasDeviceGeometry &geometry, const QRectF &tile);
    // The point spins turn about: the projected position, else the box's centre.
    [[nodiscard]] static QPointF pivot(const CanvasDeviceGeometry &geometry, const QRectF &tile);

    // The round move handle 22 points above the device, kept inside the visible part of
    // the tile; none when that part is too small for a handle.
    [[nodiscard]] static std::optional<CanvasDeviceMoveTarget> moveTarget(
        const DeviceSelection &device, const CanvasDeviceGeometry &geometry, const QRectF &tile, const QRectF &view);
    // Spin first, then tilt: the move handle shifted 40 or 80 points sideways, where it
    // fits inside the visible tile.
    [[nodiscard]] static std::vector<CanvasDeviceRotationTarget> rotationTargets(
        const CanvasDeviceMoveTarget &move, const QRectF &tile, const QRectF &view);

    [[nodiscard]] static QString rawValue(CanvasDeviceRotationKind kind);
    [[nodiscard]] static QString hint(CanvasDeviceRotationKind kind);

    // One keyboard spin step: the z angle turned by d degrees (no change for 0 or a
    // non-finite step), kept within one turn.
    [[nodiscard]] static Float3 spun(Float3 rotation, float degrees);
    // A z angle in radians folded into one turn, sign kept, when it passes 2π.
    [[nodiscard]] static float foldedTurn(float radians);
};
