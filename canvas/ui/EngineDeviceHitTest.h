#pragma once

#include <QPointF>
#include <QRectF>
#include <QUuid>
#include <optional>

class RenderEngineAPI;

// The window's own device under a point of an artboard's picture (0…1 from the top
// left), nearest first; a neighbour's spanning device is that neighbour's to move. None
// when the engine cannot pick devices. Kept apart from the canvas because the render
// area's hit record has a device-selection type of its own.
[[nodiscard]] std::optional<QUuid> engineDeviceAt(RenderEngineAPI *engine, const QUuid &artboardID, QPointF normalized);
// Where a device lies in its artboard's picture (0…1 from the top left); none when the
// engine cannot tell.
[[nodiscard]] std::optional<QRectF> engineDeviceBounds(
    RenderEngineAPI *engine, const QUuid &artboardID, const QUuid &modelID);
