#pragma once

#include "model/devices/VXModelTransforms.h"
#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"

#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <tuple>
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

// The vertex sets (seen along z) of the mesh's separate components; vertices at one position count as one.
inline std::vector<std::vector<Float2>> components(const Mesh3D &mesh)
{
    const std::size_t n = mesh.positions.size();
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&](std::size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    const auto join = [&](std::size_t a, std::size_t b) { parent[find(a)] = find(b); };
    std::map<std::tuple<long, long, long>, std::size_t> at;
    for (std::size_t i = 0; i < n; ++i) {
        const Float3 p = mesh.positions[i];
        const auto key = std::tuple(std::lround(p.x * 1e7), std::lround(p.y * 1e7), std::lround(p.z * 1e7));
        const auto [it, added] = at.emplace(key, i);
        if (!added)
            join(i, it->second);
    }
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        join(mesh.indices[t], mesh.indices[t + 1]);
        join(mesh.indices[t], mesh.indices[t + 2]);
    }
    std::map<std::size_t, std::vector<Float2>> groups;
    for (std::size_t i = 0; i < n; ++i)
        groups[find(i)].push_back({ mesh.positions[i].x, mesh.positions[i].y });
    std::vector<std::vector<Float2>> result;
    for (auto &[root, points] : groups)
        result.push_back(std::move(points));
    return result;
}

} // namespace DeviceTreeSupport
