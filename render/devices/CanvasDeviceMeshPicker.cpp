/*
 * Answers two questions about a device's meshes: how far along a ray the nearest visible triangle
 * lies, and which points box a skinned mesh in its pose. hitDepth walks the entity tree, moves the
 * ray into each entity's own space and tests part boxes, then batch boxes, then triangles. One
 * running best depth is passed through the whole walk, so a near hit lets later boxes be skipped.
 * pick reads no posed vertices; it moves the rest boxes of the joints by the current skinning
 * matrices. Both prune the cache before using it.
 */
#include "render/devices/CanvasDeviceMeshPicker.h"

#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"

#include <cmath>
#include <limits>

namespace {

// Limits on the ray parameter, which is a distance only for a direction of length one. The rays
// from CanvasDeviceProjection have a direction with z = -1, so for them it measures depth along z.
constexpr float nearestDepth = 0.01f;
constexpr float farthestDepth = 100;

// The renderer's choice: past the list the last material, an empty list the default one.
const Scene3DMaterial &materialAt(const ModelComponent &model, std::uint32_t index)
{
    static const Scene3DMaterial fallback = PhysicallyBasedMaterial {};
    if (model.materials.empty())
        return fallback;
    return model.materials[std::min<std::size_t>(index, model.materials.size() - 1)];
}

double determinant(const Float4x4 &m)
{
    double a[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a[r][c] = m.at(r, c);
    const auto minor3 = [&](int c0, int c1, int c2) {
        return a[1][c0] * (a[2][c1] * a[3][c2] - a[2][c2] * a[3][c1])
            - a[1][c1] * (a[2][c0] * a[3][c2] - a[2][c2] * a[3][c0])
            + a[1][c2] * (a[2][c0] * a[3][c1] - a[2][c1] * a[3][c0]);
    };
    return a[0][0] * minor3(1, 2, 3) - a[0][1] * minor3(0, 2, 3) + a[0][2] * minor3(0, 1, 3)
        - a[0][3] * minor3(0, 1, 2);
}

float component(Float3 v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Faces count as inside, and an interval shrunk to one point is still a hit.
bool slabHit(Float3 low, Float3 high, Float3 origin, Float3 direction, float tmin, float tmax)
{
    for (int axis = 0; axis < 3; ++axis) {
        const float o = component(origin, axis);
        const float d = component(direction, axis);
        const float lo = component(low, axis);
        const float hi = component(high, axis);
        if (!std::isfinite(o) || !std::isfinite(d))
            return false;
        // A ray parallel to this pair of faces does not cross them, so the origin must already lie
        // between them; this also avoids dividing by zero.
        if (std::fabs(d) < 1e-12f) {
            if (o < lo || o > hi)
                return false;
            continue;
        }
        const float t1 = (lo - o) / d;
        const float t2 = (hi - o) / d;
        // The ray is inside the box between the latest entry and the earliest exit: faces at 1 and
        // 2, origin 0 and direction 0.5 give 2 to 4. std::min and std::max return their first
        // argument when the comparison fails, so a box that is NaN on both sides of an axis does
        // not reject the ray there.
        tmax = std::min(tmax, std::max(t1, t2));
        tmin = std::max(tmin, std::min(t1, t2));
        if (tmin > tmax)
            return false;
    }
    return true;
}

// Möller–Trumbore with an epsilon relative to the triangle's size; every comparison is
// written so that NaN fails it.
void triangleHit(Float3 p0, Float3 p1, Float3 p2, Float3 origin, Float3 direction, float facingSign,
    Scene3DFaceCulling culling, float &best)
{
    const Float3 e1 = p1 - p0;
    const Float3 e2 = p2 - p0;
    const Float3 pvec = direction.cross(e2);
    const float det = e1.dot(pvec);
    // det grows with the lengths of e1 and pvec, so the limit is scaled by both, and a small
    // triangle is not mistaken for one seen edge-on. The floor covers degenerate triangles and a
    // NaN length.
    float eps = 1e-7f * e1.length() * pvec.length();
    if (!(eps >= 1e-20f))
        eps = 1e-20f;
    if (!(std::fabs(det) > eps))
        return;
    // Positive for a front face. Corners (0,0,0), (1,0,0), (0,1,0) met by direction (0,0,-1) give
    // det 1. A mirroring transform turns the winding round, which facingSign undoes.
    const float facing = det * facingSign;
    if ((culling == Scene3DFaceCulling::back && facing < 0) || (culling == Scene3DFaceCulling::front && facing > 0))
        return;
    const Float3 tvec = origin - p0;
    const float u = tvec.dot(pvec) / det;
    if (!(u >= 0 && u <= 1))
        return;
    const Float3 qvec = tvec.cross(e1);
    const float v = direction.dot(qvec) / det;
    if (!(v >= 0 && u + v <= 1))
        return;
    const float t = e2.dot(qvec) / det;
    if (!(t >= nearestDepth && t <= farthestDepth))
        return;
    best = std::min(best, t);
}

} // namespace

std::array<Float3, 8> CanvasDeviceMeshPicker::boxCorners(Float3 low, Float3 high)
{
    return { Float3 { low.x, low.y, low.z }, Float3 { low.x, low.y, high.z }, Float3 { low.x, high.y, low.z },
        Float3 { low.x, high.y, high.z }, Float3 { high.x, low.y, low.z }, Float3 { high.x, low.y, high.z },
        Float3 { high.x, high.y, low.z }, Float3 { high.x, high.y, high.z } };
}

std::optional<Scene3DFaceCulling> CanvasDeviceMeshPicker::pickableFaceCulling(const Scene3DMaterial &material)
{
    if (const auto *unlit = std::get_if<UnlitMaterial>(&material)) {
        // Opacity counts only when the material blends, while the colour's alpha below counts
        // either way.
        if (unlit->blending == Scene3DBlending::transparent && unlit->opacity <= 0.001f)
            return std::nullopt;
        if (!(unlit->color.a > 0.001))
            return std::nullopt;
        return unlit->faceCulling;
    }
    const auto &lit = std::get<PhysicallyBasedMaterial>(material);
    if (lit.blending == Scene3DBlending::transparent && lit.opacity <= 0.001f)
        return std::nullopt;
    return lit.faceCulling;
}

std::optional<float> CanvasDeviceMeshPicker::hitDepth(
    const Scene3DEntity &root, Float3 origin, Float3 direction, const Float4x4 &rootTransform)
{
    pruneStep();
    float best = std::numeric_limits<float>::infinity();
    accumulateHitDepth(root, rootTransform, origin, direction, best);
    if (!std::isfinite(best))
        return std::nullopt;
    return best;
}

void CanvasDeviceMeshPicker::accumulateHitDepth(
    const Scene3DEntity &entity, const Float4x4 &transform, Float3 origin, Float3 direction, float &best)
{
    // Returning here leaves out the children too, so a disabled entity hides its whole subtree.
    if (!entity.isEnabled())
        return;
    if (entity.model && entity.model->mesh) {
        const ModelComponent &model = *entity.model;
        const auto &parts = cachedMesh(model).poseParts(entity);
        // Every part shares the entity's placement, so its inverse is taken once.
        const double det = determinant(transform);
        // A flattened or non-finite placement has no usable inverse, so the entity's own mesh is
        // skipped, but its children are still visited.
        if (!parts.empty() && std::isfinite(det) && std::fabs(det) > 1e-15) {
            const Float4x4 inverse = transform.inverted();
            const Float3 o = placePoint(inverse, origin);
            // The direction is left unnormalised, so the parameter means the same in every
            // entity's space and depths can be compared. Under a scale of 2, origin and direction
            // are both halved, and a hit at 5 stays at 5.
            const Float3 d = inverse.transformVector(direction);
            const float facingSign = det < 0 ? -1.0f : 1.0f;
            for (const PosedPart &part : parts) {
                const auto culling = pickableFaceCulling(materialAt(model, part.material));
                if (!culling)
                    continue;
                const Geometry &geometry = part.geometry;
                if (!geometry.positions || geometry.positions->empty() || geometry.indices.size() < 3)
                    continue;
                if (!slabHit(
                        geometry.bounds.low, geometry.bounds.high, o, d, nearestDepth, std::min(farthestDepth, best)))
                    continue;
                const std::vector<Float3> &positions = *geometry.positions;
                const std::size_t count = positions.size();
                float bestLocal = best;
                for (const TriangleBatch &batch : geometry.batches) {
                    if (!slabHit(batch.low, batch.high, o, d, nearestDepth, std::min(farthestDepth, bestLocal)))
                        continue;
                    for (std::uint32_t i = batch.start; i < batch.end; i += 3) {
                        const std::uint32_t a = geometry.indices[i];
                        const std::uint32_t b = geometry.indices[i + 1];
                        const std::uint32_t c = geometry.indices[i + 2];
                        // The batch box took in only in-range vertices, so a triangle can still
                        // name a missing one; it is skipped before the positions are read.
                        if (a >= count || b >= count || c >= count)
                            continue;
                        triangleHit(positions[a], positions[b], positions[c], o, d, facingSign, *culling, bestLocal);
                    }
                }
                best = std::min(best, bestLocal);
            }
        }
    }
    for (const auto &child : entity.children())
        accumulateHitDepth(*child, transform * child->localMatrix(), origin, direction, best);
}

bool CanvasDeviceMeshPicker::pick(
    const Scene3DEntity &entity, const Float4x4 &transform, const std::function<void(Float3)> &visitor)
{
    if (!entity.model || !entity.model->mesh)
        return false;
    const ModelComponent &model = *entity.model;
    pruneStep();
    CachedMesh &entry = cachedMesh(model);
    if (!model.mesh->skin)
        return false;
    // Without an owner the next prune would drop the entry, and its joint boxes would have to be
    // built again.
    entry.addBoundsOwner(entity);
    const auto matrices = skinningMatrices(*model.mesh->skin, model);
    bool visited = false;
    const auto visitBox = [&](const Float4x4 &placement, const Box &box) {
        for (const Float3 corner : boxCorners(box.low, box.high))
            visitor(placePoint(placement, corner));
        visited = true;
    };
    for (const MeshPart &part : entry.parts()) {
        if (!pickableFaceCulling(materialAt(model, part.material)))
            continue;
        // Without skinning matrices the renderer draws the rest pose, which the part's box holds.
        if (!part.skinned || !matrices) {
            if (part.bounds)
                visitBox(transform, *part.bounds);
            continue;
        }
        for (const JointBox &joint : part.jointBounds) {
            if (joint.joint >= 0 && std::size_t(joint.joint) < matrices->size())
                visitBox(transform * (*matrices)[std::size_t(joint.joint)], joint.box);
        }
    }
    // Stays false when, for example, all materials are invisible or the skin's weights do not
    // match the vertices in number.
    return visited;
}
