#include "render/board/ScreenOverlayGeometry.h"

#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DTransform.h"
#include "render/board/DeviceSceneGeometry.h"
#include "render/devices/DeviceModelLibraryKit.h"
#include "render/devices/DeviceTessellation.h"

#include <algorithm>
#include <cmath>

ScreenOverlayGeometry ScreenOverlayGeometry::from(const VXModelTransforms::OverlayPlaneConfig &config)
{
    ScreenOverlayGeometry g;
    g.width = config.size.x * config.overscanFactor;
    g.height = config.size.y * config.overscanFactor;
    g.cornerRadius = std::min(g.width, g.height) * config.cornerRadiusFactor;
    g.cornerSegments = std::max(
        8, DeviceTessellation::cornerSegments(std::abs(g.cornerRadius), DeviceTessellation::pixelsPerUnit(config)));
    g.rotation = DeviceSceneGeometry::rotationFromZ(config.normalAxis);
    g.translation = config.positionOffset + config.normalAxis * config.zOffset;
    g.scale = { config.flipHorizontal ? 1.0f : -1.0f, config.flipVertical ? -1.0f : 1.0f, 1.0f };
    return g;
}

std::shared_ptr<const Mesh3D> ScreenOverlayGeometry::makeMesh() const
{
    return DeviceModelLibraryKit::roundedPlane(width, height, cornerRadius, cornerSegments);
}

Scene3DTransform ScreenOverlayGeometry::transform() const
{
    return { translation, rotation, scale };
}
