/*
 * Finds where a ray meets a device by testing its triangles on the CPU. hitDepth walks the entity
 * tree through pick, which poses each mesh, carries the accumulated transform down to the children
 * and keeps the smallest ray parameter in one optional shared by the whole walk. Meshes pass
 * through a cache that also keeps them alive until pruneUnusedMeshes runs.
 */
#include "render/CanvasDeviceMeshPicker.h"

#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DSkinning.h"

#include <cmath>

namespace {

// Möller–Trumbore, both faces; the parameter t along the unnormalised direction.
std::optional<float> intersect(Float3 origin, Float3 direction, Float3 a, Float3 b, Float3 c)
{
    const Float3 e1 = b - a;
    const Float3 e2 = c - a;
    const Float3 p = direction.cross(e2);
    const float det = e1.dot(p);
    // A determinant near zero means a ray parallel to the triangle or a triangle without area,
    // where the division below would blow up.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f)
        return std::nullopt;
    const float inv = 1.0f / det;
    const Float3 s = origin - a;
    const float u = s.dot(p) * inv;
    if (u < 0 || u > 1)
        return std::nullopt;
    const Float3 q = s.cross(e1);
    const float v = direction.dot(q) * inv;
    // u and v are the weights of b and c: 0.7 and 0.6 each pass alone, but their sum of 1.3 lies
    // beyond the edge from b to c.
    if (v < 0 || u + v > 1)
        return std::nullopt;
    const float t = e2.dot(q) * inv;
    if (!(t > 0) || !std::isfinite(t))
        return std::nullopt;
    return t;
}

// A skinned mesh in its current joint pose, so a folded device is picked as it is drawn.
std::vector<Float3> posedPositions(const Mesh3D &mesh, const ModelComponent &model)
{
    if (!mesh.skin || mesh.skin->jointIndices.size() != mesh.positions.size()
        || mesh.skin->jointWeights.size() != mesh.positions.size())
        return mesh.positions;
    const auto matrices = scene3DSkinningMatrices(*mesh.skin, model.jointTransforms);
    std::vector<Float3> posed;
    posed.reserve(mesh.positions.size());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const auto &joints = mesh.skin->jointIndices[i];
        const Float4 &w = mesh.skin->jointWeights[i];
        const float weights[4] = { w.x, w.y, w.z, w.w };
        Float3 sum;
        float total = 0;
        for (int j = 0; j < 4; ++j) {
            if (weights[j] <= 0 || joints[j] >= matrices.size())
                continue;
            sum = sum + matrices[joints[j]].transformPoint(mesh.positions[i]) * weights[j];
            total += weights[j];
        }
        // Dividing by the weights actually used keeps the point in place when a joint was skipped:
        // with 0.5 and 0.3 left, the sum is divided by 0.8. A vertex with no usable joint keeps
        // its unposed position.
        posed.push_back(total > 0 ? sum * (1.0f / total) : mesh.positions[i]);
    }
    return posed;
}

} // namespace

std::shared_ptr<const Mesh3D> CanvasDeviceMeshPicker::cachedMesh(const Scene3DEntity &entity)
{
    if (!entity.model || !entity.model->mesh)
        return nullptr;
    // The address can serve as the key because the cached pointer keeps the mesh alive, so no
    // other mesh can take that address meanwhile.
    const Mesh3D *key = entity.model->mesh.get();
    auto found = m_meshes.constFind(key);
    if (found != m_meshes.constEnd())
        return found.value();
    ++m_meshReadCount;
    m_meshes.insert(key, entity.model->mesh);
    return entity.model->mesh;
}

void CanvasDeviceMeshPicker::pick(const Scene3DEntity &entity, const Float4x4 &transform, Float3 origin,
    Float3 direction, std::optional<float> &nearestT)
{
    // Returning here also skips the children, so a disabled parent hides its whole subtree.
    if (!entity.isEnabled())
        return;
    if (const auto mesh = cachedMesh(entity)) {
        const auto positions = posedPositions(*mesh, *entity.model);
        const auto &indices = mesh->indices;
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (indices[i] >= positions.size() || indices[i + 1] >= positions.size()
                || indices[i + 2] >= positions.size())
                continue;
            const auto t = intersect(origin, direction, transform.transformPoint(positions[indices[i]]),
                transform.transformPoint(positions[indices[i + 1]]),
                transform.transformPoint(positions[indices[i + 2]]));
            if (t && (!nearestT || *t < *nearestT))
                nearestT = t;
        }
    }
    for (const auto &child : entity.children())
        pick(*child, transform * child->localMatrix(), origin, direction, nearestT);
}

std::optional<float> CanvasDeviceMeshPicker::hitDepth(
    const Scene3DEntity &entity, Float3 origin, Float3 direction, const Float4x4 &transform)
{
    std::optional<float> nearestT;
    pick(entity, transform, origin, direction, nearestT);
    if (!nearestT)
        return std::nullopt;
    // t counts in lengths of the direction: t = 2 along (0, 0, 3) is a distance of 6.
    return *nearestT * std::sqrt(direction.dot(direction));
}

bool CanvasDeviceMeshPicker::visitMeshPoints(
    const Scene3DEntity &entity, const Float4x4 &transform, const std::function<void(Float3)> &body)
{
    const auto mesh = cachedMesh(entity);
    if (!mesh || mesh->positions.empty())
        return false;
    for (const Float3 &p : posedPositions(*mesh, *entity.model))
        body(transform.transformPoint(p));
    return true;
}

void CanvasDeviceMeshPicker::pruneUnusedMeshes()
{
    // A count of 1 means the cache holds the last reference.
    m_meshes.removeIf([](const auto &entry) { return entry.value().use_count() == 1; });
}
