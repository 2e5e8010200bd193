#include "render/devices/CanvasDeviceProjection.h"

#include <cmath>

std::optional<QPointF> CanvasDeviceProjection::normalizedPoint(Float3 p) const
{
    const float depth = cameraPosition.z - p.z;
    if (!std::isfinite(depth) || depth <= 0.01f)
        return std::nullopt;
    const double width = textureSize.width();
    const double height = textureSize.height();
    if (!(width > 0) || !(height > 0) || !(cropWidth > 0))
        return std::nullopt;
    // Single precision with π rounded toward zero, as the stored angles and the rays take them.
    const float visibleHeight
        = isPerspective ? 2.0f * depth * std::tan(fieldOfViewDegrees * 3.1415925f / 360.0f) : verticalExtent;
    if (!std::isfinite(visibleHeight) || !(visibleHeight > 0))
        return std::nullopt;
    const float u = (p.x - cameraPosition.x) / (float(width / height) * visibleHeight) + 0.5f;
    const double x = (double(u) * width - cropX) / cropWidth;
    const double y = 0.5 - double(p.y - cameraPosition.y) / double(visibleHeight);
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return QPointF(x, y);
}

std::optional<CanvasDeviceRay> CanvasDeviceProjection::ray(double x, double y) const
{
    // The reference plane one scene unit in front of the camera, computed as the
    // renderer does so that rounding at large camera distances matches.
    const float z = cameraPosition.z;
    const float d = z - (z - 1.0f);
    if (!std::isfinite(d) || !(d > 0.01f))
        return std::nullopt;
    const double width = textureSize.width();
    const double height = textureSize.height();
    if (!(width > 0) || !(height > 0) || !(cropWidth > 0))
        return std::nullopt;
    const float h = isPerspective ? 2.0f * d * std::tan(fieldOfViewDegrees * 3.1415925f / 360.0f) : verticalExtent;
    if (!std::isfinite(h) || !(h > 0))
        return std::nullopt;
    const auto u = float((cropX + x * cropWidth) / width - 0.5);
    const float rayX = u * h * float(width / height);
    const float rayY = h * float(0.5 - y);
    if (isPerspective)
        return CanvasDeviceRay { cameraPosition, { rayX, rayY, -1 } };
    return CanvasDeviceRay { cameraPosition + Float3 { rayX, rayY, 0 }, { 0, 0, -1 } };
}
