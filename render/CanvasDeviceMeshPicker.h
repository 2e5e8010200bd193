#pragma once

#include "platform/SimdTypes.h"

#include <QHash>
#include <functional>
#include <memory>
#include <optional>

class Scene3DEntity;
struct Float4x4;
struct Mesh3D;

// Picks device meshes on the CPU, so a hit test needs no GPU readback and can run on
// every mouse move. Main thread only.
class CanvasDeviceMeshPicker
{
public:
    // The nearest distance along the ray at which it meets a triangle of the enabled
    // meshes under `entity`, each placed by `transform` times its transform relative to
    // `entity`; none when nothing is hit ahead of the origin.
    [[nodiscard]] std::optional<float> hitDepth(
        const Scene3DEntity &entity, Float3 origin, Float3 direction, const Float4x4 &transform);
    // Calls `body` with each point of the entity's own mesh transformed by `transform`;
    // returns whether any point was visited.
    bool visitMeshPoints(
        const Scene3DEntity &entity, const Float4x4 &transform, const std::function<void(Float3)> &body);

    // Cached CPU copies by mesh identity, and how many meshes were read into the cache.
    [[nodiscard]] const QHash<const Mesh3D *, std::shared_ptr<const Mesh3D>> &meshes() const { return m_meshes; }
    [[nodiscard]] int meshReadCount() const { return m_meshReadCount; }
    // Drops the cached meshes that no entity uses any more.
    void pruneUnusedMeshes();

private:
    std::shared_ptr<const Mesh3D> cachedMesh(const Scene3DEntity &entity);
    void pick(const Scene3DEntity &entity, const Float4x4 &transform, Float3 origin, Float3 direction,
        std::optional<float> &nearestT);

    QHash<const Mesh3D *, std::shared_ptr<const Mesh3D>> m_meshes;
    int m_meshReadCount = 0;
};
