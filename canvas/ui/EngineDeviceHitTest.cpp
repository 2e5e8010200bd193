/*
 * Asks the render core for a device in an artboard's picture, by point or by id; an engine of
 * another type or without a core gives no answer.
 */
#include "canvas/ui/EngineDeviceHitTest.h"

#include "render/CanvasDeviceGeometry.h"
#include "render/CanvasDeviceHit.h"
#include "render/RenderEngine.h"
#include "render/RenderEngineCore.h"

std::optional<QUuid> engineDeviceAt(RenderEngineAPI *engine, const QUuid &artboardID, QPointF normalized)
{
    auto *real = dynamic_cast<RenderEngine *>(engine);
    if (!real || !real->core())
        return std::nullopt;
    // The core's order is kept; hits on other artboards are passed over and do not end the search.
    for (const CanvasDeviceHit &hit : real->core()->hitTestDevices(normalized, artboardID)) {
        if (hit.selection.artboardID == artboardID)
            return hit.selection.modelID;
    }
    return std::nullopt;
}

std::optional<QRectF> engineDeviceBounds(RenderEngineAPI *engine, const QUuid &artboardID, const QUuid &modelID)
{
    auto *real = dynamic_cast<RenderEngine *>(engine);
    if (!real || !real->core())
        return std::nullopt;
    if (const auto geometry = real->core()->deviceGeometry(modelID, artboardID))
        return geometry->bounds;
    return std::nullopt;
}
