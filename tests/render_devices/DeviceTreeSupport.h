#pragma once

#include "model/devices/VXModelTransforms.h"
#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"

#include <functional>
#include <vector>

// What the engine does with a device tree, rebuilt from the rules it follows, so that the
// models are checked against the rules rather than against themselves.
namespace DeviceTreeSupport {

// The first of "display", "screen", "Screen", "Display" found under the device, else the device.
inline Scene3DEntity::Pointer screenEntity(const Scene3DEntity::Pointer &device)
{
    for (const char *name : { "display", "screen", "Screen", "Display" }) {
        if (auto found = device->findEntity(QString::fromLatin1(name)))
            return found;
    }
    return device;
}

inline Quatf rotationFromZ(Float3 n)
{
    const float d = std::clamp(n.z, -1.0f, 1.0f);
    const Float3 axis { -n.y, n.x, 0 };
    const float len = axis.length();
    if (len < 1e-5f)
        return d > 0 ? Quatf::identity() : Quatf { 1, 0, 0, 7.549790e-08f };
    const float half = std::acos(d) / 2;
    const float s = std::sin(half) / len;
    return { axis.x * s, axis.y * s, 0, std::cos(half) };
}

// The screen plane of `config` as the engine shapes and places it, hung under `parent`.
inline Scene3DEntity::Pointer attachScreenPlane(
    const Scene3DEntity::Pointer &parent, const VXModelTransforms::OverlayPlaneConfig &c)
{
    const float w = c.size.x * c.overscanFactor, h = c.size.y * c.overscanFactor;
    auto plane = Scene3DEntity::make(QStringLiteral("OverlayPlane_TEST"));
    plane->model.emplace();
    plane->model->mesh = Mesh3D::makePlane(w, h, std::min(w, h) * c.cornerRadiusFactor);
    plane->setTransform({ c.positionOffset + c.normalAxis * c.zOffset, rotationFromZ(c.normalAxis),
        { c.flipHorizontal ? 1.0f : -1.0f, c.flipVertical ? -1.0f : 1.0f, 1 } });
    parent->addChild(plane);
    return plane;
}

inline void forEachEntity(const Scene3DEntity::Pointer &root, const std::function<void(const Scene3DEntity &)> &visit)
{
    visit(*root);
    for (const auto &child : root->children())
        forEachEntity(child, visit);
}

// `from`'s space to `to`'s space.
inline Float4x4 between(const Scene3DEntity &from, const Scene3DEntity &to)
{
    return to.worldMatrix().inverted() * from.worldMatrix();
}

} // namespace DeviceTreeSupport
