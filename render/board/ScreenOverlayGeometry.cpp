/*
 * Turns an overlay configuration into a rounded plane and its placement. from() works out every
 * value up front, makeMesh() then reuses or builds a mesh from the size and corner values alone,
 * and transform() hands out the rest. Planes that differ only in placement therefore share one
 * mesh.
 */
#include "render/board/ScreenOverlayGeometry.h"

#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DTransform.h"
#include "render/board/DeviceSceneGeometry.h"
#include "render/devices/DeviceModelLibraryKit.h"
#include "render/devices/DeviceTessellation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

ScreenOverlayGeometry ScreenOverlayGeometry::from(const VXModelTransforms::OverlayPlaneConfig &config)
{
    ScreenOverlayGeometry g;
    g.width = config.size.x * config.overscanFactor;
    g.height = config.size.y * config.overscanFactor;
    g.cornerRadius = std::min(g.width, g.height) * config.cornerRadiusFactor;
    // The magnitude is passed because a negative size or factor makes the radius negative; 8
    // facets is the floor.
    g.cornerSegments = std::max(
        8, DeviceTessellation::cornerSegments(std::abs(g.cornerRadius), DeviceTessellation::pixelsPerUnit(config)));
    g.rotation = DeviceSceneGeometry::rotationFromZ(config.normalAxis);
    g.translation = config.positionOffset + config.normalAxis * config.zOffset;
    g.scale = { config.flipHorizontal ? 1.0f : -1.0f, config.flipVertical ? -1.0f : 1.0f, 1.0f };
    return g;
}

std::shared_ptr<const Mesh3D> ScreenOverlayGeometry::makeMesh() const
{
    // Boards showing the same device share its plane, as they share the device's own
    // meshes: their frames are then equal draw lists, and the renderer draws one of them
    // for all (a mesh is never changed once built).
    const auto bits = [](float value) {
        std::uint32_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        return word;
    };
    // Bit patterns give the map a strict order even for NaN, which float comparison would not;
    // 0.0f and -0.0f count as different planes.
    const auto key = std::tuple(bits(width), bits(height), bits(cornerRadius), cornerSegments);
    static std::mutex lock;
    static std::map<decltype(key), std::weak_ptr<const Mesh3D>> planes;
    // Held through the build as well, so two threads asking for the same new plane cannot both
    // build it.
    const std::lock_guard guard(lock);
    if (const auto found = planes.find(key); found != planes.end()) {
        if (std::shared_ptr<const Mesh3D> shared = found->second.lock())
            return shared;
    }
    // The map holds meshes weakly, so entries outlive them; sweeping on a miss keeps dead ones
    // from piling up.
    std::erase_if(planes, [](const auto &entry) { return entry.second.expired(); });
    std::shared_ptr<const Mesh3D> mesh
        = DeviceModelLibraryKit::roundedPlane(width, height, cornerRadius, cornerSegments);
    planes[key] = mesh;
    return mesh;
}

Scene3DTransform ScreenOverlayGeometry::transform() const
{
    return { translation, rotation, scale };
}
